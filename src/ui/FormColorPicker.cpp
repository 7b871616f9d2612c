/*
 * Shows a popup grid of colour swatches and reports the colour the user picks. A swatch holds its
 * colour, mark and hover state, repaints when either state changes and emits clicked; the palette
 * answers with colorSelected, moves the mark and hides. The marked swatch is kept in one pointer
 * that markSwatch alone changes, so setting a new mark clears the old one. The 更多 label has no
 * click signal, so an event filter turns its mouse events into hover painting and the colour
 * dialog.
 */
#include "FormColorPicker.h"

#include "LanguageTranslator.h"
#include "UiServices.h"
#include "uDataDefines.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor Navy(0, 0, 128);
const QColor SelectedAndHovered(254, 128, 62);
const QColor SelectedOnly(249, 179, 48);
const QColor HoveredOnly(255, 240, 207);
const QColor SwatchRim(169, 169, 169);

QColor qColorOf(std::int32_t color)
{
    // A Windows colour value holds red in its low byte where a QRgb holds blue, so the value is
    // converted and never passed on raw. fromRgb ignores the alpha byte, which makes the result
    // opaque.
    return QColor::fromRgb(TLedColor::Create(color).Argb);
}

QColor swatchBackground(bool selected, bool hover)
{
    // The combined case comes first, since the test for selected alone would also catch it.
    if (selected && hover)
        return SelectedAndHovered;
    if (selected)
        return SelectedOnly;
    return hover ? HoveredOnly : QColor(Qt::white);
}

} // namespace

const std::array<std::array<std::uint8_t, 3>, 40> TDialogColorPicker::SwatchColors = {{
    {1, 1, 1},       {153, 51, 0},    {51, 51, 0},     {0, 51, 0},      {0, 51, 102},    {0, 0, 128},
    {51, 51, 153},   {51, 51, 51},    {128, 0, 0},     {255, 102, 0},   {128, 128, 0},   {0, 255, 0},
    {0, 128, 128},   {0, 0, 255},     {102, 102, 153}, {128, 128, 128}, {255, 0, 0},     {255, 153, 0},
    {153, 204, 0},   {51, 153, 102},  {51, 204, 204},  {51, 102, 255},  {128, 0, 128},   {153, 153, 153},
    {255, 0, 255},   {255, 204, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 204, 255},
    {153, 51, 102},  {192, 192, 192}, {255, 153, 204}, {255, 204, 153}, {255, 255, 153}, {204, 255, 204},
    {204, 255, 255}, {153, 204, 255}, {204, 153, 255}, {255, 255, 255},
}};

TColorPanel::TColorPanel(std::int32_t color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(SwatchSize, SwatchSize);
    setCursor(Qt::PointingHandCursor);
}

void TColorPanel::SetSelected(bool selected)
{
    m_selected = selected;
    update();
}

// A navy rim while marked or under the mouse, a band that tells which, a grey
// frame, and the colour.
void TColorPanel::paintEvent(QPaintEvent *)
{
    // Each fill covers the middle of the one before, so the order matters. Of the 18 pixels
    // across, the rim takes 1 on each side, the band 2 and the frame 1, which leaves a 10 × 10
    // square of colour.
    QPainter painter(this);
    const QRect whole = rect();
    if (m_selected || m_hover)
        painter.fillRect(whole, Navy);
    painter.fillRect(whole.adjusted(1, 1, -1, -1), swatchBackground(m_selected, m_hover));
    painter.fillRect(whole.adjusted(3, 3, -3, -3), SwatchRim);
    painter.fillRect(whole.adjusted(4, 4, -4, -4), qColorOf(m_color));
}

void TColorPanel::enterEvent(QEnterEvent *)
{
    setHover(true);
}

void TColorPanel::leaveEvent(QEvent *)
{
    setHover(false);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even when the mouse has left it. The
    // position test lets the user drag off a swatch to call the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(this);
}

void TColorPanel::setHover(bool hover)
{
    m_hover = hover;
    update();
}

TDialogColorPicker::TDialogColorPicker(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DialogColorPicker"));
    // The click that closes the palette must not open it again on its own box.
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedSize(PickerWidth, PickerHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    PanelColors = new QWidget(this);
    PanelColors->setObjectName(QStringLiteral("PanelColors"));
    for (const auto &[red, green, blue] : SwatchColors) {
        auto *swatch = new TColorPanel(TLedColor::FromRgb(red, green, blue).Color, PanelColors);
        // Taken before the append, so it is the swatch's own position. Index 10 gives column 2 and
        // row 1, thus the point (36, 18).
        const int index = int(Panels.size());
        const int size = TColorPanel::SwatchSize;
        swatch->move(index % SwatchesPerRow * size, index / SwatchesPerRow * size);
        connect(swatch, &TColorPanel::clicked, this, &TDialogColorPicker::SwatchClick);
        Panels.append(swatch);
    }

    PanelMoreColor = new QLabel(QStringLiteral("更多"), this);
    PanelMoreColor->setObjectName(QStringLiteral("PanelMoreColor"));
    PanelMoreColor->setAlignment(Qt::AlignCenter);
    PanelMoreColor->setFixedHeight(MoreColorHeight);
    PanelMoreColor->setCursor(Qt::PointingHandCursor);
    PanelMoreColor->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the grid what the label leaves: 115 − 25 = 90 pixels, exactly five rows of
    // 18.
    layout->addWidget(PanelColors, 1);
    layout->addWidget(PanelMoreColor);
    // No swatch is pure black, so this leaves the new palette without a mark and the current
    // colour at 0.
    SelectColor(0);
}

void TDialogColorPicker::SelectColor(std::int32_t color)
{
    // Pure green stands at indexes 11 and 27, so a search for it marks index 11. A click on the
    // other one marks that one, because SwatchClick hands over the swatch and not its colour.
    for (TColorPanel *swatch : std::as_const(Panels)) {
        if (swatch->Color() == color) {
            markSwatch(swatch);
            return;
        }
    }
    markSwatch(nullptr);
}

QString TDialogColorPicker::ColorToRgbText(std::int32_t color)
{
    const TLedColor parts = TLedColor::Create(color);
    return QStringLiteral("RGB(%1,%2,%3)").arg(parts.GetRed()).arg(parts.GetGreen()).arg(parts.GetBlue());
}

void TDialogColorPicker::SwatchClick(TColorPanel *swatch)
{
    emit colorSelected(swatch->Color(), ColorToRgbText(swatch->Color()));
    markSwatch(swatch);
    hide();
}

void TDialogColorPicker::PanelMoreColorClick()
{
    const QColor chosen = UiServices::instance().getColor(this, qColorOf(m_currentColor));
    // An invalid colour means the dialog was cancelled, and nothing is reported. A confirmed one
    // is only reported: the mark and m_currentColor stay, so the next dialog starts from the same
    // colour.
    if (!chosen.isValid())
        return;
    const std::int32_t color = TLedColor::FromRgb(chosen.red(), chosen.green(), chosen.blue()).Color;
    emit colorSelected(color, ColorToRgbText(color));
}

// Translated whenever it opens, so a palette made before the language was
// switched speaks the new one.
void TDialogColorPicker::showEvent(QShowEvent *event)
{
    TLanguageTranslator().TranslateForm(this);
    QWidget::showEvent(event);
}

bool TDialogColorPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != PanelMoreColor)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setMoreColorHovered(true);
        break;
    case QEvent::Leave:
        setMoreColorHovered(false);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            PanelMoreColorClick();
        break;
    default:
        break;
    }
    // The label's events are only watched: the base filter lets them through, so the label still
    // handles them itself.
    return QWidget::eventFilter(watched, event);
}

// A null swatch only clears the mark; m_currentColor then keeps the last marked colour, from which
// the colour dialog starts.
void TDialogColorPicker::markSwatch(TColorPanel *swatch)
{
    // The old mark is cleared before the new one is set, so marking the same swatch again leaves
    // it selected.
    if (m_marked)
        m_marked->SetSelected(false);
    m_marked = swatch;
    if (!swatch)
        return;
    swatch->SetSelected(true);
    m_currentColor = swatch->Color();
}

// While hovered the panel shows its own background; otherwise the palette's
// white shows through.
void TDialogColorPicker::setMoreColorHovered(bool hovered)
{
    if (hovered) {
        QPalette hoverPalette = PanelMoreColor->palette();
        hoverPalette.setColor(QPalette::Window, HoveredOnly);
        PanelMoreColor->setPalette(hoverPalette);
    }
    PanelMoreColor->setAutoFillBackground(hovered);
}
