/*
 * Checks the part that card files have in common, using a file kind whose body each test supplies
 * as a function. MakeBuffer puts the ten-byte header in front, runs the body and refuses one that
 * does not fill the declared length; LoadFromBytes hands the bytes after the header to ReadBody.
 * The helpers for offsets, word lists and pages are called from inside such a body, because they
 * work on the buffer being written. The last test checks that a build context takes its settings
 * from the sign and not from the shared colour filter.
 */
#include "BinaryFileBase.h"
#include "BuildContext.h"
#include "BufferFactory.h"
#include "BufferManager.h"
#include "CardFileTestSupport.h"
#include "TestSupport.h"
#include "uColorFilter.h"
#include "uMonitorInfo.h"

#include <gtest/gtest.h>

#include <functional>

using TestSupport::hex;

namespace {

// A card file kind whose body the test writes.
class FakeFile : public BinaryFileBase
{
public:
    // `length` is the size of the body without the header.
    FakeFile(std::int64_t length, std::function<void(IBuffer &)> body)
        : BinaryFileBase("TST", length), body(std::move(body))
    {
    }

    // Can be replaced after construction, which a body needs when it calls methods of the very
    // file it belongs to.
    std::function<void(IBuffer &)> body;
    QByteArray readBack;

protected:
    void WriteBody(IBuffer &buffer) override { body(buffer); }
    void ReadBody(IBuffer &buffer) override { readBack = buffer.GetBytes(buffer.Remaining()); }
};

QByteArray contentOf(const IBuffer &buffer)
{
    return BufferManager::BufferToBytes(buffer);
}

} // namespace

TEST(BinaryFileBase, HeaderHoldsTagVersionAndTotalLength)
{
    FakeFile file(300, [](IBuffer &b) { b.PutBytes(QByteArray(300, '\x5A'), 0, false, 300); });
    const auto buffer = file.MakeBuffer();
    EXPECT_EQ(buffer->Size(), 310);
    EXPECT_EQ(buffer->Position(), 310);
    EXPECT_FALSE(buffer->BigEndian());
    // The tag, the version byte 01 and the total of 310, which is 0x136 and is stored low byte
    // first as 36 01 00 00.
    EXPECT_EQ(contentOf(*buffer).left(10), hex("54 53 54 01 36 01 00 00 00 00"));
}

TEST(BinaryFileBase, ABodyOfAnotherLengthThanDeclaredIsRefused)
{
    // Four bytes are written where eight were declared.
    FakeFile shortBody(8, [](IBuffer &b) { b.PutInt(1); });
    EXPECT_THROW(shortBody.MakeBuffer(), QvError);
}

TEST(BinaryFileBase, TooLargeABodyIsRefusedBeforeAllocating)
{
    bool written = false;
    // The body alone would just fit; the ten header bytes push the total to 51200010.
    FakeFile huge(BufferFactory::MaxCapacity, [&](IBuffer &) { written = true; });
    try {
        huge.MakeBuffer();
        FAIL() << "no error";
    } catch (const QvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("分配缓冲容量 51200010 字节超过所允许最大缓冲长度 51200000 字节。"));
    }
    EXPECT_FALSE(written);
}

TEST(BinaryFileBase, PatchOffsetStoresThePositionAndKeepsSize)
{
    const auto buffer = BufferFactory::allocateLittleEndian(64);
    buffer->PutBytes(QByteArray(12, '\0'), 0, false, 12);
    buffer->PutInt(0);
    buffer->PutBytes(QByteArray(14, '\x11'), 0, false, 14);
    // 12 + 4 + 14 bytes have been written, so the placeholder at 12 receives 30, which is 0x1E.
    // The position stays at the end and writing can go on.
    BinaryFileBase::PatchOffset(*buffer, 12);
    EXPECT_EQ(buffer->Size(), 30);
    EXPECT_EQ(buffer->Position(), 30);
    EXPECT_EQ(contentOf(*buffer).mid(12, 4), hex("1E 00 00 00"));
}

TEST(BinaryFileBase, MatrixWordsFollowTheFilesWordOrder)
{
    const struct { std::uint8_t bigEndianWords; const char *bytes; } cases[] = {{1, "12 34 AB CD"}, {0, "34 12 CD AB"}};
    for (const auto &c : cases) {
        FakeFile file(4 + 2, nullptr);
        file.body = [&](IBuffer &b) {
            // The empty list in the middle adds nothing, so two words come out next to each other.
            file.WriteWordLists(b, {{0x1234}, {}, {0xABCD}});
            b.PutWord(0x0102);
        };
        file.SetBigEndianWords(c.bigEndianWords);
        const QByteArray bytes = contentOf(*file.MakeBuffer());
        EXPECT_EQ(bytes.mid(4, 4), hex("10 00 00 00")) << "the header stays little-endian";
        EXPECT_EQ(bytes.mid(10, 4), hex(c.bytes));
        EXPECT_EQ(bytes.mid(14, 2), hex("02 01")) << "other fields stay little-endian";
    }
}

TEST(BinaryFileBase, WritePagesPatchesEachPageOffset)
{
    const TUInt16DynArrays pages{{0x0001}, {0x0002, 0x0003}};
    const QList<SHOWPARAEXDCB> showExs{InitShowParaEx(1, 2), InitShowParaEx(3, 4)};
    // Two 4-byte offsets, then one word and its 8-byte size record, then two words and their size
    // record.
    FakeFile file(8 + 2 + 8 + 4 + 8, nullptr);
    file.body = [&](IBuffer &b) {
        QList<int> offsets;
        for (int i = 0; i < 2; ++i) {
            offsets.append(b.Position());
            b.PutInt(0);
        }
        file.WritePages(b, offsets, &showExs, pages);
    };
    const QByteArray bytes = contentOf(*file.MakeBuffer());
    // The first page starts after the header and both offsets, at 10 + 8 = 18 or 0x12. The second
    // starts 2 + 8 bytes later, at 28 or 0x1C.
    QByteArray expected = hex("12 00 00 00  1C 00 00 00");
    expected += hex("01 00") + hex("01 00 02 00 00 00 00 00");
    expected += hex("02 00 03 00") + hex("03 00 04 00 00 00 00 00");
    EXPECT_EQ(bytes.mid(10), expected);
}

TEST(BinaryFileBase, LoadFromBytesReadsTheBodyAfterTheHeader)
{
    FakeFile file(4, [](IBuffer &) {});
    // The length field holds 0x0E, 14 bytes: the header and a body of four.
    file.LoadFromBytes(hex("54 53 54 01 0E 00 00 00 00 00 01 02 03 04"));
    EXPECT_EQ(file.readBack, hex("01 02 03 04"));
}

TEST(BinaryFileBase, LoadFromBytesRefusesAnImageLargerThanItsBuffer)
{
    FakeFile file(4, [](IBuffer &) {});
    // 300 bytes are far more than the 14 that a four-byte body needs with its header.
    EXPECT_THROW(file.LoadFromBytes(QByteArray(300, '\0')), QvError);
}

using BuildContextTest = CardFileTest;

TEST_F(BuildContextTest, TakesWordOrderColoursAndWordLayoutFromTheSign)
{
    TMonitorInfo sign;
    sign.SetColorMode(2);
    sign.SetGreyLevel(0);
    sign.SetThreshold(40);
    sign.Gamma = 2.5f;
    TColorFilter &shared = GetColorFilter();
    // Set differently from the sign on purpose, so that a context reading the shared filter would
    // show 3 colours and a threshold of 28.
    shared.SetColorMode(1, 0); // another display selected since
    shared.SetThreshold(28);

    const BuildContext both(sign, BuildContext::BothWordOrders);
    // With both variants requested the word order starts at 0, low byte first.
    EXPECT_EQ(both.Files().MakeBothVariants, 1);
    EXPECT_EQ(both.Files().BigEndianWords, 0);
    EXPECT_EQ(both.ColorFilter().OutputPalette().size(), 7) << "the full-colour palette of the sign";
    EXPECT_EQ(both.ColorFilter().Threshold(), 40);
    EXPECT_EQ(both.ColorCount(), 3);
    EXPECT_EQ(both.WordLayout(3).Gamma, 2.5f);
    EXPECT_EQ(shared.OutputPalette().size(), 3) << "the shared filter is left as it was";
    EXPECT_EQ(shared.Threshold(), 28);

    for (const char *model : {"M7", "M8"}) {
        sign.SetColorMode(0);
        sign.ControlCardInfo().SetModel(QString::fromLatin1(model));
        const BuildContext build(sign, BuildContext::CardWordOrder);
        EXPECT_EQ(build.Files().MakeBothVariants, 0);
        // With a single variant the model decides: M7 takes words high byte first, M8 low byte
        // first.
        EXPECT_EQ(build.Files().BigEndianWords, QByteArray(model) == "M7" ? 1 : 0) << model;
        EXPECT_EQ(build.ColorCount(), 1);
    }
}
