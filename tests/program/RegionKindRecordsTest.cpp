/*
 * Builds the stored form of seven region kinds byte by byte at fixed offsets and checks that the
 * model classes read and write exactly those bytes. Each golden function starts with the common
 * part in bytes 0 to 152 and lays the kind's own fields from 153 on, behind a font and a
 * length-prefixed text for most kinds. The parameterized tests run the goldens through the
 * registry, so the kinds must be registered before a region is created. The other tests load one
 * golden, sometimes with a few bytes patched, and check single fields, corrected values or the
 * damage error. The last test puts all seven records into one program.
 */
#include "RegionKindsTestSupport.h"

#include "AnsiCodec.h"
#include "RegionKindRegistry.h"
#include "uFlashTextRegionInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uRegionKinds.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <gtest/gtest.h>

using namespace RegionKindsTest;
using ProjectRecords::Record;
using ProjectRecords::RegionFields;
using ProjectRecords::le32;

namespace {

// The kind number goes into the record and also into the name, so kind 2 is stored as "区域 2" and a
// region loaded from another kind's record shows up in the name check. Size and position fit the
// 128 × 32 area the tests use, and differ from the 32 × 16 at (0, 0) that makeKind starts with, so
// a load that skips the common part can't go unnoticed.
QByteArray commonPart(std::int32_t kind)
{
    RegionFields fields;
    fields.kind = kind;
    fields.name = QStringLiteral("区域 %1").arg(kind);
    fields.x = 4;
    fields.y = 2;
    fields.width = 60;
    fields.height = 24;
    fields.displayMode = 7;
    fields.speed = 3;
    fields.stayTime = 1000;
    fields.border.enabled = 1;
    fields.border.style = 2;
    return fields.bytes();
}

// A length-prefixed text as the records hold it: n, then n bytes in code page 936.
QByteArray lengthText(const QString &text)
{
    // The prefix counts encoded bytes, not characters: "时间" is two characters but four bytes in
    // this code page, so the result is 8 bytes long.
    const QByteArray encoded = AnsiCodec::encode(text);
    return le32(std::int32_t(encoded.size())) + encoded;
}

// The text is 12 bytes once encoded (8 ASCII characters and two double-byte ones), so the record
// is 165 + 12 = 177 bytes. The length at 161 has to match what follows at 165, since the reader
// finds the end of the record through it.
QByteArray textGolden()
{
    const QByteArray rtf = AnsiCodec::encode(QStringLiteral("{\\rtf1 文字}"));
    return Record(165 + rtf.size())
        .bytes(0, commonPart(rtText))
        .i32(153, 2)  // Alignment: centre
        .i32(157, 0)  // VertAlignment: top
        .i32(161, std::int32_t(rtf.size()))
        .bytes(165, rtf);
}

// Items: a document inside the project folder, a picture elsewhere, a Windows
// name and a library picture.
QByteArray pictureGolden()
{
    // The members stand in the order the record stores them, four 32-bit numbers before the name;
    // the loop below relies on this order when it writes them.
    struct Entry { std::int32_t kind, mode, stay, speed; const char *name; };
    const Entry entries[] = {
        {0, 5, 3, 2, "docs\\a.rtf"},
        {1, 9, 4, 6, "/srv/pictures/b.bmp"},
        {2, 1, 0, 20, "D:\\gifs\\c.gif"},
        {3, 12, 7, 1, "Sun_8_4"},
    };
    // 153 bytes of common part, 4 for the item count and 528 for each item: 16 for its numbers and
    // 512 for its name field. Four items give 157 + 2112 = 2269 bytes, with the last one starting
    // at 157 + 3 × 528 = 1741.
    Record record(153 + 4 + 528 * 4);
    record.bytes(0, commonPart(rtPicture)).i32(153, 4);
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = 157 + 528 * i;
        record.i32(at, entries[i].kind).i32(at + 4, entries[i].mode).i32(at + 8, entries[i].stay)
            .i32(at + 12, entries[i].speed).ansi(at + 16, 512, QString::fromUtf8(entries[i].name));
    }
    return record;
}

// The timer part shared by clock, watch and timing: the fixed text "时间" (n = 4).
constexpr qsizetype TimerTextBytes = 4;
// Offset of the first byte that belongs to the single timer kind, 365 with the four-byte text. It
// moves with the text length, so a longer fixed text in timerGolden needs TimerTextBytes changed
// too, or the later fields land in the wrong place.
constexpr qsizetype T = 361 + TimerTextBytes;

// Returns the Record itself instead of its bytes, so that a caller can go on writing its own
// fields from T; ownPart is the number of bytes it needs there. The font covers 153 to 323, the
// length prefix 324 to 327 and the text 328 to 331. DeltMinute ends at 360, and the four bytes
// from there to T are not set here, yet a byte-for-byte save has to return them as they are in the
// golden.
Record timerGolden(std::int32_t kind, qsizetype ownPart)
{
    Record record(T + ownPart);
    record.bytes(0, commonPart(kind))
        .bytes(153, fontBytes(QStringLiteral("宋体"), 12, 0x00FF00, 1, 0, 1))
        .bytes(324, lengthText(QStringLiteral("时间")))
        .u8(328 + TimerTextBytes, 1)                                         // EnabledText
        .i32(329 + TimerTextBytes, 1).i32(333 + TimerTextBytes, 2)           // TextOffset Left, Up
        .i32(337 + TimerTextBytes, 3).i32(341 + TimerTextBytes, 4)           // Right, Down
        .i32(345 + TimerTextBytes, 0)                                        // DeltType
        .i32(349 + TimerTextBytes, 1).i32(353 + TimerTextBytes, 30);         // DeltHour, DeltMinute
    return record;
}

// The own part is 193 bytes: the two format texts take fixed fields of 80 bytes whatever their
// length, and the last colour ends at 189 + 4. The default week format is within its list, so the
// record survives a round trip; a caller that stores one outside it gets a different value back.
QByteArray clockGolden(std::int32_t weekFormat = 2)
{
    return timerGolden(rtClock, 193)
        .u8(T, 0)                                            // MultiLine
        .i32(T + 1, 3)                                       // FieldSpace
        .u8(T + 5, 1)                                        // DateWeekExchange
        .u8(T + 6, 1)                                        // ShowDate
        .ansi(T + 7, 80, QStringLiteral("YYYY年MM月DD日"))
        .i32(T + 87, 3)                                      // DateFormatIndex
        .i32(T + 91, 0x00FF00)                               // DateColor
        .u8(T + 95, 1)                                       // ShowWeek
        .i32(T + 96, weekFormat)
        .i32(T + 100, 0x00FFFF)                              // WeekColor
        .u8(T + 104, 0)                                      // ShowTime
        .ansi(T + 105, 80, QStringLiteral("HH:MM"))
        .i32(T + 185, 1)                                     // TimeFormatIndex
        .i32(T + 189, 0xFF0000);                             // TimeColor
}

// Thirteen 32-bit values make the 52 bytes: the style, then a width and a colour for each of six
// pens. The second hand's width is a parameter because it is the one value here that a load can
// change; only with 1 is the record written back unchanged.
QByteArray watchGolden(std::int32_t secondWidth = 1)
{
    return timerGolden(rtWatch, 52)
        .i32(T, 0)                                           // Style
        .i32(T + 4, 3).i32(T + 8, 0x0000FF)                  // HourTick
        .i32(T + 12, 4).i32(T + 16, 0x00FF00)                // Tick369
        .i32(T + 20, 1).i32(T + 24, 0x00FFFF)                // MinuteTick
        .i32(T + 28, 2).i32(T + 32, 0xFF0000)                // HourLine
        .i32(T + 36, 2).i32(T + 40, 0xFFFFFF)                // MinuteLine
        .i32(T + 44, secondWidth).i32(T + 48, 0x0000FF);     // SecondLine
}

// The flags at T + 12 to T + 15 are day, hour, minute and second. The 0 for the hour tells it from
// its neighbours. The date, 45000.75, has an exact binary form, so it can be compared without a
// tolerance.
QByteArray timingGolden()
{
    return timerGolden(rtTiming, 25)
        .i32(T, 1)                                           // CountMode: up
        .f64(T + 4, 45000.75)                                // DestDateTime
        .u8(T + 12, 1).u8(T + 13, 0).u8(T + 14, 1).u8(T + 15, 1)
        .i32(T + 16, 0x00FF00)                               // NumberColor
        .i32(T + 20, 0x00FFFF)                               // UnitColor
        .u8(T + 24, 1);                                      // TwoLine
}

// The font name has 31 characters, 62 bytes of the 160 reserved for it. The text is four
// double-byte characters, so the record is 328 + 8 = 336 bytes.
QByteArray flashTextGolden()
{
    const QByteArray text = AnsiCodec::encode(QStringLiteral("欢迎光临"));
    return Record(328 + text.size())
        .bytes(0, commonPart(rtFlashText))
        .bytes(153, fontBytes(QStringLiteral("Times New Roman With A Long Nam"), 20, 0x00FFFF, 0, 1, 0))
        .i32(324, std::int32_t(text.size()))
        .bytes(328, text);
}

// Everything after the text is placed relative to its encoded length n. "室温" gives n = 4, so the
// mode stands at 333 and the record has 350 bytes. The mode can be chosen to test a value other
// than the usual 1.
QByteArray tempretureGolden(std::int32_t mode = 1)
{
    const QByteArray text = AnsiCodec::encode(QStringLiteral("室温"));
    const qsizetype n = text.size();
    return Record(346 + n)
        .bytes(0, commonPart(rtTempreture))
        .bytes(153, fontBytes(QStringLiteral("黑体"), 9, 0x0000FF, 0, 0, 0))
        .i32(324, std::int32_t(n))
        .bytes(328, text)
        .u8(328 + n, 1)                                      // EnabledText
        .i32(329 + n, mode)
        .bytes(333 + n, f32Bytes(-2.5f))                     // Delt
        .i32(337 + n, 0x00FF00)                              // NumberColor
        .i32(341 + n, 0x00FFFF)                              // UnitColor
        .u8(345 + n, 1);                                     // TwoLine
}

struct GoldenCase
{
    const char *name;
    RegionType kind;
    // A function instead of ready bytes, so that a golden is built inside the running test and not
    // while the cases are being registered. A plain function pointer carries no default arguments,
    // which is why goldens that have a parameter are wrapped in lambdas without captures.
    QByteArray (*golden)();
};

class RegionKindGoldenTest : public ::testing::TestWithParam<GoldenCase>
{
protected:
    void SetUp() override { RegisterRegionKinds(); }
    // Constructed before SetUp and destroyed after the test body, so the program folder is in
    // place during all loads and saves; the picture golden names a file relative to the project
    // folder.
    ScopedProgramFolder m_folder;
};

} // namespace

// The registry makes each kind; the kind reads its record and writes the very
// same bytes, and its size is the record's.
TEST_P(RegionKindGoldenTest, LoadsAndSavesByteForByte)
{
    const QByteArray golden = GetParam().golden();
    std::unique_ptr<TRegionInfo> region =
        RegionKindRegistry::Create(GetParam().kind, nullptr, nullptr, nullptr, 128, 32);
    // Stops the test here when the registry has no such kind, because the lines below dereference
    // the region.
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Kind, GetParam().kind);

    region->LoadFromBytes(golden, 0, golden.size());
    EXPECT_EQ(region->GetDataSize(), golden.size());
    // Compared as spaced hex so that a failure shows which byte differs.
    EXPECT_EQ(region->SaveToBytes().toHex(' '), golden.toHex(' '));
    EXPECT_EQ(region->GetName(), QStringLiteral("区域 %1").arg(int(GetParam().kind)));

    // A clone reads the same record.
    EXPECT_EQ(region->Clone()->SaveToBytes(), golden);
}

// Every read is bounds-checked: a record cut anywhere is the project file's damage.
TEST_P(RegionKindGoldenTest, ATruncatedRecordIsDamage)
{
    const QByteArray golden = GetParam().golden();
    // The cut shortens only the end passed to the load; the buffer still holds the missing bytes,
    // so a reader has to respect the end it is given and not the size of the array. The last value
    // always leaves 160 bytes, seven past the common part: in the middle of VertAlignment for a
    // text, inside the first item for a picture and inside the font name for the others.
    for (const qsizetype cut : {qsizetype(1), qsizetype(2), qsizetype(5), golden.size() - 160}) {
        SCOPED_TRACE(cut);
        // A new region for each cut, so that no load starts from what a failed one left behind.
        std::unique_ptr<TRegionInfo> region =
            RegionKindRegistry::Create(GetParam().kind, nullptr, nullptr, nullptr, 128, 32);
        EXPECT_EQ(errorOf([&] { region->LoadFromBytes(golden, 0, golden.size() - cut); }), Damaged);
    }
}

// The names become part of the test names, where Google Test accepts only letters, digits and
// underscores, and they must be unique.
INSTANTIATE_TEST_SUITE_P(AllKinds, RegionKindGoldenTest,
                         ::testing::Values(GoldenCase{"Text", rtText, textGolden},
                                           GoldenCase{"Picture", rtPicture, pictureGolden},
                                           GoldenCase{"Clock", rtClock, [] { return clockGolden(); }},
                                           GoldenCase{"Watch", rtWatch, [] { return watchGolden(); }},
                                           GoldenCase{"FlashText", rtFlashText, flashTextGolden},
                                           GoldenCase{"Timing", rtTiming, timingGolden},
                                           GoldenCase{"Tempreture", rtTempreture, [] { return tempretureGolden(); }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RegionKindRecords, RecordsFollowOneAnotherAtTheirSizes)
{
    RegisterRegionKinds();
    ScopedProgramFolder folder;
    const QByteArray clock = clockGolden();
    // The records lie back to back with no separator: the text fills 0 to 176, the clock starts at
    // 177 and, being 365 + 193 = 558 bytes long, puts the third at 735. Each load gets the end of
    // the whole buffer, so a region must find its own end from its content, and GetDataSize must
    // be right after the load for the next start to be found.
    const QByteArray data = textGolden() + clock + tempretureGolden();
    auto text = makeKind<TTextRegionInfo>();
    text->LoadFromBytes(data, 0, data.size());
    auto second = makeKind<TClockRegionInfo>();
    second->LoadFromBytes(data, text->GetDataSize(), data.size());
    auto third = makeKind<TTempretureRegionInfo>();
    third->LoadFromBytes(data, text->GetDataSize() + second->GetDataSize(), data.size());
    EXPECT_EQ(second->SaveToBytes(), clock);
    EXPECT_EQ(third->Text(), QStringLiteral("室温"));
}

TEST(RegionKindRecords, TextFieldsAreRead)
{
    auto region = loadKind<TTextRegionInfo>(textGolden());
    EXPECT_EQ(region->RtfInfo.Alignment(), 2);
    EXPECT_EQ(region->RtfInfo.VertAlignment(), vaTop);
    EXPECT_EQ(region->Rtf(), QStringLiteral("{\\rtf1 文字}"));
    // The plain text of this region is the stored RTF source, markup included.
    EXPECT_EQ(region->PlainText(), region->Rtf());
}

TEST(RegionKindRecords, ClockFieldsAreRead)
{
    auto clock = loadKind<TClockRegionInfo>(clockGolden());
    EXPECT_EQ(clock->Font(), (TLedFontRecord{QStringLiteral("宋体"), 12, 0x00FF00, 1, 0, 1}));
    EXPECT_EQ(clock->Text(), QStringLiteral("时间"));
    EXPECT_EQ(clock->EnabledText(), 1);
    EXPECT_EQ(clock->TextOffset(), (TTextOffset{1, 2, 3, 4}));
    EXPECT_EQ(clock->DeltType(), 0);
    EXPECT_EQ(clock->DeltHour(), 1);
    EXPECT_EQ(clock->DeltMinute(), 30);
    EXPECT_EQ(clock->MultiLine(), 0);
    EXPECT_EQ(clock->FieldSpace(), 3);
    EXPECT_EQ(clock->DateWeekExchange(), 1);
    EXPECT_EQ(clock->DateFormat(), QStringLiteral("YYYY年MM月DD日"));
    EXPECT_EQ(clock->DateFormatIndex, 3);
    EXPECT_EQ(clock->DateColor(), 0x00FF00);
    EXPECT_EQ(clock->WeekFormat(), 2);
    EXPECT_EQ(clock->WeekColor(), 0x00FFFF);
    EXPECT_EQ(clock->ShowTime(), 0);
    EXPECT_EQ(clock->TimeFormat(), QStringLiteral("HH:MM"));
    EXPECT_EQ(clock->TimeFormatIndex, 1);
    EXPECT_EQ(clock->TimeColor(), 0xFF0000);
    // The common part came first.
    EXPECT_EQ(clock->DisplayInfo().GetDisplayMode(), 7);
    // 60 comes from the record and replaces the 32 that makeKind set.
    EXPECT_EQ(clock->GetWidth(), 60);
}

TEST(RegionKindRecords, FormatPositionsOutsideTheirListsReadAsTheFirst)
{
    // The valid positions are 0 to 2 for the week, 0 to 3 for the date and 0 to 5 for the time;
    // others, negative ones included, read as 0. 258 is there because its low byte is 2: narrowing
    // the number before the range check would turn it into a valid week format.
    const struct
    {
        qsizetype offset;
        std::int32_t stored;
        int read;
        std::int32_t (*field)(const TClockRegionInfo &);
    } cases[] = {
        {T + 96, -1, 0, [](const TClockRegionInfo &c) { return std::int32_t(c.WeekFormat()); }},
        {T + 96, 1, 1, [](const TClockRegionInfo &c) { return std::int32_t(c.WeekFormat()); }},
        {T + 96, 3, 0, [](const TClockRegionInfo &c) { return std::int32_t(c.WeekFormat()); }},
        {T + 96, 258, 0, [](const TClockRegionInfo &c) { return std::int32_t(c.WeekFormat()); }},
        {T + 87, 3, 3, [](const TClockRegionInfo &c) { return c.DateFormatIndex; }},
        {T + 87, 4, 0, [](const TClockRegionInfo &c) { return c.DateFormatIndex; }},
        {T + 87, -7, 0, [](const TClockRegionInfo &c) { return c.DateFormatIndex; }},
        {T + 185, 5, 5, [](const TClockRegionInfo &c) { return c.TimeFormatIndex; }},
        {T + 185, 6, 0, [](const TClockRegionInfo &c) { return c.TimeFormatIndex; }},
        {T + 185, 65536, 0, [](const TClockRegionInfo &c) { return c.TimeFormatIndex; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " stored " << c.stored);
        QByteArray record = clockGolden();
        // Replaces four bytes by four, so the offsets of the later fields stay the same.
        record.replace(c.offset, 4, le32(c.stored));
        auto clock = loadKind<TClockRegionInfo>(record);
        EXPECT_EQ(c.field(*clock), c.read);
        EXPECT_EQ(clock->GetWeekNames().size(), 7);
        // The corrected position is what gets saved, so an out-of-range number does not survive a
        // load and save.
        EXPECT_EQ(clock->SaveToBytes().mid(c.offset, 4), le32(c.read));
    }
}

TEST(RegionKindRecords, WatchSecondHandIsAlwaysOnePixelWide)
{
    // Stores a width of 0, which reads as 1 while the colour is kept. The other five pens keep
    // their stored widths, and the saved record equals the golden with width 1, not the one that
    // was loaded.
    auto watch = loadKind<TWatchRegionInfo>(watchGolden(0));
    EXPECT_EQ(watch->SecondLine(), (TWatchPen{1, 0x0000FF}));
    EXPECT_EQ(watch->HourTick(), (TWatchPen{3, 0x0000FF}));
    EXPECT_EQ(watch->Tick369(), (TWatchPen{4, 0x00FF00}));
    EXPECT_EQ(watch->MinuteTick(), (TWatchPen{1, 0x00FFFF}));
    EXPECT_EQ(watch->HourLine(), (TWatchPen{2, 0xFF0000}));
    EXPECT_EQ(watch->MinuteLine(), (TWatchPen{2, 0xFFFFFF}));
    EXPECT_EQ(watch->SaveToBytes(), watchGolden(1));
}

TEST(RegionKindRecords, TimingFieldsAreRead)
{
    auto timing = loadKind<TTimingRegionInfo>(timingGolden());
    EXPECT_EQ(timing->CountMode(), 1);
    EXPECT_EQ(timing->DestDateTime(), 45000.75);
    EXPECT_EQ(timing->ShowDay(), 1);
    EXPECT_EQ(timing->ShowHour(), 0);
    EXPECT_EQ(timing->ShowMinute(), 1);
    EXPECT_EQ(timing->ShowSecond(), 1);
    EXPECT_EQ(timing->NumberColor(), 0x00FF00);
    EXPECT_EQ(timing->UnitColor(), 0x00FFFF);
    EXPECT_EQ(timing->TwoLine(), 1);
}

TEST(RegionKindRecords, FlashTextKeepsAThirtyOneCharacterFontName)
{
    auto region = loadKind<TFlashTextRegionInfo>(flashTextGolden());
    EXPECT_EQ(region->Font(), (TLedFontRecord{QStringLiteral("Times New Roman With A Long Nam"), 20, 0x00FFFF, 0, 1, 0}));
    EXPECT_EQ(region->Text(), QStringLiteral("欢迎光临"));
}

// Without text the record is the common part, the font and a zero length: 153 + 171 + 4 = 328. The
// display values checked here are a new region's defaults, not those of commonPart.
TEST(RegionKindRecords, ANewFlashTextRegionStores328Bytes)
{
    auto region = makeKind<TFlashTextRegionInfo>();
    EXPECT_EQ(region->GetDataSize(), 328);
    EXPECT_EQ(region->SaveToBytes().size(), 328);
    EXPECT_EQ(region->DisplayInfo().GetDisplayStyle(), 0);
    EXPECT_EQ(region->DisplayInfo().GetSpeed(), 1);
    EXPECT_EQ(region->DisplayInfo().GetStayTime(), 2);
}

TEST(RegionKindRecords, TempretureFieldsAreRead)
{
    auto region = loadKind<TTempretureRegionInfo>(tempretureGolden());
    EXPECT_EQ(region->Font(), (TLedFontRecord{QStringLiteral("黑体"), 9, 0x0000FF, 0, 0, 0}));
    EXPECT_EQ(region->EnabledText(), 1);
    EXPECT_EQ(region->Mode(), 1);
    EXPECT_EQ(region->Delt(), -2.5f);
    EXPECT_EQ(region->NumberColor(), 0x00FF00);
    EXPECT_EQ(region->UnitColor(), 0x00FFFF);
    EXPECT_EQ(region->TwoLine(), 1);
}

// Unlike the clock's format positions, this mode is neither reset nor changed on saving, and the
// unit text still has a value for it.
TEST(RegionKindRecords, AStoredTempretureModeOfTwoIsKept)
{
    auto region = loadKind<TTempretureRegionInfo>(tempretureGolden(2));
    EXPECT_EQ(region->Mode(), 2);
    EXPECT_EQ(region->GetUnitText(), QStringLiteral("度"));
    EXPECT_EQ(region->SaveToBytes(), tempretureGolden(2));
}

TEST(RegionKindRecords, TextsAreCutAtTheFirstZero)
{
    QByteArray golden = flashTextGolden();
    // The text starts at 328 and its first character takes two bytes, so the zero replaces the
    // first byte of the second character. The length prefix still says 8; the reader takes that
    // many bytes and then ends the text at the zero.
    golden[328 + 2] = '\0'; // inside the text, after its first character
    auto region = loadKind<TFlashTextRegionInfo>(golden);
    EXPECT_EQ(region->Text(), QStringLiteral("欢"));
}

// Lengths and counts are checked before anything is read for them.
TEST(RegionKindRecords, BadLengthsAndCountsAreDamage)
{
    struct Case { const char *name; std::function<void()> load; };
    // Copies the golden into a record of the same size and overwrites one 32-bit number, so the
    // length or count is the only thing wrong with it.
    const auto withI32 = [](QByteArray golden, qsizetype offset, std::int32_t value) {
        return Record(golden.size()).bytes(0, golden).i32(offset, value).data();
    };
    // Some values lie just past the limit: the flash text has 8 bytes and is said to have 9, and a
    // fifth picture would need 528 bytes more than there are. The huge count tests the arithmetic:
    // 0x7FFFFFFF × 528 wraps to −528 in 32 bits, which would seem to fit, so the size must be
    // worked out in a wider type or by division.
    const Case cases[] = {
        {"negative text length", [&] { loadKind<TTextRegionInfo>(withI32(textGolden(), 161, -1)); }},
        {"text length past the end", [&] { loadKind<TTextRegionInfo>(withI32(textGolden(), 161, 1 << 30)); }},
        {"negative item count", [&] { loadKind<TPictureRegionInfo>(withI32(pictureGolden(), 153, -2)); }},
        {"item count past the end", [&] { loadKind<TPictureRegionInfo>(withI32(pictureGolden(), 153, 5)); }},
        {"huge item count", [&] { loadKind<TPictureRegionInfo>(withI32(pictureGolden(), 153, 0x7FFFFFFF)); }},
        {"negative timer text", [&] { loadKind<TClockRegionInfo>(withI32(clockGolden(), 324, -4)); }},
        {"timer text past the end", [&] { loadKind<TWatchRegionInfo>(withI32(watchGolden(), 324, 100000)); }},
        {"flash text past the end", [&] { loadKind<TFlashTextRegionInfo>(withI32(flashTextGolden(), 324, 9)); }},
        {"negative tempreture text", [&] { loadKind<TTempretureRegionInfo>(withI32(tempretureGolden(), 324, -1)); }},
    };
    ScopedProgramFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The load runs only here, inside errorOf, with the program folder already installed.
        EXPECT_EQ(errorOf(c.load), Damaged);
    }
}

// A program holding every kind reads its regions through the kind registry
// and writes the very same bytes.
TEST(RegionKindRecords, AProgramWithEveryKindLoadsAndSavesByteForByte)
{
    RegisterRegionKinds();
    ScopedProgramFolder folder;
    ProjectRecords::ProgramFields program;
    program.name = QStringLiteral("节目1");
    // The regions are listed in the order of their kind numbers, 0 to 6, because the loop below
    // expects the region at position n to be of kind n. A further kind needs its entry at the
    // matching place and both sevens raised.
    program.regions = {{rtText, textGolden()},           {rtPicture, pictureGolden()}, {rtClock, clockGolden()},
                       {rtWatch, watchGolden()},         {rtFlashText, flashTextGolden()},
                       {rtTiming, timingGolden()},       {rtTempreture, tempretureGolden()}};
    const QByteArray golden = program.bytes();

    TProgramInfo loaded(nullptr, 128, 32);
    loaded.LoadFromBytes(golden, 0, golden.size());
    // Ends the test on a wrong count, before GetItem is asked for positions that may not exist.
    ASSERT_EQ(loaded.Regions().count(), 7);
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ(loaded.Regions().GetItem(kind)->Kind, kind);
    EXPECT_EQ(loaded.GetDataSize(), golden.size());
    EXPECT_EQ(loaded.SaveToBytes().toHex(' '), golden.toHex(' '));
}
