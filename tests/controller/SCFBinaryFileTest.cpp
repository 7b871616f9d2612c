/*
 * Pins the 78-byte sign-parameter file byte by byte and checks that reading it restores the sign.
 * The writing tests change a sign, have the file built from it and compare the bytes with a golden
 * image or a slice of it; the reading tests start from bytes and look at the sign afterwards. Scan
 * sets live in the store and the sign holds just an index into it, so a test saves a set before
 * choosing it. Refusals are checked as well: bad values raise QvError, and a rejected read must
 * leave the sign's width as it was.
 */
#include "CardFileTestSupport.h"

#include "SCFBinaryFile.h"
#include "ShippedLanguage.h"
#include "uMonitorInfo.h"

using TestSupport::hex;

namespace {

// The body is 68 bytes long: its last two-byte field starts at 66, and 10 + 66 + 2 = 78.
constexpr int FileSize = 78;
constexpr int Body = 10;

// A sign-parameter file image with the documented 1024 × 128 example on the
// default network; body offsets are added to the 10-byte header.
GoldenRecord defaultImage()
{
    GoldenRecord golden(FileSize);
    putCardFileHeader(golden, "SCF", FileSize);
    golden.u16(Body + 16, 1024).u16(Body + 18, 128);
    golden.u8(Body + 20, 16).u8(Body + 21, 4).u8(Body + 22, 8).u8(Body + 23, 0);
    // Byte 24 packs two values: the low three bits hold the colour count and the bits above them a
    // grey code, so one colour without grey levels is 0 * 8 + 1.
    golden.u8(Body + 24, 0 * 8 + 1).u8(Body + 25, 1).u8(Body + 26, 20).u8(Body + 27, 0);
    golden.u16(Body + 28, 0x8000);
    // An address field is six bytes wide, and a four-part address leaves the last two zero. The
    // fields follow each other as IP, mask and gateway.
    golden.raw(Body + 30, hex("C0 A8 01 85 00 00"));
    golden.raw(Body + 36, hex("FF FF FF 00 00 00"));
    golden.raw(Body + 42, hex("C0 A8 01 01 00 00"));
    golden.u16(Body + 48, 5050);
    golden.u16(Body + 66, 0);
    return golden;
}

class SCFBinaryFileTest : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        // A new sign has scan set index -1, which MakeBuffer refuses, so the tests need a stored
        // set chosen first.
        sign.SetScanSetIndex(0);
    }

    QByteArray make(bool colony = false)
    {
        // Values are checked while the buffer is made, so a refused sign shows as a QvError thrown
        // out of this call.
        SCFBinaryFile file(sign, colony);
        return contentOf(*file.MakeBuffer());
    }

    TMonitorInfo sign;
};

} // namespace

TEST_F(SCFBinaryFileTest, DefaultSignOnTheDefaultNetwork)
{
    EXPECT_EQ(make(), defaultImage().bytes());
}

TEST_F(SCFBinaryFileTest, FullColourGreySignOnAColonyCard)
{
    sign.SetColorMode(2);
    sign.SetGreyLevel(2);
    // Byte 24 is 0x43 = 8 * 8 + 3: grey code 8 above a colour count of 3. The colony card adds
    // 0x0400 to the default control word 0x8000, which gives 00 84 with the low byte first.
    EXPECT_EQ(make(true).mid(Body + 16, 14), hex("00 04 80 00 10 04 08 00 43 01 14 00 00 84"));
}

TEST_F(SCFBinaryFileTest, ScanSetValuesComeFromTheStoreAtTheSignsIndex)
{
    const TScanSetInfo other = TScanSetInfo::Create(QStringLiteral("other"), 2, 8, 16, 0x0003, 1, 1, false);
    ASSERT_TRUE(store().SaveScanSetInfo(other, -1, TSystemConfigHandler::ssmAdd));
    sign.SetScanSetIndex(1);
    const QByteArray image = make();
    // The order in the file is not that of Create's arguments: 2, 8, 16 are written as 8, 2, 16.
    // The word 0x0003 follows at offset 28, low byte first.
    EXPECT_EQ(image.mid(Body + 20, 3), hex("08 02 10"));
    EXPECT_EQ(image.mid(Body + 27, 3), hex("01 03 00"));
    EXPECT_EQ(image.mid(Body + 66, 2), hex("01 00"));
}

TEST_F(SCFBinaryFileTest, AnIndexTheStoreDoesNotHoldIsRefused)
{
    for (int index : {-1, 1, 7}) {
        TMonitorInfo unknown;
        ASSERT_EQ(unknown.ScanSetIndex(), -1);
        if (index >= 0) {
            // SetScanSetIndex itself turns unknown indexes into 0; a scan set
            // deleted after the sign chose it leaves such an index behind.
            const TScanSetInfo extra = TScanSetInfo::Create(QStringLiteral("gone"), 1, 1, 1, 0, 0, 1, false);
            // Index 7 needs eight stored sets before the sign will accept it.
            while (store().ScanSets().size() <= index)
                ASSERT_TRUE(store().SaveScanSetInfo(extra, -1, TSystemConfigHandler::ssmAdd));
            unknown.SetScanSetIndex(index);
            // Deleting at position 1 until one set is left takes the chosen one away, while the
            // sign keeps its index.
            while (store().ScanSets().size() > 1)
                ASSERT_TRUE(store().SaveScanSetInfo(extra, 1, TSystemConfigHandler::ssmDelete));
        }
        SCFBinaryFile file(unknown, false);
        expectQvError([&] { file.MakeBuffer(); },
                      QStringLiteral("显示屏的扫描设置 %1 不存在。").arg(index), "index " + std::to_string(index));
    }
}

TEST_F(SCFBinaryFileTest, AnAddressThatIsNotANumberIsRefused)
{
    // The cases cover a letter, missing parts, a part too large for a byte and a negative one.
    for (const char *address : {"192.168.1.x", "", "192.168..1", "300.1.1.1", "-1.0.0.0"}) {
        sign.CommunicationParameter().NetWorkParameter().SetIp(QString::fromLatin1(address));
        expectQvError([&] { make(); }, QStringLiteral("网络地址“%1”无效。").arg(QString::fromLatin1(address)), address);
    }
}

TEST_F(SCFBinaryFileTest, ShortAddressesFillTheFirstBytesOnly)
{
    // Two parts fill two bytes and leave four zero; of the mask's seven parts the seventh is
    // dropped, as the field holds six.
    sign.CommunicationParameter().NetWorkParameter().SetGateway(QStringLiteral("10.1"));
    sign.CommunicationParameter().NetWorkParameter().SetMask(QStringLiteral("1.2.3.4.5.6.7"));
    const QByteArray image = make();
    EXPECT_EQ(image.mid(Body + 36, 6), hex("01 02 03 04 05 06"));
    EXPECT_EQ(image.mid(Body + 42, 6), hex("0A 01 00 00 00 00"));
}

TEST_F(SCFBinaryFileTest, SignValuesThatWouldWrapAreRefused)
{
    // As a byte 256 would wrap to 0, and as a 16-bit word 70000 would become 4464. The blanking is
    // put back in between so that the second refusal is due to the width alone.
    sign.LineBlanking = 256;
    EXPECT_THROW(make(), QvError);
    sign.LineBlanking = 20;
    sign.Width = 70000;
    EXPECT_THROW(make(), QvError);
}

TEST_F(SCFBinaryFileTest, ReadsBackWhatItWrote)
{
    const TScanSetInfo stored = TScanSetInfo::Create(QStringLiteral("mine"), 3, 32, 4, 0x0101, 2, 2, false);
    ASSERT_TRUE(store().SaveScanSetInfo(stored, -1, TSystemConfigHandler::ssmAdd));
    sign.Width = 256;
    sign.Height = 64;
    sign.SetColorMode(1);
    sign.SetGreyLevel(1);
    sign.DotFrequency = 3;
    sign.LineBlanking = 40;
    sign.InterlaceControl = 1;
    sign.SetScanSetIndex(1);
    TNetWorkParameterInfo &network = sign.CommunicationParameter().NetWorkParameter();
    network.SetIp(QStringLiteral("10.0.0.5"));
    network.SetMask(QStringLiteral("255.255.0.0"));
    network.SetGateway(QStringLiteral("10.0.0.1"));
    // A port above 32767 also shows that the word is read back unsigned.
    network.SetPort(40000);

    for (bool colony : {false, true}) {
        const QByteArray image = make(colony);
        TMonitorInfo copy;
        // The reader is built with colony false for both images: the scan set has to be found
        // again from the stored values even when the colony bit is set in the bytes.
        SCFBinaryFile(copy, false).LoadFromBytes(image);
        EXPECT_EQ(copy.Width, 256);
        EXPECT_EQ(copy.Height, 64);
        EXPECT_EQ(copy.ColorMode(), 1);
        EXPECT_EQ(copy.GreyLevel(), 1);
        EXPECT_EQ(copy.DotFrequency, 3);
        EXPECT_EQ(copy.LineBlanking, 40);
        EXPECT_EQ(copy.InterlaceControl, 1);
        const TNetWorkParameterInfo &read = copy.CommunicationParameter().NetWorkParameter();
        EXPECT_EQ(read.Ip(), QStringLiteral("10.0.0.5"));
        EXPECT_EQ(read.Mask(), QStringLiteral("255.255.0.0"));
        EXPECT_EQ(read.Gateway(), QStringLiteral("10.0.0.1"));
        EXPECT_EQ(read.Port(), 40000);
        EXPECT_EQ(copy.ScanSetIndex(), 1) << "the colony bit is not part of the scan set; colony " << colony;
        EXPECT_EQ(store().ScanSets().size(), 2) << "no unknown scan set was added";
    }
}

TEST_F(SCFBinaryFileTest, UnknownGreyCodeReadsAsNoGreyLevels)
{
    GoldenRecord image = defaultImage();
    // 0x13 is 2 * 8 + 3: three colours, which is colour mode 2, and the unknown grey code 2. The
    // sign starts at grey level 2, so a load that skipped the field would be noticed.
    image.u8(Body + 24, 0x13);
    sign.SetGreyLevel(2);
    SCFBinaryFile(sign, false).LoadFromBytes(image.bytes());
    EXPECT_EQ(sign.ColorMode(), 2);
    EXPECT_EQ(sign.GreyLevel(), 0);
}

TEST_F(SCFBinaryFileTest, ColourBitsOutsideOneToThreeAreRejectedBeforeTheSignChanges)
{
    // Only the low three bits count: 0x28 has grey bits set, yet its colour count is 0.
    for (std::uint8_t colors : {0x00, 0x04, 0x07, 0x28}) {
        GoldenRecord image = defaultImage();
        image.u16(Body + 16, 64).u8(Body + 24, colors);
        expectQvError([&] { SCFBinaryFile(sign, false).LoadFromBytes(image.bytes()); },
                      QStringLiteral("控制卡参数中的颜色数 %1 无效。").arg(colors & 7), std::to_string(colors));
        EXPECT_EQ(sign.Width, 1024);
    }
}

TEST_F(SCFBinaryFileTest, AShortBodyLeavesTheSignAsItWas)
{
    GoldenRecord image = defaultImage();
    image.u16(Body + 16, 64);
    // 60 bytes keep the changed width but lose the fields at the end, so the width may be stored
    // only after the whole body has been read.
    expectQvError([&] { SCFBinaryFile(sign, false).LoadFromBytes(image.bytes().left(60)); },
                  IBuffer::rangeErrorText());
    EXPECT_EQ(sign.Width, 1024);
}

TEST_F(SCFBinaryFileTest, MessagesInEnglish)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    ASSERT_EQ(english.handler().GetCurrentLanguageCode(), QStringLiteral("en"));

    sign.LineBlanking = 300;
    expectQvError([&] { make(); },
                  QStringLiteral("The card value LineBlanking is 300, outside the range 0 to 255 that the card accepts."));
    // Each value is put right before the next one is broken, so that a single error can be the one
    // reported.
    sign.LineBlanking = 20;
    sign.CommunicationParameter().NetWorkParameter().SetIp(QStringLiteral("a.b"));
    expectQvError([&] { make(); }, QStringLiteral("The network address 'a.b' is not valid."));
    GoldenRecord image = defaultImage();
    image.u8(Body + 24, 0);
    expectQvError([&] { SCFBinaryFile(sign, false).LoadFromBytes(image.bytes()); },
                  QStringLiteral("The colour count 0 in the card's parameters is not valid."));
    TMonitorInfo unplaced;
    expectQvError([&] { SCFBinaryFile(unplaced, false).MakeBuffer(); },
                  QStringLiteral("The screen's scan set -1 does not exist."));
}
