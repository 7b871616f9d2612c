/*
 * Compares text in code page 936 with literal bytes in both directions, for strings of free length
 * and for fields of a fixed width. The fixed-width table covers encoding only; reading such a
 * field back has its own test at the end.
 */
#include "AnsiCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::hex;

TEST(AnsiCodec, EncodesChineseInCodePage936)
{
    EXPECT_EQ(AnsiCodec::encode(QStringLiteral("显示屏1")), hex("CF D4 CA BE C6 C1 31"));
    EXPECT_EQ(AnsiCodec::decode(hex("CF D4 CA BE C6 C1 31")), QStringLiteral("显示屏1"));
}

TEST(AnsiCodec, ReplacesUnrepresentableCharactersWithQuestionMark)
{
    // The emoji is one character but two UTF-16 units in a QString; it must give one question
    // mark, not two.
    EXPECT_EQ(AnsiCodec::encode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

TEST(AnsiCodec, DecodingIsLenient)
{
    // A lead byte without its trail byte must not throw or stop the text.
    const QString text = AnsiCodec::decode(hex("31 CF"));
    EXPECT_TRUE(text.startsWith(QLatin1Char('1')));
}

struct FixedCase
{
    const char16_t *text;
    int width;
    const char *bytes;
};

class AnsiFixedField : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P(AnsiFixedField, CutsAtCharacterBoundaryAndZeroFills)
{
    const FixedCase &c = GetParam();
    const QByteArray field = AnsiCodec::encodeFixed(QString::fromUtf16(c.text), c.width);
    EXPECT_EQ(field, hex(c.bytes));
}

// Width 7 is filled exactly, so that field has no closing zero; width 8 leaves room for one.
INSTANTIATE_TEST_SUITE_P(Cases, AnsiFixedField,
                         ::testing::Values(FixedCase{u"显示屏1", 8, "CF D4 CA BE C6 C1 31 00"},
                                           FixedCase{u"显示屏1", 7, "CF D4 CA BE C6 C1 31"},
                                           // 5 bytes cannot hold the third character: it is dropped whole.
                                           FixedCase{u"显示屏", 5, "CF D4 CA BE 00"},
                                           FixedCase{u"ab", 4, "61 62 00 00"},
                                           FixedCase{u"", 2, "00 00"}));

TEST(AnsiCodec, DecodeFixedStopsAtFirstZero)
{
    // The zero ends the text after CF D4, so BE C6 is ignored.
    const QByteArray field = hex("CF D4 00 BE C6");
    EXPECT_EQ(AnsiCodec::decodeFixed(field.constData(), field.size()), QStringLiteral("显"));
    // With no zero in the field, its size ends the text.
    const QByteArray full = hex("61 62");
    EXPECT_EQ(AnsiCodec::decodeFixed(full.constData(), full.size()), QStringLiteral("ab"));
}
