/*
 * Adds one region of each of four kinds through the window, keeps a picture of each, then saves
 * and loads the project and compares the loaded regions with those pictures. The model clock
 * stands still throughout, since pictures of regions that show the time would differ if taken at
 * different moments.
 */
#include "MainFormTestSupport.h"
#include "TestSupport.h"
#include "main.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"

#include <gtest/gtest.h>

namespace {

// The deep copy lets the picture outlive its region when LoadProject replaces the project.
QImage contentOf(const TRegionInfo *region)
{
    return region->Canvas()->contentBitmap().image().copy();
}

// Counts the pixels that are not grey 68, the colour taken as unlit. Alpha is forced to 255
// because qRgb gives opaque colours.
int litLeds(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lit += (image.pixel(x, y) | 0xFF000000) != qRgb(68, 68, 68) ? 1 : 0;
    }
    return lit;
}

// The window on its default project at a fixed moment.
class TimerRegionsInWindowTest : public MainFormWithProgramTest
{
protected:
    void SetUp() override
    {
        // Installed before the base class sets up and put back after it tears down, so both run on
        // the fixed time.
        m_previousClock = ModelClock::Install([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
        MainFormWithProgramTest::SetUp();
    }
    void TearDown() override
    {
        MainFormWithProgramTest::TearDown();
        ModelClock::Install(m_previousClock);
    }

private:
    ModelClock::Source m_previousClock;
};

} // namespace

TEST_F(TimerRegionsInWindowTest, RegionsAddedInTheWindowDrawAsTheSameRegionsReadFromTheFile)
{
    const QList<int> kinds{rtClock, rtTiming, rtWatch, rtTempreture};
    QList<QImage> added;
    for (const int kind : kinds) {
        const TRegionInfo *region = form->RegionOfNode(form->AddRegion(kind, true));
        ASSERT_NE(region, nullptr);
        const QImage content = contentOf(region);
        EXPECT_EQ(content.size(), region->GetContentRect().GetSize()) << "kind " << kind;
        EXPECT_GT(litLeds(content), 0) << "kind " << kind;
        added.append(content);
    }

    ASSERT_TRUE(form->SaveProject());
    ASSERT_TRUE(form->LoadProject(form->ProjectFileName()));
    const TProgramInfo *loaded = form->Project().at(0)->Programs().at(0);
    ASSERT_EQ(loaded->Regions().count(), kinds.size());
    for (qsizetype i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(contentOf(loaded->Regions().at(i)), added[i]) << "kind " << kinds[i];
}
