/*
 * Checks the bytes the protocol classes write for a frame, against literal frames and against
 * frames that expectedFrame builds independently. frameBytes turns a protocol object into bytes
 * through ToBuffer, and the tests compare these with the expected header, payload, end mark and
 * checksum. A table of builders drives one parameterised test: made() creates a protocol and calls
 * its builder, and the test then checks code, text, server flag and whole frame. Further tests
 * cover size limits, lengths in UTF-8 bytes, reading a file packet back, and the date and time
 * text.
 */
#include "BufferManager.h"
#include "TestSupport.h"
#include "uBinaryProtocol.h"
#include "uColonyProtocol.h"
#include "uControlCardProtocol.h"
#include "uDisplayProtocol.h"
#include "uFileProtocol.h"

#include <gtest/gtest.h>
#include <functional>

using TestSupport::errorOf;
using TestSupport::hex;

namespace {

// Takes the buffer as ToBuffer leaves it, with the position at the end and not flipped.
QByteArray frameBytes(ProtocolBase &protocol)
{
    const auto buffer = protocol.ToBuffer();
    return BufferManager::BufferToBytes(*buffer);
}

// The frame written out by hand: header fields, payload, "QVE" and the sum of
// every byte before the checksum.
QByteArray expectedFrame(const char *address, const char *code, const QByteArray &payload)
{
    QByteArray frame = QByteArray("QVB") + address + code + QByteArray::number(payload.size()).rightJustified(4, '0')
        + payload + "QVE";
    int sum = 0;
    // The cast makes bytes from 0x80 up, as in UTF-8 text, count as positive even where char is
    // signed.
    for (char c : frame)
        sum += std::uint8_t(c);
    // Two upper-case hex digits, padded with a zero: a sum of 1377 leaves 97 and gives "61".
    return frame + QByteArray::number(sum % 256, 16).toUpper().rightJustified(2, '0');
}

} // namespace

TEST(FrameWriter, GoldenFrames)
{
    BinaryProtocol screenOn(pcSetDisplay, QByteArray("S1"));
    screenOn.SetServerFrame(false);
    // Nineteen header bytes: "QVB", eight digits of address, four of code, four of length. With
    // "S1", "QVE" and the checksum that makes 26.
    EXPECT_EQ(frameBytes(screenOn), QByteArray("QVB0001000000500002S1QVE61"));

    ControlCardProtocol emptyQuery(pcQueryDisplay);
    EXPECT_EQ(frameBytes(emptyQuery), QByteArray("QVB0001000000510000QVEDC"));

    // SetServerFrame is not called here, so the address is the 00000001 that BinaryProtocol starts
    // with.
    BinaryProtocol cardReply(5050, QByteArray("0"));
    EXPECT_EQ(frameBytes(cardReply), QByteArray("QVB00000001505000010QVE11"));
}

TEST(FrameWriter, FillsExactlyThePayloadAndTwentyFourBytes)
{
    // With the 24 fixed bytes these give frames of 24, 25, 256, 257, 2048 and 10023 bytes; 9999 is
    // the most that four length digits can say.
    for (int n : {0, 1, 232, 233, 2024, 9999}) {
        BinaryProtocol protocol(pcProgramFile, QByteArray(n, 'x'));
        const auto buffer = protocol.ToBuffer();
        EXPECT_EQ(buffer->Size(), n + 24) << n;
        EXPECT_EQ(buffer->Position(), n + 24) << n;
        EXPECT_FALSE(buffer->BigEndian()) << "frames are little-endian";
    }
}

TEST(FrameWriter, RefusesAPayloadTheLengthFieldCannotCarry)
{
    BinaryProtocol protocol(pcProgramFile, QByteArray(10000, 'x'));
    EXPECT_EQ(errorOf([&] { protocol.ToBuffer(); }), QStringLiteral("帧数据长度 10000 字节超过所允许最大长度 9999 字节。"));
    EXPECT_EQ(errorOf([] { ProtocolBase::AllocateFrame(51'200'001); }),
              QStringLiteral("分配缓冲容量 51200001 字节超过所允许最大缓冲长度 51200000 字节。"));
}

TEST(FrameWriter, FilePacketHasNameFieldOffsetAndChunk)
{
    const QByteArray chunk = hex("00 01 02 03 04 05 06 07 08 09");
    FileProtocol packet(pcScreenParamFile, 468, chunk, QStringLiteral("ALL.SCF"));
    // 16 bytes of name, 4 of offset and 10 of chunk.
    EXPECT_EQ(packet.PayloadLength(), 30);
    // The name is filled up with zeros to 16 bytes, and 468 is 0x1D4, written low byte first.
    const QByteArray payload = QByteArray("ALL.SCF") + QByteArray(9, '\0') + hex("D4 01 00 00") + chunk;
    EXPECT_EQ(frameBytes(packet), QByteArray("QVB0001000000000030") + payload + "QVEBE");

    FileProtocol request(pcReadScreenParamFile, 0, QByteArray(), QStringLiteral("ALL_R.SCF"));
    EXPECT_EQ(frameBytes(request),
              expectedFrame("00010000", "0001", QByteArray("ALL_R.SCF") + QByteArray(7, '\0') + hex("00 00 00 00")));
}

TEST(FrameWriter, FileNamesAreCountedInUtf8Bytes)
{
    const auto nameError = [](const QString &name) {
        // The constructor checks the name, so the error comes without writing a frame.
        return errorOf([&] { FileProtocol(pcProgramFile, 0, QByteArray(), name); });
    };
    EXPECT_EQ(nameError(QStringLiteral("ABCDEFGHIJKLMNOP")), QString()) << "16 bytes fit";
    EXPECT_EQ(nameError(QStringLiteral("ABCDEFGHIJKLMNOPQ")), QStringLiteral("文件名 ABCDEFGHIJKLMNOPQ 超过 16 字节。"));
    EXPECT_EQ(nameError(QStringLiteral("显示屏显示屏")), QStringLiteral("文件名 显示屏显示屏 超过 16 字节。"))
        << "six characters but eighteen bytes";

    FileProtocol packet(pcProgramFile, 0, QByteArray(), QStringLiteral("节目.pcf"));
    // Skips the 19 header bytes. Two characters of three bytes and ".pcf" make 10, so six zeros
    // follow.
    EXPECT_EQ(frameBytes(packet).mid(19, 16), QStringLiteral("节目.pcf").toUtf8() + QByteArray(6, '\0'));
}

TEST(FrameWriter, FilePacketReadsBackWhateverTheBufferByteOrder)
{
    FileProtocol written(pcProgramFile, 0x01020304, QByteArray("chunk"), QStringLiteral("p1_r1.acf"));
    const auto frame = written.ToBuffer();
    // The frame was written little-endian; a reader that followed this setting would give
    // 0x04030201 for the offset.
    frame->SetBigEndian(true);
    frame->Flip();
    frame->SetPosition(19);
    // Cuts off "QVE" and the checksum. The payload holds no length for its chunk, so the buffer's
    // size has to mark where the data ends.
    frame->SetSize(frame->Size() - 5);

    FileProtocol read(0, 0, QByteArray(), QString());
    read.ReadPayload(*frame);
    EXPECT_EQ(read.FileName(), QStringLiteral("p1_r1.acf"));
    EXPECT_EQ(read.Offset(), 0x01020304);
    EXPECT_EQ(read.Data(), QByteArray("chunk"));
    EXPECT_EQ(read.PayloadLength(), 25);
}

TEST(FrameWriter, CommandTextLengthIsCountedInUtf8Bytes)
{
    ColonyProtocol verify(pcColonyVerify);
    verify.BuildVerify(QStringLiteral("密码"));
    EXPECT_EQ(frameBytes(verify), expectedFrame("00000001", "0084", QStringLiteral("P密码,").toUtf8()));
    // 1 + 2 × 3 + 1 bytes, though the text has four characters.
    EXPECT_EQ(verify.PayloadLength(), 8);
}

struct BuilderCase
{
    const char *name;
    std::function<std::unique_ptr<CommandTextProtocol>()> build;
    int code;
    const char *text;
    bool serverFrame;
};

// GoogleTest finds this through the argument's type; without it a failure would print the raw
// bytes of the case.
void PrintTo(const BuilderCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandBuilder : public testing::TestWithParam<BuilderCase>
{
};

// Each protocol is made with a wrong code: the builder names the right one.
template<typename P, typename... Params, typename... Args>
std::function<std::unique_ptr<CommandTextProtocol>()> made(void (P::*builder)(Params...), Args... args)
{
    // Captures by value, because the builder is called when the test runs, long after made() has
    // returned.
    return [=] {
        auto protocol = [] {
            // Chosen at compile time, because the two-argument call need not compile for the other
            // protocols.
            if constexpr (std::is_same_v<P, DisplayProtocol>)
                return std::make_unique<P>(9, nullptr);
            else
                return std::make_unique<P>(9);
        }();
        ((*protocol).*builder)(args...);
        return protocol;
    };
}

TEST_P(CommandBuilder, WritesItsTextUnderItsCode)
{
    const BuilderCase &c = GetParam();
    const auto protocol = c.build();
    EXPECT_EQ(protocol->Code(), c.code);
    EXPECT_EQ(protocol->CommandText(), QString::fromUtf8(c.text));
    EXPECT_EQ(protocol->ServerFrame(), c.serverFrame);
    const QByteArray code = QByteArray::number(c.code).rightJustified(4, '0');
    EXPECT_EQ(frameBytes(*protocol), expectedFrame(c.serverFrame ? "00000001" : "00010000", code.constData(), c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, CommandBuilder,
    testing::Values(
        BuilderCase{"QueryCardInfo", made(&ControlCardProtocol::BuildQueryCardInfo), 54, "P,V,D,d,w,b,T,I,i,S,W,H,c,g,", false},
        BuilderCase{"QueryGprsStatus", made(&ControlCardProtocol::BuildQueryGprsStatus), 54, "P,W,H,B,t,A,D,", false},
        BuilderCase{"ClearContent", made(&ControlCardProtocol::BuildClearContent), 20, "CLEAR_CONTENT", false},
        BuilderCase{"SaveContent", made(&ControlCardProtocol::BuildSaveContent), 21, "SAVE_CONTENT", false},
        BuilderCase{"DisplayQuery", made(&DisplayProtocol::BuildQuery), 51, "D,T,S,l,L,N,F,", false},
        BuilderCase{"DisplaySave", made(&DisplayProtocol::BuildSave), 52, "SAVE_DISPLAY_PARA", false},
        BuilderCase{"ColonyVerify", made(&ColonyProtocol::BuildVerify, QStringLiteral("735")), 84, "P735,", true},
        BuilderCase{"ColonyCardList", made(&ColonyProtocol::BuildCardListRequest, QStringLiteral("735")), 82, "P735,",
                    true}),
    [](const testing::TestParamInfo<BuilderCase> &info) { return std::string(info.param.name); });

TEST(DisplayProtocol, DateTimeTextHasNoLeadingZerosAndASundayBasedWeekday)
{
    // 23 September 2012 was a Sunday and gives 0, where Qt's dayOfWeek() gives 7; the Saturday
    // gives 6.
    const struct { QDateTime when; const char *text; } cases[] = {
        {QDateTime(QDate(2012, 9, 20), QTime(8, 5, 3)), "D2012-9-20-4,T8:5:3,"},
        {QDateTime(QDate(2012, 9, 23), QTime(0, 0, 0)), "D2012-9-23-0,T0:0:0,"},
        {QDateTime(QDate(2012, 12, 22), QTime(23, 59, 59)), "D2012-12-22-6,T23:59:59,"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayProtocol::dateTimeText(c.when), QString::fromLatin1(c.text));
}
