/*
 * Builds the font name, size and style controls, reports what the user does with them and shows a
 * font in them. A user action goes through report, which packs the one attribute touched into a
 * TFontEdit and hands it to OnEdit; ApplyTo writes that attribute into a font record. The Show
 * methods set the controls by code, which raises neither activated nor clicked, so they cause no
 * report. Entries of a name list keep both a visible text and the stored name, and lookups and
 * reports go by the stored name.
 */
#include "FontControls.h"

#include "LedText.h"
#include "MessageText.h"
#include "uSystemConfigHandler.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr QSize StyleButtonSize(26, 25);

// A button image: the letter drawn in the style it stands for.
QIcon glyphIcon(const QFont &font, const QString &glyph)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont drawn = font;
    // A pixel size keeps the letter in proportion to the 16-pixel image whatever the screen's
    // resolution.
    drawn.setPixelSize(14);
    painter.setFont(drawn);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Marks the entry ShowFontName added for a name the list lacked.
constexpr int AddedEntryRole = Qt::UserRole + 1;

// A stored font name, and the family its text is drawn with when that is
// another one: the user sees which names are stand-ins.
QString fontNameText(const QString &storedName)
{
    const QString drawn = LedText::drawnFamily(storedName);
    if (drawn.isEmpty() || drawn.compare(storedName.trimmed(), Qt::CaseInsensitive) == 0)
        return storedName;
    return MessageText("Comm.FontSubstitute", "%s → %s", {storedName, drawn});
}

} // namespace

void TFontEdit::ApplyTo(TLedFontRecord &font) const
{
    switch (attribute) {
    case Name:
        // The record takes at most NameUnits UTF-16 units; a longer name is cut.
        font.Name = name.left(TLedFontRecord::NameUnits);
        break;
    case Size:
        font.Size = size;
        break;
    case Bold:
        font.Bold = on ? 1 : 0;
        break;
    case Italic:
        font.Italic = on ? 1 : 0;
        break;
    case Underline:
        font.Underline = on ? 1 : 0;
        break;
    }
}

TFontControls::TFontControls(QWidget *parent) : QObject(parent)
{
    // The widgets belong to `parent`, as this object does, so the plain pointers to them are good
    // as long as it lives.
    cmbFontName = new QComboBox(parent);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    FillFontNames(cmbFontName);
    // Some family names are very long; the open list shows them whole.
    cmbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The preferred width follows ten characters and the icon rather than the longest entry; the
    // minimum width that FillFontNames set still holds.
    cmbFontName->setMinimumContentsLength(10);
    cmbFontSize = new QComboBox(parent);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->addItems(FontSizes());
    cmbFontSize->setMaxVisibleItems(20);

    QFont bold;
    bold.setBold(true);
    QFont italic;
    italic.setItalic(true);
    QFont underline;
    underline.setUnderline(true);
    ToolButtonBold = makeStyleButton("ToolButtonBold", u("粗体"), bold, QStringLiteral("B"), parent);
    ToolButtonItalic = makeStyleButton("ToolButtonItalic", u("斜体"), italic, QStringLiteral("I"), parent);
    ToolButtonUnderline = makeStyleButton("ToolButtonUnderline", u("下划线"), underline, QStringLiteral("U"), parent);

    // activated and clicked come from the user only.
    connect(cmbFontName, &QComboBox::activated, this, [this] { report(TFontEdit::Name); });
    connect(cmbFontSize, &QComboBox::activated, this, [this] { report(TFontEdit::Size); });
    // clicked carries the state after the click, so `on` is the new setting.
    connect(ToolButtonBold, &QToolButton::clicked, this, [this](bool on) { report(TFontEdit::Bold, on); });
    connect(ToolButtonItalic, &QToolButton::clicked, this, [this](bool on) { report(TFontEdit::Italic, on); });
    connect(ToolButtonUnderline, &QToolButton::clicked, this,
            [this](bool on) { report(TFontEdit::Underline, on); });
}

QToolButton *TFontControls::makeStyleButton(const char *name, const QString &hint, const QFont &glyphFont,
                                            const QString &glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(StyleButtonSize);
    button->setToolTip(hint);
    button->setIcon(glyphIcon(glyphFont, glyph));
    return button;
}

QHBoxLayout *TFontControls::makeStyleLayout() const
{
    // Made without a parent: the caller must add it to a layout or set it on a widget, which then
    // owns it.
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->addWidget(ToolButtonBold);
    layout->addWidget(ToolButtonItalic);
    layout->addWidget(ToolButtonUnderline);
    layout->addStretch(1);
    return layout;
}

QGroupBox *TFontControls::MakeFontGroup(QWidget *parent, TFontControls *&controls)
{
    auto *group = new QGroupBox(QStringLiteral("字体"), parent);
    group->setObjectName(QStringLiteral("GroupBoxFont"));
    controls = new TFontControls(group);
    // The name takes a row of its own: it shows the family standing in for
    // it, and the frames must still fit the window's first width.
    auto *grid = new QGridLayout(group);
    grid->addWidget(controls->cmbFontName, 0, 0, 1, 2);
    grid->addLayout(controls->makeStyleLayout(), 1, 0);
    grid->addWidget(controls->cmbFontSize, 1, 1);
    grid->setColumnStretch(0, 1);
    // The empty third row takes the spare height, so the controls stay together at the top.
    grid->setRowStretch(2, 1);
    return group;
}

void TFontControls::report(TFontEdit::Attribute attribute, bool on)
{
    // OnEdit is empty until the owner sets it, and calling an empty std::function throws.
    if (!OnEdit)
        return;
    TFontEdit edit;
    edit.attribute = attribute;
    edit.on = on;
    if (attribute == TFontEdit::Name) {
        if (cmbFontName->currentIndex() < 0)
            return;
        edit.name = FontNameAt(cmbFontName, cmbFontName->currentIndex());
    } else if (attribute == TFontEdit::Size) {
        bool ok = false;
        edit.size = cmbFontSize->currentText().toInt(&ok);
        if (!ok)
            return;
    }
    OnEdit(edit);
}

void TFontControls::ShowFont(const TLedFontRecord &font)
{
    ShowName(font.Name);
    ShowSize(QString::number(font.Size));
    ShowStyles(font.Bold != 0, font.Italic != 0, font.Underline != 0);
}

void TFontControls::ShowName(const QString &name)
{
    ShowFontName(cmbFontName, name);
}

void TFontControls::ShowSize(const QString &size)
{
    SelectText(cmbFontSize, size);
}

void TFontControls::ShowStyles(bool bold, bool italic, bool underline)
{
    ToolButtonBold->setChecked(bold);
    ToolButtonItalic->setChecked(italic);
    ToolButtonUnderline->setChecked(underline);
}

QStringList TFontControls::FontNames()
{
    QStringList names = LedText::mappedStoredNames();
    for (const QString &family : QFontDatabase::families()) {
        // Mapped names come first and win: with "Arial" mapped, an installed "arial" is not listed
        // again.
        if (!names.contains(family, Qt::CaseInsensitive))
            names.append(family);
    }
    return names;
}

void TFontControls::FillFontNames(QComboBox *combo)
{
    combo->clear();
    const QStringList mapped = LedText::mappedStoredNames();
    int widestMapped = 0;
    for (const QString &name : FontNames()) {
        // An installed family that nothing maps is drawn as itself.
        const QString text = mapped.contains(name) ? fontNameText(name) : name;
        // The name goes into Qt::UserRole, where ShowFontName and FontNameAt look for it.
        combo->addItem(text, name);
        if (mapped.contains(name))
            widestMapped = std::max(widestMapped, combo->fontMetrics().horizontalAdvance(text));
    }
    // The names documents use most show whole with the family that stands in
    // for them, whatever that family is called on this machine.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    // Only the mapped names set the width; the style adds the frame and the arrow to this text
    // size.
    const QSize field(widestMapped + 2, combo->fontMetrics().height());
    combo->setMinimumWidth(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, field, combo).width());
}

int TFontControls::ShowFontName(QComboBox *combo, const QString &storedName)
{
    // MatchFixedString alone ignores case, so "arial" selects the entry "Arial".
    int index = storedName.isEmpty() ? -1 : combo->findData(storedName, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0 && !storedName.isEmpty()) {
        const int previous = combo->findData(true, AddedEntryRole);
        // The earlier extra entry goes before the new one is added: with 30 listed names and one
        // extra, removal leaves 30, and the new entry gets index 30.
        if (previous >= 0)
            combo->removeItem(previous);
        combo->addItem(fontNameText(storedName), storedName);
        index = combo->count() - 1;
        combo->setItemData(index, true, AddedEntryRole);
    }
    combo->setCurrentIndex(index);
    return index;
}

QString TFontControls::FontNameAt(const QComboBox *combo, int index)
{
    // An index of -1 has no data, which turns into an empty string.
    return combo->itemData(index).toString();
}

QStringList TFontControls::FontSizes()
{
    QStringList sizes;
    // Both ends are included: a largest size of 8 gives 5, 6, 7 and 8, and one below 5 gives an
    // empty list.
    for (int size = MinFontSize; size <= TSystemConfigHandler::GetMaxFontSize(); ++size)
        sizes.append(QString::number(size));
    return sizes;
}

int TFontControls::SelectText(QComboBox *combo, const QString &text)
{
    // The whole text must match, so "1" does not select "10"; a size outside the list leaves
    // nothing selected.
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    return index;
}
