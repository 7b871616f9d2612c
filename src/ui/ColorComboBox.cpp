/*
 * Keeps each colour as an item's text and works the colour out again whenever it is needed, so the
 * texts are the list's only record of its colours. Selecting from code and from the palette share
 * one path, which looks the colour up and appends an item when it is missing; the palette's path
 * then also emits colorEdited. A change of colour type or grey levels empties the list, puts the
 * defaults back and then updates whether a left click opens the palette or the list.
 */
#include "ColorComboBox.h"

#include "FormColorPicker.h"
#include "sscanf.h"
#include "uDataDefines.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>

namespace {

struct NamedColor
{
    const char *name;
    std::uint8_t red, green, blue;
};

// The sixteen basic colour constants; the lists write the first three.
constexpr std::array<NamedColor, 16> ColorConstants = {{
    {"clRed", 255, 0, 0},      {"clYellow", 255, 255, 0}, {"clLime", 0, 255, 0},      {"clBlack", 0, 0, 0},
    {"clMaroon", 128, 0, 0},   {"clGreen", 0, 128, 0},    {"clOlive", 128, 128, 0},   {"clNavy", 0, 0, 128},
    {"clPurple", 128, 0, 128}, {"clTeal", 0, 128, 128},   {"clGray", 128, 128, 128},  {"clSilver", 192, 192, 192},
    {"clBlue", 0, 0, 255},     {"clFuchsia", 255, 0, 255}, {"clAqua", 0, 255, 255},   {"clWhite", 255, 255, 255},
}};

// An unknown name gives 0, the same value as "clBlack", so a caller cannot tell the two apart.
std::int32_t colorOfName(const QString &name)
{
    for (const NamedColor &constant : ColorConstants) {
        if (name.compare(QLatin1String(constant.name), Qt::CaseInsensitive) == 0)
            return TLedColor::FromRgb(constant.red, constant.green, constant.blue).Color;
    }
    return 0;
}

std::uint8_t colorPart(std::int32_t value)
{
    // Limited before the cast, because narrowing first would wrap 256 round to 0.
    return std::uint8_t(std::clamp(value, 0, 255));
}

// For example "RGB(300,0,16)" is limited to 255, 0, 16 and gives 255 + 16·65536 = 1048831.
std::int32_t colorOfRgbText(const QString &text)
{
    std::int32_t red = 0, green = 0, blue = 0;
    if (TextScanner::sscanf(text, QStringLiteral("RGB(%d,%d,%d)"), {&red, &green, &blue}) != 3)
        return 0;
    return TLedColor::FromRgb(colorPart(red), colorPart(green), colorPart(blue)).Color;
}

// An item is its colour, framed blue when it is the one highlighted and
// white otherwise; no text.
void paintColorItem(QPainter &painter, const QRect &rect, std::int32_t color, bool highlighted)
{
    // The view uses one painter for many items, so the pen and brush are put back afterwards.
    painter.save();
    painter.setPen(highlighted ? QColor(0, 0, 255) : QColor(255, 255, 255));
    painter.setBrush(QColor::fromRgb(TLedColor::Create(color).Argb));
    // A one pixel outline reaches one pixel past the rectangle at the right and bottom; shrinking
    // it keeps the frame inside the item.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

class ColorItemDelegate : public QStyledItemDelegate
{
public:
    explicit ColorItemDelegate(TEasyColorComboBox *combo) : QStyledItemDelegate(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paintColorItem(*painter, option.rect, TEasyColorComboBox::ColorFromText(index.data().toString()),
                       option.state & QStyle::State_Selected);
    }
};

} // namespace

TEasyColorComboBox::TEasyColorComboBox(QWidget *parent) : TOwnerDrawnComboBox(parent)
{
    setItemDelegate(new ColorItemDelegate(this));
    // The activated signal comes from the user's choice, also when the same item is picked again,
    // and not from setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int index) { emit colorEdited(ColorAt(index)); });
    FillDefaultItems();
}

void TEasyColorComboBox::SetColorType(std::uint8_t value)
{
    // An unchanged value returns before the refill, so binding the same sign again keeps added
    // colours and the selection.
    if (value == m_colorType)
        return;
    m_colorType = value;
    refill();
}

void TEasyColorComboBox::SetGrayed(TEasyColorGrayed value)
{
    if (value == m_grayed)
        return;
    // The colour type has to be set first: asking for COLORG_32 while the type is still
    // unrestricted stores COLORG_NONE.
    m_grayed = m_colorType == UnrestrictedColorType ? COLORG_NONE : value;
    refill();
}

void TEasyColorComboBox::Reset()
{
    SetColorType(0);
    SetGrayed(COLORG_NONE);
    // Both setters return early when nothing changes, which would leave another item selected.
    setCurrentIndex(0);
}

std::int32_t TEasyColorComboBox::SelectedColor() const
{
    return ColorAt(currentIndex());
}

void TEasyColorComboBox::SetSelectedColor(std::int32_t color)
{
    selectOrAdd(color, TDialogColorPicker::ColorToRgbText(color));
}

std::int32_t TEasyColorComboBox::ColorFromText(const QString &text)
{
    return text.contains(QLatin1String("RGB")) ? colorOfRgbText(text) : colorOfName(text);
}

int TEasyColorComboBox::IndexOfColor(std::int32_t color) const
{
    // Colours are compared, not texts, so an item "RGB(255,0,0)" and an item "clRed" count as the
    // same colour.
    for (int i = 0; i < count(); ++i) {
        if (ColorAt(i) == color)
            return i;
    }
    return -1;
}

std::int32_t TEasyColorComboBox::ColorAt(int index) const
{
    return index >= 0 && index < count() ? ColorFromText(itemText(index)) : NoColor;
}

void TEasyColorComboBox::TogglePicker()
{
    if (!m_picker) {
        m_picker = new TDialogColorPicker(this);
        connect(m_picker, &TDialogColorPicker::colorSelected, this, &TEasyColorComboBox::ColorSelected);
    }
    if (m_picker->isVisible()) {
        m_picker->hide();
        return;
    }
    const QPoint boxTopLeft = mapToGlobal(QPoint(0, 0));
    // The position is that of the top left corner, so the height is taken off: a box at y 500 and
    // a palette 200 high give y 300.
    m_picker->move(boxTopLeft.x(), boxTopLeft.y() - m_picker->height());
    m_picker->show();
    m_picker->raise();
    m_picker->activateWindow();
    m_picker->setFocus();
}

void TEasyColorComboBox::ColorSelected(std::int32_t color, const QString &text)
{
    selectOrAdd(color, text);
    // Emitted by hand, since selecting an item from code does not fire activated.
    emit colorEdited(color);
}

void TEasyColorComboBox::PaintChosenItem(QPainter &painter, const QRect &field, bool focused)
{
    paintColorItem(painter, field, SelectedColor(), focused);
}

void TEasyColorComboBox::mousePressEvent(QMouseEvent *event)
{
    if (opensPicker(event))
        TogglePicker();
    else
        QComboBox::mousePressEvent(event);
}

void TEasyColorComboBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair arrives as a double click, so the same test is made here
    // and the palette toggles again.
    if (opensPicker(event))
        TogglePicker();
    else
        QComboBox::mouseDoubleClickEvent(event);
}

void TEasyColorComboBox::FillDefaultItems()
{
    if (count() > 0)
        return;
    if (m_colorType == 1)
        addItems({QStringLiteral("clRed"), QStringLiteral("clYellow"), QStringLiteral("clLime")});
    else
        addItem(QStringLiteral("clRed"));
    setCurrentIndex(0);
}

void TEasyColorComboBox::UpdatePickerEnabled()
{
    // Grey levels are tested first and turn the palette on whatever the colour type is.
    if (m_grayed != COLORG_NONE)
        m_pickerEnabled = true;
    else if (m_colorType != UnrestrictedColorType)
        m_pickerEnabled = false;
}

void TEasyColorComboBox::refill()
{
    // The list must be emptied first, because FillDefaultItems leaves a list that has items alone.
    clear();
    FillDefaultItems();
    UpdatePickerEnabled();
}

void TEasyColorComboBox::selectOrAdd(std::int32_t color, const QString &text)
{
    int index = IndexOfColor(color);
    if (index < 0) {
        addItem(text);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

bool TEasyColorComboBox::opensPicker(const QMouseEvent *event) const
{
    return m_pickerEnabled && event->button() == Qt::LeftButton;
}
