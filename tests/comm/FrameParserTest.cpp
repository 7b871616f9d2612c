/*
 * Feeds FrameParser the bytes of card replies in one or several arrivals and checks its verdict,
 * the result it fills in and the bytes it still holds. A frame is QVB, two addresses, a code and a
 * decimal payload length of four characters each, the payload, QVE and two checksum characters, so
 * 24 bytes without payload. The parser keeps unfinished bytes between calls, which is why a test
 * uses one parser for the arrivals that belong together and a fresh one for each new case.
 */
#include "FrameParser.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using Outcome = FrameParser::Outcome;

// A card's "0" reply to command 50, written out by hand.
const QByteArray Reply = "QVB00000001505000010QVE11";

// Lets a failed comparison print the outcome's name instead of a number.
const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NeedMoreBytes: return "NeedMoreBytes";
    case Outcome::Accepted: return "Accepted";
    case Outcome::Rejected: return "Rejected";
    }
    return "?";
}

// A result as the transport leaves it after sending: no reply yet.
TProtocolResult sentResult()
{
    // The parser has to set rcSuccess itself; a result still at rcNoReply shows that it gave no
    // such verdict.
    TProtocolResult result;
    result.Status = rcNoReply;
    return result;
}

} // namespace

struct ParserCase
{
    const char *name;
    QList<QByteArray> arrivals;
    Outcome outcome; // of the last arrival
    QByteArray payload;
    int replyCode;
};

void PrintTo(const ParserCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameParserTable : public testing::TestWithParam<ParserCase>
{
};

TEST_P(FrameParserTable, DecidesOnTheLastArrival)
{
    const ParserCase &c = GetParam();
    FrameParser parser;
    TProtocolResult result = sentResult();
    Outcome outcome = Outcome::NeedMoreBytes;
    for (qsizetype i = 0; i < c.arrivals.size(); ++i) {
        outcome = parser.parseFrames(c.arrivals[i], result);
        // An arrival before the last must leave the parser waiting, otherwise the final outcome
        // would belong to an earlier frame.
        if (i + 1 < c.arrivals.size()) {
            ASSERT_EQ(outcome, Outcome::NeedMoreBytes) << "arrival " << i << " ended the wait early";
        }
    }
    EXPECT_STREQ(outcomeName(outcome), outcomeName(c.outcome));
    if (c.outcome == Outcome::Accepted) {
        EXPECT_EQ(result.Status, rcSuccess);
        EXPECT_EQ(result.Payload, c.payload);
        EXPECT_EQ(result.ReplyCode, c.replyCode);
    } else {
        EXPECT_EQ(result.Status, rcNoReply) << "no verdict of success";
        EXPECT_TRUE(result.Payload.isEmpty());
    }
    if (outcome != Outcome::NeedMoreBytes) {
        // Holds for bytes behind the frame too: in BytesAfterTheFrame the trailing QVB0000 is
        // dropped with it.
        EXPECT_TRUE(parser.pendingBytes().isEmpty()) << "every byte of a decided frame is dropped";
    }
}

// A valid checksum is the low byte of the sum of the bytes before it, in capital hex: Reply sums
// to 1297, or 0x511, and ends in 11. LowerCaseChecksum, SwappedAddresses, Code6 and
// MissingEndMarker carry the right sum, so each is refused for what its name says. ShortBody
// announces 5 payload bytes, so 29 bytes are due but 25 came, and the parser waits.
INSTANTIATE_TEST_SUITE_P(
    Replies, FrameParserTable,
    testing::Values(
        ParserCase{"Clean", {Reply}, Outcome::Accepted, "0", 5050},
        ParserCase{"NoiseFirst", {QByteArray("\x00QVQ\xFFVB", 7) + Reply}, Outcome::Accepted, "0", 5050},
        ParserCase{"LongNoiseInItsOwnArrival", {QByteArray(40, 'Q'), Reply}, Outcome::Accepted, "0", 5050},
        ParserCase{"Split", {Reply.first(10), Reply.sliced(10, 10), Reply.sliced(20)}, Outcome::Accepted, "0", 5050},
        ParserCase{"BytesAfterTheFrame", {Reply + "QVB0000"}, Outcome::Accepted, "0", 5050},
        ParserCase{"RequestCodeAcceptedLikeItsReply", {"QVB00000001005400010QVE10"}, Outcome::Accepted, "0", 54},
        ParserCase{"LongerPayload", {"QVB0000000150840005P735,QVE07"}, Outcome::Accepted, "P735,", 5084},
        ParserCase{"EmptyPayload", {"QVB0000000150840000QVE" + QByteArray("E7")}, Outcome::Accepted, "", 5084},
        ParserCase{"WrongChecksum", {"QVB00000001505000010QVE12"}, Outcome::Rejected, {}, 0},
        ParserCase{"LowerCaseChecksum", {"QVB00000001502000010QVE0e"}, Outcome::Rejected, {}, 0},
        ParserCase{"SwappedAddresses", {"QVB00010000505000010QVE11"}, Outcome::Rejected, {}, 0},
        ParserCase{"Code6", {"QVB00000001000600010QVE0D"}, Outcome::Rejected, {}, 0},
        ParserCase{"MissingEndMarker", {"QVB00000001505000010QVX24"}, Outcome::Rejected, {}, 0},
        ParserCase{"LengthWithALetter", {"QVB000000015050" "00A1" "0QVE11"}, Outcome::Rejected, {}, 0},
        ParserCase{"NegativeLength", {"QVB000000015050" "-001" "0QVE11"}, Outcome::Rejected, {}, 0},
        ParserCase{"CodeWithABlank", {"QVB00000001 50500010QVE11"}, Outcome::Rejected, {}, 0},
        ParserCase{"ShortBody", {"QVB00000001505000050QVE11"}, Outcome::NeedMoreBytes, {}, 0},
        ParserCase{"FewerThan24Bytes", {Reply.first(23)}, Outcome::NeedMoreBytes, {}, 0},
        ParserCase{"OnlyNoise", {QByteArray(100, 'x')}, Outcome::NeedMoreBytes, {}, 0}),
    [](const testing::TestParamInfo<ParserCase> &info) { return std::string(info.param.name); });

TEST(FrameParser, AcceptsAReplySplitAtEveryByteOffset)
{
    const QByteArray input = QByteArray("noise-") + Reply;
    // The input has 31 bytes, so the cuts run from 1 to 30 and neither part is empty; up to cut 6
    // the first part is noise alone.
    for (qsizetype cut = 1; cut < input.size(); ++cut) {
        FrameParser parser;
        TProtocolResult result = sentResult();
        ASSERT_EQ(parser.parseFrames(input.first(cut), result), Outcome::NeedMoreBytes) << cut;
        ASSERT_EQ(parser.parseFrames(input.sliced(cut), result), Outcome::Accepted) << cut;
        EXPECT_EQ(result.Payload, QByteArray("0")) << cut;
    }
}

TEST(FrameParser, AcceptsAReplyArrivingByteByByte)
{
    FrameParser parser;
    TProtocolResult result = sentResult();
    // The first 24 bytes of Reply are not enough; the last checksum digit, sent below, completes
    // the frame.
    for (qsizetype i = 0; i + 1 < Reply.size(); ++i)
        ASSERT_EQ(parser.parseFrames(Reply.sliced(i, 1), result), Outcome::NeedMoreBytes) << i;
    EXPECT_EQ(parser.parseFrames(Reply.last(1), result), Outcome::Accepted);
}

TEST(FrameParser, ReadsTheReplyToAResendAfterARejection)
{
    const QByteArray rejected[] = {
        "QVB00000001505000010QVE12", // wrong checksum
        "QVB00010000505000010QVE11", // swapped addresses
        "QVB00000001505000A10QVE11", // no number
    };
    for (const QByteArray &bad : rejected) {
        FrameParser parser;
        TProtocolResult result = sentResult();
        ASSERT_EQ(parser.parseFrames(bad, result), Outcome::Rejected) << bad.constData();
        // Uses the same parser and result as the rejection, so leftovers of the bad frame would
        // spoil this reply.
        EXPECT_EQ(parser.parseFrames(Reply, result), Outcome::Accepted) << bad.constData();
    }
}

TEST(FrameParser, ClearDropsAnUnfinishedFrame)
{
    FrameParser parser;
    TProtocolResult result = sentResult();
    // This frame still lacks 4 of its 29 bytes; without clear() the first four bytes of Reply
    // would fill the gap.
    ASSERT_EQ(parser.parseFrames("QVB00000001505000050QVE11", result), Outcome::NeedMoreBytes);
    parser.clear();
    EXPECT_EQ(parser.parseFrames(Reply, result), Outcome::Accepted);
}
