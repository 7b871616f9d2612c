/*
 * Tests the card-model table from the raw bytes of its file up to the lookups made by name, index,
 * colour and grey. Most tests build a table with CardModelWriter, write it into a temporary folder
 * and let a TCardModelInfoHandler load that folder. A record laid out by hand checks writer and
 * reader separately, so a mistake common to both cannot cancel out. Damaged, endless or oversized
 * files must give an empty table, not an error. The last two tests read the table in the program's
 * own config folder.
 */
#include "uCardModelInfo.h"

#include "CardModelWriter.h"
#include "TestCardModels.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>


namespace {

// Passed to the writer for nearly all tables here; one test uses other values, so loading must not
// depend on this one.
constexpr std::uint8_t Key = 0xA5;

// A usable model of 1024 × 256 with the few fields the tests vary. The memory size can double as a
// mark to recognise a record by.
CardModelEntry model(const char *name, int colors, int greyLevels, std::int64_t memoryKb = 4096)
{
    CardModelEntry e = TestCardModels::sized(QString::fromUtf8(name), 1024, 256);
    e.ColorCount = colors;
    e.GreyLevels = greyLevels;
    e.MemorySize = memoryKb;
    e.MaxPrograms = 64;
    e.MaxRegions = 8;
    return e;
}
// A configuration folder holding one card-model table file.
class TableFolder
{
public:
    void write(const QByteArray &file)
    {
        TestSupport::writeFile(QDir(dir.path()).filePath(QStringLiteral("CardModels.dll")), file);
    }

    // The file has to be in place before the handler is made, because the handler is told only the
    // folder.
    std::unique_ptr<TCardModelInfoHandler> load(const QByteArray &file)
    {
        write(file);
        return std::make_unique<TCardModelInfoHandler>(dir.path());
    }

    // Removes the folder and its file when the object goes, so it has to stay alive while a test
    // still opens the table.
    QTemporaryDir dir;
};

// Some fields lie at odd offsets, such as 261. Writing through qToLittleEndian works for unaligned
// addresses, where storing through an integer pointer would not be allowed.
void putI32(QByteArray &record, int offset, std::int32_t value)
{
    qToLittleEndian(value, record.data() + offset);
}

// Every documented field written at its documented offset, by hand.
QByteArray goldenRecord()
{
    // All other bytes stay zero, so the comparison with the writer also shows a byte written where
    // no field belongs.
    QByteArray r(309, '\0');
    const QString name = QStringLiteral("M8测试");
    // The name is UTF-16, low byte first, two bytes a character. It fills 8 of the 200 bytes
    // before the width, which leave room for 100 characters.
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian(name.at(i).unicode(), r.data() + 2 * i);
    putI32(r, 200, 2048);     // MaxWidth
    putI32(r, 204, 256);      // MaxHeight
    putI32(r, 208, 300000);   // MaxPixels
    putI32(r, 212, 3);        // ColorCount
    putI32(r, 220, 256);      // grey levels
    // Larger than 32 bits can hold, so reading or writing only half of the field would show.
    qToLittleEndian(std::int64_t(0x123456789), r.data() + 228); // MemorySize
    putI32(r, 236, 100);      // MaxPrograms
    putI32(r, 240, 20);       // MaxRegions
    r[252] = 1;               // AllowDynamicBackground
    r[255] = 1;               // AllowFlashText
    putI32(r, 256, 2);        // MaxFlashTexts
    r[260] = 1;               // AllowPicture
    putI32(r, 261, 3);        // MaxPictures
    r[265] = 1;               // AllowText
    putI32(r, 266, 4);        // MaxTexts
    r[270] = 1;               // AllowWatch
    putI32(r, 271, 5);        // MaxWatches
    r[275] = 1;               // AllowClock
    putI32(r, 276, 6);        // MaxClocks
    putI32(r, 281, 7);        // MaxTimings
    putI32(r, 287, 8);        // MaxTempretures
    r[296] = 1;               // overlapping regions allowed
    r[301] = 1;               // BigEndianWords
    return r;
}

// The values of goldenRecord by field name. The limits run from 2 to 8 without repeating, so two
// swapped fields cannot pass unnoticed.
CardModelEntry goldenEntry()
{
    CardModelEntry e;
    e.Name = QStringLiteral("M8测试");
    e.MaxWidth = 2048;
    e.MaxHeight = 256;
    e.MaxPixels = 300000;
    e.ColorCount = 3;
    e.GreyLevels = 256;
    e.MemorySize = 0x123456789;
    e.MaxPrograms = 100;
    e.MaxRegions = 20;
    e.AllowDynamicBackground = e.AllowFlashText = e.AllowPicture = e.AllowText = true;
    e.AllowWatch = e.AllowClock = true;
    e.MaxFlashTexts = 2;
    e.MaxPictures = 3;
    e.MaxTexts = 4;
    e.MaxWatches = 5;
    e.MaxClocks = 6;
    e.MaxTimings = 7;
    e.MaxTempretures = 8;
    e.AllowOverlappingRegions = true;
    e.BigEndianWords = true;
    return e;
}

QStringList namesOf(const QList<TCardModelInfo> &models)
{
    QStringList names;
    for (const TCardModelInfo &m : models)
        names.append(GetCardModelName(m));
    return names;
}

} // namespace

TEST(CardModelRecord, TheWriterPutsEveryFieldAtItsDocumentedOffset)
{
    // Compared as hex, so a failure prints readable text and the differing byte can be counted
    // out.
    EXPECT_EQ(CardModelWriter::record(goldenEntry()).toHex(), goldenRecord().toHex());
}

TEST(CardModelRecord, EveryDocumentedFieldIsReadFromItsOffset)
{
    TableFolder folder;
    // This form of table takes finished record bytes and a count, so the hand-made record reaches
    // the reader without passing through the writer's field code.
    const auto table = folder.load(CardModelWriter::table(goldenRecord(), 1, Key));
    ASSERT_EQ(table->Models().size(), 1);
    const TCardModelInfo &m = table->Models().at(0);
    EXPECT_EQ(GetCardModelName(m), QStringLiteral("M8测试"));
    EXPECT_EQ(m.MaxWidth(), 2048);
    EXPECT_EQ(m.MaxHeight(), 256);
    EXPECT_EQ(m.MaxPixels(), 300000);
    EXPECT_EQ(m.ColorCount(), 3);
    // The file holds 256 levels, the loaded record the code 2.
    EXPECT_EQ(m.GreyCode(), 2);
    EXPECT_EQ(m.MemorySize(), 0x123456789);
    // The memory size counts units of 1024 bytes.
    EXPECT_EQ(m.capacityBytes(), std::int64_t(0x123456789) * 1024);
    EXPECT_EQ(m.MaxPrograms(), 100);
    EXPECT_EQ(m.MaxRegions(), 20);
    EXPECT_TRUE(m.AllowDynamicBackground());
    EXPECT_TRUE(m.AllowFlashText());
    EXPECT_EQ(m.MaxFlashTexts(), 2);
    EXPECT_TRUE(m.AllowPicture());
    EXPECT_EQ(m.MaxPictures(), 3);
    EXPECT_TRUE(m.AllowText());
    EXPECT_EQ(m.MaxTexts(), 4);
    EXPECT_TRUE(m.AllowWatch());
    EXPECT_EQ(m.MaxWatches(), 5);
    EXPECT_TRUE(m.AllowClock());
    EXPECT_EQ(m.MaxClocks(), 6);
    EXPECT_EQ(m.MaxTimings(), 7);
    EXPECT_EQ(m.MaxTempretures(), 8);
    EXPECT_TRUE(m.allowsOverlappingRegions());
    EXPECT_EQ(m.BigEndianWords(), 1);

    // In memory the grey field holds the code; every other byte is the file's.
    QByteArray expected = goldenRecord();
    putI32(expected, 220, 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(m.bytes().data()), 309).toHex(), expected.toHex());
    EXPECT_EQ(m.byteAt(296), 1);
    EXPECT_EQ(m.byteAt(301), 1);
    // 308 is the last valid offset. Outside the record, on either side, the answer is 0 and not an
    // error.
    EXPECT_EQ(m.byteAt(309), 0);
    EXPECT_EQ(m.byteAt(-1), 0);
}

TEST(CardModelRecord, GreyLevelsBecomeCodesAndNamesStopAtTheFirstZero)
{
    struct Case
    {
        std::int32_t stored;
        std::int32_t code;
    };
    // Only 32 and 256 have codes of their own; other numbers, even a plausible 64, become 0.
    for (const Case c : {Case{32, 1}, Case{256, 2}, Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{64, 0}}) {
        TableFolder folder;
        const auto table = folder.load(CardModelWriter::table({model("M", 1, c.stored)}, Key));
        ASSERT_EQ(table->Models().size(), 1);
        EXPECT_EQ(table->Models().at(0).GreyCode(), c.code) << c.stored;
    }
    // A name that fills all 100 places has no zero after it. Reading must stop at the field's end
    // and not run on into the width at offset 200.
    QByteArray full(309, '\0');
    for (int i = 0; i < 100; ++i)
        full[2 * i] = 'A';
    EXPECT_EQ(GetCardModelName(TCardModelInfo::fromBytes(full)), QString(100, QLatin1Char('A')));
}

TEST(CardModelRecord, CapacityIsComputedIn64Bits)
{
    // 4096 × 1024 is 4194304 and 2^40 × 1024 is 2^50, both beyond or near what smaller types take.
    // A negative size counts as 0, and 2^62 × 1024 would be 2^72, so it stops at the largest
    // 64-bit value.
    for (const auto &[kb, bytes] : {std::pair<std::int64_t, std::int64_t>{4096, 4194304},
                                    {std::int64_t(1) << 40, std::int64_t(1) << 50},
                                    {-5, 0},
                                    {std::int64_t(1) << 62, std::numeric_limits<std::int64_t>::max()}}) {
        QByteArray r(309, '\0');
        qToLittleEndian(kb, r.data() + 228);
        EXPECT_EQ(TCardModelInfo::fromBytes(r).capacityBytes(), bytes) << kb;
    }
}

TEST(CardModelTable, DamagedOrLyingFilesGiveAnEmptyTable)
{
    const QByteArray twoRecords = CardModelWriter::record(model("M8", 1, 0)) + CardModelWriter::record(model("M7", 1, 0));
    QByteArray badCheck = CardModelWriter::table(twoRecords, 2, Key);
    // The check byte is the second byte of the file. One flipped bit in it must spoil the table
    // just as a flipped bit in a record does below.
    badCheck[1] = char(badCheck.at(1) ^ 0x01);
    QByteArray flippedRecordByte = CardModelWriter::table(twoRecords, 2, Key);
    flippedRecordByte[100] = char(flippedRecordByte.at(100) ^ 0x10);
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"empty file", QByteArray()},
        {"one byte", QByteArray(1, '\0')},
        {"key and check byte only", QByteArray(2, '\0')},
        {"five bytes", QByteArray(5, '\0')},
        {"bad check byte", badCheck},
        {"a record byte changed", flippedRecordByte},
        {"negative count", CardModelWriter::table(twoRecords, -1, Key)},
        {"huge count", CardModelWriter::table(twoRecords, std::numeric_limits<std::int32_t>::max(), Key)},
        {"one more than present", CardModelWriter::table(twoRecords, 3, Key)},
        {"half a record", CardModelWriter::table(twoRecords.left(309 + 150), 2, Key)},
        {"no records", CardModelWriter::table(QByteArray(), 0, Key)},
    };
    for (const auto &c : cases) {
        TableFolder folder;
        const auto table = folder.load(c.file);
        EXPECT_TRUE(table->Models().isEmpty()) << c.name;
        EXPECT_TRUE(table->ModelNames().isEmpty()) << c.name;
    }
    // Nothing is written here, so the folder has no table file at all.
    TableFolder missing;
    EXPECT_TRUE(TCardModelInfoHandler(missing.dir.path()).Models().isEmpty());
}

TEST(CardModelTable, DevicesFifosAndOversizedFilesGiveAnEmptyTableAtOnce)
{
    const QByteArray table = CardModelWriter::table({model("M8", 1, 0)}, Key);
    // The same bytes load properly as an ordinary file, so the refusals below come from the kind
    // or the size of the file and not from its contents.
    TableFolder sound;
    ASSERT_EQ(sound.load(table)->Models().size(), 1);

    TableFolder fifo;
    const QString fileName = QDir(fifo.dir.path()).filePath(QStringLiteral("CardModels.dll"));
    // Opening a FIFO to read normally waits until somebody writes. A handler that did so would
    // hang this test rather than fail it.
    ASSERT_TRUE(TestSupport::makeFifo(fileName));
    EXPECT_TRUE(TCardModelInfoHandler(fifo.dir.path()).Models().isEmpty());

    TableFolder device;
    // The link leads to a device that never reaches its end, so reading until the end of the file
    // would not stop.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(device.dir.path()).filePath(QStringLiteral("CardModels.dll"))));
    EXPECT_TRUE(TCardModelInfoHandler(device.dir.path()).Models().isEmpty());

    // Zeros after the records change neither the check byte nor the count;
    // the table is refused for its size alone (sparse, it takes no room).
    TableFolder oversized;
    oversized.write(table);
    QFile padded(QDir(oversized.dir.path()).filePath(QStringLiteral("CardModels.dll")));
    ASSERT_TRUE(padded.resize(TCardModelInfoHandler::MaxFileSize + 1));
    EXPECT_TRUE(TCardModelInfoHandler(oversized.dir.path()).Models().isEmpty());
    // The limit itself is still allowed, and the padded table loads its one record.
    ASSERT_TRUE(padded.resize(TCardModelInfoHandler::MaxFileSize));
    EXPECT_EQ(TCardModelInfoHandler(oversized.dir.path()).Models().size(), 1);
}

TEST(CardModelTable, ReadsTheCountedRecordsInFileOrder)
{
    // Three records are present while the first load counts two: the extra one is ignored, since
    // more bytes than counted do no harm, only fewer.
    const QByteArray records = CardModelWriter::record(model("M8", 1, 0)) + CardModelWriter::record(model("M7", 2, 32))
                             + CardModelWriter::record(model("extra", 1, 0));
    TableFolder folder;
    EXPECT_EQ(namesOf(folder.load(CardModelWriter::table(records, 2, 0x00))->Models()), QStringList({"M8", "M7"}));
    EXPECT_EQ(namesOf(folder.load(CardModelWriter::table(records, 3, 0xFF))->Models()),
              QStringList({"M8", "M7", "extra"}));
}

TEST(CardModelTable, ModelNamesHoldEachUsableModelOnce)
{
    CardModelEntry noPixels = model("NoPixels", 1, 0);
    noPixels.MaxPixels = 0;
    CardModelEntry noWidth = model("NoWidth", 1, 0);
    noWidth.MaxWidth = -1;
    TableFolder folder;
    // Models keeps all six records. The name list drops the two without a usable size, and "m8"
    // and the second "M8" because names already listed are compared without regard to case.
    const auto table = folder.load(CardModelWriter::table(
        {model("M8", 1, 0), noPixels, model("m8", 2, 0), model("M16", 1, 0), noWidth, model("M8", 3, 256)}, Key));
    EXPECT_EQ(table->Models().size(), 6);
    EXPECT_EQ(table->ModelNames(), QStringList({"M8", "M16"}));
    TCardModelInfo found;
    // Lookup by name still reaches a model that the name list leaves out.
    ASSERT_TRUE(table->FindCardModelByName(QStringLiteral("NoPixels"), found));
    EXPECT_EQ(found.MaxPixels(), 0);
}

class CardModelLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // M8 and M16 occur several times with different colours and grey levels, and their first
        // records have one colour, so a fallback to the first record can be told from an exact
        // match.
        table = folder.load(CardModelWriter::table({model("M8", 1, 0, 1), model("M16", 1, 0, 2), model("M8", 3, 0, 3),
                                                    model("M16", 3, 32, 4), model("M16", 3, 256, 5),
                                                    model("M4", 1, 0, 6)},
                                                   Key));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // positions freely.
        ASSERT_EQ(table->Models().size(), 6);
    }

    // The records carry their position + 1 as memory size, so a result names its record.
    std::int64_t find(const char *name, int colors, int grey) const
    {
        // An unknown name gives an empty record, whose memory size is 0; no real record here has
        // that.
        return table->FindCardModel(QString::fromUtf8(name), colors, grey).MemorySize();
    }

    TableFolder folder;
    std::unique_ptr<TCardModelInfoHandler> table;
};

TEST_F(CardModelLookup, FindCardModelMatchesNameColoursAndGrey)
{
    const struct
    {
        const char *name;
        int colors;
        int grey;
        std::int64_t record;
    } cases[] = {
        {"M8", 1, 0, 1},     {"M8", 3, 0, 3},    {"M16", 3, 1, 4},  {"M16", 3, 2, 5},
        {"M16", 3, 32, 4},   {"M16", 3, 256, 5}, // levels a card reports
        {"M8", 2, 1, 1},     // no such M8: the first M8
        {"M16", 3, 5, 2},    {"M4", -1, -1, 6}, // negatives count as 0 and fall back
        {"m8", 1, 0, 0},     {"M99", 1, 0, 0},  // names are exact
    };
    for (const auto &c : cases)
        EXPECT_EQ(find(c.name, c.colors, c.grey), c.record) << c.name << " " << c.colors << " " << c.grey;
    EXPECT_EQ(table->FindCardModel(QStringLiteral("M99"), 1, 0), TCardModelInfo());
}

TEST_F(CardModelLookup, ByNameAndByIndexLeaveTheRecordAloneWhenNothingMatches)
{
    // Filled with record 6 beforehand, so a failed lookup that cleared or changed it would show in
    // the memory size.
    TCardModelInfo info = table->Models().at(5);
    EXPECT_FALSE(table->FindCardModelByName(QStringLiteral("M99"), info));
    EXPECT_FALSE(table->GetCardModelByIndex(6, info));
    EXPECT_FALSE(table->GetCardModelByIndex(-1, info));
    EXPECT_EQ(info.MemorySize(), 6);
    EXPECT_TRUE(table->FindCardModelByName(QStringLiteral("M16"), info));
    EXPECT_EQ(info.MemorySize(), 2);
    // Indexes start at 0, so index 2 is the third record.
    EXPECT_TRUE(table->GetCardModelByIndex(2, info));
    EXPECT_EQ(info.MemorySize(), 3);
}

TEST_F(CardModelLookup, ColourModesAreCutToTheLargestColourCount)
{
    const QStringList all = {"单基色", "双基色", "全彩色"};
    // The old entry must be gone afterwards: the list is replaced, not extended.
    QStringList modes = {"left over"};
    // The largest colour count among all M16 records decides. Its first record has one colour, a
    // later one three.
    EXPECT_EQ(table->GetColorModeList(QStringLiteral("M16"), modes), 3);
    EXPECT_EQ(modes, all);
    EXPECT_EQ(table->GetColorModeList(QStringLiteral("M4"), modes), 1);
    EXPECT_EQ(modes, QStringList{"单基色"});
    // For an unknown model the result is 0, yet the list holds all the modes; the returned number
    // is not the length of the list here.
    EXPECT_EQ(table->GetColorModeList(QStringLiteral("M99"), modes), 0);
    EXPECT_EQ(modes, all);
    // The index starts at 0, so 1 is the second mode. Indexes outside the three give an empty
    // name.
    EXPECT_EQ(table->GetColorModeName(1), QStringLiteral("双基色"));
    EXPECT_EQ(table->GetColorModeName(3), QString());
    EXPECT_EQ(table->GetColorModeName(-1), QString());
    EXPECT_EQ(table->GetColorModeName(300), QString());
}

TEST(CardModelTable, TheInstanceIsTheInstalledTableWhileItLives)
{
    EXPECT_TRUE(TCardModelInfoHandler::Instance().Models().isEmpty());
    {
        TableFolder folder;
        const auto table = folder.load(CardModelWriter::table({model("M8", 1, 0)}, Key));
        // Only the address is handed over and the test keeps the ownership. When the table is
        // destroyed at the end of the block, Instance falls back to an empty table without a
        // further call.
        TCardModelInfoHandler::SetInstance(table.get());
        EXPECT_EQ(&TCardModelInfoHandler::Instance(), table.get());
    }
    EXPECT_TRUE(TCardModelInfoHandler::Instance().Models().isEmpty());
}

TEST(ShippedCardModels, M8ComesFirstAndCanDoEverything)
{
    const TCardModelInfoHandler table(QDir(TestSupport::appDir()).filePath(QStringLiteral("config")));
    // Fatal, because the lines below read the first record.
    ASSERT_FALSE(table.Models().isEmpty()) << "config/CardModels.dll is missing beside the program";
    ASSERT_EQ(table.ModelNames().value(0), QStringLiteral("M8"));
    const TCardModelInfo &m8 = table.Models().at(0);
    EXPECT_EQ(GetCardModelName(m8), QStringLiteral("M8"));
    // Lower bounds instead of exact values, so the shipped limits may grow without touching this
    // test.
    EXPECT_GE(m8.MaxWidth(), 1024);
    EXPECT_GE(m8.MaxHeight(), 128);
    EXPECT_GE(m8.MaxPixels(), 1024 * 128);
    EXPECT_TRUE(m8.AllowDynamicBackground() && m8.AllowFlashText() && m8.AllowPicture() && m8.AllowText()
                && m8.AllowWatch() && m8.AllowClock());
    for (int most : {m8.MaxPrograms(), m8.MaxRegions(), m8.MaxFlashTexts(), m8.MaxPictures(), m8.MaxTexts(),
                     m8.MaxWatches(), m8.MaxClocks(), m8.MaxTimings(), m8.MaxTempretures()})
        EXPECT_GT(most, 0);
    EXPECT_EQ(m8.BigEndianWords(), 0);
}

TEST(ShippedCardModels, CoverEveryColourCountAndGreyCodeWithSensibleLimits)
{
    const TCardModelInfoHandler table(QDir(TestSupport::appDir()).filePath(QStringLiteral("config")));
    ASSERT_FALSE(table.Models().isEmpty());
    QSet<int> colours;
    QSet<int> greys;
    for (const TCardModelInfo &m : table.Models()) {
        const QString name = GetCardModelName(m);
        colours.insert(m.ColorCount());
        greys.insert(m.GreyCode());
        EXPECT_TRUE(m.isUsable()) << name.toStdString();
        // Multiplied in 64 bits, so large sides cannot overflow. The pixel limit may be below
        // width × height but not above it.
        EXPECT_LE(std::int64_t(m.MaxPixels()), std::int64_t(m.MaxWidth()) * m.MaxHeight()) << name.toStdString();
        EXPECT_GE(m.MemorySize(), 1024) << name.toStdString();
        EXPECT_GT(m.MaxPrograms(), 0) << name.toStdString();
        // Each of these kinds takes up a region, so none may be allowed more often than there are
        // regions in total.
        for (int most : {m.MaxFlashTexts(), m.MaxPictures(), m.MaxTexts(), m.MaxWatches(), m.MaxClocks(),
                         m.MaxTimings(), m.MaxTempretures()})
            EXPECT_LE(most, m.MaxRegions()) << name.toStdString();
        // M7 is the one shipped model with its words in big-endian order.
        EXPECT_EQ(m.BigEndianWords(), name == QLatin1String("M7") ? 1 : 0) << name.toStdString();
    }
    // Equal sets check both directions: each value occurs in some model, and no model has a value
    // outside them.
    EXPECT_EQ(colours, (QSet<int>{1, 2, 3}));
    EXPECT_EQ(greys, (QSet<int>{0, 1, 2}));
    EXPECT_TRUE(table.ModelNames().contains(QStringLiteral("M7")));
    TCardModelInfo m7;
    ASSERT_TRUE(table.FindCardModelByName(QStringLiteral("M7"), m7));
    EXPECT_EQ(m7.BigEndianWords(), 1);
}
