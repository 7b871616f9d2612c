/*
 * Runs the command line in the test's own process on projects built in a temporary program folder,
 * and checks the PNG files render leaves behind. The parameterised fixture pins the clock, writes
 * a card table and a two-program project for one colour setup, then exports and renders that
 * project and compares the pictures decoded from ALL.rcx with the rendered ones. The refusal
 * fixture builds small one-program projects and checks exit status, error text and what remains in
 * the target folder. A project has to be saved before the command that reads it is run.
 */
#include "CardFilePictures.h"
#include "CliTestSupport.h"
#include "DayCount.h"
#include "FullDisk.h"
#include "RichTextBudget.h"
#include "TallText.h"
#include "TestPictures.h"
#include "uFlashTextRegionInfo.h"
#include "uModelClock.h"
#include "uPictureRegionInfo.h"
#include "uTempretureRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QFile>
#include <QImage>
#include <QMap>

#include <array>

// quorvel-cli render against the card files the export writes: every picture
// is compared, LED for LED, with what a reader of the files' own bytes finds
// in them. The reader below knows the file format and nothing of the render.
namespace {

using namespace CliTest;
using namespace CardFilePictures;

// --- the project ------------------------------------------------------------

const QDateTime Moment(QDate(2026, 3, 4), QTime(13, 27, 45));
// The seven regions of addKinds fill this width exactly: 64 + 64 + 64 + 160 + 48 + 176 + 64 = 640.
constexpr int SignWidth = 640;
constexpr int SignHeight = 48;

struct ColourCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char *name;
    const char *model;
    // 1 to 3 in the cases below; the colour mode stored in the sign is this value less one.
    int colorCount;
    int greyLevels;
};

// GoogleTest finds this through the argument's namespace and prints the name of a failing case in
// place of the struct's raw bytes.
void PrintTo(const ColourCase &colours, std::ostream *os)
{
    *os << colours.name;
}

CardModelEntry renderModel(const ColourCase &colours)
{
    CardModelEntry model = permissiveCardModel(QString::fromLatin1(colours.model));
    model.ColorCount = colours.colorCount;
    model.GreyLevels = colours.greyLevels;
    return model;
}

// A picture of columns in every full colour, so that every plane is lit.
QImage colourColumns(QSize size)
{
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
                            qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 64, 200)};
    QImage image(size, QImage::Format_RGB32);
    // The colour steps on after 3 columns and again after 8 rows: x = 4, y = 17 gives 1 + 2 = 3,
    // blue. At 60 by 44 the sum runs from 0 to 24, so all seven colours occur. The last has
    // channels between off and full, which is where grey levels make a difference.
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, colours[(x / 3 + y / 8) % std::size(colours)]);
    return image;
}

class CliRenderTest : public ::testing::TestWithParam<ColourCase>
{
protected:
    void SetUp() override
    {
        // Pinned before the project is built and until TearDown, so that export, render and the
        // expected pictures all work from the same instant; otherwise the clock and timers could
        // move on between the two runs.
        m_previousNow = ModelClock::Install([] { return Moment; });
        const ColourCase &colours = GetParam();
        // Replaces the single-colour table that ProgramFolder's constructor wrote. It has to be in
        // place before makeProject, which sets up its card-model handler from this config folder.
        TestSupport::writeFile(QDir(m_folder.path()).filePath(QStringLiteral("config/CardModels.dll")),
                               CardModelWriter::table({renderModel(colours)}, 0x3C));
        const QString picture = QDir(m_folder.path()).filePath(QStringLiteral("Project/columns.png"));
        TestSupport::writeFile(picture, TestPictures::encode(colourColumns(QSize(60, 44)), "PNG"));
        m_folder.makeProject(m_folder.projectFile(), [&](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Shop"), SignWidth, SignHeight);
            TMonitorInfo &sign = project.at(0)->MonitorInfo();
            // addDisplay leaves the sign on M8 with one colour; model and colour count are set
            // again here to agree with the table's entry.
            sign.ControlCardInfo().SetModel(QString::fromLatin1(colours.model));
            sign.ControlCardInfo().SetColorCount(colours.colorCount);
            sign.SetColorMode(std::uint8_t(colours.colorCount - 1));
            // The sign stores a code for the grey levels, not their number: 0 stays 0, 32 becomes
            // 1 and 256 becomes 2.
            sign.SetGreyLevel(colours.greyLevels == 32 ? 1 : colours.greyLevels == 256 ? 2 : 0);
            addKinds(program, picture);
            addBorderedProgram(*project.at(0));
        });
    }
    // GoogleTest calls this after a failed ASSERT too, so the pinned clock does not leak into
    // later tests.
    void TearDown() override { ModelClock::Install(m_previousNow); }

    // The regions stand side by side at full height, each x being the sum of the widths before it.
    // The long text must stay first: the test looks for its second page under region number 1.
    static void addKinds(TProgramInfo &program, const QString &picture)
    {
        // A long text: more than one page.
        addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("OPEN 9 TO 5 EVERY DAY")));
        auto &pictures = addRegion<TPictureRegionInfo>(program, 64, 64);
        pictures.AddItem(TRtfRegion::Picture, picture, false, true);
        pictures.FlashBorder().SetKind(1);
        pictures.FlashBorder().SetColorIndex(9);
        pictures.FlashBorder().SetEnabled(true);
        addRegion<TFlashTextRegionInfo>(program, 128, 64).SetText(QStringLiteral("SALE"));
        auto &clock = addRegion<TClockRegionInfo>(program, 192, 160);
        // With an offset the clock is not simply that of Moment. Two hours either way from
        // 13:27:45 stay within the same day.
        clock.SetDeltType(1);
        clock.SetDeltHour(2);
        addRegion<TWatchRegionInfo>(program, 352, 48);
        auto &timer = addRegion<TTimingRegionInfo>(program, 400, 176);
        // From Moment to this time there are 5 days, 18 hours, 32 minutes and 15 seconds, so no
        // part of the countdown is zero.
        timer.SetDestDateTime(DayCount::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 0))));
        addRegion<TTempretureRegionInfo>(program, 576, 64);
    }

    // A second program: a text and a timer in a moving border around the sign. (A
    // dynamic background is drawn at random by every build: it is compared
    // where the render reads the files it is given.)
    static void addBorderedProgram(TLedFactory &display)
    {
        // The list takes ownership and hands back a plain pointer; the reference stays good while
        // the display keeps the program.
        TProgramInfo &program = *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, SignWidth, SignHeight));
        program.FlashBorder().SetKind(2);
        program.FlashBorder().SetColorIndex(20);
        program.FlashBorder().SetEnabled(true);
        addRegion<TTextRegionInfo>(program, 100, 200).SetRtfText(redTextRtf(QStringLiteral("OVER")));
        // Minutes under days, hours hidden: the minutes' place holds 1439,
        // and 12 minutes stand at its right.
        auto &timer = addRegion<TTimingRegionInfo>(program, 320, 300);
        // From Moment this is 5 days, 0 hours, 12 minutes and 15 seconds. As the hours are hidden,
        // the minutes have to cover a whole day, up to 24 * 60 - 1 = 1439, and 12 fills half of
        // that four-digit place.
        timer.SetDestDateTime(DayCount::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(13, 40))));
        timer.SetShowHour(0);
    }

    // Leaves the status to the caller, which decides whether to stop. The display name must match
    // the one SetUp gives the sign.
    CallResult render(const QString &folder) const
    {
        return m_folder.run({QStringLiteral("render"), m_folder.projectFile(), QStringLiteral("--display"),
                             QStringLiteral("Shop"), QStringLiteral("--to"), folder});
    }
    // Tells the reader of the exported file how its samples are laid out. The model is wrapped in
    // a QByteArray because comparing two char pointers would compare addresses, not text.
    WordForm form() const
    {
        const ColourCase &colours = GetParam();
        return {colours.colorCount, colours.greyLevels, QByteArray(colours.model) == "M7"};
    }

    ProgramFolder m_folder;
    // The source Install returned in SetUp, kept to be put back.
    ModelClock::Source m_previousNow;
};

TEST_P(CliRenderTest, EveryPictureLightsTheLedsOfTheExportedFiles)
{
    // Two folders, so that the listing of the rendered one holds nothing the export wrote.
    QTemporaryDir exported;
    QTemporaryDir rendered;
    const CallResult exportCall = m_folder.run({QStringLiteral("export"), m_folder.projectFile(), QStringLiteral("--display"),
                                                QStringLiteral("Shop"), QStringLiteral("--to"), exported.path()});
    ASSERT_EQ(exportCall.status, 0) << exportCall.err.toStdString();
    const CallResult call = render(rendered.path());
    ASSERT_EQ(call.status, 0) << call.err.toStdString();

    QFile rcx(QDir(exported.path()).filePath(QStringLiteral("ALL.rcx")));
    ASSERT_TRUE(rcx.open(QIODevice::ReadOnly));
    const QMap<QString, QImage> expected = expectedPictures(rcx.readAll(), form(), QSize(SignWidth, SignHeight), Moment);
    QStringList names = QDir(rendered.path()).entryList(QDir::Files);
    // Both lists are in name order, the map by its keys and the folder by QDir's default, so one
    // comparison catches a missing picture as well as an extra one.
    EXPECT_EQ(names, QStringList(expected.keys())) << "the pictures written";
    // The names are equal by now or the test has failed; these two lines make sure that the reader
    // itself found the second page and the second program.
    EXPECT_TRUE(expected.contains(QStringLiteral("p1_r1_page2.png"))) << "the long text's second page";
    EXPECT_TRUE(expected.contains(QStringLiteral("p2.png"))) << "the second program's sign";
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // A PNG may load as an indexed or an alpha image; conversion gives all pictures one pixel
        // format before the comparison.
        const QImage picture = QImage(QDir(rendered.path()).filePath(it.key())).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(firstDifference(picture, it.value()).toStdString(), "") << it.key().toStdString();
        // Two dark pictures would also be equal, so a match counts only if the expected one has
        // something lit.
        EXPECT_GT(litLeds(it.value()), 0) << it.key().toStdString() << " shows nothing";
    }
}

// M8 runs through all colour counts, then full colour with grey; M7 appears with grey levels only,
// as form() picks its other sample layout by that name.
INSTANTIATE_TEST_SUITE_P(Colours, CliRenderTest,
                         ::testing::Values(ColourCase{"Monochrome", "M8", 1, 0}, ColourCase{"TwoColour", "M8", 2, 0},
                                           ColourCase{"FullColour", "M8", 3, 0},
                                           ColourCase{"FullColour32Grey", "M8", 3, 32},
                                           ColourCase{"FullColour256Grey", "M8", 3, 256},
                                           ColourCase{"ByteSamples32Grey", "M7", 3, 32},
                                           ColourCase{"ByteSamples256Grey", "M7", 3, 256}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- what render refuses ------------------------------------------------------

class CliRenderRefusals : public ::testing::Test
{
protected:
    // May be called again within a test: it saves over the same project file, and the next render
    // reads the new one.
    void makeProject(const std::function<void(TProgramInfo &)> &regions)
    {
        folder.makeProject(folder.projectFile(), [&](TLedFactoryList &project) {
            regions(addDisplay(project, QStringLiteral("Front"), 128, 32));
        });
    }
    CallResult render(const QString &to) const
    {
        return folder.run({QStringLiteral("render"), folder.projectFile(), QStringLiteral("--display"),
                           QStringLiteral("Front"), QStringLiteral("--to"), to});
    }

    ProgramFolder folder;
    QTemporaryDir target;
};

// The texts are functions, not strings, so they are built when the test calls them and not while
// the cases are listed.
struct ContentCase
{
    const char *name;
    // The region's RTF; it is named "Shown".
    QString (*rtf)();
    // What the error tells besides the region's name.
    QString (*told)();
};

// WithParamInterface adds GetParam to a fixture that is already a Test, so plain and parameterised
// tests can share one base.
class CliRenderContentRefusals : public CliRenderRefusals, public ::testing::WithParamInterface<ContentCase>
{
};

// The checks of an export come first: a region the card would not get is
// named, and no picture is written.
TEST_P(CliRenderContentRefusals, NamesTheRegionAndWritesNothing)
{
    // The second region is sound. It shows that one bad region stops the whole render, since not
    // even the good region's picture may appear.
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Shown")).SetRtfText(GetParam().rtf());
        addRegion<TTextRegionInfo>(program, 64, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
    });
    const CallResult result = render(target.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("/Shown")) && result.err.contains(GetParam().told()))
        << result.err.toStdString();
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

// The height limit is read from the budget's constant and looked for in millions, so the case
// follows a change of the limit.
INSTANTIATE_TEST_SUITE_P(
    Regions, CliRenderContentRefusals,
    ::testing::Values(ContentCase{"Empty", [] { return redTextRtf(QString()); },
                                  [] { return QStringLiteral("no content"); }},
                      ContentCase{"TooTallToLayOut", [] { return TestSupport::tallRtf(); },
                                  [] { return QString::number(RichTextBudget::MaxHeight / 1'000'000); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CliRenderRefusals, AToThatIsNoFolderFailsWithItsName)
{
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("AB")));
    });
    const QString file = QDir(target.path()).filePath(QStringLiteral("notes.txt"));
    TestSupport::writeFile(file, "kept");
    const QString missing = QDir(target.path()).filePath(QStringLiteral("missing"));
    // One path exists but is a file, the other does not exist at all; both must give the same kind
    // of failure.
    for (const QString &to : {file, missing}) {
        const CallResult result = render(to);
        EXPECT_EQ(result.status, 1) << to.toStdString();
        EXPECT_TRUE(result.err.contains(QDir::toNativeSeparators(to))) << result.err.toStdString();
    }
    // Directories are listed too, which shows that render did not create the missing folder.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notes.txt")});
}

// A drive that takes no write is refused before anything is built; a full
// one refuses the pictures, and the earlier render's stay as they were.
TEST_F(CliRenderRefusals, ADriveThatTakesNoPicturesKeepsWhatItHeld)
{
    // A small disk, so that fill() can use it up. Where it cannot be mounted the test is skipped,
    // not failed.
    TestSupport::FullDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("AB")));
    });
    const QString folder = disk.path(QString());
    ASSERT_EQ(render(folder).status, 0);
    const QString earlier = QDir(folder).filePath(QStringLiteral("p1_r1_page1.png"));
    QFile kept(earlier);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    kept.close();
    // The text changes so that a new picture would differ from the old one; with "AB" again, an
    // overwritten file would pass the last check.
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("CD")));
    });

    // Filling comes before the switch to read-only, because it needs to write.
    disk.fill();
    const CallResult full = render(folder);
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("The pictures were not written"))) << full.err.toStdString();
    disk.makeReadOnly();
    // The disk is still full here, yet the message must be the one about the folder, so that check
    // has to come before the pictures are written.
    const CallResult readOnly = render(folder);
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_TRUE(readOnly.err.contains(QStringLiteral("Cannot write into the folder"))) << readOnly.err.toStdString();

    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

TEST_F(CliRenderRefusals, WithoutAFolderItIsBadUsage)
{
    makeProject([](TProgramInfo &) {});
    const CallResult result =
        folder.run({QStringLiteral("render"), folder.projectFile(), QStringLiteral("--display"), QStringLiteral("1")});
    // Status 2 stands for a wrong call, while the refusals above end with 1.
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("render needs --to FOLDER"))) << result.err.toStdString();
}

// A folder shows one render: pages an earlier render made and this one does
// not are gone, and what is not a picture of render's stays.
TEST_F(CliRenderRefusals, ARenderReplacesTheEarlierOnesPictures)
{
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 128, QStringLiteral("Price"))
            .SetRtfText(redTextRtf(QStringLiteral("A LONG PRICE LIST OF MANY WORDS")));
    });
    TestSupport::writeFile(QDir(target.path()).filePath(QStringLiteral("notes.txt")), "kept");
    ASSERT_EQ(render(target.path()).status, 0);
    // Makes sure there is a second page to lose; without it the final listing would prove nothing.
    EXPECT_TRUE(QFile::exists(QDir(target.path()).filePath(QStringLiteral("p1_r1_page2.png"))));

    // The edit goes through the command line and is saved to the project file. One character fits
    // on one page, so page 2 has no successor.
    const CallResult changed = folder.run({QStringLiteral("set-text"), folder.projectFile(), QStringLiteral("--display"),
                                           QStringLiteral("1"), QStringLiteral("--program"), QStringLiteral("1"),
                                           QStringLiteral("--region"), QStringLiteral("Price"), QStringLiteral("--text"),
                                           QStringLiteral("9")});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    const CallResult result = render(target.path());
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("p1.png"), QStringLiteral("p1_r1_page1.png")}));
}

TEST(CliRenderUsage, TheHelpNamesTheCommand)
{
    ProgramFolder folder;
    const CallResult all = folder.run({QStringLiteral("--help")});
    const CallResult own = folder.run({QStringLiteral("render"), QStringLiteral("--help")});
    EXPECT_TRUE(all.out.contains(QStringLiteral("quorvel-cli render [PROJECT] --display D --to FOLDER")));
    // The pattern behind names such as p1_r1_page2.png: program, region and page.
    EXPECT_TRUE(own.out.contains(QStringLiteral("p{P}_r{R}_page{N}.png"))) << own.out.toStdString();
}

} // namespace
