/*
 * Drives a region control with made-up mouse events and direct calls, then checks its geometry,
 * the callbacks it raises and the pixels it paints. The fixture puts the control on a panel and
 * counts its callbacks; place() sets zoom, limit and bounds in that order and zeroes the counters
 * last, so a test counts just what it causes itself. Bounds and limits in the tables are display
 * pixels, while mouse positions and widget geometry are screen pixels, that is display pixels
 * times the zoom. Painting is checked by grabbing the widget, without showing it. The last tests
 * use the handle that owns such a control and cover each order in which handle, control and parent
 * can go away.
 */
#include "uRegionImage.h"

#include "MainFormTestSupport.h"
#include "MessageText.h"
#include "uAnimatorImage.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

// qRgb sets full alpha, so these values compare directly with the pixels of the RGB32 images that
// shown() returns.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Black = qRgb(0, 0, 0);

// The colour of an unlit LED as an ARGB value that can be compared with QImage::pixel.
QRgb ledOff()
{
    return TLedColor::Create(GetLedOffColor()).Argb;
}

// Sends one mouse event straight to the widget, with `pos` in the widget's own coordinates.
// Delivery is synchronous, so its effects can be checked on the next line.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // Qt reports the buttons held after the event, so a release has none. A move names no button
    // as its cause but has the left one down, in hover() too, so a drag must depend on an earlier
    // press and not on this state.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A border strip of the given thickness in one colour.
TLedBitmap strip(int height, QRgb colour)
{
    // The width of 64 matters to the border tests: a 100 pixel side needs the strip more than
    // once, so they can check where the repeat begins.
    TLedBitmap bitmap(64, height);
    bitmap.image().fill(colour);
    return bitmap;
}

// Scales position and size separately, because QRect's right and bottom are inclusive. At zoom 3 a
// start of 10 and width of 20 give 30 to 89; multiplying the last pixel, 29, would give 87.
QRect scaled(const QRect &r, int zoom)
{
    return QRect(r.topLeft() * zoom, r.size() * zoom);
}

// A region canvas on a panel, counting the events it raises.
class RegionImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.resize(800, 600);
        image->OnResize = [this] { ++resizes; };
        image->OnMove = [this] { ++moves; };
        image->OnSelect = [this] { ++selects; };
    }

    void hover(QPoint pos) { sendMouse(image, QEvent::MouseMove, pos); }
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        sendMouse(image, QEvent::MouseButtonPress, pos, button);
    }
    void release(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        sendMouse(image, QEvent::MouseButtonRelease, pos, button);
    }

    // Presses at `from` (control coordinates) and moves the pointer by
    // `delta` screen pixels before releasing. Pointer positions are mapped
    // into the control as it moves, as the window system does.
    void drag(QPoint from, QPoint delta)
    {
        // The pointer's goal in panel coordinates, fixed before the control moves. With the
        // control at (20,20), a press at (2,2) and a delta of (-3,-4), it is (19,18).
        const QPoint onPanel = image->pos() + from + delta;
        // The zone under the pointer chooses the drag mode during a move, so the hover has to come
        // before the press.
        hover(from);
        press(from);
        sendMouse(image, QEvent::MouseMove, onPanel - image->pos());
        // image->pos() is read again because the move may have shifted the control. In the example
        // above the move is sent at (-1,-2); the corner then lies at (17,16) and the release
        // arrives at (2,2) again.
        release(onPanel - image->pos());
    }

    // A control of `bounds` display pixels at `zoom` inside `limit`.
    void place(int zoom, const TWinRect &limit, const QRect &bounds)
    {
        // Zoom rescales the present geometry and the limit may shift or shrink it, so the wanted
        // bounds are set after both.
        image->SetZoom(zoom);
        image->SetLimitRect(limit);
        image->setBounds(scaled(bounds, zoom));
        image->UpdateBitmapSizes();
        // The calls above raise callbacks themselves; those must not count in the test.
        resizes = moves = selects = 0;
    }

    void giveBorder(const TLedBitmap &strip)
    {
        // Both calls raise OnResize, so the counters are no longer zero after this helper.
        image->SetHasFlashBorder(true);
        image->SetBorderBitmap(strip);
    }

    // grab() paints the widget although it was never shown. The conversion to RGB32 makes each
    // pixel opaque, as the colour constants are.
    QImage shown() { return image->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget panel;
    // Owned by the panel as its child widget, so the fixture does not delete it. The panel must
    // stay declared first, since it is passed to the constructor here.
    TRegionImage *image = new TRegionImage(&panel);
    int resizes = 0;
    int moves = 0;
    int selects = 0;
};

} // namespace

// --- Mouse zones -----------------------------------------------------------

TEST_F(RegionImageTest, EachZoneChoosesItsDragModeAndCursorAtEveryZoom)
{
    // A negative coordinate counts from the right or bottom edge (−1 is the last pixel).
    struct Case
    {
        int x, y;
        TRegionImage::TDragMode mode;
        Qt::CursorShape cursor;
    };
    // The bands are not symmetric: at the left and top they cover pixels 1 to 4, at the right and
    // bottom the last five pixels including the outermost one. Where two bands meet, the corner
    // wins.
    const Case cases[] = {
        {-1, -1, TRegionImage::dmBottomRight, Qt::SizeFDiagCursor},
        {-5, -5, TRegionImage::dmBottomRight, Qt::SizeFDiagCursor},
        {2, 2, TRegionImage::dmTopLeft, Qt::SizeFDiagCursor},
        {4, 4, TRegionImage::dmTopLeft, Qt::SizeFDiagCursor},
        {-2, 2, TRegionImage::dmTopRight, Qt::SizeBDiagCursor},
        {2, -2, TRegionImage::dmBottomLeft, Qt::SizeBDiagCursor},
        {20, 10, TRegionImage::dmMove, Qt::SizeAllCursor},
        {6, 6, TRegionImage::dmMove, Qt::SizeAllCursor},
        {2, 10, TRegionImage::dmLeft, Qt::SizeHorCursor},
        {20, 2, TRegionImage::dmTop, Qt::SizeVerCursor},
        {-2, 10, TRegionImage::dmRight, Qt::SizeHorCursor},
        {-5, 10, TRegionImage::dmRight, Qt::SizeHorCursor},
        {20, -2, TRegionImage::dmBottom, Qt::SizeVerCursor},
        // On the band's inner edge, and on the outermost row or column at the
        // top or left, nothing is chosen.
        {5, 10, TRegionImage::dmNone, Qt::ArrowCursor},
        {5, 5, TRegionImage::dmNone, Qt::ArrowCursor},
        {0, 10, TRegionImage::dmNone, Qt::ArrowCursor},
        {20, 0, TRegionImage::dmNone, Qt::ArrowCursor},
    };
    // The same offsets hold at both zooms, so the bands are measured in screen pixels and do not
    // grow with the picture.
    for (int zoom : {1, 3}) {
        place(zoom, {0, 0, 99, 99}, QRect(0, 0, 40, 20));
        const QSize size = image->size();
        for (const Case &c : cases) {
            // For x = -5 the 40 pixel wide control gives 35 at zoom 1, and 120 - 5 = 115 at zoom
            // 3.
            const QPoint pos(c.x < 0 ? size.width() + c.x : c.x, c.y < 0 ? size.height() + c.y : c.y);
            hover(pos);
            EXPECT_EQ(image->DragMode(), c.mode) << "zoom " << zoom << " at " << c.x << "," << c.y;
            EXPECT_EQ(image->cursor().shape(), c.cursor) << "zoom " << zoom << " at " << c.x << "," << c.y;
        }
    }
}

TEST_F(RegionImageTest, PressingTheTopLeftCornerResizesItAndTheBandEdgeDoesNothing)
{
    place(1, {0, 0, 99, 99}, QRect(20, 20, 40, 20));
    drag({2, 2}, {-3, -4});
    // The opposite corner stays at (60,40): the left edge goes from 20 to 17 and the width from 40
    // to 43, the top from 20 to 16 and the height from 20 to 24.
    EXPECT_EQ(image->geometry(), QRect(17, 16, 43, 24));

    // Column 5 is the inner edge of the left band and chooses no drag mode, so the geometry must
    // stay as the first drag left it.
    drag({5, 10}, {6, 6});
    EXPECT_EQ(image->geometry(), QRect(17, 16, 43, 24));
}

TEST_F(RegionImageTest, APressOutsideEveryZoneShowsTheDragCursorUntilRelease)
{
    place(1, {0, 0, 99, 99}, QRect(0, 0, 40, 20));
    // Column 0 lies outside the left band, so the press finds no zone.
    press({0, 10});
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    release({0, 10});
    // The override cursor belongs to the whole application. Left behind, it would cover the
    // cursors of other widgets and of later tests.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- Moving and resizing against the limit ---------------------------------

TEST_F(RegionImageTest, MovingStopsAtTheLimitAtEveryZoom)
{
    // Rectangles and offsets in display pixels; the drag is by offset × zoom.
    struct Case
    {
        // Left, top, right and bottom, with right and bottom inclusive: 63 means 64 columns. In
        // the last row a 20 × 12 region therefore stops at 61 - 20 + 1 = 42 and 28 - 12 + 1 = 17.
        TWinRect limit;
        QRect start;
        QPoint offset;
        QPoint expected;
    };
    const Case cases[] = {
        {{0, 0, 63, 31}, {10, 5, 20, 12}, {3, 2}, {13, 7}},
        {{0, 0, 63, 31}, {10, 5, 20, 12}, {40, 0}, {44, 5}}, // right edge: 63 − 20 + 1
        {{0, 0, 63, 31}, {10, 5, 20, 12}, {-40, 0}, {0, 5}},
        {{0, 0, 63, 31}, {10, 5, 20, 12}, {0, 40}, {10, 20}}, // bottom edge: 31 − 12 + 1
        {{0, 0, 63, 31}, {10, 5, 20, 12}, {0, -40}, {10, 0}},
        {{0, 0, 63, 31}, {44, 20, 20, 12}, {5, 5}, {44, 20}}, // already at the right and bottom edge
        {{0, 0, 63, 31}, {44, 20, 20, 12}, {-4, -2}, {40, 18}},
        {{2, 3, 61, 28}, {10, 5, 20, 12}, {-40, -40}, {2, 3}}, // a program's inner area
        {{2, 3, 61, 28}, {10, 5, 20, 12}, {40, 40}, {42, 17}},
    };
    for (int zoom = 1; zoom <= 4; ++zoom) {
        for (const Case &c : cases) {
            place(zoom, c.limit, c.start);
            // The press must land in the move zone. At zoom 1 the region is 12 rows high, its top
            // band ends at row 5 and its bottom band starts at row 7, which leaves row 6.
            drag(QPoint(10, 6) * zoom, c.offset * zoom);
            EXPECT_EQ(image->pos(), c.expected * zoom)
                << "zoom " << zoom << " offset " << c.offset.x() << "," << c.offset.y() << " from " << c.start.x();
            EXPECT_EQ(image->size(), c.start.size() * zoom);
        }
    }
}

// The dragged edge stops while the opposite one stays. "L" by 100 keeps the right edge at 10 + 24
// = 34, so with the minimum width of 8 the left stops at 26. "R" by 100 reaches the end of the 64
// columns, a width of 64 - 10 = 54.
TEST_F(RegionImageTest, ResizingStopsAtTheLimitAndTheMinimumAtEveryZoom)
{
    // Rectangles and offsets in display pixels. The zone names the edges
    // pressed: the second screen pixel from each named edge, the middle of
    // the others.
    const TWinRect limit{0, 0, 63, 31};
    struct Case
    {
        const char *zone;
        QRect start;
        QPoint offset;
        QRect expected;
    };
    const Case cases[] = {
        {"R", {10, 5, 24, 14}, {10, 0}, {10, 5, 34, 14}},
        {"R", {10, 5, 24, 14}, {100, 0}, {10, 5, 54, 14}},
        {"R", {40, 5, 24, 14}, {5, 0}, {40, 5, 24, 14}}, // already at the limit
        {"R", {10, 5, 24, 14}, {-100, 0}, {10, 5, 8, 14}},
        {"B", {10, 5, 24, 14}, {0, 100}, {10, 5, 24, 27}},
        {"B", {10, 18, 24, 14}, {0, 5}, {10, 18, 24, 14}}, // already at the limit
        {"L", {10, 5, 24, 14}, {-4, 0}, {6, 5, 28, 14}},
        {"L", {10, 5, 24, 14}, {-100, 0}, {0, 5, 34, 14}},
        {"L", {10, 5, 24, 14}, {100, 0}, {26, 5, 8, 14}},
        {"T", {10, 5, 24, 14}, {0, -100}, {10, 0, 24, 19}},
        {"T", {10, 5, 24, 14}, {0, 100}, {10, 11, 24, 8}},
        {"BR", {10, 5, 24, 14}, {100, 100}, {10, 5, 54, 27}},
        {"TL", {10, 5, 24, 14}, {-3, -2}, {7, 3, 27, 16}},
        {"TR", {10, 5, 24, 14}, {3, -2}, {10, 3, 27, 16}},
        {"BL", {10, 5, 24, 14}, {-3, 2}, {7, 5, 27, 16}},
    };
    for (int zoom = 1; zoom <= 4; ++zoom) {
        for (const Case &c : cases) {
            place(zoom, limit, c.start);
            const QString zone = QString::fromLatin1(c.zone);
            const QSize size = image->size();
            // Pixel 1 and not 0, because the outermost column or row at the left or top chooses no
            // zone. The middle is used for an unnamed direction so that the press does not hit a
            // corner.
            const int x = zone.contains('L') ? 1 : zone.contains('R') ? size.width() - 2 : size.width() / 2;
            const int y = zone.contains('T') ? 1 : zone.contains('B') ? size.height() - 2 : size.height() / 2;
            drag({x, y}, c.offset * zoom);
            // Compares the full rectangle, so an opposite edge that drifts by even one screen
            // pixel fails as well.
            EXPECT_EQ(image->geometry(), scaled(c.expected, zoom))
                << c.zone << " by " << c.offset.x() << "," << c.offset.y() << " at zoom " << zoom;
        }
    }
}

TEST_F(RegionImageTest, WithoutAllowDragAPressSelectsButMovesNothing)
{
    place(1, {0, 0, 99, 99}, QRect(10, 10, 40, 20));
    image->SetAllowDrag(false);
    // Deselected first, so that the selection found afterwards can only come from the press.
    image->SetSelected(false);
    drag({20, 10}, {7, 7});
    EXPECT_TRUE(image->Selected());
    EXPECT_EQ(selects, 1);
    EXPECT_FALSE(image->Dragging());
    EXPECT_EQ(image->geometry(), QRect(10, 10, 40, 20));
}

// --- Events ----------------------------------------------------------------

TEST_F(RegionImageTest, SizeChangesFireOnResizeAndMovesAloneDoNot)
{
    place(1, {0, 0, 99, 99}, QRect(10, 10, 40, 20));
    image->setBounds(QRect(12, 14, 40, 20));
    // setBounds with the old size changes the position alone. It raises no OnMove either, as the
    // last line of the test confirms.
    EXPECT_EQ(resizes, 0);
    image->setBounds(QRect(12, 14, 41, 20));
    EXPECT_EQ(resizes, 1);
    // Clamped to the minimum: still a change of size.
    image->setBounds(QRect(12, 14, 2, 20));
    EXPECT_EQ(image->size(), QSize(8, 20));
    EXPECT_EQ(resizes, 2);
    image->setBounds(QRect(12, 14, 3, 20));
    // A width of 3 is raised to the minimum of 8, which the control already has, so there is no
    // change of size to report.
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(moves, 0);
}

TEST_F(RegionImageTest, SetZoomScalesTheGeometryWithoutFiringOnResize)
{
    place(1, {0, 0, 63, 31}, QRect(10, 5, 20, 10));
    // The content bitmap is kept in display pixels, one per LED, so zooming must leave its size
    // alone.
    const QSize content = image->ContentBitmap().size();
    image->SetZoom(3);
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(image->geometry(), QRect(30, 15, 60, 30));
    // The limit is 64 × 32 display pixels and the minimum 8 × 8, both times 3.
    EXPECT_EQ(image->maximumBounds(), QSize(192, 96));
    EXPECT_EQ(image->minimumBounds(), QSize(24, 24));
    EXPECT_EQ(image->ContentBitmap().size(), content);
    // The limit stays in display pixels.
    EXPECT_EQ(image->LimitRect(), (TWinRect{0, 0, 63, 31}));
    image->SetZoom(2);
    // Going from zoom 3 to 2 must pass through display pixels: 30 / 3 × 2 = 20 for the left edge
    // and 60 / 3 × 2 = 40 for the width.
    EXPECT_EQ(image->geometry(), QRect(20, 10, 40, 20));
    EXPECT_EQ(resizes, 0);
}

TEST_F(RegionImageTest, SetLimitRectBringsTheControlInsideAndFiresOnMove)
{
    place(2, {0, 0, 99, 99}, QRect(50, 40, 20, 10));
    image->SetLimitRect({0, 0, 63, 31});
    // The limit holds 64 × 32 display pixels, so a 20 × 10 region fits no further than 64 - 20 =
    // 44 and 32 - 10 = 22. The widget's position is twice that.
    EXPECT_EQ(image->pos(), QPoint(44, 22) * 2);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(resizes, 0);

    // A limit smaller than the control shrinks it first.
    image->SetLimitRect({4, 4, 13, 11});
    // This limit is 10 × 8 display pixels from (4,4). The 20 × 10 region shrinks to that size and
    // sits at its corner, which at zoom 2 gives (8,8) and 20 × 16.
    EXPECT_EQ(image->geometry(), QRect(8, 8, 20, 16));
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(moves, 2);
}

TEST_F(RegionImageTest, ApressSelectsAndFiresOnSelectOnlyForTheLeftButtonWhenNotPlaying)
{
    place(1, {0, 0, 99, 99}, QRect(10, 10, 40, 20));
    image->SetSelected(false);
    press({20, 10}, Qt::RightButton);
    EXPECT_EQ(selects, 0);
    EXPECT_FALSE(image->Selected());

    image->SetPlaying(true);
    // While playing, even the left button neither selects nor starts a drag.
    press({20, 10});
    EXPECT_EQ(selects, 0);
    EXPECT_FALSE(image->Dragging());
    image->SetPlaying(false);

    press({20, 10});
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(image->Selected());
    EXPECT_TRUE(image->Dragging());
}

TEST_F(RegionImageTest, ReleaseFiresOnMoveOnlyAfterAMoveAndOnResizeAlways)
{
    place(1, {0, 0, 99, 99}, QRect(10, 10, 40, 20));
    // A drag by nothing still sends press, move and release. The position has not changed, so no
    // OnMove follows, while the release reports OnResize all the same.
    drag({20, 10}, {0, 0});
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(resizes, 1);

    drag({20, 10}, {3, 4});
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(resizes, 2);
    EXPECT_FALSE(image->Dragging());

    // A resize fires while the edge moves and once more at the release.
    drag({38, 10}, {5, 0});
    EXPECT_EQ(moves, 1);
    // Two from the releases of the drags before, one while the right edge moved and one from this
    // release.
    EXPECT_EQ(resizes, 4);
}

// A press selects the region (its editor opens), a drag lays its content out
// again: what the model raises then is told over the control instead of
// crossing Qt's loop, and the drag it cut short ends.
TEST_F(RegionImageTest, WhatThePressOrTheDragRaisesIsToldAndEndsTheDrag)
{
    struct Case
    {
        const char *raisedBy;
        // A pointer to the member callback, so the table can choose which of the two callbacks
        // throws.
        std::function<void()> TRegionImage::*handler;
    };
    const Case cases[] = {{"OnSelect", &TRegionImage::OnSelect}, {"OnResize", &TRegionImage::OnResize}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raisedBy);
        // Made anew for each case, so that the first message found below belongs to that case.
        ScopedUiServices ui;
        place(1, {0, 0, 99, 99}, QRect(10, 10, 40, 20));
        image->OnSelect = image->OnResize = [] {};
        // The dot binds tighter than ->*, so this reads as image->*(c.handler) and assigns to the
        // chosen callback. The line before has given both a harmless one, replacing the fixture's
        // counters.
        image->*c.handler = [] { throw std::bad_alloc(); };
        const QPoint rightEdge(38, 10);

        hover(rightEdge);
        // OnSelect throws here, at the press, while OnResize throws during the move that widens
        // the region. Sending both events in both cases lets the same expectations cover either.
        EXPECT_NO_THROW(press(rightEdge));
        EXPECT_NO_THROW(sendMouse(image, QEvent::MouseMove, rightEdge + QPoint(5, 0)));
        EXPECT_FALSE(image->Dragging()) << "the mouse is the box's now";
        EXPECT_FALSE(image->isHandlingEvent()) << "the control could never be deleted outright again";
        // An ASSERT, because at(0) below must not be called on an empty list.
        ASSERT_FALSE(ui->messages.isEmpty());
        EXPECT_EQ(ui->messages.at(0).icon, UiServices::Icon::Warning);
        EXPECT_EQ(ui->messages.at(0).text, MessageText("Comm.OutOfMemory", "内存不足。"));
        // A release normally raises OnResize, and in the second case that callback would still
        // throw. The event must come back without an exception here too.
        EXPECT_NO_THROW(release(rightEdge + QPoint(5, 0)));
    }
}

TEST_F(RegionImageTest, TheBorderFiresOnResizeWhenItChanges)
{
    image->SetHasFlashBorder(true);
    // Switching the border on counts as a change of size, since the border takes room from the
    // content. Setting the same value again reports nothing.
    EXPECT_EQ(resizes, 1);
    image->SetHasFlashBorder(true);
    EXPECT_EQ(resizes, 1);
    image->SetBorderBitmap(strip(2, Red));
    EXPECT_EQ(resizes, 2);
    // The thickness is the strip's height. With a null bitmap it falls to 0 although the border is
    // still switched on.
    EXPECT_EQ(image->borderThickness(), 2);
    image->SetBorderBitmap(TLedBitmap());
    EXPECT_EQ(image->borderThickness(), 0);
}

// --- Painting --------------------------------------------------------------

TEST_F(RegionImageTest, ContentPixelsBecomeZoomSizedBlocksWithTheirGridLine)
{
    image->SetFrameVisible(false);
    for (int zoom : {1, 2, 3}) {
        place(zoom, {0, 0, 99, 99}, QRect(0, 0, 10, 8));
        image->UpdateBitmapSizes();
        TLedBitmap &content = image->ContentBitmap();
        ASSERT_EQ(content.size(), QSize(10, 8));
        content.image().fill(Blue);
        content.image().setPixel(3, 2, Red);
        image->update();
        const QImage screen = shown();
        const QRgb grid = TRegionImage::GridColor.rgb();
        for (int y = 0; y < zoom; ++y) {
            for (int x = 0; x < zoom; ++x) {
                // From zoom 2 on, the first row and column of each block hold the grid line. At
                // zoom 3 the block of pixel (3,2) starts at (9,6), so red is left at columns 10
                // and 11 and rows 7 and 8. At zoom 1 there is no room for a grid.
                const bool onGrid = zoom >= 2 && (x == 0 || y == 0);
                EXPECT_EQ(screen.pixel(3 * zoom + x, 2 * zoom + y), onGrid ? grid : Red)
                    << "zoom " << zoom << " block pixel " << x << "," << y;
                // The neighbour's block to the right.
                EXPECT_EQ(screen.pixel(4 * zoom + x, 2 * zoom + y), onGrid ? grid : Blue)
                    << "zoom " << zoom << " block pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(RegionImageTest, TheSelectionFrameOutlinesTheControlInItsColour)
{
    place(1, {0, 0, 99, 99}, QRect(0, 0, 30, 12));
    image->ContentBitmap().image().fill(Blue);
    // The four corners and a point on each side of the 30 × 12 control, whose last column is 29
    // and last row 11.
    const QPoint edge[] = {{0, 0}, {29, 0}, {0, 11}, {29, 11}, {15, 0}, {0, 6}, {29, 6}, {15, 11}};

    struct Case
    {
        bool selected, frameVisible, playing;
        QRgb edge;
    };
    // In the last two rows the content reaches the edge: once because the frame is switched off,
    // once because playing hides it even on a selected region.
    const Case cases[] = {
        {true, true, false, TRegionImage::SelectedFrameColor.rgb()},
        {false, true, false, TRegionImage::UnselectedFrameColor.rgb()},
        {true, false, false, Blue},
        {true, true, true, Blue},
    };
    for (const Case &c : cases) {
        image->SetSelected(c.selected);
        image->SetFrameVisible(c.frameVisible);
        image->SetPlaying(c.playing);
        const QImage screen = shown();
        for (QPoint p : edge)
            EXPECT_EQ(screen.pixel(p), c.edge) << c.selected << c.frameVisible << c.playing << " at " << p.x() << "," << p.y();
        // Blue in each case, so the frame is one pixel wide and covers no content further in.
        EXPECT_EQ(screen.pixel(1, 1), Blue);
        image->SetPlaying(false);
    }
    EXPECT_EQ(TRegionImage::SelectedFrameColor, QColor(0, 255, 0));
    // Windows colour 0xA4A0A0: blue A4, green and red A0.
    EXPECT_EQ(TRegionImage::UnselectedFrameColor, QColor(0xA0, 0xA0, 0xA4));
}

TEST_F(RegionImageTest, TheBorderSidesAreTheStripTurnedAndRepeatedAlongEachSide)
{
    // A 64 × 3 strip, black but for one marker pixel at (5, 1).
    TLedBitmap marked = strip(3, Black);
    // Placed off the middle in both directions, so that each turn puts it somewhere else and a
    // wrong one shows.
    marked.image().setPixel(5, 1, Red);
    // Where the marker shows on a 100 × 80 control, in display pixels.
    struct Mark
    {
        const char *side;
        QPoint marker, black;
    };
    // At the bottom (5,1) becomes (63 - 5, 2 - 1) = (58,1), and the side starts at row 77, which
    // gives (58,78). Left and right start at row 3, below the top strip. For these turned sides
    // the black point is where the marker would show with the wrong turn.
    const Mark marks[] = {
        {"top", {5, 1}, {6, 1}},
        {"top, repeated", {69, 1}, {70, 1}},
        {"bottom, turned 180°", {58, 78}, {5, 78}},
        {"left, turned 270°", {1, 3 + 58}, {1, 3 + 5}},
        {"right, turned 90°", {97 + 1, 3 + 5}, {97 + 1, 3 + 58}},
    };
    image->SetFrameVisible(false);
    for (int zoom : {1, 2}) {
        place(zoom, {0, 0, 199, 199}, QRect(0, 0, 100, 80));
        giveBorder(marked);
        image->UpdateBitmapSizes();
        // The border takes 3 pixels on each side: 100 - 6 = 94 and 80 - 6 = 74.
        EXPECT_EQ(image->ContentBitmap().size(), QSize(94, 74));
        image->ContentBitmap().image().fill(Blue);
        const QImage screen = shown();
        // The pixel of each block that the grid leaves lit.
        const auto at = [zoom](QPoint p) { return p * zoom + QPoint(zoom - 1, zoom - 1); };
        for (const Mark &m : marks) {
            EXPECT_EQ(screen.pixel(at(m.marker)), Red) << m.side << " zoom " << zoom;
            EXPECT_EQ(screen.pixel(at(m.black)), Black) << m.side << " zoom " << zoom;
        }
        EXPECT_EQ(screen.pixel(at({3, 3})), Blue) << "content inside the border, zoom " << zoom;
        // Taken away so that place() for the next zoom starts without a border again.
        image->SetHasFlashBorder(false);
    }
}

TEST_F(RegionImageTest, BorderSideRectanglesScaleWithTheZoom)
{
    place(2, {0, 0, 199, 199}, QRect(0, 0, 50, 20));
    giveBorder(strip(2, Red));
    EXPECT_EQ(image->size(), QSize(100, 40));
    // A thickness of 2 is 4 screen pixels at zoom 2. Top and bottom run the full width and own the
    // corners; left and right fill the 40 - 2 × 4 = 32 rows between them.
    EXPECT_EQ(image->borderSideRect(TRegionImage::bsTop), QRect(0, 0, 100, 4));
    EXPECT_EQ(image->borderSideRect(TRegionImage::bsBottom), QRect(0, 36, 100, 4));
    EXPECT_EQ(image->borderSideRect(TRegionImage::bsLeft), QRect(0, 4, 4, 32));
    EXPECT_EQ(image->borderSideRect(TRegionImage::bsRight), QRect(96, 4, 4, 32));
    image->UpdateBitmapSizes();
    // At zoom 2 this is 4 display pixels, twice the border's thickness, where the control without
    // a border keeps 8.
    EXPECT_EQ(image->minimumBounds(), QSize(8, 8));
}

// --- Preview ---------------------------------------------------------------

TEST_F(RegionImageTest, PlayingStartsTheFourBorderPlayersOfAKnownStyle)
{
    place(1, {0, 0, 199, 199}, QRect(0, 0, 100, 40));
    giveBorder(strip(2, Red));
    image->setBorderSpeed(7);

    for (int style : {1, 2, 3, 4, 5}) {
        image->setBorderStyle(style);
        image->SetPlaying(true);
        for (int side = 0; side < 4; ++side) {
            EXPECT_TRUE(image->borderPlayer(side).Running) << style << " " << side;
            // Ten times the border speed of 7.
            EXPECT_EQ(image->borderPlayer(side).Interval, 70);
            // The tag is the number of the side. It comes back with each frame, so a frame can be
            // matched to the side it belongs to.
            EXPECT_EQ(image->borderPlayer(side).Tag, side);
        }
        image->SetPlaying(false);
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(image->borderPlayer(side).Running) << style << " " << side;
    }

    // A style from a file that names no effect leaves the border still.
    for (int style : {0, 6, -1}) {
        image->setBorderStyle(style);
        image->SetPlaying(true);
        // Also covers values on both sides of the range 1 to 5, as the style is taken as it comes.
        EXPECT_FALSE(image->borderPlayer(0).Running) << style;
        image->SetPlaying(false);
    }
}

TEST_F(RegionImageTest, BorderFramesShowOnTheirSideWhilePlaying)
{
    TLedBitmap marked = strip(2, Red);
    marked.image().setPixel(0, 0, Black);
    place(1, {0, 0, 199, 199}, QRect(0, 0, 100, 40));
    giveBorder(marked);

    const TLedBitmap frame = strip(2, Blue);
    image->DrawBorderFrame(frame, TRegionImage::bsBottom);
    // The bottom side of the 40 rows starts at 38. A frame drawn while the preview is stopped must
    // leave the stored strip on show.
    EXPECT_EQ(shown().pixel(10, 38), Red) << "not playing: the stored side";

    image->SetPlaying(true);
    image->DrawBorderFrame(frame, TRegionImage::bsBottom);
    QImage screen = shown();
    EXPECT_EQ(screen.pixel(10, 38), Blue);
    EXPECT_EQ(screen.pixel(10, 0), Red);

    // A player's frame reaches its own side, repeated along it.
    AnimatorImage &top = image->borderPlayer(TRegionImage::bsTop);
    TLedBitmap delivered;
    // The control's own handler is kept and called from the wrapper below. Replacing it outright
    // would catch the frame but stop it from reaching the screen.
    const AnimatorImage::TFrameEvent draw = top.OnFrame;
    top.OnFrame = [&](AnimatorImage *sender, int flag, const TLedBitmap &frameImage, int tag) {
        // A deep copy, because the frame is compared after the callback has returned and its
        // sender may reuse the pixels.
        delivered = TLedBitmap(frameImage.image().copy());
        draw(sender, flag, frameImage, tag);
    };
    // Steps the player by hand, so the test does not wait for a real timer.
    top.TimerTick();
    ASSERT_FALSE(delivered.isNull());
    screen = shown();
    // Columns 63 to 65 lie around the seam of a 64 pixel wide frame, where the repeat begins; 0
    // and 99 are the ends of the side.
    for (int x : {0, 1, 30, 63, 64, 65, 99}) {
        for (int y : {0, 1})
            EXPECT_EQ(screen.pixel(x, y), delivered.pixelArgb(x % delivered.width(), y)) << x << "," << y;
    }

    image->SetPlaying(false);
    // Stopping must bring back the stored strip in place of the last frame drawn.
    EXPECT_EQ(shown().pixel(10, 38), Red);
}

TEST_F(RegionImageTest, EffectFramesReplaceTheContentOnlyWhilePlaying)
{
    place(2, {0, 0, 199, 199}, QRect(0, 0, 20, 10));
    image->ContentBitmap().image().fill(Blue);
    TLedBitmap frame(4, 3);
    frame.image().fill(Red);

    image->DrawEffectFrame(frame);
    // Drawn while stopped, the frame is ignored and the content keeps its blue.
    EXPECT_EQ(image->ContentBitmap().image().pixel(0, 0), Blue);

    image->SetPlaying(true);
    image->DrawEffectFrame(frame);
    const QImage &content = image->ContentBitmap().image();
    EXPECT_EQ(content.pixel(3, 2), Red);
    // The frame is 4 × 3, so column 4 and row 3 lie outside it. They must turn to the unlit colour
    // and not keep the blue from before.
    EXPECT_EQ(content.pixel(4, 2), ledOff());
    EXPECT_EQ(content.pixel(3, 3), ledOff());
    // At zoom 2 the block of pixel (3,2) starts at (6,4) with its grid line; the lit pixel is
    // (7,5).
    EXPECT_EQ(shown().pixel(3 * 2 + 1, 2 * 2 + 1), Red);
}

// --- The model's handle ----------------------------------------------------

TEST(RegionImageCanvas, ForwardsTheControlsEventsToTheModel)
{
    QWidget panel;
    // Declared after the panel and so destroyed before it, which is the usual order for a handle
    // and its parent widget.
    TRegionImageCanvas canvas(&panel);
    int resizes = 0;
    int moves = 0;
    int selects = 0;
    canvas.OnResize = [&] { ++resizes; };
    canvas.OnMove = [&] { ++moves; };
    canvas.OnSelect = [&] { ++selects; };
    canvas.setBounds(0, 0, 30, 20);
    canvas.SetLimitRect({0, 0, 63, 31});
    sendMouse(canvas.image(), QEvent::MouseButtonPress, {10, 10});
    // One callback from each call: setBounds gives the resize, SetLimitRect the move, although the
    // control already lies inside the limit, and the press the selection.
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(canvas.image()->parentWidget(), &panel);
}

TEST(RegionImageCanvas, DeletingTheHandleFirstDeletesTheControl)
{
    QWidget panel;
    auto canvas = std::make_unique<TRegionImageCanvas>(&panel);
    // A QPointer becomes null when its object is deleted, so the test can ask about the control
    // afterwards; a plain pointer would dangle.
    QPointer<TRegionImage> image = canvas->image();
    canvas.reset();
    EXPECT_TRUE(image.isNull());
    // Outside an event of its own the control goes at once, without waiting for the event loop.
    EXPECT_TRUE(panel.findChildren<TRegionImage *>().isEmpty());
}

TEST(RegionImageCanvas, AHandleWhoseControlWentWithItsParentDoesNothing)
{
    auto panel = std::make_unique<QWidget>();
    TRegionImageCanvas canvas(panel.get());
    int resizes = 0;
    canvas.OnResize = [&] { ++resizes; };
    // Deleting the panel deletes the control as its child, while the handle lives on and must
    // notice.
    panel.reset();
    EXPECT_EQ(canvas.image(), nullptr);

    canvas.setBounds(0, 0, 40, 40);
    canvas.SetLimitRect({0, 0, 10, 10});
    canvas.SetZoom(2);
    canvas.SetPlaying(true);
    canvas.SetBorderBitmap(TLedBitmap(64, 1));
    canvas.DrawEffectFrame(TLedBitmap(4, 4));
    canvas.repaint();
    // Even without a control the handle has to give a bitmap that can be written to, since callers
    // draw into it without asking first.
    canvas.contentBitmap().image().fill(Qt::red);
    EXPECT_EQ(canvas.width(), 0);
    EXPECT_FALSE(canvas.isVisible());
    EXPECT_FALSE(canvas.isSelected());
    // setBounds would have changed the size of a living control, so a count of zero shows that the
    // handle does not raise the callback on its own.
    EXPECT_EQ(resizes, 0);
}

TEST(RegionImageCanvas, TheHandleMayBeDeletedFromTheControlsOwnClick)
{
    QWidget panel;
    auto canvas = std::make_unique<TRegionImageCanvas>(&panel);
    QPointer<TRegionImage> image = canvas->image();
    // The running lambda is stored in the canvas it deletes, so the reset has to be its last
    // action; nothing it captured may be used after that.
    canvas->OnSelect = [&] { canvas.reset(); };
    sendMouse(image, QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(canvas, nullptr);
    // The control's mouse handler is still on the stack when the handle goes, so the control must
    // outlive the event and is just hidden for now.
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image->isHidden());
    // Runs the pending deletions by hand. Without an event loop the control would stay until its
    // panel is destroyed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(image.isNull());
}
