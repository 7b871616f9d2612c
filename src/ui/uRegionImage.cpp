/*
 * Draws one preview region as magnified LEDs and lets the mouse select, move and resize it, or
 * plays its effect and border frames. The model's handle passes each call on to the widget, and
 * the widget answers through OnSelect, OnMove and OnResize. A size change goes through the clamp
 * in setBounds, while the content bitmap is refitted separately by UpdateBitmapSizes. Painting
 * composes content, border, grid and frame into one image, using the zoom, bitmaps and playing
 * flag that the other methods maintain. Playing must be switched on before frames arrive, because
 * frames are dropped otherwise, and it suspends mouse editing.
 */
#include "uRegionImage.h"

#include "BorderStrips.h"
#include "LedText.h"
#include "SlotEdge.h"
#include "uAnimatorImage.h"
#include "uSystemConfigHandler.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

using AT = AnimateType;

// The effect each side plays, by border style 1 … 5; sides top, bottom,
// left, right.
constexpr int BorderStyleCount = 5;
// Rows are read as style − 1 and columns by TBorderSide value, so the column order must match that
// enum. Style 3, for example, reads row 2 and plays the same effect on all four sides.
constexpr AnimateType BorderEffects[BorderStyleCount][4] = {
    {AT::Animator49, AT::Animator50, AT::Animator52, AT::Animator51},
    {AT::Animator50, AT::Animator49, AT::Animator51, AT::Animator52},
    {AT::Animator888, AT::Animator888, AT::Animator888, AT::Animator888},
    {AT::Animator889, AT::Animator890, AT::Animator892, AT::Animator891},
    {AT::Animator890, AT::Animator889, AT::Animator891, AT::Animator892},
};
// The default speed of 5 therefore gives an interval of 5 × 10 = 50.
constexpr int BorderSpeedUnitMs = 10;
constexpr QSize InitialSize(65, 17);

QColor ledOffColor()
{
    return QColor::fromRgba(TLedColor::Create(GetLedOffColor()).Argb);
}

// Each display pixel becomes a zoom × zoom block of screen pixels.
QImage magnified(const QImage &image, int zoom)
{
    // The fast transformation copies the nearest pixel, so LED edges stay hard; a smooth one would
    // blend neighbouring LEDs.
    return image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool startsWork(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

void call(const std::function<void()> &handler)
{
    // A copy, because the handler may replace itself while it runs.
    if (const std::function<void()> copy = handler)
        copy();
}

// A position along one axis kept inside low … high (inclusive) for an
// extent of `size`.
int clampedPosition(int position, int size, int low, int high)
{
    // With low 0, high 63 and size 16, position 50 would end at 65, so the result is 63 − 16 + 1 =
    // 48. The − 1 and + 1 are there because `high` is itself a usable pixel.
    if (low <= position && position + size - 1 <= high)
        return position;
    return position < low ? low : high - size + 1;
}

} // namespace

// --- TRegionImage ----------------------------------------------------------

TRegionImage::TRegionImage(QWidget *parent) : QWidget(parent), m_minimum(MinimumSide, MinimumSide)
{
    // Without tracking, Qt sends moves only while a button is held, and the hover cursor would not
    // follow the zones.
    setMouseTracking(true);
    // Qt then skips erasing the background, so composeImage has to fill the whole control at each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QWidget::resize(InitialSize);
    for (int side = 0; side < 4; ++side) {
        // The side number doubles as the player's tag, which is how DrawBorderFrame knows where an
        // arriving frame belongs.
        m_borderPlayers[side] = AnimatorImage::CreateWithTag(side);
        m_borderPlayers[side]->OnFrame = [this](AnimatorImage *, int, const TLedBitmap &image, int tag) {
            DrawBorderFrame(image, tag);
        };
    }
    // Needs the initial size set above: it gives the first content bitmap 65 × 17 pixels at zoom 1
    // without a border.
    UpdateBitmapSizes();
}

TRegionImage::~TRegionImage()
{
    stopBorderPlayers();
    // The override cursor belongs to the whole application, so one left set here would outlive the
    // control.
    resetScreenCursor();
}

bool TRegionImage::event(QEvent *event)
{
    // This event deletes the object inside QWidget::event, so the depth counter must not be
    // touched after it returns.
    if (event->type() == QEvent::DeferredDelete)
        return QWidget::event(event);
    // A counter rather than a flag, because events nest: a handler that moves or resizes the
    // control can make Qt deliver further events to it before this one returns.
    ++m_eventDepth;
    const bool handled = startsWork(event->type()) ? guardedEvent(event) : QWidget::event(event);
    --m_eventDepth;
    return handled;
}

// A press selects the region and opens its editor, a drag lays its content
// out again: what that raises is told over the control instead of crossing
// Qt's loop, and the drag it cut short ends before the box takes the mouse.
bool TRegionImage::guardedEvent(QEvent *event)
{
    // Stays true when the handler throws before the assignment, so the event then counts as
    // handled.
    bool handled = true;
    const SlotEdge::Report warn = SlotEdge::WarningOver(this);
    const auto endDragAndWarn = [this, warn](const QString &reason) {
        m_dragging = false;
        resetScreenCursor();
        warn(reason);
    };
    SlotEdge::Guarded(endDragAndWarn, [&] { handled = QWidget::event(event); })();
    return handled;
}

// --- Geometry --------------------------------------------------------------

void TRegionImage::setBounds(const QRect &bounds)
{
    // The maximum is applied after the minimum and so wins when they conflict: minimum 8 with
    // maximum 5 gives 5. The last step keeps the size from going negative. The position is not
    // limited here; callers do that.
    const QSize size = bounds.size().expandedTo(m_minimum).boundedTo(m_maximum).expandedTo(QSize(0, 0));
    const bool resized = size != QWidget::size();
    setGeometry(QRect(bounds.topLeft(), size));
    if (resized)
        call(OnResize);
}

// Neither value is permanent: UpdateBitmapSizes replaces the minimum and SetLimitRect replaces the
// maximum.
void TRegionImage::setSizeConstraints(QSize minimum, QSize maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    applyConstraints();
}

// Sends the present geometry through the clamp again, so OnResize fires only if the new
// constraints change the size.
void TRegionImage::applyConstraints()
{
    setBounds(geometry());
}

// Right and Bottom name the last LED inside, so its whole block must be included. With Right 64 at
// zoom 4, the last screen pixel is 65 × 4 − 1 = 259, not 256.
QRect TRegionImage::screenLimit() const
{
    const TWinRect &r = m_limitRect;
    return QRect(QPoint(r.Left * m_zoom, r.Top * m_zoom),
                 QPoint((r.Right + 1) * m_zoom - 1, (r.Bottom + 1) * m_zoom - 1));
}

void TRegionImage::SetZoom(int value)
{
    if (value == m_zoom || value < 1)
        return;
    const int old = m_zoom;
    // Dividing first goes through whole LEDs: from zoom 2 to 3, a width of 130 becomes 65 LEDs and
    // then 195 pixels. A partial LED is dropped, so 131 also gives 195.
    const auto rescale = [&](int v) { return value * (v / old); };
    // QWIDGETSIZE_MAX stands for no limit and must keep exactly that value; scaled down, it would
    // become a real limit.
    if (m_maximum.width() < QWIDGETSIZE_MAX)
        m_maximum.setWidth(rescale(m_maximum.width()));
    if (m_maximum.height() < QWIDGETSIZE_MAX)
        m_maximum.setHeight(rescale(m_maximum.height()));
    m_minimum = QSize(rescale(m_minimum.width()), rescale(m_minimum.height()));
    // The content keeps its size in display pixels, so the owner hears of no resize.
    const std::function<void()> onResize = std::exchange(OnResize, nullptr);
    // The constraints have to be rescaled before this call, since setBounds clamps with them and
    // the old maximum would cut a growing control.
    setBounds(QRect(rescale(x()), rescale(y()), rescale(QWidget::width()), rescale(QWidget::height())));
    OnResize = onResize;
    m_zoom = value;
    UpdateGridBrush();
    update();
}

void TRegionImage::SetLimitRect(const TWinRect &limit)
{
    m_limitRect = limit;
    // The + 1 counts both end LEDs, so 0 to 64 is 65 columns.
    m_maximum = QSize(limit.Right - limit.Left + 1, limit.Bottom - limit.Top + 1).expandedTo(QSize(0, 0)) * m_zoom;
    // Size comes before position: once the control fits the area, pulling it back from the right
    // or bottom cannot push it past the left or top.
    applyConstraints();
    const QRect area = screenLimit();
    QPoint position = pos();
    if (position.x() < area.left())
        position.setX(area.left());
    if (position.y() < area.top())
        position.setY(area.top());
    // With the area ending at 129, a control 40 wide at x 100 would end at 139 and is moved to 129
    // − 40 + 1 = 90.
    if (area.right() < position.x() + QWidget::width() - 1)
        position.setX(area.right() - QWidget::width() + 1);
    if (area.bottom() < position.y() + QWidget::height() - 1)
        position.setY(area.bottom() - QWidget::height() + 1);
    move(position);
    // Fires even when the position did not change.
    call(OnMove);
}

// --- Selection and border --------------------------------------------------

void TRegionImage::SetSelected(bool value)
{
    // Setting the state from code does not fire OnSelect; mousePressEvent does that itself.
    if (value == m_selected)
        return;
    m_selected = value;
    // Brings the selected region above overlapping siblings so that it can be seen and grabbed.
    // Deselecting does not lower it again.
    if (value)
        raise();
    update();
}

void TRegionImage::SetHasFlashBorder(bool value)
{
    if (value == m_hasFlashBorder)
        return;
    m_hasFlashBorder = value;
    // The outer size is unchanged, but the room left for content is not, so the owner is told as
    // for a resize. The content bitmap itself changes only in UpdateBitmapSizes.
    call(OnResize);
    update();
}

void TRegionImage::SetBorderBitmap(const TLedBitmap &strip)
{
    // The strip is stored before OnResize so that a handler asking for borderThickness gets the
    // new value.
    takeBorderStrip(strip);
    call(OnResize);
    update();
}

void TRegionImage::RecolourBorderBitmap(const TLedBitmap &strip)
{
    // A strip appearing, disappearing or changing height alters the content area and needs the
    // full path with OnResize. Otherwise a repaint is enough.
    if (strip.isNull() != m_borderBitmap.isNull() || strip.height() != m_borderBitmap.height()) {
        SetBorderBitmap(strip);
        return;
    }
    takeBorderStrip(strip);
    update();
}

// Strip and side images change together here. A null strip leaves an empty array, which drawing
// and playing detect by its size not being 4.
void TRegionImage::takeBorderStrip(const TLedBitmap &strip)
{
    m_borderBitmap = strip;
    m_borderImages = strip.isNull() ? TLedBitmapDynArray() : BorderStrips::fourSides(strip);
}

int TRegionImage::borderThickness() const
{
    return m_hasFlashBorder && !m_borderBitmap.isNull() ? m_borderBitmap.height() : 0;
}

// The top and bottom sides own the corners, and the left and right sides fit between them. For a
// 40 × 24 control with a border of 2 at zoom 1, the left side is at (0, 2) and measures 2 × 20.
QRect TRegionImage::borderSideRect(int side) const
{
    const int t = borderThickness() * m_zoom;
    const int w = QWidget::width();
    const int h = QWidget::height();
    switch (side) {
    case bsTop:
        return QRect(0, 0, w, t);
    case bsBottom:
        return QRect(0, h - t, w, t);
    case bsLeft:
        return QRect(0, t, t, h - 2 * t);
    case bsRight:
        return QRect(w - t, t, t, h - 2 * t);
    default:
        return QRect();
    }
}

void TRegionImage::UpdateBitmapSizes()
{
    const int border = borderThickness();
    // Set before the early return below, because the border can change the minimum even when the
    // content size stays the same.
    m_minimum = (border > 0 ? QSize(2 * border, 2 * border) : QSize(MinimumSide, MinimumSide)) * m_zoom;
    // A width of 130 at zoom 2 with a border of 1 gives 65 − 2 = 63 content columns. A control
    // smaller than its border gives 0 rather than a negative size.
    const QSize size = (QSize(QWidget::width() / m_zoom, QWidget::height() / m_zoom) - QSize(2 * border, 2 * border))
                           .expandedTo(QSize(0, 0));
    if (size == m_contentBitmap.size())
        return;
    // The old content stays until the owner draws the new one (it does not
    // while the user drags).
    TLedBitmap resized(size.width(), size.height());
    resized.image().fill(ledOffColor());
    if (!m_contentBitmap.isNull() && !resized.isNull()) {
        QPainter painter(&resized.image());
        painter.drawImage(0, 0, m_contentBitmap.image());
    }
    m_contentBitmap = resized;
}

void TRegionImage::UpdateGridBrush()
{
    // At zoom 1 the grid line would cover each LED entirely, so no brush is built and drawGrid
    // skips the grid too.
    if (m_zoom < 2)
        return;
    // One LED's block: its top row and left column are the grid line.
    QImage tile = LedText::makeImage(m_zoom, m_zoom, true);
    // Transparent pixels let the LED show through. At zoom 3 the line takes 5 of the 9 pixels and
    // leaves a 2 × 2 LED.
    tile.fill(Qt::transparent);
    for (int i = 0; i < m_zoom; ++i) {
        tile.setPixel(i, 0, GridColor.rgba());
        tile.setPixel(0, i, GridColor.rgba());
    }
    m_gridBrush = QBrush(tile);
}

// --- Preview ---------------------------------------------------------------

void TRegionImage::SetPlaying(bool value)
{
    if (value == m_playing)
        return;
    m_playing = value;
    if (value) {
        // A drag in progress is ended here because the mouse handlers return early while playing,
        // so its release would not clear the state.
        resetScreenCursor();
        m_dragging = false;
        m_dragMode = dmNone;
        setCursor(cursorOf(dmNone));
        startBorderPlayers();
    } else {
        stopBorderPlayers();
    }
    update();
}

// Style, speed and side images are read only here, so new values reach the players at the next
// start.
void TRegionImage::startBorderPlayers()
{
    // A style read from a file that names no border effect leaves the border still.
    if (!m_hasFlashBorder || m_borderImages.size() != 4 || m_borderStyle < 1 || m_borderStyle > BorderStyleCount)
        return;
    for (int side = 0; side < 4; ++side) {
        AnimatorImage &player = *m_borderPlayers[side];
        // A speed of 0 or less from a file would spin the timer.
        player.Interval = std::max(m_borderSpeed, 1) * BorderSpeedUnitMs;
        player.Start(BorderEffects[m_borderStyle - 1][side], m_borderImages[side], 1, {});
    }
}

// Dropping the frames makes drawBorder return to the still side images.
void TRegionImage::stopBorderPlayers()
{
    for (int side = 0; side < 4; ++side) {
        if (m_borderPlayers[side])
            m_borderPlayers[side]->Stop();
        m_borderFrames[side] = TLedBitmap();
    }
}

QRect TRegionImage::contentRect() const
{
    const int columns = QWidget::width() / m_zoom;
    const int rows = QWidget::height() / m_zoom;
    // Centring is done in whole LEDs before scaling, so the content stays aligned with the grid.
    // With 65 columns, 63 of content and zoom 2, the origin is LED 1, pixel 2. During a drag the
    // old content may be larger than the control, which makes the origin negative.
    const QPoint origin((columns - m_contentBitmap.width()) / 2, (rows - m_contentBitmap.height()) / 2);
    return QRect(origin * m_zoom, m_contentBitmap.size() * m_zoom);
}

void TRegionImage::DrawEffectFrame(const TLedBitmap &image)
{
    if (!m_playing || m_contentBitmap.isNull() || image.isNull())
        return;
    // The frame replaces the still content in the same bitmap, so that content has to be drawn
    // again after playing. Filling first removes the previous frame wherever the new one does not
    // cover it.
    m_contentBitmap.image().fill(ledOffColor());
    QPainter painter(&m_contentBitmap.image());
    LedText::preparePainter(painter);
    painter.drawImage(0, 0, image.image());
    painter.end();
    update(contentRect());
}

void TRegionImage::DrawBorderFrame(const TLedBitmap &image, int tag)
{
    // The tag indexes a four-element array, hence the range check.
    if (!m_playing || tag < 0 || tag >= 4)
        return;
    m_borderFrames[tag] = image;
    update(borderSideRect(tag));
}

// --- Mouse -----------------------------------------------------------------

TRegionImage::TDragMode TRegionImage::hitTest(QPoint pos, QSize size)
{
    const int x = pos.x();
    const int y = pos.y();
    const int w = size.width();
    const int h = size.height();
    const int band = HandleBand;
    // Corners are tested before edges, or the edge bands would take them. This corner comes first
    // and wins where bands overlap on small controls: in an 8 × 8 control, (4, 4) is bottom right
    // because both values reach 8 − 5 = 3.
    if (x >= w - band && y >= h - band)
        return dmBottomRight;
    if (0 < x && x < band && 0 < y && y < band)
        return dmTopLeft;
    if (w - band < x && x < w && 0 < y && y < band)
        return dmTopRight;
    if (0 < x && x < band && h - band < y && y < h)
        return dmBottomLeft;
    if (band < x && x < w - band && band < y && y < h - band)
        return dmMove;
    if (0 < x && x < band)
        return dmLeft;
    if (0 < y && y < band)
        return dmTop;
    if (x >= w - band)
        return dmRight;
    if (y >= h - band)
        return dmBottom;
    // Reached by points the strict comparisons leave out, such as x = 0 or x = 5 halfway down a
    // large control.
    return dmNone;
}

Qt::CursorShape TRegionImage::cursorOf(TDragMode mode)
{
    switch (mode) {
    case dmBottomRight:
    case dmTopLeft:
        return Qt::SizeFDiagCursor;
    case dmTopRight:
    case dmBottomLeft:
        return Qt::SizeBDiagCursor;
    case dmMove:
        return Qt::SizeAllCursor;
    case dmLeft:
    case dmRight:
        return Qt::SizeHorCursor;
    case dmTop:
    case dmBottom:
        return Qt::SizeVerCursor;
    case dmNone:
        break;
    }
    return Qt::ArrowCursor;
}

void TRegionImage::setScreenDragCursor()
{
    // Qt keeps override cursors on a stack. The flag allows one push at a time, so the single
    // restore in resetScreenCursor balances it.
    if (m_screenCursorSet)
        return;
    QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
    m_screenCursorSet = true;
}

void TRegionImage::resetScreenCursor()
{
    if (!m_screenCursorSet)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_screenCursorSet = false;
}

void TRegionImage::mousePressEvent(QMouseEvent *event)
{
    if (m_playing || event->button() != Qt::LeftButton)
        return;
    SetSelected(true);
    call(OnSelect);
    // The selection is tested again because the OnSelect handler has just run and may have taken
    // it away.
    if (!m_allowDrag || !m_selected)
        return;
    // The zone under the press decides, not the last hover: the control may
    // have come under a still pointer.
    const QPoint pos = event->position().toPoint();
    m_dragMode = hitTest(pos, size());
    m_dragging = true;
    // The press point is in the control's own coordinates, while the bounds below are in its
    // parent's.
    m_downPos = pos;
    m_downBounds = geometry();
    if (m_dragMode == dmNone)
        setScreenDragCursor();
}

void TRegionImage::mouseMoveEvent(QMouseEvent *event)
{
    if (m_playing) {
        resetScreenCursor();
        return;
    }
    if (!m_allowDrag)
        return;
    const QPoint pos = event->position().toPoint();
    // Without a drag, a move only updates the zone and its cursor.
    if (!m_dragging) {
        m_dragMode = hitTest(pos, size());
        setCursor(cursorOf(m_dragMode));
        return;
    }
    // OnResize can fire at each step of the drag, while OnMove waits for the release.
    setBounds(draggedBounds(pos));
}

void TRegionImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_playing || event->button() != Qt::LeftButton)
        return;
    // Cleared before the callbacks so that they see the drag as finished when they ask Dragging().
    const bool dragged = std::exchange(m_dragging, false);
    resetScreenCursor();
    // Only a whole-control move reports OnMove; dragging the left or top edge also shifts the
    // position but reports just OnResize.
    if (dragged && m_dragMode == dmMove && pos() != m_downBounds.topLeft())
        call(OnMove);
    // Fires even if the size is unchanged, which lets the owner draw content it held back during
    // the drag.
    call(OnResize);
}

// The pointer's offset from the press is measured in the control's own
// coordinates, which follow the control as a left or top edge moves; so the
// left and top edges move by the offset from where they are now, the right
// and bottom edges by the offset from the size at the press.
QRect TRegionImage::draggedBounds(QPoint pos) const
{
    // Moving a left edge by −5 shifts the control under the pointer, so the next offset for the
    // same screen point is 0. For a right edge the offset stays, say, 10, and adding it to the
    // pressed width of 40 gives 50 each time instead of growing further.
    const int dx = pos.x() - m_downPos.x();
    const int dy = pos.y() - m_downPos.y();
    const QRect bounds = geometry();
    switch (m_dragMode) {
    case dmMove:
        return movedBounds(bounds, QPoint(dx, dy));
    case dmRight:
        return rightEdgeDragged(bounds, dx);
    case dmBottom:
        return bottomEdgeDragged(bounds, dy);
    case dmLeft:
        return leftEdgeDragged(bounds, dx);
    case dmTop:
        return topEdgeDragged(bounds, dy);
    case dmBottomRight:
        // Corners chain two edge helpers, which works because each one changes a single axis.
        return bottomEdgeDragged(rightEdgeDragged(bounds, dx), dy);
    case dmTopLeft:
        return topEdgeDragged(leftEdgeDragged(bounds, dx), dy);
    case dmTopRight:
        return rightEdgeDragged(topEdgeDragged(bounds, dy), dx);
    case dmBottomLeft:
        return bottomEdgeDragged(leftEdgeDragged(bounds, dx), dy);
    case dmNone:
        break;
    }
    return bounds;
}

QRect TRegionImage::movedBounds(QRect bounds, QPoint delta) const
{
    const QRect area = screenLimit();
    // Each axis is limited on its own, so a control pushed against one edge can still slide along
    // it.
    bounds.moveTo(clampedPosition(bounds.x() + delta.x(), bounds.width(), area.left(), area.right()),
                  clampedPosition(bounds.y() + delta.y(), bounds.height(), area.top(), area.bottom()));
    return bounds;
}

QRect TRegionImage::rightEdgeDragged(QRect bounds, int dx) const
{
    const int room = screenLimit().right() - bounds.left() + 1;
    // The room up to the limit is applied last and beats the minimum: with the limit ending at 129
    // and the left edge at 100, the width is at most 30.
    bounds.setWidth(std::min(std::max(m_downBounds.width() + dx, m_minimum.width()), room));
    return bounds;
}

QRect TRegionImage::bottomEdgeDragged(QRect bounds, int dy) const
{
    const int room = screenLimit().bottom() - bounds.top() + 1;
    // Starts from the height at the press, as the right edge does with the width.
    bounds.setHeight(std::min(std::max(m_downBounds.height() + dy, m_minimum.height()), room));
    return bounds;
}

QRect TRegionImage::leftEdgeDragged(QRect bounds, int dx) const
{
    const int limit = screenLimit().left();
    // setLeft keeps the right edge fixed and changes the width. With left 10, width 20, minimum 8
    // and an offset of 15, only 5 would remain, so the left edge stops at 30 − 8 = 22.
    if (bounds.left() + dx < limit)
        bounds.setLeft(limit);
    else if (bounds.width() - dx < m_minimum.width())
        bounds.setLeft(bounds.right() + 1 - m_minimum.width());
    else
        bounds.setLeft(bounds.left() + dx);
    return bounds;
}

QRect TRegionImage::topEdgeDragged(QRect bounds, int dy) const
{
    const int limit = screenLimit().top();
    // The limit is tested before the minimum height, and setTop leaves the bottom edge where it
    // is.
    if (bounds.top() + dy < limit)
        bounds.setTop(limit);
    else if (bounds.height() - dy < m_minimum.height())
        bounds.setTop(bounds.bottom() + 1 - m_minimum.height());
    else
        bounds.setTop(bounds.top() + dy);
    return bounds;
}

// --- Painting --------------------------------------------------------------

void TRegionImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    LedText::preparePainter(painter);
    // The layers are combined off screen and shown in one step, so no half-drawn state appears.
    painter.drawImage(0, 0, composeImage());
}

QImage TRegionImage::composeImage() const
{
    QImage image = LedText::makeImage(QWidget::width(), QWidget::height());
    image.fill(ledOffColor());
    QPainter painter(&image);
    LedText::preparePainter(painter);
    // The order matters: the grid has to lie over both content and border, and the frame over
    // everything.
    drawContent(painter);
    drawBorder(painter);
    drawGrid(painter);
    if (!m_playing)
        drawFrame(painter);
    return image;
}

void TRegionImage::drawContent(QPainter &painter) const
{
    if (!m_contentBitmap.isNull())
        painter.drawImage(contentRect(), m_contentBitmap.image());
}

void TRegionImage::drawBorder(QPainter &painter) const
{
    if (borderThickness() == 0 || m_borderImages.size() != 4)
        return;
    for (int side = 0; side < 4; ++side) {
        // Until a side's player delivers its first frame, the still image is shown, so the border
        // does not vanish when playing starts.
        const bool framed = m_playing && !m_borderFrames[side].isNull();
        const TLedBitmap &source = framed ? m_borderFrames[side] : m_borderImages[side];
        // The strip repeats along the side from the side's own corner.
        const QRect area = borderSideRect(side);
        painter.setBrushOrigin(area.topLeft());
        painter.fillRect(area, QBrush(magnified(source.image(), m_zoom)));
    }
    // The grid is also a brush fill and needs origin (0, 0), or its lines would be shifted against
    // the LED blocks.
    painter.setBrushOrigin(0, 0);
}

void TRegionImage::drawGrid(QPainter &painter) const
{
    if (m_zoom >= 2)
        painter.fillRect(rect(), m_gridBrush);
}

void TRegionImage::drawFrame(QPainter &painter) const
{
    if (!m_frameVisible)
        return;
    QPen pen(FrameColor());
    pen.setWidth(FrameWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel beyond the given width and height, so − 1 keeps its
    // right and bottom lines inside the control.
    painter.drawRect(0, 0, QWidget::width() - 1, QWidget::height() - 1);
}

// --- TRegionImageCanvas ----------------------------------------------------

TRegionImageCanvas::TRegionImageCanvas(QWidget *parent) : m_image(new TRegionImage(parent))
{
    // The lambdas read the handle's callbacks when they fire, so those may be set or replaced
    // after construction.
    m_image->OnResize = [this] { call(OnResize); };
    m_image->OnMove = [this] { call(OnMove); };
    m_image->OnSelect = [this] { call(OnSelect); };
}

TRegionImageCanvas::~TRegionImageCanvas()
{
    if (!m_image)
        return;
    // These callbacks capture the handle, which is going away, while a control waiting for
    // deferred deletion could still fire them.
    m_image->OnResize = nullptr;
    m_image->OnMove = nullptr;
    m_image->OnSelect = nullptr;
    // A control may not be deleted while Qt delivers it an event (the owner
    // can drop a region from a click on it).
    if (m_image->isHandlingEvent()) {
        // deleteLater waits for the event loop, so hiding takes the region off the screen at once.
        m_image->hide();
        m_image->deleteLater();
    } else {
        delete m_image.data();
    }
}

int TRegionImageCanvas::left() const
{
    return m_image ? m_image->x() : 0;
}

int TRegionImageCanvas::top() const
{
    return m_image ? m_image->y() : 0;
}

int TRegionImageCanvas::width() const
{
    return m_image ? m_image->width() : 0;
}

int TRegionImageCanvas::height() const
{
    return m_image ? m_image->height() : 0;
}

void TRegionImageCanvas::setBounds(int left, int top, int width, int height)
{
    if (m_image)
        m_image->setBounds(QRect(left, top, width, height));
}

void TRegionImageCanvas::setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (m_image)
        m_image->setSizeConstraints(QSize(minWidth, minHeight), QSize(maxWidth, maxHeight));
}

bool TRegionImageCanvas::isVisible() const
{
    // Tests the control's own hidden flag; Qt's isVisible would also report false while a parent
    // is not shown.
    return m_image && !m_image->isHidden();
}

void TRegionImageCanvas::setVisible(bool visible)
{
    if (m_image)
        m_image->setVisible(visible);
}

void TRegionImageCanvas::sendToBack()
{
    if (m_image)
        m_image->lower();
}

void TRegionImageCanvas::SetLimitRect(const TWinRect &limit)
{
    if (m_image)
        m_image->SetLimitRect(limit);
}

bool TRegionImageCanvas::isSelected() const
{
    return m_image && m_image->Selected();
}

void TRegionImageCanvas::SetSelected(bool selected)
{
    if (m_image)
        m_image->SetSelected(selected);
}

void TRegionImageCanvas::SetFrameVisible(bool visible)
{
    if (m_image)
        m_image->SetFrameVisible(visible);
}

void TRegionImageCanvas::SetAllowDrag(bool allow)
{
    if (m_image)
        m_image->SetAllowDrag(allow);
}

bool TRegionImageCanvas::isDragging() const
{
    return m_image && m_image->Dragging();
}

void TRegionImageCanvas::SetZoom(int zoom)
{
    if (m_image)
        m_image->SetZoom(zoom);
}

void TRegionImageCanvas::UpdateBitmapSizes()
{
    if (m_image)
        m_image->UpdateBitmapSizes();
}

TLedBitmap &TRegionImageCanvas::contentBitmap()
{
    // The caller needs a valid reference even after the control is gone, so drawing then goes into
    // the handle's spare bitmap.
    return m_image ? m_image->ContentBitmap() : m_orphanContent;
}

void TRegionImageCanvas::repaint()
{
    if (m_image)
        m_image->update();
}

void TRegionImageCanvas::SetHasFlashBorder(bool hasBorder)
{
    if (m_image)
        m_image->SetHasFlashBorder(hasBorder);
}

void TRegionImageCanvas::SetBorderBitmap(const TLedBitmap &strip)
{
    if (m_image)
        m_image->SetBorderBitmap(strip);
}

void TRegionImageCanvas::RecolourBorderBitmap(const TLedBitmap &strip)
{
    if (m_image)
        m_image->RecolourBorderBitmap(strip);
}

void TRegionImageCanvas::setBorderSpeed(int speed)
{
    if (m_image)
        m_image->setBorderSpeed(speed);
}

void TRegionImageCanvas::setBorderStyle(int style)
{
    if (m_image)
        m_image->setBorderStyle(style);
}

void TRegionImageCanvas::SetPlaying(bool playing)
{
    if (m_image)
        m_image->SetPlaying(playing);
}

void TRegionImageCanvas::DrawEffectFrame(const TLedBitmap &frame)
{
    if (m_image)
        m_image->DrawEffectFrame(frame);
}
