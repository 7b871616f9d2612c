#include "OptionFrame.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Qt renews a list's size hint when its texts change, but keeps the smallest
// size it measured from the first texts: a layout with little room would cut
// the longer texts of another language.
class TextListBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Qt's size can leave the field a pixel or two short of the widest
    // item (a Chinese one in particular), which is then cut at its end.
    QSize sizeHint() const override
    {
        QSize size = QComboBox::sizeHint();
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.rect = QRect(QPoint(), size);
        // The field's text keeps a pixel free on either side.
        const int room =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
        int widest = 0;
        for (int i = 0; i < count(); ++i) {
            const int icon = itemIcon(i).isNull() ? 0 : iconSize().width() + 4;
            widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + icon);
        }
        size.rwidth() += std::max(widest - room, 0);
        return size;
    }
};

} // namespace

QComboBox *TextList(const char *name, QWidget *parent)
{
    auto *list = Named(new TextListBox(parent), name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

void ShowItem(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

TOptionFrame::TOptionFrame(QWidget *parent) : TFrame(parent)
{
}

TEasyColorComboBox *TOptionFrame::makeColorList(const char *name, QWidget *parent)
{
    auto *list = new TEasyColorComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->Reset();
    m_colorLists.append(list);
    return list;
}

QDateEdit *TOptionFrame::makeDatePicker(const char *name, QWidget *parent)
{
    auto *picker = Named(new QDateEdit(parent), name);
    showLongDate(picker);
    m_datePickers.append(picker);
    return picker;
}

// Qt sizes a date field for its first and last dates only: the long names of
// other week days and months ("Wednesday", "September") would be cut.
void TOptionFrame::showLongDate(QDateEdit *picker)
{
    const QLocale language = picker->locale();
    const QString format = language.dateFormat(QLocale::LongFormat);
    picker->setDisplayFormat(format);
    const QFontMetrics metrics(picker->font());
    auto width = [&](const QDate &date) { return metrics.horizontalAdvance(language.toString(date, format)); };
    const int measured = std::max(width(picker->minimumDate()), width(picker->maximumDate()));
    int widest = measured;
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1))
        widest = std::max(widest, width(day));
    picker->setMinimumWidth(0);
    picker->setMinimumWidth(picker->sizeHint().width() + widest - measured);
}

// A new language brings its own order and names of the date's parts.
void TOptionFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        showLongDates();
    TFrame::changeEvent(event);
}

void TOptionFrame::showLongDates()
{
    for (QDateEdit *picker : m_datePickers)
        showLongDate(picker);
}

void TOptionFrame::SetColorMode(std::uint8_t mode)
{
    if (mode == m_colorMode)
        return;
    m_colorMode = mode;
    for (TEasyColorComboBox *list : m_colorLists)
        list->SetColorType(mode);
    colorsChanged();
}

void TOptionFrame::SetColorGrayed(TEasyColorGrayed grey)
{
    if (grey == m_colorGrayed)
        return;
    m_colorGrayed = grey;
    for (TEasyColorComboBox *list : m_colorLists)
        list->SetGrayed(grey);
    colorsChanged();
}

// The lists lost the colours added for the model and show their first item.
void TOptionFrame::colorsChanged()
{
    loading([this] { showBound(); });
}
