/*
 * Checks a text region together with the widget that draws it: the fixture builds both, the tests
 * then send mouse events to the widget or change the region and compare the two sides. The region
 * counts in display pixels and the widget in screen pixels, with a zoom of 2 between them. Two
 * tests destroy either side first, since the region belongs to the fixture and the widget to the
 * panel.
 */
#include "RegionKindRegistry.h"
#include "uModelViewFactory.h"
#include "uRegionImage.h"
#include "uRegionKinds.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos)
{
    // As in Qt's own events, a move names no button. It reports none as held either, so during a
    // drag only the earlier press tells the control that one is going on.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A region of the model on a real canvas, made through the window layer's
// factory on a program panel.
class ModelCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRegionKinds();
        // The factory has to be installed before Create, which is when the region gets its canvas.
        ModelViews::Install(&factory);
        region = RegionKindRegistry::Create(rtText, panel.get(), nullptr, nullptr, 64, 32);
        ASSERT_NE(region, nullptr);
        region->SetProgramArea({0, 0, 63, 31});
        region->BaseInfo().SetX(4);
        region->BaseInfo().SetY(2);
        region->BaseInfo().SetWidth(20);
        region->BaseInfo().SetHeight(10);
        region->SetZoom(2);
        region->UpdateCanvasBounds();
    }
    // The factory is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { ModelViews::Install(nullptr); }

    TRegionImage *image() const { return static_cast<TRegionImageCanvas *>(region->Canvas())->image(); }

    // Presses at `from` and releases `delta` screen pixels further.
    void drag(QPoint from, QPoint delta)
    {
        TRegionImage *control = image();
        const QPoint target = control->pos() + from + delta;
        sendMouse(control, QEvent::MouseMove, from);
        sendMouse(control, QEvent::MouseButtonPress, from);
        // The target is fixed on the panel, while the control may move or grow under the pointer.
        // Its position is therefore read again for the move and for the release.
        sendMouse(control, QEvent::MouseMove, target - control->pos());
        sendMouse(control, QEvent::MouseButtonRelease, target - control->pos());
    }

    // Members are destroyed in reverse order: the region first, then the factory, then the panel
    // both refer to.
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>();
    TModelViewFactory factory{panel.get()};
    std::unique_ptr<TRegionInfo> region;
};

} // namespace

TEST_F(ModelCanvasTest, TheCanvasIsATRegionImageOnTheProgramPanel)
{
    ASSERT_NE(image(), nullptr);
    EXPECT_EQ(image()->parentWidget(), panel.get());
    EXPECT_EQ(image()->geometry(), QRect(8, 4, 40, 20));
    EXPECT_EQ(region->Canvas()->contentBitmap().size(), QSize(20, 10));
}

TEST_F(ModelCanvasTest, WhatTheUserDragsReachesTheRegionInDisplayPixels)
{
    // The control is 40 screen pixels wide, so x = 38 grabs its right edge. Ten screen pixels at
    // zoom 2 widen the region by 5, from 20 to 25.
    drag({39 - 1, 10}, {10, 0});
    EXPECT_EQ(region->GetRect(), TLedRect::Create(4, 2, 25, 10));

    // A drag from the middle moves the region. It stops at the program area's border: x = 64 - 25
    // = 39, y = 32 - 10 = 22.
    drag({20, 10}, {200, 200});
    EXPECT_EQ(region->GetRect(), TLedRect::Create(64 - 25, 32 - 10, 25, 10));
}

TEST_F(ModelCanvasTest, AClickSelectsTheRegionsNode)
{
    ITreeNode *selected = nullptr;
    region->OnSelectNode = [&](ITreeNode *node) { selected = node; };
    // The fixture's address serves as a distinct node pointer, which the test only compares.
    region->Node = reinterpret_cast<ITreeNode *>(this);
    sendMouse(image(), QEvent::MouseButtonPress, {20, 10});
    EXPECT_EQ(selected, region->Node);
}

TEST_F(ModelCanvasTest, DeletingTheRegionFirstTakesItsCanvasOffThePanel)
{
    QPointer<TRegionImage> control = image();
    region.reset();
    EXPECT_TRUE(control.isNull());
    EXPECT_TRUE(panel->findChildren<TRegionImage *>().isEmpty());
}

TEST_F(ModelCanvasTest, DeletingThePanelFirstLeavesARegionThatStillWorks)
{
    // The panel deletes its child widgets, so each call below meets a region whose widget is gone.
    panel.reset();
    region->SetZoom(3);
    region->SetSelected(true);
    region->BaseInfo().SetWidth(30);
    region->SetPreviewing(true);
    region->SetPreviewing(false);
    region->UpdateCanvasBounds();
    EXPECT_EQ(region->GetWidth(), 30);
    region.reset();
}

TEST_F(ModelCanvasTest, ADisplayModeThatNamesNoEffectPlaysNothingOnTheCanvas)
{
    // The blue fill is the marker: an effect that drew anything at the first pixel would change
    // it.
    region->Canvas()->contentBitmap().image().fill(qRgb(0, 0, 255));
    region->DisplayInfo().SetDisplayMode(99);
    EXPECT_NO_THROW(region->SetPreviewing(true));
    EXPECT_TRUE(image()->Playing());
    QApplication::processEvents();
    EXPECT_EQ(region->Canvas()->contentBitmap().image().pixel(0, 0), qRgb(0, 0, 255));
    region->SetPreviewing(false);
    EXPECT_FALSE(image()->Playing());
}
