/*
 * Drives TEasyOleRichEdit through RTF strings and selections, then reads the result back from its
 * getters, its RTF output or the underlying QTextDocument. Line and word spacing act on the
 * selected range, so the tests load the text first and select before they set or read a spacing.
 * The parameterized suite at the end imports one three-paragraph document at different caret
 * places and checks the paragraphs, their alignment and the caret.
 */
#include "EasyOleRichEdit.h"
#include "RichTextTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

// Both placeholders are filled by one arg() call, so a %1 inside the text would stay as it is. The
// text is not escaped: a brace or backslash in it would be read as RTF. The blank before it ends
// the size keyword.
QString sizedRtf(const QString &sizeKeyword, const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Unifont;}}\\pard\\f0%1 %2\\par}")
        .arg(sizeKeyword, text);
}

} // namespace

TEST(EasyOleRichEdit, SetLineSpaceNeedsASelectionAndAPositiveValue)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(sizedRtf(QStringLiteral("\\fs24"), QStringLiteral("Hello")));
    // A bare caret is tried with a valid value first, then a real selection with zero and with a
    // negative value. None of the three calls may leave a fixed line height behind.
    edit.SetSelection(2, 0);
    edit.SetLineSpace(20);
    edit.SetSelection(0, 5);
    edit.SetLineSpace(0);
    edit.SetLineSpace(-3);
    EXPECT_NE(edit.document().firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
}

TEST(EasyOleRichEdit, LineSpaceIsExactSpacingInPixels)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(sizedRtf(QStringLiteral("\\fs24"), QStringLiteral("Hello")));
    edit.SetSelection(0, 5);
    edit.SetLineSpace(20);
    // The getter answers in the pixels that were set, while the RTF holds twips. The minus sign in
    // \sl is what makes the spacing exact in RTF; a positive value would only be a minimum.
    EXPECT_EQ(edit.GetLineSpace(), 20);
    // 20 pixels at 96 dpi are 300 twips of exact spacing.
    EXPECT_TRUE(edit.GetRTF().contains(QStringLiteral("\\sl-300\\slmult0"))) << edit.GetRTF().toStdString();
}

TEST(EasyOleRichEdit, LineSpaceWithoutSpacingIsTheFontHeightPlusFour)
{
    struct Case
    {
        const char *size;
        int expected;
    };
    // Whole points → pixels at 96 dpi, + 4; half points are dropped first.
    const Case cases[] = {{"\\fs18", 12 + 4}, {"\\fs24", 16 + 4}, {"\\fs21", 13 + 4}, {"\\fs72", 48 + 4}};
    // \fs counts half points: \fs21 is 10.5 points, cut to 10, which is 13.3 pixels and so 13,
    // giving 17 with the 4 added. A fresh edit for each case keeps spacing or selection from
    // carrying over.
    for (const Case &c : cases) {
        TEasyOleRichEdit edit;
        edit.SetRTF(sizedRtf(QString::fromLatin1(c.size), QStringLiteral("Hello")));
        edit.SetSelection(1, 2);
        EXPECT_EQ(edit.GetLineSpace(), c.expected) << c.size;
    }
}

TEST(EasyOleRichEdit, WordSpaceIsCharacterSpacingInTwentiethsOfTwips)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(unifontRtf(QStringLiteral("ABCDEF")));
    edit.SetSelection(1, 3);
    edit.SetWordSpace(2);
    EXPECT_EQ(edit.GetWordSpace(), 2);
    // Characters 1 to 3 are BCD, and a word space of 2 is written as 2 × 20 = 40. The blank after
    // the number only ends the keyword.
    EXPECT_TRUE(edit.GetSelectedRTF().contains(QStringLiteral("\\expndtw40 BCD"))) << edit.GetSelectedRTF().toStdString();
    // Outside the selection nothing changed.
    edit.SetSelection(4, 2);
    EXPECT_EQ(edit.GetWordSpace(), 0);
}

TEST(EasyOleRichEdit, WordSpaceReadsTheFirstSpacingAndNegativeAsZero)
{
    struct Case
    {
        const char *rtf;
        int expected;
    };
    // The selection starts at AB, which has no spacing, so the result comes from the first spacing
    // found in the range and not from its first character. In the first case that is 60 / 20 = 3,
    // and the later 20 is ignored. 39 / 20 is cut to 1, not rounded to 2.
    const Case cases[] = {
        {"{\\rtf1\\ansi AB{\\expndtw60 CD}{\\expndtw20 EF}\\par}", 3},
        {"{\\rtf1\\ansi AB{\\expndtw-40 CD}EF\\par}", 0},
        {"{\\rtf1\\ansi ABCDEF\\par}", 0},
        {"{\\rtf1\\ansi AB{\\expndtw39 CD}EF\\par}", 1},
    };
    for (const Case &c : cases) {
        TEasyOleRichEdit edit;
        edit.SetRTF(QString::fromLatin1(c.rtf));
        edit.SetSelection(0, 6);
        EXPECT_EQ(edit.GetWordSpace(), c.expected) << c.rtf;
    }
}

TEST(EasyOleRichEdit, SetWordSpaceWithoutSelectionChangesNothing)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(unifontRtf(QStringLiteral("ABCDEF")));
    // The whole RTF is compared, so a change of any written format would show, not just one of
    // spacing.
    const QString before = edit.GetRTF();
    edit.SetSelection(3, 0);
    edit.SetWordSpace(5);
    EXPECT_EQ(edit.GetRTF(), before);
}

TEST(EasyOleRichEdit, WritingSelectedRtfReplacesTheSelectionAndKeepsIt)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(unifontRtf(QStringLiteral("Hello world")));
    edit.SetSelection(6, 5);
    // The blanks after \ansi and \b end those keywords and are not text, so exactly five
    // characters replace "world".
    edit.SetSelectedRTF(QStringLiteral("{\\rtf1\\ansi {\\b there}}"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("Hello there"));
    EXPECT_EQ(edit.GetSelStart(), 6);
    EXPECT_EQ(edit.GetSelLength(), 5);
    QTextCursor bold(&edit.document());
    // A QTextCursor reports the format of the character before it, so position 8 reads the "h" of
    // "there".
    bold.setPosition(8);
    EXPECT_EQ(bold.charFormat().fontWeight(), int(QFont::Bold));
}

TEST(EasyOleRichEdit, SelectedRtfRoundTripsThroughAnotherEdit)
{
    TEasyOleRichEdit source;
    // Green differs from the red that the control gives plain text, so a colour lost on the way
    // cannot pass unnoticed.
    source.SetRTF(unifontRtf(QStringLiteral("Hello world"), QColor(0, 255, 0)));
    source.SetSelection(0, 5);
    TEasyOleRichEdit target;
    target.SetRTF(unifontRtf(QStringLiteral("X")));
    target.SetSelection(0, 1);
    target.SetSelectedRTF(source.GetSelectedRTF());
    EXPECT_EQ(target.GetText(), QStringLiteral("Hello"));
    QTextCursor first(&target.document());
    first.setPosition(1);
    EXPECT_EQ(first.charFormat().foreground().color(), QColor(0, 255, 0));
}

TEST(EasyOleRichEdit, TextThatIsNotRtfIsPlainTextInTheControlsRed)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(QStringLiteral("first line\r\nsecond"));
    // The pair \r\n must become one paragraph break; two would leave an empty line between the
    // texts.
    EXPECT_EQ(edit.GetText(), QStringLiteral("first line\nsecond"));
    QTextCursor cursor(&edit.document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(EasyOleRichEdit, SelectionChangeIsReportedOnlyWhenTheRangeMoves)
{
    TEasyOleRichEdit edit;
    edit.SetRTF(unifontRtf(QStringLiteral("Hello world")));
    int reports = 0;
    // The handler is attached after SetRTF, so loading the text does not count. The first call
    // moves the range, the second repeats it, and the third is cut to (11, 0), which makes two
    // reports.
    edit.OnSelectionRealChange = [&] { ++reports; };
    edit.SetSelection(2, 3);
    edit.SetSelection(2, 3);
    edit.SetSelection(100, 4); // cut to the end of the text
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(edit.GetSelStart(), 11);
    EXPECT_EQ(edit.GetSelLength(), 0);
}

namespace {

// A document of three paragraphs, the middle one centred.
const QString ThreeParagraphs = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Unifont;}}\\pard\\f0 One\\par\\pard\\qc\\f0 Two\\par\\pard\\f0 Three\\par}");

// A QTextDocument has at least one block, so an empty document gives a list with one empty string,
// not an empty list.
QStringList paragraphs(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

// One import: the text before it, the selection it is made at (length 0 for a bare caret) and the
// paragraphs expected afterwards, in order.
struct ParagraphCase
{
    const char *name;
    QString before;
    int start;
    int length;
    QStringList after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParagraphCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ParagraphCase &c, std::ostream *os)
{
    *os << c.name;
}

class InsertedDocument : public testing::TestWithParam<ParagraphCase>
{
};

} // namespace

// An imported document keeps its paragraphs wherever the caret is: none of
// them runs into the text around the caret, which keeps its own paragraph
// format, and the caret follows the document.
TEST_P(InsertedDocument, KeepsItsParagraphs)
{
    const ParagraphCase &c = GetParam();
    TEasyOleRichEdit edit;
    QTextCursor(&edit.document()).insertText(c.before);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // Right alignment occurs nowhere in the imported document, so it marks the paragraphs that
    // were there before.
    QTextCursor(&edit.document()).mergeBlockFormat(right);
    edit.SetSelection(c.start, c.length);

    edit.InsertRtfParagraphs(ThreeParagraphs);

    EXPECT_EQ(paragraphs(edit.document()), c.after);
    for (QTextBlock block = edit.document().begin(); block.isValid(); block = block.next()) {
        // Imported paragraphs are recognised by their text alone, so no case may have One, Two or
        // Three as a paragraph of its own.
        const Qt::Alignment expected = block.text() == QLatin1String("Two")   ? Qt::AlignHCenter
                                       : block.text() == QLatin1String("One") || block.text() == QLatin1String("Three")
                                           ? Qt::AlignLeft
                                           : Qt::AlignRight;
        // The mask drops the vertical alignment flags, which may be set as well and would spoil
        // the comparison.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected) << block.text().toStdString();
    }
    EXPECT_EQ(edit.GetSelLength(), 0);
    EXPECT_EQ(edit.document().findBlock(edit.GetSelStart()).text(), QStringLiteral("Three"));
    EXPECT_TRUE(edit.Selection().atBlockEnd());
}

// Splitting at 5 gives "Price" and "3.50"; with length 2 the "3." is replaced and "50" remains.
// The lists also demand that no empty paragraph is left at either end, although the imported RTF
// ends with \par.
INSTANTIATE_TEST_SUITE_P(
    Table, InsertedDocument,
    testing::Values(
        ParagraphCase{"CaretAtTheStart", QStringLiteral("Price3.50"), 0, 0,
                      {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Price3.50")}},
        ParagraphCase{"CaretInTheMiddle", QStringLiteral("Price3.50"), 5, 0,
                      {QStringLiteral("Price"), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                       QStringLiteral("3.50")}},
        ParagraphCase{"CaretAtTheEnd", QStringLiteral("Price3.50"), 9, 0,
                      {QStringLiteral("Price3.50"), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}},
        ParagraphCase{"SelectionReplaced", QStringLiteral("Price3.50"), 5, 2,
                      {QStringLiteral("Price"), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                       QStringLiteral("50")}},
        ParagraphCase{"EmptyDocument", QString(), 0, 0,
                      {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}}),
    [](const auto &info) { return std::string(info.param.name); });
