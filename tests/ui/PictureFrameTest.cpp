#include "MainFormTestSupport.h"
#include "QtUiServices.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "main.h"
#include "uDialogRtfEditor.h"
#include "uDialogSystemResources.h"
#include "uFrameOptionPicture.h"
#include "uPictureRegionInfo.h"
#include "uProjectTreeNode.h"
#include "uResourceHelper.h"

#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace {

QStringList listEntries(const TFrameOptionPicture &frame)
{
    QStringList entries;
    for (int i = 0; i < frame.ListBoxFiles->count(); ++i)
        entries.append(frame.ListBoxFiles->item(i)->text());
    return entries;
}

// A library picture is named by its category and number (its reference is
// no file), any other item by its file.
QStringList regionEntries(const TPictureRegionInfo &region)
{
    QStringList entries;
    for (const TRtfRegion *item : region.Items) {
        // A name such as 星与旗帜_4_2 loses its last two underscore-separated fields, leaving 星与旗帜, so
        // a category that itself holds an underscore stays whole. Index counts from zero, hence
        // the added one.
        if (const auto *picture = dynamic_cast<const TSystemRtfRegion *>(item))
            entries.append(QStringLiteral("图片库：%1 第%2张").arg(item->FileName.section(QLatin1Char('_'), 0, -3)).arg(picture->Index + 1));
        else
            entries.append(QDir::toNativeSeparators(item->GetFullFileName()));
    }
    return entries;
}

// The list shows the region's items in its order, and the selected entry is
// its current item.
::testing::AssertionResult inStep(const TFrameOptionPicture &frame, const TPictureRegionInfo &region)
{
    // Contents are compared before the selection, so a wrong list is reported as such and not as a
    // wrong row.
    if (listEntries(frame) != regionEntries(region))
        return ::testing::AssertionFailure() << "list " << listEntries(frame).join(QLatin1Char('|')).toStdString()
                                             << " but region " << regionEntries(region).join(QLatin1Char('|')).toStdString();
    // With nothing selected the widget reports row -1, so an empty region is in step only while
    // its CurrentIndex is -1 too.
    if (frame.ListBoxFiles->currentRow() != region.CurrentIndex)
        return ::testing::AssertionFailure() << "selected " << frame.ListBoxFiles->currentRow() << " but current "
                                             << region.CurrentIndex;
    return ::testing::AssertionSuccess();
}

// The file-name patterns of the one entry of a filter, as the file dialog reads them.
QStringList dialogPatterns(const QString &filter)
{
    const QString entry = QtUiServices::QtFileFilter(filter);
    // The pattern accepts a single entry: text free of semicolons and parentheses, then one
    // parenthesised group that ends the string. "Name (*.bmp *.gif)" gives two patterns; a filter
    // of several entries joined by ";;" does not match and gives an empty list, which makes the
    // caller's contains checks fail.
    const QRegularExpressionMatch patterns = QRegularExpression(QStringLiteral("^[^;()]*\\(([^()]*)\\)$")).match(entry);
    return patterns.hasMatch() ? patterns.captured(1).split(QLatin1Char(' ')) : QStringList();
}

} // namespace

// Gives each test a saved-program window with a new picture region already bound to the options
// panel. The window comes from the base fixture, so its set-up runs first and its tear-down last.
class PictureFrameTest : public MainFormWithProgramTest
{
protected:
    void SetUp() override
    {
        MainFormWithProgramTest::SetUp();
        // The program folder is where library pictures are looked up; it must be set before a test
        // adds a library item.
        ResourceHelper::setProgramFolder(TestSupport::appDir());
        form->AddRegion(rtPicture, true);
        // The cast is unchecked and relies on AddRegion leaving the new picture region's node
        // selected.
        region = static_cast<TPictureRegionInfo *>(form->RegionOfNode(form->SelectedNode()));
        frame = form->frmOptionPicture;
        // A fatal failure here keeps the test body from running with a panel bound to some other
        // region.
        ASSERT_EQ(frame->Region(), region);
    }
    void TearDown() override
    {
        // The folder setting outlives the fixture, so it is put back for the tests that follow.
        ResourceHelper::setProgramFolder(QString());
        MainFormWithProgramTest::TearDown();
    }

    // Picture files `names` added through the menu, as the user picks them.
    void addPictures(const QStringList &names)
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        for (const QString &name : names) {
            const QString file = QDir(m_folder.path()).filePath(name);
            // The kind follows the extension alone (Qt writes no GIF).
            ASSERT_TRUE(picture.save(file, "png"));
            // The next open dialog answers with this name, so it has to be set before each
            // AddPicture call.
            m_ui->openFileName = file;
            frame->AddPicture();
        }
    }

    // Both pointers are borrowed from the window. A test that resets the form must fetch them
    // again before use.
    TPictureRegionInfo *region = nullptr;
    TFrameOptionPicture *frame = nullptr;
};

TEST_F(PictureFrameTest, AddedItemsKeepTheListAndTheRegionInStep)
{
    addPictures({QStringLiteral("a.png"), QStringLiteral("b.gif")});
    frame->AddLibraryItem(QStringLiteral("星与旗帜_4_2"));

    EXPECT_TRUE(inStep(*frame, *region));
    ASSERT_EQ(region->Items.count(), 3);
    EXPECT_EQ(region->Items[0]->GetKind(), TRtfRegion::Picture);
    EXPECT_EQ(region->Items[1]->GetKind(), TRtfRegion::Gif) << "a lower-case .gif is an animated picture";
    EXPECT_EQ(region->Items[2]->GetKind(), TRtfRegion::LibraryPicture);
    // The item added last becomes the current one: three items, so row 2.
    EXPECT_EQ(frame->ListBoxFiles->currentRow(), 2);
}

TEST_F(PictureFrameTest, DeletingAndMovingKeepTheOrderEqualAndMarkTheProject)
{
    addPictures({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    // Taken before any step, so the orders below can refer to the pictures by their first
    // positions even after they have moved.
    const QStringList added = regionEntries(*region);

    struct Step
    {
        const char *what;
        int selected;
        std::function<void()> run;
        QList<int> order; // of the pictures added, by their first position
    };
    // The steps build on one another. From a, b, c, moving row 0 down gives b, a, c, which is {1,
    // 0, 2}; moving row 2 up gives b, c, a, which is {1, 2, 0}; deleting row 2 then removes a and
    // leaves {1, 2}. The deletion asks first, so its answer is queued just before the call.
    const Step steps[] = {
        {"down", 0, [&] { frame->MoveItem(1); }, {1, 0, 2}},
        {"up", 2, [&] { frame->MoveItem(-1); }, {1, 2, 0}},
        {"delete the last", 2, [&] { m_ui->answers = {UiServices::Yes}; frame->DeleteItem(); }, {1, 2}},
    };
    for (const Step &step : steps) {
        // Saving clears the modified mark, so that the check at the end of the pass sees the mark
        // of this step alone.
        ASSERT_TRUE(form->SaveProject());
        ASSERT_FALSE(form->Modified());
        frame->ListBoxFiles->setCurrentRow(step.selected);
        step.run();
        QStringList expected;
        for (int i : step.order)
            expected.append(added[i]);
        EXPECT_EQ(regionEntries(*region), expected) << step.what;
        EXPECT_TRUE(inStep(*frame, *region)) << step.what;
        EXPECT_TRUE(form->Modified()) << step.what;
    }
    EXPECT_EQ(frame->ListBoxFiles->currentRow(), 1) << "the new last entry is selected";
}

TEST_F(PictureFrameTest, MovingPastEitherEndOrDeletingWithoutSelectionChangesNothing)
{
    addPictures({QStringLiteral("a.png"), QStringLiteral("b.png")});
    const QStringList before = regionEntries(*region);
    ASSERT_TRUE(form->SaveProject());

    frame->ListBoxFiles->setCurrentRow(0);
    frame->MoveItem(-1);
    frame->ListBoxFiles->setCurrentRow(1);
    frame->MoveItem(1);
    // Row -1 clears the selection, the one case here that should produce a message.
    frame->ListBoxFiles->setCurrentRow(-1);
    frame->DeleteItem();

    EXPECT_EQ(regionEntries(*region), before);
    EXPECT_FALSE(form->Modified());
    // One message in total also shows that the two moves past the ends were silent.
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("请选择要删除的文件！"));
    // Without a selection the user is told so before being asked to confirm anything.
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

TEST_F(PictureFrameTest, BindingShowsTheFirstItemAndAnUnboundFrameWritesNothing)
{
    addPictures({QStringLiteral("a.png"), QStringLiteral("b.png")});
    ASSERT_TRUE(form->SaveProject());
    const QStringList before = regionEntries(*region);

    frame->SetRegion(nullptr);
    EXPECT_EQ(frame->ListBoxFiles->count(), 0);
    // The file exists and could be added, so the unchanged region below is due to the missing
    // binding and not to a bad file.
    m_ui->openFileName = QDir(m_folder.path()).filePath(QStringLiteral("a.png"));
    frame->AddPicture();
    frame->AddRtf();
    frame->AddLibraryItem(QStringLiteral("星与旗帜_4_2"));
    frame->RtfSaved(m_ui->openFileName, true);
    EXPECT_EQ(frame->ListBoxFiles->count(), 0);
    EXPECT_EQ(regionEntries(*region), before);

    int shown = 0;
    // Counts the notifications that carry this region; the expected total of 1 means that binding
    // announces it once, not once per item.
    frame->OnItemChange = [&](TPictureRegionInfo *item) { shown += item == region; };
    frame->SetRegion(region);
    EXPECT_TRUE(inStep(*frame, *region));
    EXPECT_EQ(region->CurrentIndex, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->Modified());
}

TEST_F(PictureFrameTest, ANewColourModeKeepsTheItemShown)
{
    addPictures({QStringLiteral("a.png"), QStringLiteral("b.png")});
    frame->ListBoxFiles->setCurrentRow(1);
    region->SetCurrentIndex(1);
    // The second pass changes the mode back from 2 to 0, so the selection has to survive a change
    // in both directions.
    for (std::uint8_t mode : {2, 0}) {
        frame->SetColorMode(mode);
        EXPECT_TRUE(inStep(*frame, *region)) << int(mode);
        EXPECT_EQ(frame->ListBoxFiles->currentRow(), 1) << int(mode);
    }
}

TEST_F(PictureFrameTest, OpeningAMissingFileWarnsButALibraryItemNever)
{
    addPictures({QStringLiteral("gone.png")});
    frame->AddLibraryItem(QStringLiteral("星与旗帜_4_2"));
    QStringList opened;
    frame->OpenWithDesktop = [&](const QString &file) { opened.append(file); };
    // The file goes after it was added, so the item is still listed while its file is gone.
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("gone.png")));

    // The library item in row 1 is opened first, then the missing file in row 0. The single
    // message expected below is the one for the file.
    for (int row : {1, 0}) {
        frame->ListBoxFiles->setCurrentRow(row);
        frame->OpenItem();
    }

    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("文件不存在！"));
    EXPECT_TRUE(opened.isEmpty());
}

// What cannot be shown is refused when it is added, with the reason; the
// list and the region stay as they were.
TEST_F(PictureFrameTest, APictureIsJudgedWhenItIsAdded)
{
    QImage sound(8, 8, QImage::Format_RGB32);
    sound.fill(Qt::green);
    // The huge PNG has sides under 10000, but 8000 × 8000 is 64 million pixels, over the 25
    // million for one picture. A 4096 × 4096 frame has about 16.8 million and would pass alone; it
    // is the 10000 frames together that exceed the 50 million for an animation. The accepted 100
    // frames of 16 × 16 come to 25600.
    const struct
    {
        const char *what;
        const char *name;
        QByteArray content;
        // Empty: added.
        QString warning;
    } cases[] = {
        {"a text file named .png", "notes.png", "this is no picture", QStringLiteral("“%1”不是可以读取的图片文件。")},
        {"a huge PNG header", "huge.png", TestPictures::pngHeader(QSize(8000, 8000)),
         QStringLiteral("图片“%1”太大（8000 × 8000像素）：一幅图片最多2500万像素，每边最多10000像素。")},
        {"an animation of too many frames", "many.gif", TestPictures::manyFrameGif(QSize(4096, 4096), 10'000),
         QStringLiteral("动画“%1”太大（10000帧，每帧4096 × 4096像素）：一个动画的所有帧合计最多5000万像素。")},
        {"a sound picture", "sound.png", TestPictures::encode(sound, "PNG"), QString()},
        {"a sound animation", "sound.gif", TestPictures::manyFrameGif(QSize(16, 16), 100), QString()},
        // Shows the frames before the break.
        {"an animation cut short", "cut.gif", TestPictures::manyFrameGif(QSize(16, 16), 3).chopped(6), QString()},
    };
    for (const auto &c : cases) {
        const QString file = QDir(m_folder.path()).filePath(QString::fromLatin1(c.name));
        TestSupport::writeFile(file, c.content);
        ASSERT_TRUE(form->SaveProject());
        // Accepted pictures stay in the region for the later cases, so the starting list is read
        // anew in each pass.
        const QStringList before = regionEntries(*region);
        // Drops the warning of the case before, so that the counts below concern this file alone.
        m_ui->messages.clear();
        m_ui->openFileName = file;

        frame->AddPicture();

        if (c.warning.isEmpty()) {
            EXPECT_TRUE(m_ui->messages.isEmpty()) << c.what;
            EXPECT_EQ(regionEntries(*region), before + QStringList{file}) << c.what;
        } else {
            ASSERT_EQ(m_ui->messages.size(), 1) << c.what;
            EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Warning) << c.what;
            EXPECT_EQ(m_ui->messages[0].text, c.warning.arg(file)) << c.what;
            EXPECT_EQ(regionEntries(*region), before) << c.what;
            EXPECT_FALSE(form->Modified()) << c.what;
        }
        EXPECT_TRUE(inStep(*frame, *region)) << c.what;
    }
}

// An animation replaced after it was added by one too large to decode: the
// project opens at the next start without waiting for it, keeps the item,
// and the status bar says why the preview shows the mark.
TEST_F(PictureFrameTest, ALastProjectWithAnAnimationTooLargeOpensAndSaysWhy)
{
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("anim.gif"));
    TestSupport::writeFile(file, TestPictures::manyFrameGif(QSize(16, 16), 3));
    m_ui->openFileName = file;
    frame->AddPicture();
    ASSERT_EQ(regionEntries(*region), QStringList{file});
    // Copied now because the region is destroyed with the window below, while the status text
    // still has to be compared with its name.
    const QString regionName = region->GetName();
    ASSERT_TRUE(form->SaveProject());
    // The first window is gone before the file is replaced, so the oversized animation is first
    // met by the new window at its start. From here on the fixture's region and frame pointers are
    // stale.
    form.reset();
    TestSupport::writeFile(file, TestPictures::manyFrameGif(QSize(4096, 4096), 10'000));

    form = makeForm();
    form->show();
    QApplication::processEvents();

    const QString reason =
        QStringLiteral("动画“%1”太大（10000帧，每帧4096 × 4096像素）：一个动画的所有帧合计最多5000万像素。").arg(file);
    // The two-argument form of arg fills both places in one pass, so a percent sign in the name or
    // the path is not taken for another place marker.
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("区域“%1”：%2").arg(regionName, reason));
    // Checked, unlike the cast in SetUp, because the selection here is the result of loading the
    // project and is itself under test.
    region = dynamic_cast<TPictureRegionInfo *>(form->RegionOfNode(form->SelectedNode()));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(regionEntries(*region), QStringList{file});
    EXPECT_TRUE(m_ui->messages.isEmpty());
    // The window goes on: the item is shown again at once and the project saved as it was.
    form->frmOptionPicture->ListBoxFiles->setCurrentRow(0);
    // Replaces the hand-over to the desktop, so that opening the existing file starts no outside
    // program.
    form->frmOptionPicture->OpenWithDesktop = [](const QString &) {};
    form->frmOptionPicture->OpenItem();
    // The animation that cannot be decoded still counts as one page.
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_TRUE(form->SaveProject());
    EXPECT_TRUE(form->isVisible());
}

// --- the picture library browser ----------------------------------------------

class PictureBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override { ResourceHelper::setProgramFolder(TestSupport::appDir()); }
    void TearDown() override { ResourceHelper::setProgramFolder(QString()); }

    ScopedUiServices m_ui;
};

TEST_F(PictureBrowserTest, CategorySixShowsItsPicturesInOrderFetchingEachThumbnailOnce)
{
    TDlgSystemResources browser(nullptr, 6);
    ASSERT_EQ(browser.ListViewResources->count(), 167);
    // Each entry carries its picture's index as user data, and here that index has to equal its
    // row.
    for (int i = 0; i < 167; ++i)
        ASSERT_EQ(browser.ListViewResources->item(i)->data(Qt::UserRole).toInt(), i);
    EXPECT_EQ(browser.ThumbnailLoads(), 0) << "nothing is fetched before it is seen";

    browser.show();
    const int firstView = browser.ThumbnailLoads();
    EXPECT_GT(firstView, 0);
    EXPECT_LT(firstView, 167);
    // The same entries are still in view, so a second call must find their thumbnails already
    // fetched.
    browser.LoadVisibleThumbnails();
    EXPECT_EQ(browser.ThumbnailLoads(), firstView);

    QScrollBar *scroll = browser.ListViewResources->verticalScrollBar();
    // Moves page by page so that each row comes into view at some point. The step is at least 1,
    // since a page step of 0 would never end the loop.
    for (int value = scroll->minimum(); value <= scroll->maximum(); value += std::max(1, scroll->pageStep()))
        scroll->setValue(value);
    // The loop can stop short of the end: with a maximum of 100 and a step of 30 it sets 0, 30, 60
    // and 90. Going back to the top afterwards shows old entries again, which must not raise the
    // count.
    scroll->setValue(scroll->maximum());
    scroll->setValue(scroll->minimum());
    EXPECT_EQ(browser.ThumbnailLoads(), 167);
    EXPECT_FALSE(browser.ListViewResources->item(166)->icon().isNull());
}

TEST_F(PictureBrowserTest, HoveringOneItemFetchesItsPictureOnce)
{
    TDlgSystemResources browser(nullptr, 8);
    const int atStart = browser.PictureLoads(); // the first picture is shown at once
    // Five calls but two changes of picture, to 3 and then to 4, so two loads are expected beyond
    // those at the start.
    for (int index : {3, 3, 3, 4, 4})
        browser.ShowPicture(index);
    EXPECT_EQ(browser.PictureLoads(), atStart + 2);
    EXPECT_NE(browser.ImageCurrent->movie(), nullptr) << "category 8 is animated";
}

TEST_F(PictureBrowserTest, ChoosingNothingPromptsAndStaysOpen)
{
    TDlgSystemResources browser(nullptr, 0);
    browser.show();
    browser.btnOK->click();
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("没有图片被选择，请点击图片选择，或者拖拽进行多选。"));
    EXPECT_TRUE(browser.isVisible());

    // Selected in the order 5, 2 to show that the result comes back in ascending order.
    browser.ListViewResources->item(5)->setSelected(true);
    browser.ListViewResources->item(2)->setSelected(true);
    browser.btnOK->click();
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.SelectedIndexes(), (QList<int>{2, 5}));
}

TEST_F(PictureBrowserTest, AMissingLibraryGivesAnEmptyList)
{
    QTemporaryDir empty;
    // Replaces the folder set by SetUp; TearDown resets it whichever was in force.
    ResourceHelper::setProgramFolder(empty.path());
    TDlgSystemResources browser(nullptr, 6);
    EXPECT_EQ(browser.ListViewResources->count(), 0);
}

// Both dialogs that open a picture offer one filter, and a picture of every
// format the reader takes (each one Qt can also write here) is offered by
// it and taken by the region.
TEST_F(PictureFrameTest, EveryPictureDialogOffersEveryFormatThePictureReaderTakes)
{
    // These first two calls serve to record the filters of the panel's dialog and the editor's
    // dialog.
    m_ui->openFileName.clear();
    frame->AddPicture();
    DlgRtfEditor->mnuAddPicture->trigger();
    ASSERT_EQ(m_ui->openFilters.size(), 2);
    EXPECT_EQ(m_ui->openFilters[0], m_ui->openFilters[1]);
    const QStringList offered = dialogPatterns(m_ui->openFilters[0]);
    EXPECT_TRUE(QtUiServices::QtFileFilter(m_ui->openFilters[0]).startsWith(QStringLiteral("图片文件 (")))
        << m_ui->openFilters[0].toStdString();
    // The formats the README promises.
    for (const char *pattern : {"*.bmp", "*.gif", "*.jpeg", "*.jpg", "*.png", "*.tif", "*.tiff", "*.webp"})
        EXPECT_TRUE(offered.contains(QLatin1String(pattern))) << pattern << " not in " << offered.join(' ').toStdString();

    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    int written = 0;
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        // GIF is skipped because Qt does not write it, and a format that can be written but not
        // read back has no place in the dialog.
        if (!readable.contains(format) || format == "gif")
            continue;
        // The upper-case extension, such as picture.PNG, checks that neither the filter nor the
        // region depends on letter case; QDir::match ignores case.
        const QString file = QDir(m_folder.path()).filePath(QStringLiteral("picture.") + QString::fromLatin1(format).toUpper());
        // A format that is listed but cannot be saved here is passed over and not counted.
        if (!picture.save(file, format.constData()))
            continue;
        ++written;
        EXPECT_TRUE(QDir::match(offered, QFileInfo(file).fileName())) << format.toStdString();
        const int before = region->Items.count();
        m_ui->openFileName = file;
        frame->AddPicture();
        EXPECT_EQ(region->Items.count(), before + 1) << format.toStdString() << ": " << m_ui->messageTexts().join(' ').toStdString();
    }
    // Guards against a loop that skipped its formats and so checked nothing. Names are counted, so
    // jpg and jpeg are two.
    EXPECT_GE(written, 8);
}
