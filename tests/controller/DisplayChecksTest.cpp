/*
 * Builds small signs in memory, some with files in the project folder, and pins what the checks
 * before a send report about them. Check only collects findings: empty regions, unusable content,
 * missing files, overlaps and limits of the card model. Refusal and the question about empty
 * regions are read from those findings, and MarkEmptyRegions then carries them over to the
 * regions' Empty flags. The fixture supplies one program and helpers that add regions and write
 * item files; parameterised suites run tables of refusals, rich-text items and unusable content
 * through it.
 */
#include "CardFileTestSupport.h"

#include "DisplayChecks.h"
#include "RCFBinaryFile.h"
#include "RtfWriter.h"
#include "RvfFile.h"
#include "ShippedLanguage.h"
#include "TallText.h"
#include "TestPictures.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QDir>
#include <QImage>
#include <QTextDocument>

#include <functional>

namespace {

std::unique_ptr<QTextDocument> documentWith(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(text);
    return document;
}

// A sign of 128 × 32 pixels on card model "M8" of the shipped table (no
// overlapping regions) with one program; regions are 32 pixels wide.
class DisplayChecksTest : public CardFileTest
{
public:
    void SetUp() override
    {
        // The base fixture is set up first; everything after it changes only this test's own sign.
        CardFileTest::SetUp();
        display.MonitorInfo().Width = 128;
        display.MonitorInfo().Height = 32;
        display.MonitorInfo().ControlCardInfo().SetModel(QStringLiteral("M8"));
        display.MonitorInfo().ControlCardInfo().SetColorCount(1);
        program = display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 128, 32));
        program->SetName(QStringLiteral("节目1"));
    }

    // Adds a region of 32 × 32 at the top edge, so x alone decides about overlaps: 0 and 32 only
    // touch, 0 and 16 share 16 columns. The program owns the region, and the reference returned
    // dies when Regions() is cleared.
    template <typename Region>
    Region &add(const QString &name, int x)
    {
        TRegionBaseInfo place;
        place.Name = name;
        place.SetX(x);
        place.SetY(0);
        place.SetWidth(32);
        place.SetHeight(32);
        return static_cast<Region &>(*program->Regions().add(std::make_unique<Region>(nullptr, &place, nullptr, 128, 32)));
    }
    TTextRegionInfo &text(const QString &name, int x, const QString &content)
    {
        auto &region = add<TTextRegionInfo>(name, x);
        // Empty content leaves the region as constructed, with no RTF set at all, rather than with
        // the RTF of an empty document.
        if (!content.isEmpty())
            region.SetRtfText(RtfWriter::writeText(*documentWith(content)));
        return region;
    }
    TFlashTextRegionInfo &flashText(const QString &name, int x, const QString &content)
    {
        auto &region = add<TFlashTextRegionInfo>(name, x);
        region.SetText(content);
        return region;
    }

    // Only forms the path and creates nothing, which lets the tests name a file that does not
    // exist.
    QString projectFile(const QString &name) const
    {
        return QDir(TSystemConfigHandler::Instance().GetProjectFolder()).filePath(name);
    }
    QString picture(const QString &name) const
    {
        QImage red(32, 32, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        TestSupport::writeFile(projectFile(name), TestPictures::encode(red, "PNG"));
        return projectFile(name);
    }
    // A rich-text item file; its companion when `companion` is given.
    QString richTextFile(const QString &name, const QString &content, const QByteArray &companion = {}) const
    {
        TestSupport::writeFile(projectFile(name), RtfWriter::write(*documentWith(content)));
        // The test is for null, not for empty: the default argument writes no companion, while an
        // empty but non-null array would still produce a companion file of zero bytes.
        if (!companion.isNull())
            TestSupport::writeFile(projectFile(name) + QStringLiteral(".rvf"), companion);
        return projectFile(name);
    }

    TLedFactory display;
    // Owned by `display`; set in SetUp and valid as long as the program stays in the list.
    TProgramInfo *program = nullptr;
};

} // namespace

TEST_F(DisplayChecksTest, EachKindIsEmptyOnlyWithoutContent)
{
    const struct
    {
        const char *name;
        // Takes the fixture as an argument because the regions have to be added to the program of
        // the running test.
        std::function<TRegionInfo &(DisplayChecksTest &)> make;
        bool empty;
    } cases[] = {
        {"TextWithout", [](DisplayChecksTest &t) -> TRegionInfo & { return t.text(QStringLiteral("a"), 0, {}); }, true},
        {"TextWith", [](DisplayChecksTest &t) -> TRegionInfo & { return t.text(QStringLiteral("a"), 0, QStringLiteral("Hi")); }, false},
        // The card's decoder refuses a flash-text effect of no characters.
        {"FlashTextWithout",
         [](DisplayChecksTest &t) -> TRegionInfo & { return t.flashText(QStringLiteral("a"), 0, {}); }, true},
        {"FlashTextWith",
         [](DisplayChecksTest &t) -> TRegionInfo & { return t.flashText(QStringLiteral("a"), 0, QStringLiteral("AB")); }, false},
        {"PicturesWithoutItems",
         [](DisplayChecksTest &t) -> TRegionInfo & { return t.add<TPictureRegionInfo>(QStringLiteral("a"), 0); }, true},
        {"Clock", [](DisplayChecksTest &t) -> TRegionInfo & { return t.add<TClockRegionInfo>(QStringLiteral("a"), 0); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayChecks::IsRegionEmpty(c.make(*this)), c.empty);
        // Each case must start from a program without regions. The region made by this case is
        // destroyed here, so nothing may use its reference afterwards.
        program->Regions().clear();
    }
}

// An empty flash text used to go to the card as an effect of no characters.
TEST_F(DisplayChecksTest, AnEmptyFlashTextIsMarkedAskedAboutAndLeftOut)
{
    // The filled clock keeps the findings away from the refusal for programs whose regions are all
    // empty; only then is there a question to ask about the flash text.
    add<TClockRegionInfo>(QStringLiteral("时钟1"), 0);
    TFlashTextRegionInfo &flash = flashText(QStringLiteral("炫彩1"), 32, {});

    const DisplayFindings findings = DisplayChecks::Check(display);
    EXPECT_EQ(findings.EmptyRegions, QStringList{QStringLiteral("节目1/炫彩1")});
    EXPECT_EQ(findings.FilledRegions, 1);
    EXPECT_TRUE(findings.Refusal().isEmpty());
    EXPECT_TRUE(findings.AsksAboutEmptyRegions());
    EXPECT_FALSE(flash.Empty) << "finding alone marks nothing";
    DisplayChecks::MarkEmptyRegions(display, findings);
    EXPECT_TRUE(flash.Empty);
    // Two regions but one region file: the marked flash text is skipped, and the clock gets
    // p0_r0.acf.
    EXPECT_EQ(RCFBinaryFile(display, BuildContext::CardWordOrder).Names(),
              QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf"}));

    // Filled before the next check, the mark goes.
    flash.SetText(QStringLiteral("AB"));
    // Findings describe the moment of the check. The earlier ones still list the flash text, so
    // the mark can only be cleared with findings taken after the text was set.
    const DisplayFindings filled = DisplayChecks::Check(display);
    EXPECT_FALSE(filled.AsksAboutEmptyRegions());
    DisplayChecks::MarkEmptyRegions(display, filled);
    EXPECT_FALSE(flash.Empty);
}

// Marking works in both directions: it sets the flag on regions found empty and clears it on the
// others. Without the clearing, a region filled since the last send would stay out of the card's
// files.
TEST_F(DisplayChecksTest, AMarkLeftOnARegionWithContentIsCleared)
{
    TClockRegionInfo &clock = add<TClockRegionInfo>(QStringLiteral("时钟1"), 0);
    clock.Empty = true;
    // The region is judged by its content here; the flag set above does not make the check report
    // it as empty.
    const DisplayFindings findings = DisplayChecks::Check(display);
    EXPECT_TRUE(clock.Empty) << "finding alone marks nothing";
    DisplayChecks::MarkEmptyRegions(display, findings);
    EXPECT_FALSE(clock.Empty);
}

namespace {

struct RefusalCase
{
    const char *name;
    // Runs inside the test body, after the fixture's SetUp, since no fixture exists yet when the
    // table of cases is built.
    std::function<void(DisplayChecksTest &)> setUp;
    // "{gone}" stands for the full name of the missing file.
    QString refusal;
};

// GoogleTest finds this overload through the namespace of its argument and prints the case's name;
// otherwise it would dump the bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class DisplayRefusals : public DisplayChecksTest, public testing::WithParamInterface<RefusalCase>
{
};

} // namespace

TEST_P(DisplayRefusals, NameWhatStandsInTheWay)
{
    GetParam().setUp(*this);
    const DisplayFindings findings = DisplayChecks::Check(display);
    // The project folder is known only at run time, so the placeholder is filled here. The text is
    // copied first because replace() changes its string in place and the parameter is const.
    EXPECT_EQ(findings.Refusal(), QString(GetParam().refusal).replace(QStringLiteral("{gone}"), projectFile(QStringLiteral("gone.png"))));
    // A refusal and the question exclude each other, also in the case where every region is empty:
    // there would be nothing left to send.
    EXPECT_FALSE(findings.AsksAboutEmptyRegions());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayRefusals,
    testing::Values(
        RefusalCase{"NoRegion", [](DisplayChecksTest &) {}, QStringLiteral("当前节目无区域！无法进行操作！")},
        RefusalCase{"AllEmpty",
                    [](DisplayChecksTest &t) {
                        t.text(QStringLiteral("字幕1"), 0, {});
                        t.flashText(QStringLiteral("炫彩1"), 32, {});
                    },
                    QStringLiteral("当前节目所有区域都为空！无法进行操作！")},
        // The card would get one page less than the window shows.
        RefusalCase{"MissingPicture",
                    [](DisplayChecksTest &t) {
                        // The first picture exists, so the region has content and is not refused
                        // as empty. Only the second file is missing, and the message must name
                        // that one alone.
                        auto &pictures = t.add<TPictureRegionInfo>(QStringLiteral("图文1"), 0);
                        pictures.AddItem(TRtfRegion::Picture, t.picture(QStringLiteral("red.png")), false, false);
                        pictures.AddItem(TRtfRegion::Picture, t.projectFile(QStringLiteral("gone.png")), false, false);
                    },
                    QStringLiteral("节目内容所用的文件不存在！无法进行操作！\n区域“图文1”的文件“{gone}”不存在。")},
        RefusalCase{"Overlapping",
                    [](DisplayChecksTest &t) {
                        // The clocks cover columns 0 to 31 and 16 to 47, so they share columns 16
                        // to 31.
                        t.add<TClockRegionInfo>(QStringLiteral("时钟1"), 0);
                        t.add<TClockRegionInfo>(QStringLiteral("时钟2"), 16);
                    },
                    QStringLiteral("操作失败：节目“节目1”中的区域“时钟1”和“时钟2”重叠。")},
        // "M4" of the shipped table takes neither flash texts nor watches.
        RefusalCase{"KindNotTaken",
                    [](DisplayChecksTest &t) {
                        // The regions stand side by side at 0, 32 and 64, which rules out an
                        // overlap. The clock between the two refused kinds shows that the message
                        // lists only the regions the model does not take.
                        t.display.MonitorInfo().ControlCardInfo().SetModel(QStringLiteral("M4"));
                        t.flashText(QStringLiteral("炫彩1"), 0, QStringLiteral("AB"));
                        t.add<TClockRegionInfo>(QStringLiteral("时钟1"), 32);
                        t.add<TWatchRegionInfo>(QStringLiteral("表盘1"), 64);
                    },
                    QStringLiteral("该屏幕的控制卡不支持区域“炫彩1”, “表盘1”的类型！无法进行操作！")},
        RefusalCase{"SignTooLarge",
                    [](DisplayChecksTest &t) {
                        // Only the width breaks a limit: 4096 is over 2048, while the height of 32
                        // and the 4096 × 32 = 131072 pixels stay within 256 and 262144.
                        t.display.MonitorInfo().Width = 4096;
                        t.add<TClockRegionInfo>(QStringLiteral("时钟1"), 0);
                    },
                    QStringLiteral("屏幕尺寸4096 × 32超出控制卡M8的范围（最大宽度2048点，最大高度256点，最多262144点）！"
                                   "无法进行操作！")}),
    [](const auto &info) { return std::string(info.param.name); });

// The checks' texts are their own, not a window's: an English run reads them
// wherever the checks run (the command line has no window).
TEST_F(DisplayChecksTest, InEnglishTheChecksSayWhatStandsInTheWay)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    // Stops here if the language did not load, as every text below would then differ for that one
    // reason.
    ASSERT_TRUE(english.loaded());
    EXPECT_EQ(DisplayChecks::Check(display).Refusal(), QStringLiteral("The programs hold no region! Nothing can be done."));

    text(QStringLiteral("字幕1"), 0, {});
    EXPECT_EQ(DisplayChecks::Check(display).Refusal(),
              QStringLiteral("Every region of the programs is empty! Nothing can be done."));
    EXPECT_EQ(DisplayChecks::EmptyRegionsQuestion({QStringLiteral("节目1/字幕1")}),
              QStringLiteral("These regions are empty and will be left out of the card's files: 节目1/字幕1. Go on?"));

    // The clock at 16 overlaps both neighbours, the empty text at 0 and the clock at 32, yet the
    // message names only the first pair. It also shows that an empty region still takes part in
    // the overlap check.
    add<TClockRegionInfo>(QStringLiteral("时钟1"), 16);
    add<TClockRegionInfo>(QStringLiteral("时钟2"), 32);
    EXPECT_EQ(DisplayChecks::Check(display).Refusal(),
              QStringLiteral("The operation failed: in program \"节目1\", the regions \"字幕1\" and \"时钟1\" overlap."));
}

TEST_F(DisplayChecksTest, BackgroundsTheCardModelCannotShowAreNamed)
{
    display.MonitorInfo().ControlCardInfo().SetModel(QStringLiteral("M4"));
    // A region with content is needed, or the refusal for programs without regions would hide the
    // result.
    add<TClockRegionInfo>(QStringLiteral("时钟1"), 0);
    program->SetDynamicBackgroundEnabled(true);
    const DisplayFindings findings = DisplayChecks::Check(display);
    // The background is reported by program name and apart from the refusals, so the caller can
    // tell the user about it and still send the rest.
    EXPECT_EQ(findings.LeftOutBackgrounds, QStringList{QStringLiteral("节目1")});
    EXPECT_TRUE(findings.Refusal().isEmpty()) << "the content goes without it";
    EXPECT_EQ(DisplayChecks::BackgroundsLeftOutText(findings.LeftOutBackgrounds),
              QStringLiteral("该屏幕的控制卡不支持动态背景，节目“节目1”的动态背景没有包含在控制卡数据中。"));
}

TEST_F(DisplayChecksTest, APictureItemFillsAPictureRegionWhateverItsTexts)
{
    auto &region = add<TPictureRegionInfo>(QStringLiteral("图文1"), 0);
    region.AddItem(TRtfRegion::Picture, picture(QStringLiteral("photo.png")), false, false);
    // One item with content is enough: the blank document beside the picture does not make the
    // region empty.
    region.AddItem(TRtfRegion::RichText, richTextFile(QStringLiteral("blank.rtf"), {}), false, false);
    EXPECT_FALSE(DisplayChecks::IsRegionEmpty(region));
}

namespace {

struct RichTextCase
{
    const char *name;
    QString rtfText;
    // Kept apart from `companionText` because a companion that holds no text is a different case
    // from no companion at all.
    bool withCompanion;
    QString companionText;
    bool damagedCompanion;
    bool empty;
};

class RichTextItemTest : public DisplayChecksTest, public ::testing::WithParamInterface<RichTextCase>
{
};

} // namespace

TEST_P(RichTextItemTest, IsJudgedByWhatItShows)
{
    const RichTextCase &c = GetParam();
    QByteArray companion;
    if (c.withCompanion) {
        // RvfFile writes to a file name, so the companion is first written under a name of its own
        // and read back. Its bytes can then be damaged before richTextFile stores them beside the
        // item as item.rtf.rvf.
        const QString companionFile = projectFile(QStringLiteral("companion.rvf"));
        RvfFile::write(*documentWith(c.companionText), companionFile);
        companion = TestSupport::readFile(companionFile);
        // Inverting the last byte spoils the file while its length stays the same.
        if (c.damagedCompanion)
            companion[companion.size() - 1] = char(companion.at(companion.size() - 1) ^ 0xFF);
    }
    const QString fileName = richTextFile(QStringLiteral("item.rtf"), c.rtfText, companion);
    EXPECT_EQ(DisplayChecks::IsRichTextItemEmpty(fileName), c.empty);
}

// The companion decides when it can be read: an empty one makes an item empty although its RTF
// says "Hello", and one with "Hi" fills an item whose RTF is blank. A damaged one is passed over
// and the RTF decides again.
INSTANTIATE_TEST_SUITE_P(
    Items, RichTextItemTest,
    ::testing::Values(RichTextCase{"TextInRtf", QStringLiteral("Hello"), false, {}, false, false},
                      RichTextCase{"EmptyRtf", {}, false, {}, false, true},
                      RichTextCase{"CompanionWins", QStringLiteral("Hello"), true, {}, false, true},
                      RichTextCase{"CompanionWithText", {}, true, QStringLiteral("Hi"), false, false},
                      RichTextCase{"DamagedCompanionFallsBack", QStringLiteral("Hello"), true, {}, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DisplayChecksTest, AnUnreadableItemIsEmpty)
{
    // Neither a missing file nor one that is not RTF raises an error from this call; both count as
    // empty.
    EXPECT_TRUE(DisplayChecks::IsRichTextItemEmpty(projectFile(QStringLiteral("gone.rtf"))));
    TestSupport::writeFile(projectFile(QStringLiteral("noise.rtf")), "this is not rich text");
    EXPECT_TRUE(DisplayChecks::IsRichTextItemEmpty(projectFile(QStringLiteral("noise.rtf"))));
}

namespace {

// A companion of the first version holding `rtf`, bound to no RTF file.
QByteArray companionHolding(const QByteArray &rtf)
{
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end.
    QByteArray bytes("QVRV\x01\x00", 6);
    // The length goes out as four bytes, lowest first: 300 would be 2C 01 00 00.
    const quint32 length = quint32(rtf.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char(length >> shift));
    bytes.append(rtf);
    // The checksum covers the RTF alone, without the six leading bytes and the length, and follows
    // the RTF with its low byte first.
    const quint16 crc = qChecksum(QByteArrayView(rtf));
    bytes.append(char(crc)).append(char(crc >> 8));
    return bytes;
}

struct UnusableCase
{
    const char *name;
    // Must add exactly one region: the test has already added one and looks for this one at index
    // 1.
    std::function<void(DisplayChecksTest &)> setUp;
};

void PrintTo(const UnusableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnusableRegionContent : public DisplayChecksTest, public testing::WithParamInterface<UnusableCase>
{
};

} // namespace

// A text too tall for any layout is neither empty nor sent: the check names
// the region and the reason instead of raising it to the window's button.
TEST_P(UnusableRegionContent, IsARefusalNamingTheRegionAndWhy)
{
    // A filled region at column 64, clear of the one at 0, so neither an overlap nor an all-empty
    // program can be the reason for the refusal.
    text(QStringLiteral("字幕1"), 64, QStringLiteral("AB"));
    GetParam().setUp(*this);

    DisplayFindings findings;
    // The mark is set beforehand so that the test sees it cleared; a flag that was false from the
    // start would prove nothing.
    program->Regions().at(1)->Empty = true;
    // `findings` is declared outside the macro because the assertions below still need the value
    // assigned inside it.
    ASSERT_NO_THROW(findings = DisplayChecks::Check(display));
    DisplayChecks::MarkEmptyRegions(display, findings);

    const QString tooTall = QStringLiteral("文档太长：排版后的高度会超过6百万像素，无法排版。请把它分成几个文档。");
    EXPECT_EQ(findings.UnusableRegions, QStringList{QStringLiteral("区域“节目1/区域2”：") + tooTall});
    EXPECT_EQ(findings.Refusal(),
              QStringLiteral("有区域的内容无法读取或排版！无法进行操作！\n区域“节目1/区域2”：") + tooTall);
    EXPECT_FALSE(program->Regions().at(1)->Empty) << "it holds content";
    EXPECT_FALSE(findings.AsksAboutEmptyRegions());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnusableRegionContent,
    testing::Values(
        UnusableCase{"TextRegion",
                     [](DisplayChecksTest &t) {
                         t.add<TTextRegionInfo>(QStringLiteral("区域2"), 0).SetRtfText(TestSupport::tallRtf());
                     }},
        UnusableCase{"RichTextItem",
                     [](DisplayChecksTest &t) {
                         const QString item = t.projectFile(QStringLiteral("tall.rtf"));
                         TestSupport::writeFile(item, TestSupport::tallRtf().toLatin1());
                         t.add<TPictureRegionInfo>(QStringLiteral("区域2"), 0)
                             .AddItem(TRtfRegion::RichText, item, false, false);
                     }},
        UnusableCase{"RichTextItemThroughItsCompanion",
                     [](DisplayChecksTest &t) {
                         const QByteArray tall = companionHolding(TestSupport::tallRtf().toLatin1());
                         // The item's own RTF is the short text "x". Only the companion is too
                         // tall, so the refusal shows that the check lays out the companion's
                         // text.
                         const QString item = t.richTextFile(QStringLiteral("short.rtf"), QStringLiteral("x"), tall);
                         t.add<TPictureRegionInfo>(QStringLiteral("区域2"), 0)
                             .AddItem(TRtfRegion::RichText, item, false, false);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });
