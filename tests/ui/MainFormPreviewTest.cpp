/*
 * Runs the main form's preview and checks its controls, canvases, messages and saved project
 * before, during and after it. A fixture opens a window with one program and adds small regions of
 * text, pictures or GIF frames, writing the item files into the project folder. One toggling
 * action starts and stops the preview. Most frame checks call tick(), which steps a region's
 * animator directly, so that a canvas can be compared with an exactly computed image; one test
 * leaves the frames to the event loop. The reference image is copied from the canvas before the
 * preview starts.
 */
#include "MainFormTestSupport.h"
#include "RtfWriter.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "main.h"
#include "uAnimatorImage.h"
#include "uFlashTextRegionInfo.h"
#include "uFrameMonitor.h"
#include "uLedFactory.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionImage.h"
#include "uTextRegionInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <ostream>

namespace {

// The width also sets the length of the move-in effect, at one column a frame. Tests with several
// regions place them at multiples of it, so that they stand side by side.
constexpr int RegionWidth = 32;
constexpr int RegionHeight = 16;
// The default display mode: pages move in from the right, one column a frame.
constexpr int MoveInFromRight = 3;

// Gives `text` as RTF in the pinned font and pure red, so that it lights LEDs on the sign. The
// temporary cursor edits the document itself, so the text stays after the cursor is gone.
QString richText(const QString &text)
{
    QTextDocument document;
    QTextCharFormat format;
    format.setFont(TestSupport::pinnedFont());
    format.setForeground(QColor(255, 0, 0));
    QTextCursor(&document).insertText(text, format);
    return RtfWriter::writeText(document);
}

TRegionImage *imageOf(const TRegionInfo *region)
{
    // The cast is unchecked: the region must have a canvas, and it must be a TRegionImageCanvas.
    // The caller does not own the result.
    return static_cast<TRegionImageCanvas *>(region->Canvas())->image();
}

QImage contentOf(const TRegionInfo *region)
{
    // A deep copy, so that a picture kept for comparison stays as it was while later frames are
    // drawn on the canvas.
    return region->Canvas()->contentBitmap().image().copy();
}

bool hasLitLed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any color other than the grey of an unlit LED counts as lit. The alpha byte is set
            // first because qRgb() is opaque, which leaves the color alone to decide. An image
            // without pixels gives false.
            if ((image.pixel(x, y) | 0xFF000000) != qRgb(68, 68, 68))
                return true;
        }
    }
    return false;
}

// `page` with its left edge at column `x`, on unlit LEDs.
QImage pageAt(const QImage &page, int x)
{
    // QImage compares format and size as well as pixels, so both are taken from `page`. A new
    // QImage holds undefined pixels, hence the fill. With x at 30 and a 32-wide page, columns 0 to
    // 29 stay unlit and the page's first two columns fill the rest.
    QImage image(page.size(), page.format());
    image.fill(qRgb(68, 68, 68));
    QPainter painter(&image);
    painter.drawImage(x, 0, page);
    return image;
}

// Advances the animation by exactly `count` frames. The callers do not run the event loop in
// between, so no frame from the player's own timer slips in and the expected position can be
// computed.
void tick(TRegionInfo *region, int count)
{
    for (int i = 0; i < count; ++i)
        region->Animator().TimerTick();
}

} // namespace

// A window whose current display has one program; regions are added to it.
class MainFormPreviewTest : public MainFormWithProgramTest
{
protected:
    // The font is checked before the form is built, as the texts are drawn with it. The base class
    // then makes `form` with the program that is looked up here.
    void SetUp() override
    {
        TestSupport::expectPinnedFontAvailable();
        MainFormWithProgramTest::SetUp();
        display = form->Project().at(0);
        program = display->Programs().at(0);
    }

    // A region of `kind` at column `x` of the program, RegionWidth × RegionHeight.
    template <class Region = TRegionInfo>
    Region *addRegion(int kind, int x)
    {
        TProgramTreeNode *node = form->AddRegion(kind, true);
        // `kind` and `Region` must agree: dynamic_cast gives null for a region of another class,
        // and the result is used at once.
        auto *region = dynamic_cast<Region *>(form->RegionOfNode(node));
        region->BaseInfo().SetWidth(RegionWidth);
        region->BaseInfo().SetHeight(RegionHeight);
        region->BaseInfo().SetX(x);
        region->BaseInfo().SetY(0);
        return region;
    }
    TTextRegionInfo *addText(int x, const QString &text)
    {
        auto *region = addRegion<TTextRegionInfo>(rtText, x);
        region->SetRtfText(richText(text));
        return region;
    }
    TPictureRegionInfo *addPictureWithText(int x, const QString &text)
    {
        auto *region = addRegion<TPictureRegionInfo>(rtPicture, x);
        // The file is named after `x`, so regions in one test need different columns to keep their
        // files apart. toLatin1() is enough for the plain letters that the tests pass.
        const QString name = QStringLiteral("item%1.rtf").arg(x);
        writeFile(QStringLiteral("Project/") + name, richText(text).toLatin1());
        region->AddItem(TRtfRegion::RichText, QDir(projectFolder()).filePath(name), false, true);
        return region;
    }
    // A picture item of the region's size: red columns on unlit ones.
    TPictureRegionInfo *addPicture(int x)
    {
        // Red columns are 0, 3, 6 and so on up to 30. With a period of three, a picture that is
        // one or two columns out of place differs from the expected one. PNG is lossless, so the
        // colors reach the region unchanged.
        auto *region = addRegion<TPictureRegionInfo>(rtPicture, x);
        QImage image(RegionWidth, RegionHeight, QImage::Format_RGB32);
        for (int column = 0; column < RegionWidth; ++column)
            for (int row = 0; row < RegionHeight; ++row)
                image.setPixel(column, row, column % 3 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
        const QString name = QStringLiteral("picture%1.png").arg(x);
        writeFile(QStringLiteral("Project/") + name, TestPictures::encode(image, "PNG"));
        region->AddItem(TRtfRegion::Picture, QDir(projectFolder()).filePath(name), false, true);
        return region;
    }
    // Takes the border of a region or of a program, since both have the same type.
    void enableBorder(TRegionFlashBorder &border)
    {
        // Strip 1 of the one-colour family: dashes, so a moving border shows.
        border.SetKind(1);
        border.SetColorIndex(1);
        border.SetEnabled(true);
    }

    // Starts the preview when it is stopped and stops it when it runs, so calls come in pairs.
    // QAction ignores trigger() while disabled, so the action has to stay enabled during the
    // preview for the second call to work.
    void preview() { form->ActionPreview->trigger(); }
    QToolButton *toolButton(const char *name) const
    {
        return form->findChild<QToolButton *>(QString::fromLatin1(name));
    }

    // Taken from the form that SetUp made. A test that resets `form` and builds another must look
    // them up again before using them.
    TLedFactory *display = nullptr;
    TProgramInfo *program = nullptr;
};

// --- the window while it previews --------------------------------------------

struct ControlGroup
{
    const char *name;
    std::function<QList<QWidget *>(const TMainForm &)> controls;
    bool whilePreviewing;
};

void PrintTo(const ControlGroup &group, std::ostream *out)
{
    *out << group.name;
}

class PreviewEditingTest : public MainFormPreviewTest, public ::testing::WithParamInterface<ControlGroup>
{
};

TEST_P(PreviewEditingTest, TheGroupIsOffOnlyWhileThePreviewRuns)
{
    const ControlGroup &group = GetParam();
    const QList<QWidget *> controls = group.controls(*form);
    ASSERT_FALSE(controls.isEmpty());
    // The state before the preview is kept for each control, since some may be off already. Such a
    // control must stay off during the preview even in a group that remains usable, and must come
    // back off, not on.
    QList<bool> before;
    for (const QWidget *control : controls)
        before.append(control->isEnabled());

    preview();
    ASSERT_TRUE(display->Previewing());
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->isEnabled(), group.whilePreviewing && before[i]) << controls[i]->objectName().toStdString();

    preview();
    ASSERT_FALSE(display->Previewing());
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->isEnabled(), before[i]) << controls[i]->objectName().toStdString() << " as before";
}

namespace {

// Looks the buttons up by object name. The names must exist in the form: a wrong one would put a
// null pointer into the list, and the test calls methods on its entries.
QList<QWidget *> buttons(const TMainForm &form, std::initializer_list<const char *> names)
{
    QList<QWidget *> found;
    for (const char *name : names)
        found.append(form.findChild<QToolButton *>(QString::fromLatin1(name)));
    return found;
}

} // namespace

// For the panels and the menu bar one widget stands for the group, because Qt disables the
// children of a disabled widget with it. The toolbar buttons are listed singly, since those for
// preview and zoom have to stay on.
INSTANTIATE_TEST_SUITE_P(
    Groups, PreviewEditingTest,
    ::testing::Values(
        ControlGroup{"BottomPanel", [](const TMainForm &f) { return QList<QWidget *>{f.PanelBottom}; }, false},
        ControlGroup{"LeftPanel", [](const TMainForm &f) { return QList<QWidget *>{f.PanelLeft}; }, false},
        ControlGroup{"MenuBar", [](const TMainForm &f) { return QList<QWidget *>{f.ActionManagerMain}; }, false},
        ControlGroup{"PreviewPanel",
                     [](const TMainForm &f) { return QList<QWidget *>{f.FrameMonitor()->PanelProgramMonitor}; }, false},
        ControlGroup{"AlignButtons",
                     [](const TMainForm &f) {
                         return buttons(f, {"ToolButtonRegionLeft", "ToolButtonRegionRight", "ToolButtonRegionTop",
                                            "ToolButtonRegionBottom"});
                     },
                     false},
        ControlGroup{"PageButtons",
                     [](const TMainForm &f) { return buttons(f, {"ToolButtonLastRegionPage", "ToolButtonNextRegionPage"}); },
                     false},
        // Usable before: they must come back on.
        ControlGroup{"MainToolbarEditing",
                     [](const TMainForm &f) {
                         return buttons(f, {"ToolButtonAddProgram", "ToolButtonAddAmimateBackground",
                                            "ToolButtonAddPicture", "ToolButtonAddText", "ToolButtonAddFlashText",
                                            "ToolButtonAddClock", "ToolButtonAddWatch", "ToolButtonDelete",
                                            "ToolButtonSend", "ToolButtonUsb", "ToolButtonSearchCard"});
                     },
                     false},
        ControlGroup{"PreviewButton", [](const TMainForm &f) { return buttons(f, {"ToolButtonPreview"}); }, true},
        ControlGroup{"ZoomButtons",
                     [](const TMainForm &f) {
                         return buttons(f, {"ToolButtonZoomInit", "ToolButtonZoomOut", "ToolButtonZoomIn"});
                     },
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

// Had these buttons been off from the start, the parameterized test would compare off with off and
// prove nothing about them. This keeps its table meaningful.
TEST_F(MainFormPreviewTest, TheGroupsStartAsTheTableAssumes)
{
    for (const char *name : {"ToolButtonAddProgram", "ToolButtonDelete", "ToolButtonPreview", "ToolButtonZoomIn",
                             "ToolButtonSend", "ToolButtonUsb", "ToolButtonSearchCard"})
        EXPECT_TRUE(toolButton(name)->isEnabled()) << name;
}

TEST_F(MainFormPreviewTest, TheButtonSaysWhatItWillDoAndCardCommandsWait)
{
    // These actions lead to the card or its settings. They are checked apart from the groups above
    // because actions are not widgets.
    const QList<QAction *> cardCommands = {form->ActionModifyMonitorParams, form->ActionNetworkSetting,
                                           form->ActionProtocolSetDateTime, form->ActionProtocolSetLight,
                                           form->ActionProtocolQueryModel, form->ActionProtocolOnOff};
    QToolButton *button = form->ToolButtonPreview;
    EXPECT_EQ(button->text(), QStringLiteral("预览"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("预览"));

    preview();
    EXPECT_EQ(button->text(), QStringLiteral("停止"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("停止"));
    for (const QAction *action : cardCommands)
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // Commands reached by their shortcuts are refused meanwhile.
    form->ActionAddProgram->trigger();
    EXPECT_EQ(display->Programs().count(), 1);

    // Started through the action and stopped through the button: both have to work on the same
    // preview state.
    button->click();
    EXPECT_FALSE(display->Previewing());
    EXPECT_EQ(button->text(), QStringLiteral("预览"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("预览"));
    for (const QAction *action : cardCommands)
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
}

TEST_F(MainFormPreviewTest, TheButtonTextsComeFromTheLanguageFile)
{
    copyShippedLanguages();
    // The window is built again so that it starts with the language files in place. Assigning
    // makeForm() without the reset would build the second window while the first still existed.
    form.reset();
    form = makeForm();
    form->SelectLanguage(2);
    preview();
    EXPECT_EQ(form->ToolButtonPreview->text(), QStringLiteral("Stop"));
    EXPECT_EQ(form->ToolButtonPreview->toolTip(), QStringLiteral("Stop"));
    preview();
    EXPECT_EQ(form->ToolButtonPreview->text(), QStringLiteral("Preview"));
}

TEST_F(MainFormPreviewTest, WithoutACurrentDisplayThePreviewDoesNothing)
{
    form.reset();
    // Without a display the action must return before it changes anything: the button keeps its
    // first text and the bottom panel stays enabled.
    form = makeForm(false);
    form->ActionPreview->trigger();
    EXPECT_EQ(form->ToolButtonPreview->text(), QStringLiteral("预览"));
    EXPECT_TRUE(form->PanelBottom->isEnabled());
}

TEST_F(MainFormPreviewTest, ClosingStopsThePreviewAndGivesTheControlsBack)
{
    addText(0, QStringLiteral("AB"));
    preview();
    // Called directly instead of closing the window, so that the controls can still be read
    // afterwards. The region's image must have stopped playing too, not just the display's flag.
    form->FormCloseQuery();
    EXPECT_FALSE(display->Previewing());
    EXPECT_FALSE(imageOf(program->Regions().at(0))->Playing());
    EXPECT_TRUE(form->PanelLeft->isEnabled());
    EXPECT_EQ(form->ToolButtonPreview->text(), QStringLiteral("预览"));
}

// --- what plays on the canvases ----------------------------------------------

struct ContentCase
{
    const char *name;
    std::function<TRegionInfo *(MainFormPreviewTest &)> add;
};

void PrintTo(const ContentCase &content, std::ostream *out)
{
    *out << content.name;
}

// The using-declarations make protected helpers public, because the lambdas in the table are not
// members of the fixture. The casts in them are valid since the table is used by tests of this
// class alone.
class PreviewContentTest : public MainFormPreviewTest, public ::testing::WithParamInterface<ContentCase>
{
public:
    // The fixture's helpers, for the table.
    using MainFormPreviewTest::addPicture;
    using MainFormPreviewTest::addPictureWithText;
    using MainFormPreviewTest::addText;
};

TEST_P(PreviewContentTest, TheContentMovesInFrameByFrameAndComesBackOnStop)
{
    TRegionInfo *region = GetParam().add(*this);
    // The expected positions below hold for this effect only, so a different default mode ends the
    // test here rather than in a confusing image comparison.
    ASSERT_EQ(region->DisplayInfo().GetDisplayMode(), MoveInFromRight);
    const QImage content = contentOf(region);
    ASSERT_TRUE(hasLitLed(content)) << "the region shows its text before the preview";

    preview();
    ASSERT_TRUE(imageOf(region)->Playing());
    // After n ticks the page's left edge is at column 31 − n: one tick gives 30, eight give 23,
    // and the 31st (1 + 7 + 23) gives 0, where the canvas equals the content at rest.
    tick(region, 1);
    EXPECT_EQ(contentOf(region), pageAt(content, RegionWidth - 2)) << "the page comes in at the right";
    tick(region, 7);
    EXPECT_EQ(contentOf(region), pageAt(content, RegionWidth - 9));
    tick(region, RegionWidth - 9);
    EXPECT_EQ(contentOf(region), content) << "the page stands in place";

    tick(region, 3);
    EXPECT_NE(contentOf(region), content) << "and moves on";
    // Stopped three ticks past the resting position, so the canvas differs from the content and
    // has to be drawn again to match.
    preview();
    EXPECT_EQ(contentOf(region), content) << "stopping draws the content again";
}

INSTANTIATE_TEST_SUITE_P(Regions, PreviewContentTest,
                         ::testing::Values(ContentCase{"Text", [](MainFormPreviewTest &t) -> TRegionInfo * {
                                               return static_cast<PreviewContentTest &>(t).addText(0, QStringLiteral("AB"));
                                           }},
                                           ContentCase{"PictureAndText", [](MainFormPreviewTest &t) -> TRegionInfo * {
                                               return static_cast<PreviewContentTest &>(t).addPictureWithText(
                                                   0, QStringLiteral("AB"));
                                           }},
                                           ContentCase{"Picture", [](MainFormPreviewTest &t) -> TRegionInfo * {
                                               return static_cast<PreviewContentTest &>(t).addPicture(0);
                                           }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormPreviewTest, TheFlashBordersOfRegionAndProgramRunWhileThePreviewRuns)
{
    TRegionInfo *region = addText(8, QStringLiteral("AB"));
    enableBorder(region->FlashBorder());
    enableBorder(program->FlashBorder());
    auto *programImage = static_cast<TRegionImageCanvas *>(program->Canvas())->image();
    TRegionImage *regionImage = imageOf(region);
    ASSERT_EQ(region->FlashBorder().GetBorderWidth(), 1);
    // Grabbed with the border on but the preview off. It serves twice: the moved border must
    // differ from it, and the stopped one must equal it.
    const QImage still = regionImage->grab().toImage();

    preview();
    for (TRegionImage *image : {regionImage, programImage}) {
        // Each image has four players, one for each side of its border, and they must start and
        // stop together.
        for (int side = 0; side < 4; ++side)
            EXPECT_TRUE(image->borderPlayer(side).Running) << "side " << side;
    }
    // The sides are stepped by hand, one frame each per round, so the movement does not depend on
    // timing.
    for (int i = 0; i < 3; ++i) {
        for (int side = 0; side < 4; ++side)
            regionImage->borderPlayer(side).TimerTick();
    }
    const QImage moved = regionImage->grab().toImage();
    // The border is one pixel wide, so row 0 belongs to it alone and the text below cannot cause
    // the difference.
    EXPECT_NE(moved.copy(0, 0, moved.width(), 1), still.copy(0, 0, still.width(), 1)) << "the top side moved";

    preview();
    for (TRegionImage *image : {regionImage, programImage}) {
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(image->borderPlayer(side).Running) << "side " << side;
    }
    EXPECT_EQ(regionImage->grab().toImage(), still) << "the border stands still again";
}

TEST_F(MainFormPreviewTest, ThePreviewPlaysOnTheEventLoopByItself)
{
    TRegionInfo *region = addText(0, QStringLiteral("AB"));
    const QImage content = contentOf(region);
    preview();
    // Frames come on the player's timer: first the page moves in, then it
    // stands in place once a frame per column has been shown.
    EXPECT_TRUE(TestSupport::waitUntil("the page to move in", [&] { return contentOf(region) != content; }));
    EXPECT_TRUE(TestSupport::waitUntil("the page to stand in place", [&] { return contentOf(region) == content; }));
    preview();
}

TEST_F(MainFormPreviewTest, StartingAndStoppingThePreviewLeavesAnUntouchedProjectUnmodified)
{
    // Four kinds of region side by side, at columns 0, 32, 64 and 96. Clock and timing are given
    // the move-in mode explicitly, so that they have an effect to play as well.
    addText(0, QStringLiteral("AB"));
    addRegion(rtClock, RegionWidth)->DisplayInfo().SetDisplayMode(MoveInFromRight);
    addRegion(rtTiming, 2 * RegionWidth)->DisplayInfo().SetDisplayMode(MoveInFromRight);
    addPictureWithText(3 * RegionWidth, QStringLiteral("CD"));
    ASSERT_TRUE(form->SaveProject());
    const QByteArray saved = readFile(form->ProjectFileName());

    preview();
    // Region 1 is the clock. It is moved off its resting state so that stopping has something to
    // undo.
    tick(program->Regions().at(1), 2);
    preview();
    EXPECT_FALSE(form->Modified());
    ASSERT_TRUE(form->SaveProject());
    // The modified flag alone would miss a preview that altered the model without reporting it, so
    // the project is saved again and the file compared byte by byte.
    EXPECT_EQ(readFile(form->ProjectFileName()), saved) << "the preview changed what a save writes";
}

// A GIF of a red, an unlit and a green frame, and then a picture: the GIF
// plays a frame a tick, each entering at once; once it has played, its
// round ends and the picture enters with its own effect.
TEST_F(MainFormPreviewTest, AGifPlaysFrameByFrameThenTheNextItemEntersWithItsEffect)
{
    // A two-colour sign: a one-colour sign shows the green frame red.
    display->MonitorInfo().SetColorMode(1);
    const QSize size(RegionWidth, RegionHeight);
    // The frames are filled with palette entries 1, 0 and 2: red, black and green. Black shows as
    // the unlit grey of 68.
    writeFile(QStringLiteral("Project/frames.gif"),
              TestPictures::gif(size, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)},
                                {TestPictures::solidFrame(size, 1), TestPictures::solidFrame(size, 0),
                                 TestPictures::solidFrame(size, 2)}));
    TPictureRegionInfo *region = addPicture(0);
    // Copied before the GIF is added, while the canvas still shows the picture. The page count of
    // 3 asserted below is the GIF's number of frames, which shows that the GIF has become the
    // current item.
    const QImage picture = contentOf(region);
    region->AddItem(TRtfRegion::Gif, QDir(projectFolder()).filePath(QStringLiteral("frames.gif")), false, true);
    ASSERT_EQ(region->PageCount, 3);

    preview();
    ASSERT_TRUE(imageOf(region)->Playing());
    const QRgb frames[] = {qRgb(255, 0, 0), qRgb(68, 68, 68), qRgb(0, 255, 0)};
    for (QRgb colour : frames) {
        tick(region, 1);
        const QImage shown = contentOf(region);
        // Opposite corners have the frame's color after one tick. A frame that moved in from the
        // right would leave the left column unlit at this point.
        EXPECT_EQ(shown.pixel(0, 0), colour);
        EXPECT_EQ(shown.pixel(RegionWidth - 1, RegionHeight - 1), colour);
    }
    // Three ticks showed the three frames. The fourth brings the region back to item 0, the
    // picture, and the fifth draws the first step of its effect, with its left edge at column 30.
    tick(region, 1); // the GIF's round ends
    EXPECT_EQ(region->CurrentIndex, 0);
    tick(region, 1);
    EXPECT_EQ(contentOf(region), pageAt(picture, RegionWidth - 2)) << "the picture moves in";
    preview();
}

TEST_F(MainFormPreviewTest, AMissingItemFileIsNamedOnTheStatusBar)
{
    auto *region = addRegion<TPictureRegionInfo>(rtPicture, 0);
    // The path is in the project folder, but no file is written there. The two-argument arg()
    // fills both places in one pass, so a percent sign in the name or path would not be taken for
    // a place marker.
    const QString missing = QDir(projectFolder()).filePath(QStringLiteral("gone.png"));
    region->AddItem(TRtfRegion::Picture, missing, false, true);
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("区域“%1”的文件“%2”不存在。").arg(region->GetName(), missing));
    EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Not an empty region: a red frame with its diagonals marks what cannot be drawn.
    const QImage content = contentOf(region);
    ASSERT_FALSE(content.isNull());
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(content.pixel(0, 0) | 0xFF000000, red);
    EXPECT_EQ(content.pixel(content.width() - 1, content.height() - 1) | 0xFF000000, red);
    EXPECT_EQ(content.pixel(content.width() / 2, 0) | 0xFF000000, red) << "the frame's top edge";
}

// --- display modes that name no effect -----------------------------------------

TEST_F(MainFormPreviewTest, ADisplayModeFromAFileThatNamesNoEffectIsReportedAndNotPlayed)
{
    // The mode list has 53 entries, 0 to 52, so 60 lies above it and −1 below. The region between
    // them keeps its default mode and must still play.
    addText(0, QStringLiteral("AB"))->DisplayInfo().SetDisplayMode(60);
    addText(RegionWidth, QStringLiteral("CD"));
    addText(2 * RegionWidth, QStringLiteral("EF"))->DisplayInfo().SetDisplayMode(-1);
    ASSERT_TRUE(form->SaveProject());
    // Loading makes the values pass through the project file. The display, program and regions are
    // then fetched from the loaded project, because those made above belong to the one it
    // replaced.
    ASSERT_TRUE(form->LoadProject(form->ProjectFileName()));
    TLedFactory *loaded = form->Project().at(0);
    TProgramInfo *loadedProgram = loaded->Programs().at(0);
    ASSERT_EQ(loadedProgram->Regions().count(), 3);
    TRegionInfo *unknown = loadedProgram->Regions().at(0);
    ASSERT_EQ(unknown->DisplayInfo().GetDisplayMode(), 60);
    const QImage content = contentOf(unknown);

    preview();
    ASSERT_TRUE(loaded->Previewing());
    // The message is posted during the start and delivered here. Sending posted events runs no
    // timers, so no frame plays and the canvas still shows the content taken before.
    QCoreApplication::sendPostedEvents(form.get());
    ASSERT_EQ(m_ui->messages.size(), 1) << "one message for the regions of one start";
    EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Warning);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("区域“字幕1”的显示方式60无法识别，预览时不播放该区域。\n"
                                                     "区域“字幕3”的显示方式-1无法识别，预览时不播放该区域。"));
    EXPECT_FALSE(unknown->Animator().hasEffect());
    EXPECT_TRUE(loadedProgram->Regions().at(1)->Animator().hasEffect()) << "the others play";
    tick(unknown, 3);
    EXPECT_EQ(contentOf(unknown), content) << "nothing plays on its canvas";

    preview();
    // Delivers whatever stopping may have posted; without this, a second message could be waiting
    // unseen while the count is still 1.
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_EQ(m_ui->messages.size(), 1) << "stopping reports nothing";
    EXPECT_EQ(unknown->DisplayInfo().GetDisplayMode(), 60) << "the value is kept";
}

// A flash-text region has one page; its preview counts the frames of its
// effect, which the page label does not show as pages.
TEST_F(MainFormPreviewTest, AFlashTextRegionShowsItsOnePageAfterAPreview)
{
    // An empty text and a real one are both tried, since each must count as one page.
    for (const QString &text : {QString(), QStringLiteral("AB")}) {
        auto *region = addRegion<TFlashTextRegionInfo>(rtFlashText, 0);
        region->SetText(text);
        preview();
        tick(region, 5);
        preview();
        // Selecting the region fills the page label anew after five frames have been played. With
        // a single page, the next-page button must then leave the label at page 1 of 1.
        form->SelectNode(dynamic_cast<TProgramTreeNode *>(region->Node));
        EXPECT_EQ(form->LabelRegionPage->text(), QStringLiteral("第1页 / 共1页")) << text.toStdString();
        toolButton("ToolButtonNextRegionPage")->click();
        EXPECT_EQ(form->LabelRegionPage->text(), QStringLiteral("第1页 / 共1页")) << text.toStdString();
    }
}
