#include "OptionFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>

namespace {

// Qt renews a list's size hint when its texts change, but keeps the smallest
// size it measured from the first texts: a layout with little room would cut
// the longer texts of another language.
class TextListBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    QSize minimumSizeHint() const override { return sizeHint(); }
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
    picker->setDisplayFormat(picker->locale().dateFormat(QLocale::LongFormat));
    m_datePickers.append(picker);
    return picker;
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
        picker->setDisplayFormat(locale().dateFormat(QLocale::LongFormat));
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
