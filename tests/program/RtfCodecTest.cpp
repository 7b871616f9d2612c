// Reading RTF into a QTextDocument and writing it back: the rich-edit
// control's own style, word-processor exports, code pages, tables, pictures.
#include "RtfReader.h"
#include "RtfTestSupport.h"
#include "RtfWriter.h"

#include "QvError.h"

#include <QTextBlock>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace RtfTestSupport;

namespace {

// Counts the paragraphs inside table cells as well. A number past the end gives an invalid block,
// whose text is empty.
QTextBlock blockAt(const QTextDocument &document, int index)
{
    return document.findBlockByNumber(index);
}

// A fragment is a stretch of text in one character format, so the number of fragments also shows
// whether the reader broke a run without need.
QList<QTextFragment> fragments(const QTextBlock &block)
{
    QList<QTextFragment> list;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        list.append(it.fragment());
    return list;
}

// The first family named, or an empty string when the format sets none.
QString family(const QTextCharFormat &format)
{
    return format.fontFamilies().toStringList().value(0);
}

// The text with no-break spaces and line separators kept.
QString plainText(const QByteArray &rtf)
{
    return read(rtf)->toRawText();
}

// A document as the rich-edit control writes it: code page 936 text, colours,
// sizes, centring, exact line spacing, character spacing, a table with a
// vertical merge and a PNG picture.
QByteArray controlStyleRtf()
{
    // Lengths are in twips, 15 to a pixel at 96 dpi: a cell from \cellx1500 to \cellx3000 is 100
    // pixels wide. One space after a control word belongs to the word, so the second space before
    // "Yellow" is text. The tests find paragraphs by their position, so a paragraph added here
    // shifts what they look at.
    return QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
                      "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
                      "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}\r\n"
                      "\\viewkind4\\uc1\\pard\\qc\\sl-300\\slmult0\\cf1\\f0\\fs32\\expndtw40 \\'d6\\'d0\\'ce\\'c4"
                      "\\cf2\\f1\\fs24\\expndtw0  Yellow \\u8364?\\par\r\n"
                      "\\pard\\sb150\\sa75\\li300\\ri150\\fi-150\\cf3\\b\\i\\ul\\strike styled\\b0\\i0\\ulnone\\strike0"
                      "\\highlight1  marked\\highlight0\\par\r\n"
                      "\\trowd\\trgaph0\\trleft0\\clvmgf\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\cellx1500"
                      "\\clvertalc\\cellx3000\r\n"
                      "\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\row\r\n"
                      "\\trowd\\trgaph0\\trleft0\\clvmrg\\cellx1500\\cellx3000\r\n"
                      "\\pard\\intbl\\cell\\pard\\intbl C\\par D\\cell\\row\r\n"
                      "\\pard{\\pict\\pngblip\\picw2\\pich2\\picwgoal300\\pichgoal450\r\n") +
           pngHex(sampleImage()) + "}\\par\r\n}\r\n";
}

TEST(RtfReader, ControlStyleTextRunsKeepFontsSizesColoursAndSpacing)
{
    const auto document = read(controlStyleRtf());
    const QTextBlock first = blockAt(*document, 0);
    EXPECT_EQ(first.text(), QStringLiteral("中文 Yellow €"));
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(first.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_DOUBLE_EQ(first.blockFormat().lineHeight(), 20.0); // 300 twips at 96 dpi

    const QList<QTextFragment> runs = fragments(first);
    ASSERT_EQ(runs.size(), 2);
    const QTextCharFormat chinese = runs[0].charFormat();
    EXPECT_EQ(runs[0].text(), QStringLiteral("中文"));
    EXPECT_EQ(family(chinese), QStringLiteral("宋体"));
    // \fs counts half points: \fs32 is 16 points, and \fs24 below is 12.
    EXPECT_DOUBLE_EQ(chinese.fontPointSize(), 16.0);
    EXPECT_EQ(chinese.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(chinese.fontLetterSpacingType(), QFont::AbsoluteSpacing);
    // \expndtw40 is 40 twips, or 2.67 pixels between characters.
    EXPECT_DOUBLE_EQ(chinese.fontLetterSpacing(), 40.0 / 15);
    const QTextCharFormat latin = runs[1].charFormat();
    EXPECT_EQ(family(latin), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(latin.fontPointSize(), 12.0);
    EXPECT_EQ(latin.foreground().color(), QColor(255, 255, 0));
    // \expndtw0 has to take the property away, not store a spacing of zero; otherwise text that
    // went back to normal would differ from text that was never spaced.
    EXPECT_FALSE(latin.hasProperty(QTextFormat::FontLetterSpacing));
}

TEST(RtfReader, ControlStyleParagraphSpacingAndCharacterStyles)
{
    const auto document = read(controlStyleRtf());
    const QTextBlock second = blockAt(*document, 1);
    const QTextBlockFormat format = second.blockFormat();
    // In twips the paragraph has 150 above, 75 below, 300 left, 150 right and a first line of
    // -150; divided by 15 these are the five values here. The negative indent makes a hanging
    // first line.
    EXPECT_DOUBLE_EQ(format.topMargin(), 10.0);
    EXPECT_DOUBLE_EQ(format.bottomMargin(), 5.0);
    EXPECT_DOUBLE_EQ(format.leftMargin(), 20.0);
    EXPECT_DOUBLE_EQ(format.rightMargin(), 10.0);
    EXPECT_DOUBLE_EQ(format.textIndent(), -10.0);
    const QList<QTextFragment> runs = fragments(second);
    ASSERT_EQ(runs.size(), 2);
    const QTextCharFormat styled = runs[0].charFormat();
    EXPECT_EQ(styled.fontWeight(), QFont::Bold);
    EXPECT_TRUE(styled.fontItalic());
    EXPECT_TRUE(styled.fontUnderline());
    EXPECT_TRUE(styled.fontStrikeOut());
    EXPECT_EQ(styled.foreground().color(), QColor(0, 255, 0));
    // Tested as an absent property: the run before \highlight1 must carry no background at all,
    // not one that happens to look like the page.
    EXPECT_FALSE(styled.hasProperty(QTextFormat::BackgroundBrush));
    const QTextCharFormat marked = runs[1].charFormat();
    EXPECT_EQ(runs[1].text(), QStringLiteral(" marked"));
    EXPECT_FALSE(marked.fontUnderline());
    // Colour numbers count from the entry after the table's first semicolon, which stands for the
    // automatic colour, so \highlight1 is the red that \cf1 gives.
    EXPECT_EQ(marked.background().color(), QColor(255, 0, 0));
}

TEST(RtfReader, ControlStyleTableHasMergeWidthsBordersAndAlignment)
{
    const auto document = read(controlStyleRtf());
    const QList<QTextTable *> found = tables(*document);
    ASSERT_EQ(found.size(), 1);
    const QTextTable &table = *found.first();
    ASSERT_EQ(table.rows(), 2);
    ASSERT_EQ(table.columns(), 2);
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // The right edges 1500 and 3000 are positions, not widths; the reader has to subtract the edge
    // before, giving 1500 twips or 100 pixels for both columns.
    EXPECT_EQ(widths[0], QTextLength(QTextLength::FixedLength, 100));
    EXPECT_EQ(widths[1], QTextLength(QTextLength::FixedLength, 100));
    EXPECT_TRUE(table.format().borderCollapse());

    // The second row's first cell is marked \clvmrg, so it is covered, and asking for (1, 0) leads
    // to the cell that starts in row 0.
    const QTextTableCell merged = table.cellAt(1, 0);
    EXPECT_EQ(merged.row(), 0);
    EXPECT_EQ(table.cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(table.cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("A"));
    const QTextTableCellFormat bordered = table.cellAt(0, 0).format().toTableCellFormat();
    // \brdrw30 is 2 pixels. The RTF describes just the top border of this cell, so the left one
    // has to come out as 0.
    EXPECT_DOUBLE_EQ(bordered.topBorder(), 2.0);
    EXPECT_EQ(bordered.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(bordered.topBorderBrush().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(bordered.leftBorder(), 0.0);
    // \clvertalc stands before the second \cellx and so belongs to the second cell, not to the one
    // whose borders were described before it.
    EXPECT_EQ(table.cellAt(0, 1).format().verticalAlignment(), QTextCharFormat::AlignMiddle);

    // A cell holds every paragraph up to its \cell.
    const QTextTableCell last = table.cellAt(1, 1);
    EXPECT_EQ(last.firstCursorPosition().block().text(), QStringLiteral("C"));
    EXPECT_EQ(last.lastCursorPosition().block().text(), QStringLiteral("D"));
}

TEST(RtfReader, ControlStylePictureIsAnImageResourceAtItsGoalSize)
{
    const auto document = read(controlStyleRtf());
    // The picture is in the last block although a \par follows it: the \par that ends the document
    // opens no further paragraph.
    const QTextBlock pictureBlock = document->lastBlock();
    const QList<QTextFragment> runs = fragments(pictureBlock);
    ASSERT_EQ(runs.size(), 1);
    ASSERT_TRUE(runs[0].charFormat().isImageFormat());
    const QTextImageFormat format = runs[0].charFormat().toImageFormat();
    // The goal size, 300 × 450 twips, sets the size shown, 20 × 30 pixels. The stored image keeps
    // its own 2 × 2 pixels and is not scaled.
    EXPECT_DOUBLE_EQ(format.width(), 20.0);
    EXPECT_DOUBLE_EQ(format.height(), 30.0);
    const QImage image = imageResource(*document, format.name());
    ASSERT_EQ(image.size(), QSize(2, 2));
    // One pixel to the right and one below have different colours, so an image turned on its side
    // would fail here.
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
}

TEST(RtfCodec, ControlStyleDocumentSurvivesWriteAndRead)
{
    const auto document = read(controlStyleRtf());
    // Writes the document and reads the result into a new one, so a property that either half
    // loses makes the comparison fail.
    const auto again = roundTrip(*document);
    expectSameDocument(*document, *again);
    // A second round gives the same RTF: nothing drifts.
    EXPECT_EQ(RtfWriter::write(*again), RtfWriter::write(*document));
}

TEST(RtfWriter, WritesTheControlStyle)
{
    // The RTF goes through a QTextDocument first, so the strings looked for below are the writer's
    // own output and not the input passed along.
    const QByteArray rtf = RtfWriter::write(*read(controlStyleRtf()));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0")) << rtf.constData();
    // The font's name is encoded in code page 936 like the text, byte by byte, to keep the file
    // ASCII.
    EXPECT_TRUE(rtf.contains("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\red255\\green255\\blue0;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\sl-300\\slmult0")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\expndtw40")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\'d6\\'d0\\'ce\\'c4")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\clvmgf")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\pict\\pngblip\\picw2\\pich2\\picwgoal300\\pichgoal450")) << rtf.constData();
    // Where char is signed, bytes from 0x80 up are negative, which the first comparison catches;
    // where it is unsigned, the second does.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return c > 0 && c < 0x7F; }))
        << "RTF is plain ASCII";
    // Runs stay at the top level of the document group, as the control's
    // character-spacing edit needs: the only group in the body is the picture.
    EXPECT_EQ(rtf.mid(rtf.indexOf("\\viewkind4")).count('{'), 1) << rtf.constData();
}

// The rich-text maker recolours yellow to blue by searching the RTF text.
TEST(RtfWriter, ColourTableEntriesAreLiteralSoTheMakerCanReplaceThem)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat yellow;
    yellow.setForeground(QColor(255, 255, 0));
    cursor.insertText(QStringLiteral("yellow"), yellow);
    QString rtf = RtfWriter::writeText(document);
    // Stops the test here if the entry is spelled differently; replace() would then change nothing
    // without a word, and the failure would show up later as a wrong colour.
    ASSERT_TRUE(rtf.contains(QStringLiteral("\\red255\\green255\\blue0;")));
    rtf.replace(QStringLiteral("\\red255\\green255\\blue0"), QStringLiteral("\\red0\\green0\\blue255"));
    QTextDocument recoloured;
    RtfReader::readText(rtf, recoloured);
    EXPECT_EQ(fragments(recoloured.firstBlock()).value(0).charFormat().foreground().color(), QColor(0, 0, 255));
}

// RTF as a word processor exports it: fonts per character class, theme fonts,
// optional destinations, style sheet, document information, fields.
QByteArray wordProcessorRtf()
{
    return "{\\rtf1\\adeflang1025\\ansi\\ansicpg936\\uc2\\adeff31507\\deff0\\stshfdbch31505\\stshfloch31506"
           "\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose "
           "02020603050405020304}Times New Roman;}\r\n"
           "{\\fdbminor\\f31505\\fbidi \\fnil\\fcharset134\\fprq2{\\*\\panose 02010600030101010101}\\'cb\\'ce\\'cc\\'e5"
           "{\\*\\falt SimSun};}{\\fhiminor\\f31506\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose "
           "020f0502020204030204}Calibri;}}\r\n"
           "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
           "{\\*\\defchp \\fs21\\kerning2\\loch\\af31506\\hich\\af31506\\dbch\\af31505 }\r\n"
           "{\\stylesheet{\\qj \\li0\\ri0\\widctlpar\\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 \\fs21\\loch\\f31506"
           "\\hich\\af31506\\dbch\\af31505 \\snext0 Normal;}}\r\n"
           "{\\info{\\title Hidden title}{\\author Somebody}}{\\*\\rsidtbl \\rsid1234}\r\n"
           "{\\*\\xmlnstbl {\\xmlns1 http://schemas.example/}}\r\n"
           "\\pard\\plain \\ltrpar\\qj \\li0\\ri0\\widctlpar\\itap0 \\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 "
           "\\fs21\\lang1033\\langfe2052\\kerning2\\loch\\af31506\\hich\\af31506\\dbch\\af31505\\cgrid "
           "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1234 \\hich\\af31506\\dbch\\af31505\\loch\\f31506 Hello }"
           "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cf2\\insrsid1234 \\'c4\\'e3\\u22909\\'ba\\'c3}"
           "{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1234 HYPERLINK \"http://x\" }}"
           "{\\fldrslt {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\ul\\cf2\\insrsid1234 \\hich\\af31506\\dbch\\af31505"
           "\\loch\\f31506  link}}}{\\*\\bkmkstart mark}{\\*\\bkmkend mark}\r\n"
           "\\par }";
}

TEST(RtfReader, WordProcessorExportShowsOnlyDocumentText)
{
    const auto document = read(wordProcessorRtf());
    // The closing \par ends the single paragraph and must not leave an empty one behind it.
    EXPECT_EQ(document->blockCount(), 1);
    // \uc2 makes \u22909 skip the two fallback bytes that follow it.
    EXPECT_EQ(document->toPlainText(), QStringLiteral("Hello 你好 link"));
    EXPECT_EQ(document->firstBlock().blockFormat().alignment(), Qt::AlignJustify);
}

TEST(RtfReader, WordProcessorChineseRunsTakeTheDoubleByteFont)
{
    const auto document = read(wordProcessorRtf());
    const QList<QTextFragment> runs = fragments(document->firstBlock());
    // Words such as \insrsid1234 and the group borders between the runs change no format, so they
    // must not split the text further; the field's result is the third run.
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].text(), QStringLiteral("Hello "));
    EXPECT_EQ(family(runs[0].charFormat()), QStringLiteral("Calibri"));
    // \fs21 is an odd number of half points, so the size must not be cut to a whole point.
    EXPECT_DOUBLE_EQ(runs[0].charFormat().fontPointSize(), 10.5);
    EXPECT_EQ(runs[1].text(), QStringLiteral("你好"));
    // This run's group names no double-byte font. It has to take \dbch\af31505 from the paragraph,
    // undisturbed by the \af0 that follows \rtlch.
    EXPECT_EQ(family(runs[1].charFormat()), QStringLiteral("宋体"));
    EXPECT_EQ(runs[1].charFormat().foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(runs[2].text(), QStringLiteral(" link"));
    EXPECT_TRUE(runs[2].charFormat().fontUnderline());
    EXPECT_EQ(family(runs[2].charFormat()), QStringLiteral("Calibri"));
}

TEST(RtfCodec, WordProcessorDocumentSurvivesWriteAndRead)
{
    const auto document = read(wordProcessorRtf());
    // The export differs from what the writer produces, with theme fonts and nested groups, so
    // this shows that its meaning survives although its spelling does not.
    expectSameDocument(*document, *roundTrip(*document));
}

// One input and the raw text it must give. The RTF is a C string and ends at its first zero byte,
// so binary data with zeros needs a test of its own. Expected text is UTF-16, which lets a case
// spell out single units.
struct TextCase
{
    // Becomes the last part of the test's name, so it has to be unique within its list and made of
    // letters and digits.
    const char *name;
    const char *rtf;
    const char16_t *text;
};

// Empty because it just ties the parameter type to the test. The three lists below feed the same
// test body under different prefixes.
class RtfReaderText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RtfReaderText, DecodesAsExpected)
{
    EXPECT_EQ(plainText(GetParam().rtf), QString::fromUtf16(GetParam().text));
}

// The font's character set wins over the document's code page: Big5Font declares 936, yet its
// bytes are read as Big5. \fcharset1, or no character set, falls back to the document's code page,
// and without one to 936. A lead byte has to wait for its second byte across a line break in the
// source, which is not text.
INSTANTIATE_TEST_SUITE_P(
    CodePages, RtfReaderText,
    ::testing::Values(
        TextCase{"Gb2312Font", "{\\rtf1{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'ce\\'c4}", u"中文"},
        TextCase{"Big5Font", "{\\rtf1\\ansicpg936{\\fonttbl{\\f1\\fcharset136 MingLiU;}}\\f1 \\'a4\\'a4\\'a4\\'e5}",
                 u"中文"},
        TextCase{"WesternFont", "{\\rtf1\\ansicpg936{\\fonttbl{\\f2\\fcharset0 Arial;}}\\f2 caf\\'e9}", u"café"},
        TextCase{"MixedRuns",
                 "{\\rtf1{\\fonttbl{\\f0\\fcharset134 A;}{\\f1\\fcharset136 B;}{\\f2\\fcharset0 C;}}"
                 "\\f0\\'d6\\'d0\\f1\\'a4\\'e5\\f2\\'e9}",
                 u"中文é"},
        TextCase{"DefaultCharsetTakesDocumentCodePage",
                 "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset1 Any;}}\\f0 \\'e9}", u"é"},
        TextCase{"NoCodePageMeans936", "{\\rtf1{\\fonttbl{\\f0 Any;}}\\f0 \\'d6\\'d0}", u"中"},
        TextCase{"RawEightBitBytes", "{\\rtf1\\ansicpg936 \xd6\xd0\xce\xc4}", u"中文"},
        TextCase{"DoubleByteSplitAcrossEscapes", "{\\rtf1 \\'d6\r\n\\'d0}", u"中"}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Unicode, RtfReaderText,
    ::testing::Values(TextCase{"SkipsOneFallback", "{\\rtf1 \\u20013?\\u25991?}", u"中文"},
                      TextCase{"SkipsEscapedFallback", "{\\rtf1\\uc2 \\u20013\\'d6\\'d0X}", u"中X"},
                      TextCase{"NoFallback", "{\\rtf1\\uc0 \\u20013 X}", u"中X"},
                      TextCase{"NegativeIsUtf16Unit", "{\\rtf1 \\u-3913?}", u"\uF0B7"},
                      TextCase{"SurrogatePair", "{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"},
                      TextCase{"UcIsScopedToItsGroup", "{\\rtf1 {\\uc0 \\u20013}\\u25991?}", u"中文"},
                      TextCase{"GroupEndStopsSkipping", "{\\rtf1\\uc3 {\\u20013}X}", u"中X"}),
    [](const auto &info) { return std::string(info.param.name); });

// Binary data is counted, not parsed. After \bin6 the six bytes {}}\\x are passed over, and
// reading goes on at the space before B. The count holds inside a skipped group too: three braces
// are data and the fourth closes the group. A \* group with an unknown word disappears with all
// that is nested in it.
INSTANTIATE_TEST_SUITE_P(
    Destinations, RtfReaderText,
    ::testing::Values(
        TextCase{"UnknownOptionalDestination", "{\\rtf1 A{\\*\\unknown hidden {nested}}B}", u"AB"},
        TextCase{"FieldResultShown", "{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}", u"7"},
        TextCase{"OldFieldInstructionHidden", "{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 7}}}", u"7"},
        TextCase{"ListTableAndInfoSkipped", "{\\rtf1{\\listtable{\\list x}}{\\info{\\title t}}A}", u"A"},
        TextCase{"PictureFallbackForOldReadersSkipped", "{\\rtf1 A{\\nonshppict fallback}B}", u"AB"},
        TextCase{"BinarySkipsExactlyItsBytes", "{\\rtf1 A\\bin6 {}}\\\\x B}", u"A B"},
        TextCase{"BinaryInSkippedGroup", "{\\rtf1 {\\*\\x \\bin3 }}}}A}", u"A"},
        TextCase{"EscapedSpecials", "{\\rtf1 \\{a\\}\\\\\\tab b\\~c\\emdash}", u"{a}\\\tb\u00A0c\u2014"},
        TextCase{"HiddenText", "{\\rtf1 A{\\v hidden}B}", u"AB"},
        TextCase{"LineBreakStaysInParagraph", "{\\rtf1 A\\line B}", u"A\u2028B"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtfReader, LineSpacingRules)
{
    struct Case
    {
        const char *words;
        QTextBlockFormat::LineHeightTypes type;
        qreal height;
    };
    // The sign and \slmult choose the rule. Negative means exactly that height and positive at
    // least that height, both in twips, so 300 is 20 pixels. With \slmult1 the number counts
    // 240ths of a line: 360 / 240 is 150 percent. Zero means ordinary single spacing.
    const Case cases[] = {
        {"\\sl-300\\slmult0", QTextBlockFormat::FixedHeight, 20},
        {"\\sl300\\slmult0", QTextBlockFormat::MinimumHeight, 20},
        {"\\sl360\\slmult1", QTextBlockFormat::ProportionalHeight, 150},
        {"\\sl0", QTextBlockFormat::SingleHeight, 0},
    };
    for (const Case &c : cases) {
        const auto document = read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard") + c.words + " text\\par}");
        const QTextBlockFormat format = document->firstBlock().blockFormat();
        EXPECT_EQ(format.lineHeightType(), c.type) << c.words;
        EXPECT_DOUBLE_EQ(format.lineHeight(), c.height) << c.words;
        // Every rule has to be written back as the same rule; an exact height that returned as a
        // minimum would show no difference in its number.
        expectSameDocument(*document, *roundTrip(*document));
    }
}

TEST(RtfReader, ParagraphPropertiesEndWithPard)
{
    const auto document = read("{\\rtf1\\pard\\qr\\sl-300\\slmult0 right\\par\\pard left\\par}");
    EXPECT_EQ(document->firstBlock().blockFormat().alignment(), Qt::AlignRight);
    // \pard removes the alignment altogether. Asking for the property tells this apart from a
    // paragraph that was set to the left.
    EXPECT_FALSE(document->lastBlock().blockFormat().hasProperty(QTextFormat::BlockAlignment));
    EXPECT_EQ(document->lastBlock().blockFormat().lineHeightType(), QTextBlockFormat::SingleHeight);
}

TEST(RtfReader, CharacterFormattingIsScopedToGroupsAndPlain)
{
    // The brace ends the bold but not \fs40, which was set outside the group. \plain then resets
    // the size as well, to RTF's default of 24 half points. The two spaces after it are one
    // delimiter and one character of text.
    const auto document = read("{\\rtf1\\fs40 {\\b bold}big\\plain  plain}");
    const QList<QTextFragment> runs = fragments(document->firstBlock());
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(runs[0].charFormat().fontPointSize(), 20.0);
    EXPECT_EQ(runs[1].charFormat().fontWeight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(runs[1].charFormat().fontPointSize(), 20.0);
    EXPECT_DOUBLE_EQ(runs[2].charFormat().fontPointSize(), 12.0);
}

TEST(RtfReader, ExpandInQuarterPointsIsCharacterSpacing)
{
    const auto document = read("{\\rtf1\\expnd8 wide}");
    // \expnd counts quarter points: 8 of them are 2 points or 40 twips, the same spacing that
    // \expndtw40 gives.
    EXPECT_DOUBLE_EQ(fragments(document->firstBlock())[0].charFormat().fontLetterSpacing(), 40.0 / 15);
}

TEST(RtfReader, EmptyLinesKeepTheirMarkFormatting)
{
    const auto document = read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs72\\par\\fs24 text\\par}");
    ASSERT_EQ(document->blockCount(), 2);
    // An empty paragraph has no fragment to carry a size, so the 36 points of \fs72 must be kept
    // in the block's character format; without them the blank line would take another height.
    EXPECT_DOUBLE_EQ(document->firstBlock().charFormat().fontPointSize(), 36.0);
    expectSameDocument(*document, *roundTrip(*document));
}

TEST(RtfReader, WordStyleRowsWithDifferentEdgesShareOneGrid)
{
    // Row 2 has one wide cell where row 1 has two: it spans two grid columns.
    const auto document = read("{\\rtf1{\\fonttbl{\\f0 Arial;}}"
                               "\\trowd\\trleft-108\\cellx1000\\cellx2000\\cellx3000 "
                               "\\pard\\intbl a\\cell b\\cell c\\cell\\row "
                               "\\trowd\\trleft-108\\cellx1000\\cellx3000 "
                               "\\pard\\intbl d\\cell e\\cell\\row"
                               "\\trowd\\trleft-108\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000 "
                               "\\pard\\intbl f\\cell\\cell g\\cell\\row"
                               "\\pard after\\par}");
    // The column edges of all rows are gathered into one grid: -108, 1000, 2000 and 3000 bound
    // three columns. Three row definitions in succession still have to make one table, not three.
    const QList<QTextTable *> found = tables(*document);
    ASSERT_EQ(found.size(), 1);
    const QTextTable &table = *found.first();
    ASSERT_EQ(table.rows(), 3);
    ASSERT_EQ(table.columns(), 3);
    // The first column starts at \trleft-108, so it is 1000 + 108 twips wide, not 1000.
    EXPECT_EQ(table.format().columnWidthConstraints().value(0),
              QTextLength(QTextLength::FixedLength, 1108.0 / 15));
    EXPECT_EQ(table.cellAt(1, 1).columnSpan(), 2);
    // e starts at column 1; asking for column 2, which it covers, has to lead to the same cell.
    EXPECT_EQ(table.cellAt(1, 2).firstCursorPosition().block().text(), QStringLiteral("e"));
    // The third row gets its span from \clmgf and \clmrg instead of from a missing edge. The
    // covered cell still has a \cell of its own, which must be consumed, or g would land one cell
    // too early.
    EXPECT_EQ(table.cellAt(2, 0).columnSpan(), 2);
    EXPECT_EQ(table.cellAt(2, 2).firstCursorPosition().block().text(), QStringLiteral("g"));
    EXPECT_EQ(document->lastBlock().text(), QStringLiteral("after"));
    expectSameDocument(*document, *roundTrip(*document));
}

TEST(RtfReader, TableWithoutRowEndIsStillATable)
{
    // The input stops in the middle of the second cell, with no \cell, \row or closing brace. What
    // was read up to there has to be kept as a full row of two cells.
    const auto document = read("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b");
    const QList<QTextTable *> found = tables(*document);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->columns(), 2);
    EXPECT_EQ(found.first()->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("b"));
}

TEST(RtfReader, BinaryPictureData)
{
    QByteArray png = QByteArray::fromHex(pngHex(sampleImage()));
    // One space ends the number, and the picture's bytes follow at once. They may contain braces,
    // backslashes and zeros, so the length has to be exact; a QByteArray carries the zeros along.
    const QByteArray rtf = "{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + ' ' + png + "}}";
    const auto document = read(rtf);
    const QList<QTextFragment> runs = fragments(document->firstBlock());
    ASSERT_EQ(runs.size(), 1);
    const QTextImageFormat format = runs[0].charFormat().toImageFormat();
    EXPECT_EQ(imageResource(*document, format.name()).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(format.width(), 2.0); // no goal size: the natural size
}

TEST(RtfReader, DeviceIndependentBitmap)
{
    // 2 × 1 pixels, 24 bits, bottom-up rows padded to 4 bytes: blue, red.
    const QByteArray dib = "28000000" "02000000" "01000000" "0100" "1800" "00000000" "00000000"
                           "00000000" "00000000" "00000000" "00000000"
                           "ff0000" "0000ff" "0000";
    const auto document = read("{\\rtf1{\\pict\\dibitmap0\\picw2\\pich1\\picscalex200 " + dib + "}}");
    const QTextImageFormat format = fragments(document->firstBlock()).value(0).charFormat().toImageFormat();
    const QImage image = imageResource(*document, format.name());
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
    // \picscalex200 doubles the width shown, from 2 to 4, while the image itself stays 2 pixels
    // wide. There is no goal size here, so the scale applies to the natural one.
    EXPECT_DOUBLE_EQ(format.width(), 4.0);
}

TEST(RtfReader, MonochromeDeviceBitmap)
{
    // \wbmwidthbytes2 gives two bytes to a row although three pixels need just three bits. Rows
    // have to be advanced by that width, or the second would be read from the first one's padding.
    const auto document = read("{\\rtf1{\\pict\\wbitmap0\\picw3\\pich2\\wbmbitspixel1\\wbmwidthbytes2 "
                               "a000 4000}}");
    const QTextImageFormat format = fragments(document->firstBlock()).value(0).charFormat().toImageFormat();
    // Converted so that the colours can be compared without regard to the format the reader stores
    // a one-bit image in.
    const QImage image = imageResource(*document, format.name()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(RtfReader, MetafileBecomesPlaceholderOfItsGoalSize)
{
    const auto document = read("{\\rtf1{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal600\\pichgoal300 "
                               "0100090000}}");
    const QTextImageFormat format = fragments(document->firstBlock()).value(0).charFormat().toImageFormat();
    // The size comes from the goal, 600 × 300 twips or 40 × 20 pixels, and not from \picw and
    // \pich, which are not pixels for a metafile. The placeholder keeps the picture's room in the
    // layout.
    EXPECT_EQ(imageResource(*document, format.name()).size(), QSize(40, 20));
    EXPECT_DOUBLE_EQ(format.width(), 40.0);
    EXPECT_DOUBLE_EQ(format.height(), 20.0);
}

TEST(RtfReader, ReadingReplacesTheDocument)
{
    QTextDocument document;
    // Two paragraphs beforehand, so that both the text and the count of one block show that the
    // old content went and was not added to.
    document.setPlainText(QStringLiteral("old\nlines"));
    RtfReader::read("{\\rtf1 new}", document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("new"));
    EXPECT_EQ(document.blockCount(), 1);
}

TEST(RtfReader, NotRtfRaisesAClearError)
{
    QTextDocument document;
    try {
        RtfReader::read("PK\x03\x04 a zip file", document);
        // Reached when read() returns normally. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "no error raised";
    } catch (const QvError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("not RTF"))) << error.what();
    }
    // Even valid RTF is refused when a UTF-8 byte order mark stands before its opening brace.
    EXPECT_THROW(RtfReader::read("\xef\xbb\xbf{\\rtf1}", document), QvError);
}

TEST(RtfReader, EmptyTextIsAnEmptyDocument)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old"));
    // Blank input is not an error, unlike other text that is not RTF, but it still has to clear
    // what the document held. The QString overload follows the same rule for a null string.
    RtfReader::read(" \r\n", document);
    EXPECT_TRUE(document.isEmpty());
    RtfReader::readText(QString(), document);
    EXPECT_TRUE(document.isEmpty());
}

QTextCharFormat inFont(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    return format;
}

TEST(RtfWriter, NonAsciiTextIs936WhenRepresentableElseUnicode)
{
    QTextDocument document;
    // The text mixes a character that code page 936 has, one that it lacks, one that needs two
    // UTF-16 units, and the three characters that RTF reserves.
    QTextCursor(&document).insertText(QStringLiteral("中\u1EC7\U0001F600{\\}\tA"), inFont(QStringLiteral("Arial")));
    const QByteArray rtf = RtfWriter::write(document);
    // A Latin font that carries Chinese text is declared with character set 134, since the reader
    // decodes the escaped bytes by the font's character set.
    EXPECT_TRUE(rtf.contains("\\fcharset134 Arial;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\'d6\\'d0\\u7879?\\u-10179?\\u-8704?\\{\\\\\\}\\tab A")) << rtf.constData();
    EXPECT_EQ(read(rtf)->toPlainText(), document.toPlainText());
}

TEST(RtfWriter, LatinFontsAreWesternAndChineseNamesAre134)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("abc"), inFont(QStringLiteral("Times New Roman")));
    // The text is plain ASCII in both fonts, so here the font's name alone decides the character
    // set.
    cursor.insertText(QStringLiteral("abc"), inFont(QStringLiteral("SimSun")));
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(rtf.contains("\\fcharset0 Times New Roman;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\fcharset134 SimSun;")) << rtf.constData();
}

TEST(RtfCodec, DocumentBuiltInCodeSurvivesWriteAndRead)
{
    // A document made the way the editor makes one, not by the reader.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat red = inFont(QStringLiteral("黑体"));
    red.setFontPointSize(28);
    red.setForeground(QColor(255, 0, 0));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLineHeight(30, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(centred);
    // Formats the paragraph itself as well as its text, as an edit control would.
    cursor.setBlockCharFormat(red);
    cursor.insertText(QStringLiteral("欢迎光临"), red);
    QTextTableFormat tableFormat;
    // 50 and 70 pixels are 750 and 1050 twips, both whole numbers, so the widths can be compared
    // exactly after the round trip.
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 50),
                                           QTextLength(QTextLength::FixedLength, 70)});
    QTextTable *table = cursor.insertTable(2, 2, tableFormat);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("甲"), red);
    // Merges the first row's two cells; the second row keeps the grid at two columns, so the span
    // has to come back as 2.
    table->mergeCells(0, 0, 1, 2);
    // The picture is stored under a name and the image format below refers to it by that name. It
    // is shown at 8 × 8 although the image is smaller, so the size has to be carried apart from
    // the pixels.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), sampleImage());
    QTextImageFormat picture;
    picture.setName(QStringLiteral("picture"));
    picture.setWidth(8);
    picture.setHeight(8);
    // After insertTable() the cursor stands in the table's first cell; without this move the
    // picture would go in there.
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(picture);

    const auto read1 = roundTrip(document);
    // Against the hand-made document, chosen properties are compared one by one. The full
    // comparison is made at the end, between two documents that both came from the reader.
    EXPECT_EQ(read1->toPlainText(), document.toPlainText());
    const QTextBlock first = read1->firstBlock();
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(first.blockFormat().lineHeight(), 30.0);
    const QTextCharFormat format = fragments(first).value(0).charFormat();
    EXPECT_EQ(family(format), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(format.fontPointSize(), 28.0);
    EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
    const QList<QTextTable *> found = tables(*read1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(found.first()->format().columnWidthConstraints(), tableFormat.columnWidthConstraints());
    const QTextImageFormat image = fragments(read1->lastBlock()).value(0).charFormat().toImageFormat();
    // Looked up by the name found in the document that was read, so the reader is free to name its
    // pictures differently.
    EXPECT_EQ(imageResource(*read1, image.name()).convertToFormat(QImage::Format_RGB32), sampleImage());
    EXPECT_DOUBLE_EQ(image.width(), 8.0);
    // From then on the document is stable.
    expectSameDocument(*read1, *roundTrip(*read1));
}

} // namespace
