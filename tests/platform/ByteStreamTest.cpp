/*
 * Checks the writer against literal bytes and the reader against the writer's output, then the
 * limits: a read, count or seek beyond the data has to throw QvError. The message of that error is
 * the one the reader was constructed with.
 */
#include "ByteStream.h"
#include "QvError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::hex;

TEST(ByteStream, WritesLittleEndian)
{
    ByteWriter w;
    w.u8(1);
    w.u16(0x0203);
    w.i32(-2);
    w.u64(0x0102030405060708ULL);
    EXPECT_EQ(w.data(), hex("01 03 02 FE FF FF FF 08 07 06 05 04 03 02 01"));
}

TEST(ByteStream, RoundTripsEveryType)
{
    ByteWriter w;
    w.i8(-5);
    w.i16(-300);
    w.u32(0xDEADBEEF);
    w.i64(-1234567890123LL);
    w.f32(1.5f);
    w.f64(-2.25);
    // The text takes six of the ten bytes; the reader must step over the padding too, or the next
    // field would start early.
    w.fixedAnsi(QStringLiteral("显示屏"), 10);
    w.fixedUtf16(QStringLiteral("宋体"), 4);

    ByteReader r(w.data(), QStringLiteral("bad"));
    EXPECT_EQ(r.i8(), -5);
    EXPECT_EQ(r.i16(), -300);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.i64(), -1234567890123LL);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -2.25);
    EXPECT_EQ(r.fixedAnsi(10), QStringLiteral("显示屏"));
    EXPECT_EQ(r.fixedUtf16(4), QStringLiteral("宋体"));
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteStream, ReadingPastTheEndRaisesTheReadersError)
{
    const QByteArray data = hex("01 02 03");
    ByteReader r(data, QStringLiteral("Comm.ErrorProjectFile"));
    r.u16();
    try {
        r.u16();
        FAIL() << "expected an error";
    } catch (const QvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Comm.ErrorProjectFile"));
    }
    EXPECT_EQ(r.position(), 2) << "a failed read must not move the position";
}

TEST(ByteStream, CheckedCountRejectsNegativeAndOversizedCounts)
{
    const QByteArray data(8, '\0');
    ByteReader r(data, QStringLiteral("bad"));
    EXPECT_EQ(r.checkedCount(8), 8);
    // The second argument is the size of one element: 2 × 4 fills the 8 bytes exactly, while 3 × 4
    // = 12 below does not fit.
    EXPECT_EQ(r.checkedCount(2, 4), 2);
    EXPECT_THROW(r.checkedCount(-1), QvError);
    EXPECT_THROW(r.checkedCount(9), QvError);
    EXPECT_THROW(r.checkedCount(3, 4), QvError);
    // In signed 32 bits this product would wrap to -4 and pass as small enough.
    EXPECT_THROW(r.checkedCount(0xFFFFFFFFLL, 4), QvError);
    EXPECT_THROW(r.bytes(-1), QvError);
    EXPECT_THROW(r.seek(9), QvError);
}

TEST(ByteStream, PatchOverwritesAnEarlierValue)
{
    ByteWriter w;
    w.i32(0);
    w.u8(7);
    // Replaces bytes 0 to 3 in place; the 07 after them stays.
    w.patchI32(0, 0x11223344);
    EXPECT_EQ(w.data(), hex("44 33 22 11 07"));
}
