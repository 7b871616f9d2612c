// The window with a long text: the status bar counts the pages laid out so
// far while the window goes on, also for a long text of the last project,
// which is laid out once the window is shown.
#include "LayoutHold.h"
#include "MainFormTestSupport.h"
#include "TestSupport.h"
#include "main.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uRegionKinds.h"
#include "uSystemConfigHandler.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QLabel>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using TestSupport::LayoutHold;
using TestSupport::waitUntil;

namespace {

constexpr int SignWidth = 256;
constexpr int SignHeight = 24;
const QString RegionName = QStringLiteral("长字幕");

// 25,000 characters of numbered words in red, in the pinned font at 12
// points (8 pixels a character).
QString longRtf()
{
    QString text;
    for (int n = 0; text.size() < 25'000; ++n)
        text += QStringLiteral("%1 ").arg(n, 5, 10, QLatin1Char('0'));
    text.truncate(25'000);
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil %1;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                          "\\pard\\f0\\fs24\\cf1 %2\\par}")
        .arg(QString::fromLatin1(TestSupport::PinnedFamily), text);
}

// One display of the sign's size, one program, one text region filling it.
QByteArray projectWithLongText(const QString &rtf)
{
    RegisterRegionKinds();
    auto display = std::make_unique<TLedFactory>();
    display->MonitorInfo().Width = SignWidth;
    display->MonitorInfo().Height = SignHeight;
    TProgramInfo *program =
        display->Programs().add(std::make_unique<TProgramInfo>(nullptr, SignWidth, SignHeight));
    TRegionBaseInfo place;
    place.Name = RegionName;
    place.SetWidth(SignWidth);
    place.SetHeight(SignHeight);
    auto region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, SignWidth, SignHeight);
    region->SetRtfText(rtf);
    program->Regions().add(std::move(region));
    TLedFactoryList project;
    project.add(std::move(display));
    return TProjectHandler::ProjectBytes(project);
}

QLabel *layoutLabel(const TMainForm &form)
{
    return form.findChild<QLabel *>(QStringLiteral("StatusBarLayoutPanel"));
}

QString progressText(int ready, int expected)
{
    return QStringLiteral("正在排版区域“%1”：已排好 %2 / %3 页").arg(RegionName).arg(ready).arg(expected);
}

// The last region of the first display's last program.
TTextRegionInfo *lastRegion(const TMainForm &form)
{
    if (form.Project().isEmpty() || form.Project().at(0)->Programs().isEmpty())
        return nullptr;
    const auto &programs = form.Project().at(0)->Programs();
    const TProgramInfo *program = programs.at(programs.count() - 1);
    const auto &regions = program->Regions();
    return regions.isEmpty() ? nullptr : dynamic_cast<TTextRegionInfo *>(regions.at(regions.count() - 1));
}

// A new program in the window with a text region named RegionName that
// holds the long text; its layout starts at once.
TTextRegionInfo *addLongTextRegion(TMainForm &form)
{
    form.AddProgram(true);
    form.AddRegion(rtText, true);
    TTextRegionInfo *region = lastRegion(form);
    if (region) {
        region->SetName(RegionName);
        region->SetRtfText(longRtf());
    }
    return region;
}

int cardPageCount(const QString &rtf)
{
    return int(TTextRegionInfo::MakeScrollPages(rtf, SignWidth, SignHeight, vaCenter, GetColorFilter()).Pages.size());
}

} // namespace

class LongTextWindowTest : public MainFormTest
{
protected:
    void TearDown() override
    {
        TPreviewPages::WaitForWorkers();
        MainFormTest::TearDown();
    }
};

TEST_F(LongTextWindowTest, ALongTextOfTheLastProjectIsCountedOnTheStatusBarWhileTheWindowGoesOn)
{
    const QString rtf = longRtf();
    {
        // The project is made with the window's settings and card models.
        auto maker = makeForm(false);
        writeFile(QStringLiteral("Project/long.qvp"), projectWithLongText(rtf));
    }
    TSystemConfigHandler settings(appFolder());
    ASSERT_TRUE(settings.LoadSettings());
    settings.SetLastProjectFileName(QDir(projectFolder()).filePath(QStringLiteral("long.qvp")));
    const int cardPages = cardPageCount(rtf);

    LayoutHold hold(3);
    auto form = makeForm(false);
    form->show();
    QLabel *label = layoutLabel(*form);
    ASSERT_NE(label, nullptr);
    // Two pages ready, the layout held before the third: the window shows
    // its count and goes on with its events.
    ASSERT_TRUE(waitUntil("the status bar to count page 2",
                          [&] { return label->isVisible() && label->text() == progressText(2, cardPages); }))
        << label->text().toStdString();
    TTextRegionInfo *region = lastRegion(*form);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->PageCount, 2);

    hold.release();
    ASSERT_TRUE(waitUntil("the page count to leave the status bar", [&] { return !label->isVisible(); }))
        << label->text().toStdString();
    EXPECT_EQ(region->PageCount, cardPages);
    EXPECT_FALSE(form->Modified());
}

TEST_F(LongTextWindowTest, DeletingARegionDuringItsLayoutTakesItsCountOffTheStatusBar)
{
    LayoutHold hold(3);
    auto form = makeForm();
    form->show();
    TTextRegionInfo *region = addLongTextRegion(*form);
    ASSERT_NE(region, nullptr);
    QLabel *label = layoutLabel(*form);
    ASSERT_TRUE(waitUntil("the second page with its count on the status bar",
                          [&] { return label->isVisible() && region->PageCount == 2; }))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("正在排版区域“%1”").arg(RegionName)))
        << label->text().toStdString();

    m_ui->answers = {UiServices::Yes};
    form->DeleteSelectedNode();
    EXPECT_TRUE(waitUntil("the page count to leave the status bar", [&] { return !label->isVisible(); }))
        << label->text().toStdString();
}

// A window that closes while a region's layout runs waits for the layout's
// worker, which may read the window's texts and settings on its way out (a
// failure's message is in the window's language).
TEST_F(LongTextWindowTest, ClosingTheWindowDuringALayoutWaitsForItsWorker)
{
    struct Seen
    {
        std::mutex mutex;
        bool held = false;
        bool left = false;
        bool windowThereAtTheEnd = false;
    };
    const auto seen = std::make_shared<Seen>();
    TPreviewPagesTestPeer::SetBeforePageHook([seen](int pageNo) {
        if (pageNo < 3)
            return;
        {
            const std::lock_guard lock(seen->mutex);
            seen->held = true;
        }
        // Held until the window cancels the layout, then slow on the way out.
        for (int waited = 0; !LayoutCancellation::Requested() && waited < 60'000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::lock_guard lock(seen->mutex);
        seen->windowThereAtTheEnd = MainForm != nullptr;
        seen->left = true;
    });
    auto form = makeForm();
    form->show();
    ASSERT_NE(addLongTextRegion(*form), nullptr);
    EXPECT_TRUE(waitUntil("the layout to stand before the third page", [&] {
        const std::lock_guard lock(seen->mutex);
        return seen->held;
    }));

    form.reset();
    TPreviewPagesTestPeer::SetBeforePageHook({});
    const std::lock_guard lock(seen->mutex);
    EXPECT_TRUE(seen->left) << "the window was gone before its layout's worker";
    EXPECT_TRUE(seen->windowThereAtTheEnd) << "the window was gone before its layout's worker";
}
