// A rich-text document is judged by what it would cost before anything lays
// it out or draws it: too tall a document, one whose layout would take too
// long, or pictures too large together, are refused with the bound they
// broke, never laid out for minutes nor cut short in silence. A layout
// nobody waits for stops between paragraphs.
#include "RichTextTestSupport.h"
#include "RtfTestSupport.h"

#include "EasyOleRichEdit.h"
#include "LayoutCancellation.h"
#include "LedText.h"
#include "ProgramFolder.h"
#include "RichTextBudget.h"
#include "RichTextFormatter.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "uRtfMaker.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>

using namespace RichTextTest;

namespace {

QByteArray documentOf(const QByteArray &body, int halfPoints = 24)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Unifont;}}\\f0\\fs" + QByteArray::number(halfPoints) + ' ' + body
           + '}';
}

// `count` paragraphs of `text`.
QByteArray paragraphs(int count, int halfPoints, const QByteArray &text = "x")
{
    QByteArray body;
    body.reserve(qsizetype(count) * (text.size() + 5));
    for (int i = 0; i < count; ++i)
        body += text + "\\par\n";
    return documentOf(body, halfPoints);
}

// Empty metafiles that ask to be drawn `twips` a side: all placeholder.
QByteArray metafiles(int count, int twips)
{
    const QByteArray goal = QByteArray::number(twips);
    const QByteArray picture = "{\\pict\\wmetafile8\\picw0\\pich0\\picwgoal" + goal + "\\pichgoal" + goal + " 0100}";
    return documentOf(picture.repeated(count));
}

// Legal pictures of `side` × `side` pixels, one after another.
QByteArray pngs(int count, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QByteArray side_ = QByteArray::number(side);
    const QByteArray picture = "{\\pict\\pngblip\\picw" + side_ + "\\pich" + side_ + ' '
                               + RtfTestSupport::pngHex(image) + '}';
    return documentOf(picture.repeated(count));
}

// Rows of one cell each, with a top and a bottom border `twips` wide.
QByteArray borderedRows(int rows, int twips)
{
    const QByteArray width = QByteArray::number(twips);
    const QByteArray row = "\\trowd\\clbrdrt\\brdrs\\brdrw" + width + "\\clbrdrb\\brdrs\\brdrw" + width
                           + "\\cellx1440\\pard\\intbl x\\cell\\row\n";
    return documentOf(row.repeated(rows));
}

// One paragraph of `words` one-letter words.
QByteArray wordsInOneParagraph(int words, int halfPoints)
{
    return documentOf(QByteArray("x ").repeated(words), halfPoints);
}

// `count` paragraphs of `text` in the font `name`.
QByteArray paragraphsInFont(const QByteArray &name, int count, int halfPoints, const QByteArray &text)
{
    QByteArray body = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fcharset134 " + name + ";}}\\f0\\fs"
                      + QByteArray::number(halfPoints) + ' ';
    return body + (text + "\\par\n").repeated(count) + '}';
}

// The message of the refusal `read` raised, empty when it raised none.
QString refusal(const std::function<void()> &read)
{
    try {
        read();
    } catch (const RichTextBudget::Exceeded &error) {
        return error.message();
    }
    return {};
}

QString millions(qint64 bound)
{
    return QString::number(bound / 1'000'000);
}

// What the refusal of a paragraph too long to lay out says.
const QString TooLongToLayOut = QStringLiteral("排版它要花太多时间");

// A document built for a case, and the width it is laid out at.
using DocumentMaker = std::function<std::unique_ptr<QTextDocument>()>;

std::unique_ptr<QTextDocument> readDocument(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    RtfReader::read(rtf, *document);
    return document;
}

std::unique_ptr<QTextDocument> tableOf(int rows, const std::function<void(QTextTableFormat &)> &shape)
{
    auto document = std::make_unique<QTextDocument>();
    QTextTableFormat format;
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100)});
    shape(format);
    QTextTable *table = QTextCursor(document.get()).insertTable(rows, 1, format);
    for (int row = 0; row < rows; ++row)
        table->cellAt(row, 0).firstCursorPosition().insertText(QStringLiteral("x"));
    return document;
}

std::unique_ptr<QTextDocument> borderedTable(int rows, qreal border)
{
    auto document = tableOf(rows, [](QTextTableFormat &) {});
    QTextTable *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
    QTextTableCellFormat cell;
    cell.setTopBorder(border);
    cell.setBottomBorder(border);
    cell.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cell.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    for (int row = 0; row < rows; ++row)
        table->cellAt(row, 0).setFormat(cell);
    return document;
}

// `count` paragraphs of `text` in `format`, spaced by `block`.
std::unique_ptr<QTextDocument> paragraphsOf(int count, const QString &text, const QTextCharFormat &format,
                                            const QTextBlockFormat &block = {})
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.setBlockFormat(block);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            cursor.insertBlock(block);
        cursor.insertText(text, format);
    }
    return document;
}

QTextCharFormat fontFormat(const QString &family, qreal points)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    return format;
}

QTextBlockFormat spacedBlock(qreal after)
{
    QTextBlockFormat format;
    format.setBottomMargin(after);
    return format;
}

std::unique_ptr<QTextDocument> framedText(qreal margin)
{
    auto document = std::make_unique<QTextDocument>();
    QTextFrameFormat format;
    format.setTopMargin(margin);
    format.setBottomMargin(margin);
    QTextCursor cursor(document.get());
    cursor.insertFrame(format)->firstCursorPosition().insertText(QStringLiteral("x"));
    return document;
}

// A document laid out as an editor lays it out: on a 96-dpi device, its
// document margin kept.
qreal editorHeight(QTextDocument &document, int width)
{
    QImage device = LedText::makeImage(1, 1);
    document.documentLayout()->setPaintDevice(&device);
    document.setTextWidth(width);
    const qreal height = document.size().height();
    document.documentLayout()->setPaintDevice(nullptr);
    return height;
}

struct ReadCase
{
    const char *name;
    std::function<QByteArray()> rtf;
    // The number in the refusal: the bound broken.
    qint64 bound;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class DocumentBoundsRead : public ::testing::TestWithParam<ReadCase>
{
};

} // namespace

TEST_P(DocumentBoundsRead, IsRefusedBeforeItIsLaidOutNamingTheBound)
{
    const QByteArray rtf = GetParam().rtf();
    QTextDocument document;
    const QString message = refusal([&] { RtfReader::read(rtf, document); });
    EXPECT_TRUE(message.contains(millions(GetParam().bound))) << message.toStdString();
    EXPECT_TRUE(document.isEmpty()) << "nothing of a refused document stays";
    EXPECT_TRUE(document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpict1"))).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBoundsRead,
    ::testing::Values(
        ReadCase{"OneLetterParagraphsAtTheLargestSize", [] { return paragraphs(6'000, 3000); },
                 RichTextBudget::MaxHeight},
        ReadCase{"ManyLinesOfOrdinaryText", [] { return paragraphs(200'000, 48); }, RichTextBudget::MaxHeight},
        ReadCase{"ManyPlaceholdersOfEmptyMetafiles", [] { return metafiles(20, 30'000); },
                 RichTextBudget::MaxPicturePixels},
        ReadCase{"LegalPicturesTooLargeTogether", [] { return pngs(3, 4'900); }, RichTextBudget::MaxPicturePixels},
        // 12 KB: two borders of 69,905 pixels a row, once estimated at a line.
        ReadCase{"RowsOfCellsWithBordersAtTheClamp", [] { return borderedRows(130, 1 << 20); },
                 RichTextBudget::MaxHeight},
        // 2,700 pixels a line in WenQuanYi Zen Hei, not the 2,500 of 1.25 × its size.
        ReadCase{"AFontTallerThanItsSize", [] { return paragraphsInFont("\\'ba\\'da\\'cc\\'e5", 2'300, 3000, "\\'d7\\'d6"); },
                 RichTextBudget::MaxHeight}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentBounds, ADocumentWithinItsBudgetKeepsEveryPicture)
{
    QTextDocument document;
    RtfReader::read(metafiles(10, 3'000), document);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(RtfTestSupport::imageResource(document, QStringLiteral("rtfpict%1").arg(n)).isNull()) << n;
}

// Lines wrapped at a narrow width make a document of one line far taller
// than it reads: judged again at the width it is laid out at.
// Lines wrapped at a narrow width make a document of one line far taller
// than it reads, and a run of letters wider than its lines costs Qt its
// length for every line: judged again at the width it is laid out at.
TEST(DocumentBounds, ATextBeyondItsBudgetAtItsWidthIsRefusedByTheMakers)
{
    TestSupport::expectPinnedFontAvailable();
    TestSupport::ScopedProgramFolder folder;
    struct Document
    {
        const char *name;
        QByteArray rtf;
        int width;
        QString said;
    };
    const Document documents[] = {
        // One line as read; a letter a line at 4 pixels, at the largest size
        // (2,000 pixels a line of Unifont): 6.4 million pixels.
        {"letters at the largest size", documentOf(QByteArray(3'200, 'x'), 3000), 4, millions(RichTextBudget::MaxHeight)},
        // 12 KB: a word a line of 2,000 pixels at any width below 4,000.
        {"words at the largest size", wordsInOneParagraph(6'000, 3000), 360, millions(RichTextBudget::MaxHeight)},
        // Laid out by Qt in half a minute, though only 120,000 pixels tall.
        {"one run of 300,000 letters", documentOf(QByteArray(300'000, 'x')), 360, TooLongToLayOut},
    };
    for (const Document &d : documents) {
        SCOPED_TRACE(d.name);
        const QString file = folder.projectFolder() + QStringLiteral("narrow.rtf");
        writeFile(file, d.rtf);
        QTextDocument read;
        RtfReader::read(d.rtf, read); // one line as read: within its budget
        struct Case
        {
            const char *name;
            std::function<void()> layOut;
        };
        const Case cases[] = {
            {"document item (page mode)", [&] { RtfMaker(false, false).LoadRtfFile(file, d.width, 64); }},
            {"text region (scroll mode)",
             [&] { RtfMaker(true, true).SetRtfText(QString::fromLatin1(d.rtf), d.width, 16); }},
            {"card build of a document item",
             [&] { SafeRtfMaker(false, true, GetColorFilter()).LoadRtfFile(file, d.width, 64, 64, true); }},
            {"a document judged for an editor of that width",
             [&] {
                 QTextDocument editor;
                 RichTextBudget::SetTarget(editor, {d.width});
                 RtfReader::read(d.rtf, editor);
             }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QString message = refusal(c.layOut);
            EXPECT_TRUE(message.contains(d.said)) << message.toStdString();
        }
    }
}

struct RouteCase
{
    const char *name;
    DocumentMaker document;
    int width;
    QString said;
};

void PrintTo(const RouteCase &c, std::ostream *os)
{
    *os << c.name;
}

class DocumentBoundsRoute : public ::testing::TestWithParam<RouteCase>
{
};

// Every route by which a document grows tall or costly counts, in the
// budget and in the formatter that lays it out for the makers.
TEST_P(DocumentBoundsRoute, IsRefusedAtItsWidth)
{
    const RouteCase &c = GetParam();
    const std::unique_ptr<QTextDocument> document = c.document();
    const QString judged = refusal([&] { RichTextBudget::Check(*document, {c.width}); });
    EXPECT_TRUE(judged.contains(c.said)) << judged.toStdString();
    RichTextFormatter formatter(*document);
    const QString laidOut = refusal([&] { formatter.format(0, -1, c.width, 1 << 20); });
    EXPECT_TRUE(laidOut.contains(c.said)) << laidOut.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBoundsRoute,
    ::testing::Values(
        RouteCase{"CellBorders", [] { return borderedTable(130, 69'905); }, 200, millions(RichTextBudget::MaxHeight)},
        RouteCase{"CellPadding",
                  [] { return tableOf(100, [](QTextTableFormat &f) { f.setCellPadding(40'000); }); }, 200,
                  millions(RichTextBudget::MaxHeight)},
        RouteCase{"CellSpacing",
                  [] { return tableOf(100, [](QTextTableFormat &f) { f.setCellSpacing(70'000); }); }, 200,
                  millions(RichTextBudget::MaxHeight)},
        RouteCase{"TableBorder", [] { return tableOf(100, [](QTextTableFormat &f) { f.setBorder(40'000); }); },
                  200, millions(RichTextBudget::MaxHeight)},
        RouteCase{"FrameMargins", [] { return framedText(3'500'000); }, 200, millions(RichTextBudget::MaxHeight)},
        RouteCase{"ParagraphSpacing",
                  [] { return paragraphsOf(100, QStringLiteral("x"), fontFormat(QStringLiteral("Unifont"), 12), spacedBlock(69'905)); },
                  200, millions(RichTextBudget::MaxHeight)},
        RouteCase{"WordsWrappedAtTheWidth", [] { return readDocument(wordsInOneParagraph(6'000, 3000)); }, 360,
                  millions(RichTextBudget::MaxHeight)},
        // Chinese drawn in Arial comes from WenQuanYi Zen Hei: 2,700 pixels a line.
        RouteCase{"AFontTallerThanItsSize",
                  [] { return paragraphsOf(2'300, QStringLiteral("字"), fontFormat(QStringLiteral("Arial"), 1500)); }, 4'000,
                  millions(RichTextBudget::MaxHeight)},
        RouteCase{"ALongRunOfLetters", [] { return readDocument(documentOf(QByteArray(300'000, 'x'))); }, 360,
                  TooLongToLayOut}),
    [](const auto &info) { return std::string(info.param.name); });

// Plain text that is not RTF goes through the same budget, as read and at
// the width its document is laid out at.
TEST(DocumentBounds, PlainTextBeyondItsBudgetIsRefused)
{
    TestSupport::ScopedProgramFolder folder;
    const QString lines = QStringLiteral("x\n").repeated(400'000);
    const QString run(300'000, QLatin1Char('x'));
    const QString file = folder.projectFolder() + QStringLiteral("lines.txt");
    writeFile(file, lines.toLatin1());
    struct Case
    {
        const char *name;
        int width;
        std::function<void(TEasyOleRichEdit &)> read;
        QString said;
    };
    const Case cases[] = {
        {"many lines set", 0, [&](TEasyOleRichEdit &edit) { edit.SetRTF(lines); }, millions(RichTextBudget::MaxHeight)},
        {"many lines of a file", 0, [&](TEasyOleRichEdit &edit) { edit.LoadFromFile(file); },
         millions(RichTextBudget::MaxHeight)},
        {"a long run set for an editor", 360, [&](TEasyOleRichEdit &edit) { edit.SetRTF(run); }, TooLongToLayOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEasyOleRichEdit edit;
        RichTextBudget::SetTarget(edit.document(), {c.width});
        const QString message = refusal([&] { c.read(edit); });
        EXPECT_TRUE(message.contains(c.said)) << message.toStdString();
        EXPECT_TRUE(edit.document().isEmpty());
    }
    TEasyOleRichEdit wide;
    wide.SetRTF(run); // one line, with lines broken only where the text breaks them
    EXPECT_EQ(wide.GetText(), run);
}

// Pictures added to a document one at a time count against its picture
// budget as those of a document read do: the one that goes over is refused.
TEST(DocumentBounds, APictureAddedBeyondThePictureBudgetIsRefused)
{
    TEasyOleRichEdit edit;
    const QByteArray picture = pngs(1, 4'000); // 16 million pixels
    int added = 0;
    QString message;
    for (int attempt = 0; attempt < 5 && message.isEmpty(); ++attempt) {
        message = refusal([&] {
            edit.SetSelection(edit.document().characterCount() - 1, 0);
            edit.SetSelectedRTF(QString::fromLatin1(picture));
            ++added;
        });
    }
    EXPECT_EQ(added, 3);
    EXPECT_TRUE(message.contains(millions(RichTextBudget::MaxPicturePixels))) << message.toStdString();
    EXPECT_EQ(RichTextBudget::PicturePixels(edit.document()), 3 * 16'000'000);
}

TEST(DocumentBounds, TheEstimateIsNoLowerThanTheLayout)
{
    TestSupport::expectPinnedFontAvailable();
    struct Case
    {
        const char *name;
        DocumentMaker document;
        int width;
    };
    const Case cases[] = {
        {"paragraphs of one letter", [] { return readDocument(paragraphs(200, 240)); }, 256},
        {"a long line wrapped", [] { return readDocument(documentOf(QByteArray(5'000, 'x'))); }, 64},
        {"Chinese wrapped", [] { return readDocument(RichTextTest::unifontRtf(chinese(2'000)).toLatin1()); }, 100},
        {"pictures", [] { return readDocument(metafiles(30, 1'500)); }, 64},
        {"words of a font taller than its size",
         [] { return readDocument(paragraphsInFont("\\'ba\\'da\\'cc\\'e5", 20, 48, "\\'d7\\'d6 words and \\'d7\\'d6")); }, 90},
        {"Chinese in a Latin font",
         [] { return readDocument(paragraphsInFont("Arial", 30, 36, "\\'d7\\'d6\\'d7\\'d6\\'d7\\'d6 mixed")); }, 70},
        {"bordered rows", [] { return readDocument(borderedRows(20, 600)); }, 120},
        {"padded and spaced cells",
         [] {
             return tableOf(12, [](QTextTableFormat &f) {
                 f.setCellPadding(7);
                 f.setCellSpacing(5);
                 f.setBorder(3);
                 f.setMargin(11);
                 f.setPadding(13);
             });
         },
         120},
        {"a frame with margins", [] { return framedText(300); }, 120},
        {"spacing and indents",
         [] { return readDocument(paragraphs(40, 24, "\\li600\\ri300\\fi300\\sb90\\sa120 some words in a line")); }, 150},
        {"letter spacing and tabs", [] { return readDocument(paragraphs(40, 24, "\\expndtw60 a\\tab b\\tab c words")); }, 150},
        {"line breaks", [] { return readDocument(paragraphs(20, 24, "one\\line two\\line three")); }, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QTextDocument> document = c.document();
        EXPECT_GE(RichTextBudget::EstimatedHeight(*document, c.width), editorHeight(*document, c.width))
            << "as an editor lays it out";
        TEasyOleRichEdit edit;
        edit.SetRTF(RtfWriter::writeText(*document));
        TFormatRange range;
        range.Rect = QRect(0, 0, c.width, 1 << 30);
        edit.FormatRange(range, false);
        EXPECT_GE(RichTextBudget::EstimatedHeight(edit.document(), c.width), range.Rect.height())
            << "as the makers lay it out";
    }
}

TEST(DocumentBounds, ACancelledLayoutStopsWithoutLayingTheTextOut)
{
    TestSupport::expectPinnedFontAvailable();
    const QString rtf = QString::fromLatin1(paragraphs(2'000, 24, "some words"));
    std::atomic<bool> cancelled{true};
    const LayoutCancellation::Scope scope(cancelled);
    struct Case
    {
        const char *name;
        std::function<void()> layOut;
    };
    const Case cases[] = {
        {"page mode", [&] { RtfMaker(false, false).SetRtfText(rtf, 128, 32); }},
        {"scroll mode", [&] { RtfMaker(true, true).SetRtfText(rtf, 128, 32); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.layOut(), LayoutCancellation::Cancelled);
    }
}
