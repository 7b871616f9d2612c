/*
 * Checks the small conversions under the card protocol: bytes to text and numbers, reply items
 * found by a letter, payload sizes, command codes and the copying of a result. They work on values
 * alone, with no line open. Together they fix how bad input is met: unreadable text is replaced, a
 * bad number raises QvError and a missing item is empty. The packet size is shared state that
 * outlives a call.
 */
#include "QvError.h"
#include "TestSupport.h"
#include "uControlCardInfo.h"
#include "uProtocolBase.h"
#include "uProtocolHelper.h"
#include "uProtocolResult.h"

#include <gtest/gtest.h>

using TestSupport::hex;

// A file frame spends 44 bytes beside its data, so 512 leaves 468. Of these 44, the name takes 16
// and the offset 4.
TEST(ProtocolHelper, PayloadSizeLeavesRoomForFrameNameAndOffset)
{
    EXPECT_EQ(ProtocolHelper::PayloadSize(256), 212);
    EXPECT_EQ(ProtocolHelper::PayloadSize(512), 468);
    EXPECT_EQ(ProtocolHelper::PayloadSize(1024), 980);
}

TEST(ProtocolHelper, BytesToTextFallsBackToAsciiForInvalidUtf8)
{
    EXPECT_EQ(ProtocolHelper::BytesToText(QByteArray()), QString());
    EXPECT_EQ(ProtocolHelper::BytesToText(QByteArray("P,M8,")), QStringLiteral("P,M8,"));
    EXPECT_EQ(ProtocolHelper::BytesToText(QStringLiteral("显示").toUtf8()), QStringLiteral("显示"));
    // FF cannot occur in UTF-8 and C3 lacks its second byte, so the whole array is read as ASCII
    // and both become question marks.
    EXPECT_EQ(ProtocolHelper::BytesToText(hex("FF 41 C3")), QStringLiteral("?A?"));
}

TEST(ProtocolHelper, BytesToIntReadsADecimalNumberOrRaises)
{
    EXPECT_EQ(ProtocolHelper::BytesToInt("0"), 0);
    EXPECT_EQ(ProtocolHelper::BytesToInt("255"), 255);
    EXPECT_EQ(ProtocolHelper::BytesToInt("-1"), -1);
    EXPECT_EQ(ProtocolHelper::BytesToInt("300"), 300) << "the caller decides what a status out of range means";
    // Empty input and trailing letters are errors too, so 1x is not read as 1.
    for (const QByteArray &bad : {QByteArray(), QByteArray("abc"), QByteArray("1x")})
        EXPECT_THROW(ProtocolHelper::BytesToInt(bad), QvError) << bad.constData();
}

TEST(ProtocolHelper, GetReplyItem)
{
    // Items end at commas and begin with their key. The first match wins, empty items are passed
    // over, a missing key gives an empty string, and the identifier of 19 characters is cut to 14.
    const struct { const char *reply, *key, *value; } cases[] = {
        {"P123,Stoolongidentifier99,", "S", "toolongidentif"},
        {"P123,Stoolongidentifier99,", "P", "123"},
        {"P123,Stoolongidentifier99,", "V", ""},
        {"V1,Sshort,", "S", "short"},
        {",,R1,", "R", "1"},
        {"R0,R2,", "R", "0"},
        {"W64,H32,", "P", ""},
        {"", "R", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ProtocolHelper::GetReplyItem(c.reply, QString::fromLatin1(c.key)), QString::fromLatin1(c.value))
            << c.reply << " / " << c.key;
    }
}

// A card query's reply changes the card facts only when all of it reads.
TEST(ProtocolHelper, ReadCardFactsIsAllOrNothing)
{
    TControlCardInfo card;
    card.SetModel(QStringLiteral("M7"));
    card.SetVersion(QStringLiteral("1.0"));

    // The bad number stands last: model and version could be read before it, but neither may reach
    // the card.
    EXPECT_THROW(ProtocolHelper::ReadCardFacts("PM8,V2.0,Dabc,", card), QvError);
    EXPECT_EQ(card.Model(), QStringLiteral("M7"));
    EXPECT_EQ(card.Version(), QStringLiteral("1.0"));

    ProtocolHelper::ReadCardFacts("PM8,D4096,c2,", card);
    EXPECT_EQ(card.Model(), QStringLiteral("M8"));
    EXPECT_EQ(card.Capacity(), 4096);
    EXPECT_EQ(card.ColorCount(), 2);
    EXPECT_EQ(card.Version(), QStringLiteral("1.0")) << "what the reply does not say stays";
}

TEST(ProtocolHelper, PacketSizes)
{
    // The size belongs to no object and stays set between tests. This check needs it to be 512
    // still, and the test puts 512 back when it is done.
    EXPECT_EQ(GetPacketSize(), 512);
    SetPacketSize(1024);
    EXPECT_EQ(GetPacketSize(), 1024);
    SetPacketSize(512);
    EXPECT_EQ(GetColonyPacketSize(), 512);
}

TEST(ProtocolCodes, ValidCodesAreTheKnownRequestsAndTheirReplies)
{
    const int valid[] = {0, 1, 2, 3, 4, 5, 7, 9, 20, 21, 50, 51, 52, 54, 80, 84, 87};
    for (int code : valid) {
        EXPECT_TRUE(IsValidCommandCode(code)) << code;
        EXPECT_TRUE(IsValidCommandCode(code + 5000)) << code + 5000;
    }
    // Neighbours of valid codes are tried in both ranges. 10000 would be the reply to 5000, which
    // is itself the reply to 0.
    const int invalid[] = {-1, 6, 8, 10, 19, 22, 49, 53, 55, 79, 88, 4999, 5006, 5053, 5088, 9999, 10000};
    for (int code : invalid)
        EXPECT_FALSE(IsValidCommandCode(code)) << code;
}

TEST(ProtocolResult, StartsNotSentAndClonesEveryField)
{
    TProtocolResult result;
    EXPECT_EQ(result.Status, rcNotSent);

    int sign = 0;
    result.Text = QStringLiteral("ALL.SCF");
    result.Number = 3;
    result.Status = rcDtuBusy;
    result.ReplyCode = 5054;
    result.Payload = "P,M8,";
    result.ErrorText = QStringLiteral("failed");
    result.Context = {std::any(1), std::any(&sign)};

    const auto clone = result.Clone();
    // QByteArray copies share their bytes until one is written to, so this write must not show in
    // the clone.
    result.Payload[0] = 'X';
    EXPECT_EQ(clone->Text, QStringLiteral("ALL.SCF"));
    EXPECT_EQ(clone->Number, 3);
    EXPECT_EQ(clone->Status, rcDtuBusy);
    EXPECT_EQ(clone->ReplyCode, 5054);
    EXPECT_EQ(clone->Payload, QByteArray("P,M8,")) << "the clone has its own payload bytes";
    EXPECT_EQ(clone->ErrorText, QStringLiteral("failed"));
    ASSERT_EQ(clone->Context.size(), 2u);
    EXPECT_EQ(std::any_cast<int>(clone->Context[0]), 1);
    EXPECT_EQ(std::any_cast<int *>(clone->Context[1]), &sign) << "context objects are referred to, not copied";
}
