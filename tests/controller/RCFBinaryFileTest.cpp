/*
 * Builds card containers and compares them byte by byte: a ten-byte header, a member count, a
 * directory of 20-byte entries, then the members end to end. The first tests add made-up members
 * by hand; the later ones hand a whole display to RCFBinaryFile, which makes the member files
 * itself. A container can hold two sets of members that differ in the byte order of their matrix
 * words, and UseSecondMembers selects the set before MakeBuffer is called. Other tests fix which
 * failure is reported and require equal files across thread counts and clock times.
 */
#include "CardFileTestSupport.h"

#include "BinaryFileBase.h"
#include "BufferFactory.h"
#include "RCFBinaryFile.h"
#include "uEffectsManager.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QThread>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

using TestSupport::hex;

namespace {

constexpr int Body = 10;

// A member file of `size` bytes whose bytes all hold `fill`.
std::unique_ptr<IBuffer> fakeMember(int size, char fill)
{
    // A fill byte of its own per member makes a misplaced or overlapping member visible in the
    // comparison.
    auto buffer = BufferFactory::allocateLittleEndian(size);
    buffer->PutBytes(QByteArray(size, fill), 0, false, size);
    return buffer;
}

// A card file holding a plain word, then two matrix words.
class WordFile : public BinaryFileBase
{
public:
    // Six body bytes: two for the plain word and two for each matrix word.
    WordFile() : BinaryFileBase("ACF", 6) {}

protected:
    void WriteBody(IBuffer &buffer) override
    {
        // PutWord follows the buffer's low-byte-first order in both variants, so this word comes
        // out as 0B 0A each time. WriteWords follows the variant instead, giving 12 34 or 34 12.
        buffer.PutWord(0x0A0B);
        WriteWords(buffer, {0x1234, 0xABCD});
    }
    void ReadBody(IBuffer &) override {}
};

QByteArray make(RCFBinaryFile &file)
{
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

} // namespace

TEST(RCFBinaryFile, ContainerOfFourMembers)
{
    const struct { int size; char fill; const char *name; } members[] = {
        {64, 'a', "ALL.ccf"}, {68, 'b', "s_p0.pcf"}, {200, 'c', "p0_r0.acf"}, {300, 'd', "p0_r1.acf"},
    };
    RCFBinaryFile file;
    for (const auto &m : members)
        file.AddMemberBuffer(fakeMember(m.size, m.fill), QString::fromLatin1(m.name));

    GoldenRecord golden(724);
    putCardFileHeader(golden, "RCF", 724);
    golden.u16(Body, 4);
    // The first member starts after 10 header bytes, 2 count bytes and 4 × 20 directory bytes.
    // Adding the sizes gives the offsets 92, 156, 224 and 424, and the end at 724.
    int offset = 92;
    for (int i = 0; i < 4; ++i) {
        golden.i32(Body + 2 + 20 * i, offset).raw(Body + 2 + 20 * i + 4, fixedName(QString::fromLatin1(members[i].name)));
        golden.raw(offset, QByteArray(members[i].size, members[i].fill));
        offset += members[i].size;
    }
    // Length leaves out the ten header bytes, 724 − 10, and GetContentSize counts only the
    // members, 64 + 68 + 200 + 300.
    EXPECT_EQ(file.Length(), 714);
    EXPECT_EQ(file.GetContentSize(), 632);
    EXPECT_EQ(make(file), golden.bytes());
    EXPECT_EQ(file.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"}));
}

TEST(RCFBinaryFile, MakingTheContainerAgainGivesTheSameBytes)
{
    RCFBinaryFile file;
    file.AddMemberBuffer(fakeMember(30, 'x'), QStringLiteral("one"));
    file.AddMemberBuffer(fakeMember(12, 'y'), QStringLiteral("two"));
    // Copying a member must not leave its position at the end, or the second container could lack
    // that member's bytes.
    const QByteArray first = make(file);
    EXPECT_EQ(make(file), first);
    for (const auto &member : file.Members())
        EXPECT_EQ(member->Position(), 0) << "the members are left for the send roads as they were";
}

TEST(RCFBinaryFile, MembersAreFlipped)
{
    RCFBinaryFile file;
    file.AddMemberBuffer(fakeMember(30, 'x'), QStringLiteral("one"));
    // Position 0 and a size equal to the bytes written mean a reader can start at once, without
    // rewinding.
    EXPECT_EQ(file.Members().front()->Position(), 0);
    EXPECT_EQ(file.Members().front()->Size(), 30);
}

TEST(RCFBinaryFile, BothVariantsDifferOnlyInMatrixWords)
{
    // With these settings an added file is written twice: Members holds the high-byte-first words
    // and SecondMembers the low-byte-first ones.
    RCFBinaryFile file(BinaryFilesManager{1, 0});
    WordFile member;
    file.AddMemberFile(member, QStringLiteral("p0_r0.acf"));
    ASSERT_EQ(file.Members().size(), 1u);
    ASSERT_EQ(file.SecondMembers().size(), 1u);
    // The tag, one byte 01, the total length 16 as four low-byte-first bytes, then two zero bytes.
    // The length counts the header as well as the six body bytes.
    const QByteArray header = hex("41 43 46 01 10 00 00 00 00 00");
    EXPECT_EQ(BufferManager::BufferToBytes(*file.Members().front()), header + hex("0B 0A 12 34 AB CD"));
    EXPECT_EQ(BufferManager::BufferToBytes(*file.SecondMembers().front()), header + hex("0B 0A 34 12 CD AB"));

    const QByteArray big = make(file);
    // The flag is read when the container is made, so one object can give both versions in turn.
    file.UseSecondMembers = true;
    const QByteArray little = make(file);
    // Body + 22 is the end of a directory with one entry: 2 count bytes and 20 for the entry.
    EXPECT_EQ(big.left(Body + 22), little.left(Body + 22)) << "header and directory";
    EXPECT_EQ(big.mid(Body + 22), header + hex("0B 0A 12 34 AB CD"));
    EXPECT_EQ(little.mid(Body + 22), header + hex("0B 0A 34 12 CD AB"));
}

TEST(RCFBinaryFile, OneVariantHasTheContainersWordOrder)
{
    RCFBinaryFile file(BinaryFilesManager{0, 1});
    WordFile member;
    file.AddMemberFile(member, QStringLiteral("p0_r0.acf"));
    EXPECT_TRUE(file.SecondMembers().empty());
    file.UseSecondMembers = true; // ignored without a second variant
    EXPECT_EQ(make(file).mid(Body + 22 + 10), hex("0B 0A 12 34 AB CD"));
}

TEST(RCFBinaryFile, CannotBeRead)
{
    RCFBinaryFile file;
    expectQvError([&] { file.LoadFromBytes(QByteArray(12, '\0')); }, QStringLiteral("NotImplemented"));
}

namespace {

// A red text in the pinned font, 16 pixels high.
const QString RedTextRtf = QStringLiteral(
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 AB CD EF GH\\par}");

// Works from the last byte down, so each step shifts the higher bytes up by eight: 5C 00 gives 0,
// then 0x5C, which is 92. The cast to an unsigned byte stops a value above 7F from spreading its
// sign bits. At most four bytes fit the result.
std::uint32_t readLittleEndian(const QByteArray &bytes, int offset, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes.at(offset + i));
    return value;
}

// A text region file with the bytes of every matrix word swapped: the page
// table at body offset 34 points to each page's words, which run up to the
// 8-byte used-size record that follows them (the region has no border).
QByteArray withTextWordsSwapped(QByteArray file)
{
    const int pages = int(readLittleEndian(file, Body + 22, 2));
    for (int i = 0; i < pages; ++i) {
        // A table entry is 12 bytes long and its first four hold the page's start, counted from
        // the beginning of the file, so it indexes the array directly.
        const int start = int(readLittleEndian(file, Body + 34 + 12 * i, 4));
        // The last page has no successor in the table and ends with the file; without this case
        // its end would be read from past the table.
        const int next = i + 1 < pages ? int(readLittleEndian(file, Body + 34 + 12 * (i + 1), 4)) : int(file.size());
        // Stops before the 8-byte record, whose bytes are the same in both word orders and must
        // not be swapped.
        for (int k = start; k < next - 8; k += 2)
            std::swap(file[k], file[k + 1]);
    }
    return file;
}

// A 128 × 32 one-colour display on an "M8" card built into a container.
class RCFDisplayTest : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        display.MonitorInfo().Width = 128;
        display.MonitorInfo().Height = 32;
        display.MonitorInfo().ControlCardInfo().SetModel(QStringLiteral("M8"));
    }

    TProgramInfo &addProgram()
    {
        return *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 128, 32));
    }

    template <typename Region>
    Region &addRegion(TProgramInfo &program, int x)
    {
        // Regions are 64 × 16, so two at x = 0 and x = 64 sit side by side across the upper half
        // of the sign.
        TRegionBaseInfo place;
        place.SetX(x);
        place.SetY(0);
        place.SetWidth(64);
        place.SetHeight(16);
        return static_cast<Region &>(*program.Regions().add(std::make_unique<Region>(nullptr, &place, nullptr, 128, 32)));
    }

    TTextRegionInfo &addText(TProgramInfo &program, int x)
    {
        TTextRegionInfo &region = addRegion<TTextRegionInfo>(program, x);
        region.SetRtfText(RedTextRtf);
        return region;
    }

    TLedFactory display;
};

} // namespace

TEST_F(RCFDisplayTest, MembersInTheOrderTheCardNeedsThem)
{
    TestSupport::expectPinnedFontAvailable();
    TProgramInfo &program = addProgram();
    addText(program, 0);
    addText(program, 64);
    const QStringList names{"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"};

    RCFBinaryFile one(display, BuildContext::CardWordOrder);
    EXPECT_EQ(one.Names(), names);
    EXPECT_EQ(display.CcfFileName, QStringLiteral("ALL.ccf"));
    EXPECT_TRUE(one.SecondMembers().empty());
    std::int64_t content = 0;
    for (const auto &member : one.Members()) {
        EXPECT_EQ(member->Position(), 0);
        // Bytes 4 to 7 of a member hold its total length, header included, so each can be checked
        // without knowing its kind.
        EXPECT_EQ(std::int64_t(readLittleEndian(contentOf(*member), 4, 4)), member->Size()) << "header length";
        content += member->Size();
    }
    EXPECT_EQ(one.GetContentSize(), content);
    EXPECT_EQ(one.Length(), 2 + content + 20 * 4);

    RCFBinaryFile both(display, BuildContext::BothWordOrders);
    EXPECT_EQ(both.Names(), names);
    EXPECT_EQ(both.Members().size(), 4u);
    EXPECT_EQ(both.SecondMembers().size(), 4u);
}

TEST_F(RCFDisplayTest, EmptyRegionsGetNoFileButAreStillNamed)
{
    TProgramInfo &program = addProgram();
    addText(program, 0).Empty = true;
    addText(program, 64).Empty = true;
    RCFBinaryFile file(display, BuildContext::CardWordOrder);
    EXPECT_EQ(file.Names(), QStringList({"ALL.ccf", "s_p0.pcf"}));
    // Member 1 is the program file, and its body starts with the region count. It stays 2 although
    // the container holds no region file.
    EXPECT_EQ(contentOf(*file.Members().at(1)).mid(Body, 2), hex("02 00"));
}

// A program's background file follows its program file, before its regions.
TEST_F(RCFDisplayTest, FlashTextAndBackgroundsBecomeTheirFiles)
{
    TProgramInfo &program = addProgram();
    addRegion<TFlashTextRegionInfo>(program, 0).SetText(QStringLiteral("AB"));
    program.SetDynamicBackgroundEnabled(true);
    program.SetDynamicBackgroundStyle(int(DynamicBackgroundEffectType::SingleScan));
    RCFBinaryFile file(display, BuildContext::BothWordOrders);
    EXPECT_EQ(file.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "s_p0_b.bcf", "p0_r0.acf"}));
    const QByteArray background = contentOf(*file.Members().at(2));
    EXPECT_EQ(background.left(3), QByteArray("BCF"));
    EXPECT_EQ(readLittleEndian(background, Body + 2, 2), 124u) << "SingleScan on 128 pixels";
    EXPECT_EQ(contentOf(*file.Members().at(3)).mid(Body, 2), hex("07 00"));
    EXPECT_EQ(file.SecondMembers().size(), 4u);
}

// A project made for another card may hold dynamic backgrounds that this
// sign's card model ("M4") cannot show: they get no file, and the build names
// their programs.
TEST_F(RCFDisplayTest, BackgroundsTheCardModelCannotShowAreLeftOutAndNamed)
{
    display.MonitorInfo().ControlCardInfo().SetModel(QStringLiteral("M4"));
    TProgramInfo &first = addProgram();
    first.SetName(QStringLiteral("Morning"));
    addRegion<TFlashTextRegionInfo>(first, 0).SetText(QStringLiteral("AB"));
    TProgramInfo &second = addProgram();
    second.SetName(QStringLiteral("Evening"));
    const auto filesOf = [](const RCFBinaryFile &file) {
        QList<QByteArray> files;
        for (const auto &member : file.Members())
            files.append(contentOf(*member));
        for (const auto &member : file.SecondMembers())
            files.append(contentOf(*member));
        return files;
    };
    // Built before the backgrounds are switched on, as the baseline for the bytes compared below.
    const RCFBinaryFile plain(display, BuildContext::BothWordOrders);
    EXPECT_TRUE(plain.LeftOutBackgrounds().isEmpty());

    for (TProgramInfo *program : {&first, &second}) {
        program->SetDynamicBackgroundEnabled(true);
        program->SetDynamicBackgroundStyle(int(DynamicBackgroundEffectType::SingleScan));
    }
    const RCFBinaryFile file(display, BuildContext::BothWordOrders);
    EXPECT_EQ(file.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "s_p1.pcf"}));
    EXPECT_EQ(filesOf(file), filesOf(plain)) << "the card files of the same project without backgrounds";
    EXPECT_EQ(file.LeftOutBackgrounds(), QStringList({"Morning", "Evening"}));
}

TEST_F(RCFDisplayTest, StylesWithoutAnEffectAndUnknownKindsFailTheBuild)
{
    TProgramInfo &program = addProgram();
    addRegion<TFlashTextRegionInfo>(program, 0).DisplayInfo().SetDisplayStyle(8);
    expectQvError([&] { RCFBinaryFile(display, BuildContext::CardWordOrder); },
                  QStringLiteral("区域“”：Class ShiverEffect not found"));

    // Style 8 is still set, yet the unknown kind is what gets reported: the region's kind is
    // settled before its style matters.
    program.Regions().at(0)->Kind = RegionType(RegionTypeCount);
    expectQvError([&] { RCFBinaryFile(display, BuildContext::CardWordOrder); },
                  QStringLiteral("不支持的区域类型。"));

    // An empty region is not built, so its bad kind and style no longer fail and the background
    // becomes the first error.
    program.Regions().at(0)->Empty = true;
    program.SetDynamicBackgroundEnabled(true);
    program.SetDynamicBackgroundStyle(DynamicBackgroundEffectTypeCount);
    expectQvError([&] { RCFBinaryFile(display, BuildContext::CardWordOrder); },
                  QStringLiteral("Background style 12 names no effect"));
}

TEST_F(RCFDisplayTest, TheFailureRaisedIsTheFirstInTheCardsOrderHoweverManyThreadsMakeRegions)
{
    TestSupport::expectPinnedFontAvailable();
    TProgramInfo &first = addProgram();
    addText(first, 0);
    auto &flashText = addRegion<TFlashTextRegionInfo>(first, 64);
    flashText.DisplayInfo().SetDisplayStyle(8);
    TProgramInfo &second = addProgram();
    addText(second, 0);
    addText(second, 64).Kind = RegionType(RegionTypeCount);
    second.SetDynamicBackgroundEnabled(true);
    second.SetDynamicBackgroundStyle(DynamicBackgroundEffectTypeCount);
    // The display holds three faults at once, and each later step removes the one that came first.
    // The order is by program, and inside a program the background precedes the regions: the first
    // program's style, the second's background, then the second's region kind.
    const struct
    {
        std::function<void()> change;
        const char *error;
    } steps[] = {
        {[] {}, "区域“”：Class ShiverEffect not found"},
        {[&] { flashText.Empty = true; }, "Background style 12 names no effect"},
        {[&] { second.SetDynamicBackgroundEnabled(false); }, "不支持的区域类型。"},
    };
    for (const auto &step : steps) {
        // Changes add up from step to step, so the steps cannot be reordered.
        step.change();
        // One thread gives the order to match; with more, a later region may fail sooner and must
        // still not be the one reported.
        for (int threads : {1, 2, 8})
            expectQvError([&] { RCFBinaryFile(display, BuildContext::CardWordOrder, threads); },
                          QString::fromUtf8(step.error), std::to_string(threads) + " threads");
    }
}

// The helper threads that make region files outlive every build and serve
// whichever thread builds next: a send's worker thread, then the window's
// thread, in turn. Small regions end a build before every helper has woken,
// so late helpers meet the next build, from the other thread.
TEST_F(RCFDisplayTest, HelpersServeBuildsOfThreadsTakingTurns)
{
    TestSupport::expectPinnedFontAvailable();
    for (int p = 0; p < 3; ++p) {
        TProgramInfo &program = addProgram();
        for (int x : {0, 64}) {
            // The texts are the numbers 0 to 5, so results handed to the wrong region would change
            // the bytes.
            const QString text = QString::number(p * 2 + x / 64); // each region its own
            addText(program, x).SetRtfText(QString(RedTextRtf).replace(QStringLiteral("AB"), text));
        }
    }
    const auto contents = [&](int threads) {
        const RCFBinaryFile file(display, BuildContext::CardWordOrder, threads);
        QList<QByteArray> members;
        for (const auto &member : file.Members())
            members.append(contentOf(*member));
        return members;
    };
    // One thread makes the files to compare with. The ten members are the display's file, three
    // program files and six region files.
    const QList<QByteArray> oneAfterAnother = contents(1);
    ASSERT_EQ(oneAfterAnother.size(), 10);
    for (int turn = 0; turn < 20; ++turn) {
        // A QThread, as the send's: its result comes back through a future,
        // whose hand-over the sanitizer sees (it cannot see QThread::wait).
        std::promise<QList<QByteArray>> built;
        std::future<QList<QByteArray>> onWorker = built.get_future();
        const std::unique_ptr<QThread> worker(QThread::create([&] { built.set_value(contents(6)); }));
        worker->start();
        ASSERT_EQ(onWorker.wait_for(std::chrono::milliseconds(TestSupport::PatientWaitMs)), std::future_status::ready)
            << "the build on the worker thread, turn " << turn;
        EXPECT_EQ(onWorker.get(), oneAfterAnother) << "on the worker thread, turn " << turn;
        // The result is ready before the thread has finished, and a QThread must not be destroyed
        // while it runs.
        ASSERT_TRUE(worker->wait(TestSupport::PatientWaitMs)) << "the worker thread's end, turn " << turn;
        EXPECT_EQ(contents(6), oneAfterAnother) << "on the test's thread, turn " << turn;
    }
}

TEST_F(RCFDisplayTest, TheTimeKindsBuildTheSameFilesWhateverTheMoment)
{
    TProgramInfo &program = addProgram();
    addRegion<TClockRegionInfo>(program, 0).SetWeekFormat(1);
    addRegion<TWatchRegionInfo>(program, 64);
    addRegion<TTimingRegionInfo>(program, 0).SetDestDateTime(45700.5);
    addRegion<TTempretureRegionInfo>(program, 64);
    const auto buildAt = [&](const QDateTime &now) {
        // Install returns the source it replaces, which is put back after the build. The container
        // makes its files in the constructor, while the fixed time is in force.
        const ModelClock::Source previous = ModelClock::Install([now] { return now; });
        RCFBinaryFile file(display, BuildContext::BothWordOrders);
        ModelClock::Install(previous);
        QList<QByteArray> members;
        for (const auto &member : file.Members())
            members.append(contentOf(*member));
        for (const auto &member : file.SecondMembers())
            members.append(contentOf(*member));
        EXPECT_EQ(file.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf", "p0_r2.acf", "p0_r3.acf"}));
        return members;
    };
    // The two moments differ in month, day, weekday and hour, and in how many digits they need.
    EXPECT_EQ(buildAt(QDateTime(QDate(2024, 3, 3), QTime(0, 0, 0))),
              buildAt(QDateTime(QDate(2024, 11, 6), QTime(11, 11, 11))));
}

TEST_F(RCFDisplayTest, TheTwoVariantsDifferOnlyBySwappedBytesInsideMatrixWords)
{
    TestSupport::expectPinnedFontAvailable();
    addText(addProgram(), 0);
    RCFBinaryFile file(display, BuildContext::BothWordOrders);
    // With one text region and no border, only the third member has matrix words; the first two
    // must be equal in both sets.
    ASSERT_EQ(file.Names().size(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(contentOf(*file.Members().at(i)), contentOf(*file.SecondMembers().at(i))) << file.Names().at(i).toStdString();

    const QByteArray big = contentOf(*file.Members().at(2));
    const QByteArray little = contentOf(*file.SecondMembers().at(2));
    EXPECT_NE(big, little) << "the text's words tell the orders apart";
    EXPECT_EQ(withTextWordsSwapped(big), little);

    const QByteArray bigContainer = contentOf(*file.MakeBuffer());
    file.UseSecondMembers = true;
    const QByteArray littleContainer = contentOf(*file.MakeBuffer());
    // The directory ends at 10 + 2 + 3 × 20 = 72. Swapping bytes changes no size, so the offsets
    // in it agree as well.
    const int directory = Body + 2 + 3 * 20;
    EXPECT_EQ(bigContainer.left(directory), littleContainer.left(directory));
    // The third entry's offset; the region is the last member, so everything in the container from
    // there on is the region's file.
    const int region = int(readLittleEndian(bigContainer, Body + 2 + 2 * 20, 4));
    EXPECT_EQ(bigContainer.mid(region), big);
    EXPECT_EQ(littleContainer.mid(region), little);
}

TEST_F(RCFDisplayTest, TheCardModelsWordOrderIsUsed)
{
    // "M7" forms its words with the first byte high and takes them high byte
    // first; the other models form them low byte first and take them so. Either
    // way the card receives the packed bytes in their own order: those of the
    // little-endian variant of a model other than "M7".
    TestSupport::expectPinnedFontAvailable();
    addText(addProgram(), 0);
    RCFBinaryFile both(display, BuildContext::BothWordOrders);
    // Taken from a container made while the model is still M8, before the loop changes it; each
    // container made later follows the model set at that time.
    const QByteArray packedOrder = contentOf(*both.SecondMembers().at(2));
    for (const char *model : {"M7", "M8"}) {
        display.MonitorInfo().ControlCardInfo().SetModel(QString::fromLatin1(model));
        RCFBinaryFile one(display, BuildContext::CardWordOrder);
        EXPECT_EQ(contentOf(*one.Members().at(2)), packedOrder) << model;
    }
}
