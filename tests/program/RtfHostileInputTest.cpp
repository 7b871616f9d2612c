// Malformed and hostile RTF: read without a crash or a hang, keeping what
// can be kept. The seed corpus of the reader's fuzz target runs here too.
#include "QvError.h"
#include "RtfReader.h"
#include "RtfTestSupport.h"
#include "RtfWriter.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include <cstdint>

using namespace RtfTestSupport;

// The fuzz target of the reader (fuzz/rtf_reader_fuzz.cpp), linked into this
// suite: it reads, writes and reads again, and aborts on a broken property.
int fuzzRtfReader(const std::uint8_t *data, std::size_t size);

namespace {

void readWriteRead(const QByteArray &data)
{
    fuzzRtfReader(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
}

struct HostileCase
{
    const char *name;
    QByteArray rtf;
    const char16_t *text; // what must be read
};

class RtfHostileInput : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(RtfHostileInput, ReadsWhatCanBeRead)
{
    const auto document = read(GetParam().rtf);
    EXPECT_EQ(document->toPlainText(), QString::fromUtf16(GetParam().text));
    readWriteRead(GetParam().rtf);
}

QByteArray nested(int depth, const QByteArray &inner)
{
    return QByteArray(depth, '{') + inner + QByteArray(depth, '}');
}

QByteArray bigPng()
{
    QImage image(20000, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    return pngHex(image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfHostileInput,
    ::testing::Values(
        // Groups beyond the depth limit keep their text; the document goes on.
        HostileCase{"DeepNesting", "{\\rtf1 a" + nested(100000, "kept") + "b}", u"akeptb"},
        HostileCase{"DeepNestingNeverClosed", "{\\rtf1 a" + QByteArray(100000, '{') + "kept", u"akept"},
        HostileCase{"StrayClosingBraces", "{\\rtf1 a}}}}b", u"a"},
        HostileCase{"TruncatedInEscape", "{\\rtf1 a\\'d", u"a"},
        HostileCase{"TruncatedAfterBackslash", "{\\rtf1 a\\", u"a"},
        HostileCase{"TruncatedInPicture", "{\\rtf1 a{\\pict\\pngblip 89504e47", u"a"},
        HostileCase{"TruncatedAfterAWholePicture", "{\\rtf1 a{\\pict\\pngblip " + pngHex(sampleImage()), u"a\uFFFC"},
        HostileCase{"HugeBinary", "{\\rtf1 a\\bin2147483647 lost}", u"a"},
        HostileCase{"HugerBinaryNumber", "{\\rtf1 a\\bin99999999999999999999 lost}", u"a"},
        HostileCase{"NegativeBinary", "{\\rtf1 a\\bin-5 b}", u"ab"},
        HostileCase{"HugeNumbers",
                    "{\\rtf1\\fs99999999999\\expndtw-99999999999\\sl-2147483648\\li99999999999 "
                    "\\u99999999?\\uc99999999 \\u20013 lost}",
                    u"中"},
        HostileCase{"PictureTooLargeIsDropped", "{\\rtf1 a{\\pict\\pngblip " + bigPng() + "}b}", u"ab"},
        HostileCase{"DeviceBitmapTooLarge",
                    "{\\rtf1 a{\\pict\\wbitmap0\\picw100000\\pich100000\\wbmbitspixel32 00}b}", u"ab"},
        HostileCase{"DibWithLyingHeader", "{\\rtf1 a{\\pict\\dibitmap0 28000000ffffff7fffffff7f01002000}b}", u"ab"},
        HostileCase{"PictureInsidePicture", "{\\rtf1 a{\\pict\\pngblip{\\pict 00}00}b}", u"ab"},
        HostileCase{"DecreasingCellEdges",
                    "{\\rtf1\\trowd\\cellx500\\cellx500\\cellx100\\pard\\intbl a\\cell b\\cell c\\cell\\row}",
                    u"\na\nb\nc\n"},
        HostileCase{"CellsWithoutRowsOrDefinitions", "{\\rtf1 a\\cell\\row\\row\\cell b\\par}", u"\na\n\nb"}),
    [](const auto &info) { return std::string(info.param.name); });

// Groups nested beyond the limit keep their text in the formatting of the
// deepest group kept; formatting and destinations of their own are dropped,
// and the reading says so, for the user to be told.
struct DeepCase
{
    const char *name;
    QByteArray rtf;
    const char16_t *text;
    bool flattened;
};

class RtfDeepGroups : public ::testing::TestWithParam<DeepCase>
{
};

TEST_P(RtfDeepGroups, KeepTheirTextAndAreReported)
{
    QTextDocument document;
    EXPECT_EQ(RtfReader::read(GetParam().rtf, document).flattenedDeepGroups, GetParam().flattened);
    EXPECT_EQ(document.toPlainText(), QString::fromUtf16(GetParam().text));
    EXPECT_EQ(RtfReader::flattensDeepGroups(QString::fromLatin1(GetParam().rtf)), GetParam().flattened);
}

// Inside the document group, `levels` more groups: `levels` + 1 deep.
QByteArray deep(int levels, const QByteArray &inner)
{
    return "{\\rtf1 " + nested(levels, inner) + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfDeepGroups,
    ::testing::Values(
        DeepCase{"AtTheLimit", deep(RtfReader::MaxGroupDepth - 1, "x"), u"x", false},
        DeepCase{"OneLevelBeyond", deep(RtfReader::MaxGroupDepth, "x"), u"x", true},
        DeepCase{"TenThousandLevels", deep(10000, "Hello\\par \\u20013?\\tab!"), u"Hello\n中\t!", true},
        DeepCase{"DestinationsThereAreSkipped",
                 deep(300, "a{\\*\\unknown hidden{deeper}}{\\fonttbl{\\f0 Arial;}}{\\pict\\pngblip 00}b"), u"ab",
                 true},
        DeepCase{"SiblingsAfterASkippedOneAreKept", deep(300, "{\\*\\x no}{yes}"), u"yes", true},
        DeepCase{"InsideASkippedDestinationNothingIsLost", "{\\rtf1 {\\*\\unknown " + nested(300, "x") + "}y}", u"y",
                 false},
        DeepCase{"FewBracesNeedNoReading", "{\\rtf1 {\\b x}}", u"x", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtfDeepGroups, TheirTextTakesTheFormattingOfTheDeepestGroupKept)
{
    const int kept = RtfReader::MaxGroupDepth - 1;
    const auto document = read(deep(kept - 1, "{\\b bold " + nested(50, "\\i still only bold") + " bold}"));
    QTextCursor cursor(document.get());
    cursor.setPosition(QStringLiteral("bold still").size());
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(cursor.charFormat().fontItalic());
    EXPECT_EQ(document->toPlainText(), QStringLiteral("bold still only bold bold"));
}

TEST(RtfHostileInput, EveryPrefixOfARichDocumentReads)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\sl-300\\slmult0\\cf1\\'d6\\'d0\\u25991?"
                           "\\par\\trowd\\clvmgf\\clbrdrt\\brdrs\\brdrw15\\cellx1000\\cellx2000\\pard\\intbl a\\cell b"
                           "\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\cell c\\cell\\row"
                           "{\\pict\\pngblip\\picwgoal300 " +
                           pngHex(sampleImage()) + "}{\\field{\\*\\fldinst x}{\\fldrslt y}}\\par}";
    // Quietly: a picture cut short is dropped, not handed to a decoder that
    // reports it on the error stream.
    testing::internal::CaptureStderr();
    for (qsizetype length = 5; length <= rtf.size(); ++length)
        readWriteRead(rtf.left(length));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RtfHostileInput, GarbageAfterTheHeaderReads)
{
    QRandomGenerator random(20240601);
    for (int i = 0; i < 200; ++i) {
        QByteArray data = "{\\rtf1 ";
        for (int n = 0; n < 2000; ++n) {
            // Mostly the characters RTF gives meaning to, so the garbage reaches the parser's corners.
            static const char special[] = "{}\\'*0123456789abcdefghijklmnopqrstuvwxyz- ;";
            data += random.bounded(4) == 0 ? char(random.bounded(256)) : special[random.bounded(int(sizeof special) - 1)];
        }
        readWriteRead(data);
    }
}

TEST(RtfHostileInput, TooManyColumnsKeepTheirText)
{
    QByteArray rtf = "{\\rtf1\\trowd";
    for (int i = 1; i <= 200; ++i)
        rtf += "\\cellx" + QByteArray::number(i * 100);
    rtf += "\\pard\\intbl ";
    for (int i = 0; i < 200; ++i)
        rtf += "c" + QByteArray::number(i) + "\\cell ";
    rtf += "\\row}";
    const auto document = read(rtf);
    const QList<QTextTable *> found = tables(*document);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->columns(), 64);
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("c199")));
}

TEST(RtfHostileInput, VeryLongTableGoesOnAsANewTable)
{
    QByteArray rtf = "{\\rtf1\\trowd\\cellx1000";
    for (int i = 0; i < 1001; ++i)
        rtf += "\\pard\\intbl r" + QByteArray::number(i) + "\\cell\\row";
    rtf += "}";
    const auto document = read(rtf);
    const QList<QTextTable *> found = tables(*document);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->rows() + found[1]->rows(), 1001);
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("r1000")));
}

TEST(RtfHostileInput, NotRtfIsRefusedWhateverFollows)
{
    for (const char *hex : {"7d7d7d7b5c72746631207d", // "}}}{\rtf1 }"
                            "007b5c727466317d",       // a zero byte first
                            "7b5c7274",               // "{\rt"
                            "fffe7b005c00720074006600"}) { // UTF-16
        const QByteArray data = QByteArray::fromHex(hex);
        QTextDocument document;
        EXPECT_THROW(RtfReader::read(data, document), QvError) << hex;
    }
}

// The seed corpus of the fuzz target, so that every test run checks it.
TEST(RtfCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_RTF_CORPUS), 12, readWriteRead);
}

} // namespace
