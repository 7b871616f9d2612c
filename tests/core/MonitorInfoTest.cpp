/*
 * Checks the settings of one sign: the 622-byte record it is saved to and read from, and the
 * setters, callbacks and lookups around it. Expected records are laid out by hand with
 * GoldenRecord and compared whole with SaveToBytes, so a moved or forgotten field shows as a byte
 * difference. The fixture first fills a temporary settings store, because a sign finds its scan
 * set and card model through that store and the card-model table. Signs also write to one shared
 * colour filter, so some tests give the filter a telltale value before checking whether a call
 * changed it.
 */
#include "uMonitorInfo.h"

#include "AnsiCodec.h"
#include "CardModelWriter.h"
#include "ProgramFolder.h"
#include "RecordTestSupport.h"
#include "uCardModelInfo.h"
#include "uColorFilter.h"
#include "uSystemConfigHandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// SetUp stores the two sets in this order, so First has index 0 and Second index 1 wherever a test
// gives an index.
const TScanSetInfo FirstSet = TScanSetInfo::Create(QStringLiteral("First"), 4, 16, 8, 32768, 0, 1, true);
const TScanSetInfo SecondSet = TScanSetInfo::Create(QStringLiteral("Second"), 2, 8, 16, 0, 1, 1, false);

// Memory is given in KB, the unit of the table; a sign reports its capacity in bytes, 1024 times
// as much. The size limits are the same for all models here, since the lookups are told apart by
// name, colour count and grey levels.
CardModelEntry cardModel(const char *name, int colorCount, int greyLevels, std::int64_t memoryKb)
{
    CardModelEntry entry;
    entry.Name = QString::fromLatin1(name);
    entry.MaxWidth = 2048;
    entry.MaxHeight = 512;
    entry.MaxPixels = 2048 * 512;
    entry.ColorCount = colorCount;
    entry.GreyLevels = greyLevels;
    entry.MemorySize = memoryKb;
    return entry;
}

// A sign's record field by field: the defaults of a new sign, with the name
// text and the scan-set index given.
QByteArray defaultSignRecord(const QByteArray &nameBytes = {}, std::int32_t scanSetIndex = -1)
{
    // The parts follow each other without gaps: the name at 0, the sign's own numbers from 80,
    // display info at 129, the scan-set index at 165, communication at 169 and card facts at 554.
    // The card facts take 60 + 4 + 4 bytes and so end at 622. Bytes that nothing writes stay zero.
    GoldenRecord golden(622);
    golden.raw(0, nameBytes);
    golden.i32(80, 1024).i32(84, 128).i32(88, 0).i32(92, 0).i32(96, 32);
    golden.i32(100, 1).i32(104, 20).i32(108, 0).f32(112, 3.0f).u8(116, 0);
    golden.i32(117, 0).i32(121, 0).i32(125, 0);
    putDefaultDisplayInfo(golden, 129);
    golden.i32(165, scanSetIndex);
    putDefaultCommunication(golden, 169);
    putDefaultCardFacts(golden, 554);
    return golden.bytes();
}

} // namespace

// A settings store with two scan sets and a card-model table, both in a
// temporary program folder and installed for the test; the shared colour
// filter is restored afterwards.
class MonitorInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_folder.store().SaveScanSetInfo(FirstSet, -1, TSystemConfigHandler::ssmAdd));
        ASSERT_TRUE(m_folder.store().SaveScanSetInfo(SecondSet, -1, TSystemConfigHandler::ssmAdd));
        // M16 appears twice with two colours, once without grey levels and once with 32, so a
        // lookup by name alone could not tell the memory sizes apart. BIG needs more than 32 bits
        // once its KB are turned into bytes.
        writeCardModels({cardModel("M8", 1, 0, 1024), cardModel("M16", 2, 0, 2048), cardModel("M16", 2, 32, 4096),
                         cardModel("BIG", 3, 256, 8LL * 1024 * 1024)});
    }

    void writeCardModels(const QList<CardModelEntry> &entries)
    {
        ASSERT_TRUE(m_folder.writeCardModels(entries, 0x5A));
        // The count is read back through the shared handler, so a table it did not take up fails
        // here and not later as an odd capacity.
        ASSERT_EQ(TCardModelInfoHandler::Instance().Models().size(), entries.size());
    }

    // A record of a new sign with the card facts' model, colour count and grey level replaced.
    static QByteArray recordWithCard(const char *model, std::int32_t colorCount, std::int32_t greyLevel)
    {
        GoldenRecord golden(622);
        golden.raw(0, defaultSignRecord(QByteArray(), 0));
        // The 60-byte model field is cleared first because text() writes no terminator: a shorter
        // name would otherwise keep the tail of the default one. Colour count and grey level
        // follow at 614 and 618.
        golden.raw(554, QByteArray(60, '\0')).text(554, model).i32(554 + 60, colorCount).i32(554 + 64, greyLevel);
        return golden.bytes();
    }

    TestSupport::ScopedProgramFolder m_folder;
};

TEST_F(MonitorInfoTest, NewSignHasTheDocumentedDefaults)
{
    // 77 differs from the default threshold, so finding 32 afterwards proves that the constructor
    // wrote to the filter.
    GetColorFilter().SetThreshold(77);
    TMonitorInfo sign;
    EXPECT_EQ(GetColorFilter().Threshold(), 32); // making a sign sets the shared filter's threshold
    EXPECT_EQ(sign.Width, 1024);
    EXPECT_EQ(sign.Height, 128);
    EXPECT_EQ(sign.ColorMode(), 0);
    EXPECT_EQ(sign.GreyLevel(), 0);
    EXPECT_EQ(sign.Threshold(), 32);
    EXPECT_EQ(sign.DotFrequency, 1);
    EXPECT_EQ(sign.LineBlanking, 20);
    EXPECT_EQ(sign.InterlaceControl, 0);
    EXPECT_EQ(sign.Gamma, 3.0f);
    // No scan set has been chosen yet; the record of a new sign carries the same -1 at offset 165.
    EXPECT_EQ(sign.ScanSetIndex(), -1);
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M8"));
    EXPECT_EQ(sign.GetBinarySize(), 622);
    EXPECT_EQ(sign.GetScreenRect(), (TLedRect{0, 0, 1024, 128}));
}

TEST_F(MonitorInfoTest, DefaultRecordHasTheDocumentedLayout)
{
    // The whole record is compared, so the bytes that no field sets must be zero as well.
    EXPECT_EQ(TMonitorInfo().SaveToBytes(), defaultSignRecord());
}

// Each of the sign's own fields gets a value other than its default, so one that is not written,
// or is written elsewhere, changes the compared bytes.
TEST_F(MonitorInfoTest, OwnFieldsAreWrittenAtTheirOffsets)
{
    TMonitorInfo sign;
    sign.SetName(QStringLiteral("Door"));
    sign.Width = 256;
    sign.Height = 64;
    sign.SetColorMode(2);
    sign.SetGreyLevel(1);
    sign.SetThreshold(40);
    sign.DotFrequency = 3;
    sign.LineBlanking = 25;
    sign.InterlaceControl = 1;
    sign.Gamma = 2.5f;
    sign.AdvancedPanelVisible = 1;
    sign.ClockState = 1;
    sign.BrightnessState = 2;
    sign.OnOffState = 1;
    sign.SetScanSetIndex(1);
    GoldenRecord golden(622);
    // The default record is laid down first and the own fields over it, so the nested display,
    // communication and card parts must still hold their defaults.
    golden.raw(0, defaultSignRecord(QByteArray("Door"), 1));
    golden.i32(80, 256).i32(84, 64).i32(88, 2).i32(92, 1).i32(96, 40);
    golden.i32(100, 3).i32(104, 25).i32(108, 1).f32(112, 2.5f).u8(116, 1);
    golden.i32(117, 1).i32(121, 2).i32(125, 1);
    EXPECT_EQ(sign.SaveToBytes(), golden.bytes());

    TMonitorInfo copy;
    // Nine foreign bytes in front show that offsets count from the given start. The third argument
    // is the end position in the data, 9 + 622 = 631, not a length.
    copy.LoadFromBytes(QByteArray(9, 'q') + golden.bytes(), 9, 9 + 622);
    EXPECT_EQ(copy.SaveToBytes(), golden.bytes());
    EXPECT_EQ(copy.ScanSetInfo().Name, SecondSet.Name);
}

// A pair of names as typed, the bytes they must be stored as, and what a sign reading those bytes
// gets back. The names read differ from the typed ones where the field cut or cleaned them.
struct NameCase
{
    const char *label;
    QString name;
    QString secondName;
    QByteArray stored;   // the 80-byte field up to its zero fill
    QString nameRead;
    QString secondRead;
};

// Both names share the field, parted by a TAB, which is why a TAB typed in the name is dropped.
// Text past 80 bytes is lost, but no character is halved: 79 letters leave one byte, too few for
// the Chinese character, and that byte stays zero. In the case of the cut second name, 78 letters
// and the TAB use 79 bytes, so only the G of GUID fits.
TEST_F(MonitorInfoTest, NamesRoundTripThroughTheEightyByteField)
{
    const QString eighty = QString(80, u'n');
    const QString chinese = QStringLiteral("东门显示屏");
    const QString cutChinese = QString(79, u'a') + QStringLiteral("屏");
    const std::vector<NameCase> cases{
        {"name and second name", QStringLiteral("A"), QStringLiteral("B"), QByteArray("A\tB"), QStringLiteral("A"),
         QStringLiteral("B")},
        {"Chinese", chinese, QString(), AnsiCodec::encode(chinese), chinese, QString()},
        {"80 bytes, no terminator", eighty, QString(), QByteArray(80, 'n'), eighty, QString()},
        {"longer than 80 bytes", eighty + QStringLiteral("xyz"), QString(), QByteArray(80, 'n'), eighty, QString()},
        {"cut at a character boundary", cutChinese, QString(), QByteArray(79, 'a'), QString(79, u'a'), QString()},
        {"second name cut", QString(78, u'a'), QStringLiteral("GUID"), QByteArray(78, 'a') + "\tG", QString(78, u'a'),
         QStringLiteral("G")},
        {"typed TAB removed", QStringLiteral("Le\tft"), QString(), QByteArray("Left"), QStringLiteral("Left"), QString()},
    };
    for (const NameCase &c : cases) {
        TMonitorInfo sign;
        sign.SetName(c.name);
        sign.SecondName = c.secondName;
        const QByteArray record = sign.SaveToBytes();
        // Comparing all 80 bytes checks the zero fill too. A name of exactly 80 bytes has no zero
        // after it, so reading must stop at the end of the field.
        EXPECT_EQ(record.left(80), c.stored + QByteArray(80 - c.stored.size(), '\0')) << c.label;
        TMonitorInfo copy;
        copy.LoadFromBytes(record, 0, record.size());
        EXPECT_EQ(copy.Name(), c.nameRead) << c.label;
        EXPECT_EQ(copy.SecondName, c.secondRead) << c.label;
    }
}

TEST_F(MonitorInfoTest, ARecordWithoutTabKeepsTheSecondName)
{
    TMonitorInfo sign;
    sign.SecondName = QStringLiteral("kept");
    // Without a TAB the record says nothing about a second name, so the one already set must
    // survive the reading.
    sign.LoadFromBytes(defaultSignRecord(QByteArray("Plain")), 0, 622);
    EXPECT_EQ(sign.Name(), QStringLiteral("Plain"));
    EXPECT_EQ(sign.SecondName, QStringLiteral("kept"));
}

TEST_F(MonitorInfoTest, TruncatedRecordRaisesTheProjectFileErrorAndChangesNothing)
{
    const QByteArray record = defaultSignRecord(QByteArray("New"), 1);
    // The data ends before the name, right after it, just before the scan-set index, one byte
    // short of the card facts, and one byte short of the whole record. The sign may change only
    // once the record is known to be complete, otherwise the name would already read New.
    for (const qsizetype length : {qsizetype(0), qsizetype(80), qsizetype(165), qsizetype(553), qsizetype(621)}) {
        TMonitorInfo sign;
        sign.SetName(QStringLiteral("Old"));
        expectQvError([&] { sign.LoadFromBytes(record, 0, length); }, projectDamagedText(),
                      "length " + std::to_string(length));
        EXPECT_EQ(sign.Name(), QStringLiteral("Old"));
        EXPECT_EQ(sign.ScanSetIndex(), -1);
    }
    TMonitorInfo sign;
    // Starting one byte in leaves 621 bytes, one too few, although the array itself holds 622.
    expectQvError([&] { sign.LoadFromBytes(record, 1, record.size()); }, projectDamagedText(), "offset 1");
}

// The store has indexes 0 and 1, so 5 from a record and -3 from the setter both end as 0. The
// index itself is corrected, not just the set that is returned.
TEST_F(MonitorInfoTest, ScanSetIndexOutsideTheStoreSelectsTheFirstSet)
{
    TMonitorInfo sign;
    sign.LoadFromBytes(defaultSignRecord(QByteArray(), 5), 0, 622);
    EXPECT_EQ(sign.ScanSetIndex(), 0);
    EXPECT_EQ(sign.ScanSetInfo().Name, FirstSet.Name);
    sign.SetScanSetIndex(1);
    EXPECT_EQ(sign.ScanSetInfo().Name, SecondSet.Name);
    sign.SetScanSetIndex(-3);
    EXPECT_EQ(sign.ScanSetIndex(), 0);
    EXPECT_EQ(sign.ScanSetInfo().Name, FirstSet.Name);
}

TEST_F(MonitorInfoTest, ScanSetFromACardFindsAnEqualSetOrStoresANewOne)
{
    TMonitorInfo sign;
    TScanSetInfo alike = SecondSet;
    // The name does not count when sets are compared, so this one matches index 1 and nothing is
    // added to the store.
    alike.Name = QStringLiteral("from the card");
    sign.SetScanSetInfo(alike);
    EXPECT_EQ(sign.ScanSetIndex(), 1);
    EXPECT_EQ(m_folder.store().ScanSets().size(), 2);

    TScanSetInfo unknown = SecondSet;
    // One changed number makes the set match neither stored one, so it is appended at index 2. It
    // is stored under a generated name and not under the name Second that it came with.
    unknown.RowCount = 4;
    sign.SetScanSetInfo(unknown);
    ASSERT_EQ(m_folder.store().ScanSets().size(), 3);
    EXPECT_EQ(sign.ScanSetIndex(), 2);
    EXPECT_TRUE(sign.ScanSetInfo().Equals(unknown));
    EXPECT_EQ(sign.ScanSetInfo().Name, QString::fromUtf8("未知扫描 1"));
}

// Each setter call here reports a change, even when the sign already has the value.
// OnColorModeChange is narrower: it fires when the mode really changes, and not for a grey level.
TEST_F(MonitorInfoTest, ColourSettersReportAndFollowTheColourFilter)
{
    TMonitorInfo sign;
    int changes = 0;
    std::vector<int> modeEvents;
    sign.SetOnChange([&](void *sender) {
        ++changes;
        EXPECT_EQ(sender, &sign);
    });
    sign.OnColorModeChange = [&](std::uint8_t mode) { modeEvents.push_back(mode); };

    GetColorFilter().SetColorMode(3, 0); // left over from another sign
    sign.SetColorMode(0);                // unchanged
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(modeEvents.empty());
    EXPECT_EQ(GetColorFilter().SourcePalette().size(), 7);

    sign.SetColorMode(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(modeEvents, std::vector<int>{1});
    EXPECT_EQ(GetColorFilter().SourcePalette().size(), 3);
    EXPECT_TRUE(GetColorFilter().Enabled());

    // With mode 1 and grey level 0 the filter was on; grey level 2 turns it off without a mode
    // event.
    sign.SetGreyLevel(2);
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(GetColorFilter().Enabled());
    EXPECT_EQ(modeEvents.size(), 1u);

    GetColorFilter().SetThreshold(77);
    // The equal threshold is reported but not passed on, so the filter keeps 77. Both threshold
    // calls count, which takes the changes from three to five.
    sign.SetThreshold(32); // unchanged
    EXPECT_EQ(GetColorFilter().Threshold(), 77);
    sign.SetThreshold(50);
    EXPECT_EQ(GetColorFilter().Threshold(), 50);
    EXPECT_EQ(changes, 5);
}

// The one handler set on the sign is called with the part that changed as sender, not with the
// sign. Four changes give four reports: the GPRS part, though nested in the connection, does not
// report a second time through its parent.
TEST_F(MonitorInfoTest, OnChangeReachesEverythingTheSignOwns)
{
    TMonitorInfo sign;
    std::vector<void *> senders;
    sign.SetOnChange([&](void *sender) { senders.push_back(sender); });
    sign.DisplayInfo().SetBrightness(3);
    sign.CommunicationParameter().SetDelay(8);
    sign.CommunicationParameter().GprsParameter().SetPort(1);
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    const std::vector<void *> expected{&sign.DisplayInfo(), &sign.CommunicationParameter(),
                                       &sign.CommunicationParameter().GprsParameter(), &sign.ControlCardInfo()};
    EXPECT_EQ(senders, expected);
}

// The record holds just the model, colour count and grey level, so the capacity is looked up while
// reading: MemorySize in KB times 1024, for instance 2048 × 1024 = 2097152 bytes. Grey level 1
// finds the same record as 32 does. A model missing from the table gives 0 and no error.
TEST_F(MonitorInfoTest, CapacityAfterReadingComesFromTheCardModelTable)
{
    const struct
    {
        const char *model;
        int colorCount;
        int greyLevel;
        std::int64_t capacity;
    } cases[] = {
        {"M16", 2, 0, 2048 * 1024},
        {"M16", 2, 32, 4096 * 1024}, // grey levels as the card reported them
        {"M16", 2, 1, 4096 * 1024},  // the grey code the dialog stores
        {"M16", 3, 0, 2048 * 1024},  // no exact match: the first record of the name
        {"BIG", 3, 256, 8LL * 1024 * 1024 * 1024},
        {"NONE", 1, 0, 0},
    };
    for (const auto &c : cases) {
        TMonitorInfo sign;
        sign.LoadFromBytes(recordWithCard(c.model, c.colorCount, c.greyLevel), 0, 622);
        EXPECT_EQ(sign.ControlCardInfo().Capacity(), c.capacity) << c.model << " " << c.colorCount << " " << c.greyLevel;
    }
}

TEST_F(MonitorInfoTest, CardModelAndColourModeNameFollowTheSign)
{
    TMonitorInfo sign;
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    sign.SetColorMode(1);
    sign.SetGreyLevel(1);
    // Colour mode 1 and grey code 1 pick the M16 record with two colours and 32 levels; falling
    // back to the first M16 would give 2048. The size stays in KB here, unlike Capacity().
    EXPECT_EQ(sign.GetCardModelInfo().MemorySize(), 4096);
    EXPECT_EQ(sign.GetColorModeName(), QString::fromUtf8("双基色"));
}

// Addresses are compared, so the sign must hand out its own part and not a copy. Both UDP kinds
// share the network part, and a type outside the known ones gives null, which callers have to
// expect.
TEST_F(MonitorInfoTest, ProtocolParameterOfTheActiveConnection)
{
    TMonitorInfo sign;
    TCommunicationParameter &connection = sign.CommunicationParameter();
    const struct
    {
        TProtocolType type;
        ProtocolParameterInfo *expected;
    } cases[] = {{TProtocolType::SerialPort, &connection.SerialPortParameter()},
                 {TProtocolType::Udp, &connection.NetWorkParameter()},
                 {TProtocolType::DirectUdp, &connection.NetWorkParameter()},
                 {TProtocolType::Gprs, &connection.GprsParameter()},
                 {TProtocolType(7), nullptr}};
    for (const auto &c : cases) {
        connection.SetCommunicationType(c.type);
        EXPECT_EQ(sign.GetProtocolParameter(), c.expected) << int(c.type);
    }
}

TEST_F(MonitorInfoTest, AssignCopiesWhatDialogsEditButNotTheSecondNameOrTheDefaultsFlag)
{
    TMonitorInfo source;
    source.SetName(QStringLiteral("Hall"));
    source.SecondName = QStringLiteral("GUID-1");
    source.Width = 320;
    source.SetColorMode(2);
    source.Gamma = 2.0f;
    source.OnOffState = 2;
    source.SetScanSetIndex(1);
    source.DisplayInfo().SetBrightness(4);
    source.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
    source.ControlCardInfo().SetModel(QStringLiteral("M16"));
    source.SetUseDefaultParams(true);

    TMonitorInfo target;
    target.SecondName = QStringLiteral("own");
    target.Assign(source);
    EXPECT_EQ(target.SecondName, QStringLiteral("own"));
    EXPECT_FALSE(target.UseDefaultParams());
    // Once the second name is equal too, equal records prove that the other stored fields were
    // copied. The defaults flag still differs at this point, so it is not part of the record.
    target.SecondName = source.SecondName;
    EXPECT_EQ(target.SaveToBytes(), source.SaveToBytes());
}

TEST_F(MonitorInfoTest, DefaultParamsResetTuningButNotTheColourFilter)
{
    TMonitorInfo sign;
    sign.DotFrequency = 4;
    sign.LineBlanking = 30;
    sign.InterlaceControl = 1;
    sign.SetThreshold(60);
    sign.CommunicationParameter().SetDelay(12);
    sign.CommunicationParameter().SetFrameLength(1024);
    GetColorFilter().SetThreshold(60);

    // Passing false resets nothing: the tuned values stay as they are.
    sign.SetUseDefaultParams(false);
    EXPECT_EQ(sign.DotFrequency, 4);
    sign.SetUseDefaultParams(true);
    EXPECT_TRUE(sign.UseDefaultParams());
    EXPECT_EQ(sign.DotFrequency, 1);
    EXPECT_EQ(sign.LineBlanking, 20);
    EXPECT_EQ(sign.InterlaceControl, 0);
    EXPECT_EQ(sign.Threshold(), 32);
    EXPECT_EQ(sign.CommunicationParameter().Delay(), 6);
    EXPECT_EQ(sign.CommunicationParameter().FrameLength(), 512);
    // The sign's own threshold went back to 32, but the shared filter still has 60, whereas a
    // changed value given to SetThreshold is passed on to the filter.
    EXPECT_EQ(GetColorFilter().Threshold(), 60);
}

// Both ends of the range are valid; 0.99 and 4.01 lie just outside it.
TEST(IsGammaValueValid, AcceptsOneToFour)
{
    const struct
    {
        float value;
        bool valid;
    } cases[] = {{0.99f, false}, {1.0f, true}, {3.0f, true}, {4.0f, true}, {4.01f, false}, {-2.0f, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsGammaValueValid(c.value), c.valid) << c.value;
}
