/*
 * Checks the two ways card facts reach TControlCardInfo: a 68-byte record with the model in 60
 * bytes, the colour count at 60 and the grey level at 64, and a comma-separated reply whose items
 * start with a one-letter key. Parsing goes item by item and reports each value it sets, while
 * loading a record and Assign report nothing. Values found only in replies, such as version,
 * capacity and GUID, are not part of the record.
 */
#include "uControlCardInfo.h"

#include "AnsiCodec.h"
#include "RecordTestSupport.h"
#include "QvError.h"

#include <gtest/gtest.h>

TEST(ControlCardInfo, DefaultRecordHoldsModelM8)
{
    GoldenRecord golden(68);
    putDefaultCardFacts(golden, 0);
    const QByteArray expected = golden.bytes();
    TControlCardInfo info;
    EXPECT_EQ(info.GetBinarySize(), 68);
    EXPECT_EQ(info.SaveToBytes(), expected);
}

TEST(ControlCardInfo, RecordKeepsModelColourCountAndGreyLevel)
{
    TControlCardInfo info;
    info.SetModel(QStringLiteral("M16"));
    info.SetColorCount(3);
    info.SetGreyLevel(256);
    info.SetVersion(QStringLiteral("2.1")); // not stored
    const QByteArray expected = GoldenRecord(68).text(0, "M16").i32(60, 3).i32(64, 256).bytes();
    ASSERT_EQ(info.SaveToBytes(), expected);

    TControlCardInfo copy;
    ChangeLog changes;
    copy.OnChange = changes.handler();
    // Seven non-zero bytes come first, and the last argument is the end position 75, not the
    // record length.
    copy.LoadFromBytes(QByteArray(7, '\x01') + expected, 7, 7 + 68);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(copy.Model(), QStringLiteral("M16"));
    EXPECT_EQ(copy.ColorCount(), 3);
    EXPECT_EQ(copy.GreyLevel(), 256);
}

TEST(ControlCardInfo, ModelNamesAreCutAtACharacterBoundary)
{
    TControlCardInfo info;
    // 59 bytes of ASCII, then a two-byte character that does not fit.
    info.SetModel(QString(59, u'M') + QStringLiteral("型"));
    QByteArray record = info.SaveToBytes();
    EXPECT_EQ(record.left(60), QByteArray(59, 'M') + QByteArray(1, '\0'));

    info.SetModel(QStringLiteral("控制卡") + QString(54, u'x')); // exactly 60 bytes, no terminator
    record = info.SaveToBytes();
    // Three two-byte characters and 54 letters make 6 + 54 = 60 bytes, so the reader has to stop
    // at the field width, not at a zero.
    EXPECT_EQ(record.left(60), AnsiCodec::encode(QStringLiteral("控制卡")) + QByteArray(54, 'x'));
    TControlCardInfo copy;
    copy.LoadFromBytes(record, 0, record.size());
    EXPECT_EQ(copy.Model(), info.Model());
}

TEST(ControlCardInfo, TruncatedRecordRaisesTheProjectFileError)
{
    const QByteArray record = TControlCardInfo().SaveToBytes();
    // The cuts leave no data at all, or end one byte short of the model, the colour count and the
    // grey level.
    for (const qsizetype length : {qsizetype(0), qsizetype(59), qsizetype(63), qsizetype(67)}) {
        TControlCardInfo info;
        expectQvError([&] { info.LoadFromBytes(record, 0, length); }, projectDamagedText(),
                      "length " + std::to_string(length));
    }
}

TEST(ControlCardInfo, ParsesTheCardQueryReply)
{
    TControlCardInfo info;
    ChangeLog changes;
    info.OnChange = changes.handler();
    // The letter before each value selects the field, so "PM16" gives model "M16". The grey item
    // holds a code: 5 becomes 32. The GUID is cut from 18 to 15 characters, and the trailing comma
    // adds no item, which leaves six reports.
    info.ParseReplyText(QStringLiteral("PM16,V2.1,D1048576,g5,c2,S0123456789ABCDEFGH,"));
    EXPECT_EQ(info.Model(), QStringLiteral("M16"));
    EXPECT_EQ(info.Version(), QStringLiteral("2.1"));
    EXPECT_EQ(info.Capacity(), 1048576);
    EXPECT_EQ(info.GreyLevel(), 32);
    EXPECT_EQ(info.ColorCount(), 2);
    EXPECT_EQ(info.CardGuid(), QStringLiteral("0123456789ABCDE"));
    EXPECT_EQ(changes.count(), 6);
}

TEST(ControlCardInfo, ReplyDetails)
{
    TControlCardInfo info;
    // Code 7 gives grey level 0, while 8 below gives 256, so the level is not simply a power of
    // two. A bare "c" raises no error, although "cx" does.
    info.ParseReplyText(QStringLiteral("g7,P,c,"));
    EXPECT_EQ(info.GreyLevel(), 0);
    EXPECT_EQ(info.Model(), QStringLiteral("M8")); // "P" alone is skipped
    info.ParseReplyText(QStringLiteral("g8,D6000000000"));
    EXPECT_EQ(info.GreyLevel(), 256);
    // This value does not fit 32 bits, so capacity must stay a 64-bit number.
    EXPECT_EQ(info.Capacity(), 6000000000LL);
    // Keys are case-sensitive; unknown keys are ignored.
    info.ParseReplyText(QStringLiteral("p9,C3,Zq,d1,w2,b3,T4,I5,i6,W128,H64,Sshort"));
    EXPECT_EQ(info.Model(), QStringLiteral("M8"));
    EXPECT_EQ(info.ColorCount(), 0);
    EXPECT_EQ(info.CardGuid(), QStringLiteral("short"));
    const char keys[] = "dwbTIiWH";
    const int values[] = {1, 2, 3, 4, 5, 6, 128, 64};
    // Pairs keys and values by index. The bound of 8 leaves out the string's terminating zero, and
    // "I" and "i" must stay separate entries.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(info.ReportedValue(keys[i]), values[i]) << keys[i];
}

TEST(ControlCardInfo, MalformedNumbersRaiseTheConversionError)
{
    // The error must quote the value without its key but otherwise unchanged, including the
    // leading space in " 1 2". The last two overflow: 11 nines exceed 32 bits, 20 nines exceed 64.
    const struct
    {
        const char *reply;
        const char *badValue;
    } cases[] = {{"Dx", "x"},   {"D1.5", "1.5"}, {"cx", "x"},  {"g0x5", "0x5"}, {"d 1 2", " 1 2"},
                 {"H-", "-"}, {"W99999999999", "99999999999"}, {"D99999999999999999999", "99999999999999999999"}};
    for (const auto &c : cases) {
        TControlCardInfo info;
        expectConversionError([&] { info.ParseReplyText(QString::fromLatin1(c.reply)); },
                              QString::fromLatin1(c.badValue), c.reply);
    }
    TControlCardInfo info;
    EXPECT_THROW(info.ParseReplyText(QStringLiteral("PM3,cx,PM4")), QvError);
    // Items take effect from left to right with no rollback: "M3" was stored before "cx" threw,
    // and "PM4" was not reached.
    EXPECT_EQ(info.Model(), QStringLiteral("M3"));
}

TEST(ControlCardInfo, AssignCopiesEverythingSilently)
{
    TControlCardInfo source;
    source.ParseReplyText(QStringLiteral("PM16,V2.1,D99,g5,c3,SGUID,d7,H9"));
    TControlCardInfo target;
    ChangeLog changes;
    target.OnChange = changes.handler();
    target.Assign(source);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(target.Model(), QStringLiteral("M16"));
    EXPECT_EQ(target.Version(), QStringLiteral("2.1"));
    EXPECT_EQ(target.Capacity(), 99);
    EXPECT_EQ(target.GreyLevel(), 32);
    EXPECT_EQ(target.ColorCount(), 3);
    EXPECT_EQ(target.CardGuid(), QStringLiteral("GUID"));
    EXPECT_EQ(target.ReportedValue('d'), 7);
    EXPECT_EQ(target.ReportedValue('H'), 9);
    target.SetCapacity(1);
    // The target still has its own handler after the copy, so the next setter call reports once.
    EXPECT_EQ(changes.count(), 1);
}
