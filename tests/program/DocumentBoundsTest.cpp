// A rich-text document is judged by what it would cost before anything lays
// it out or draws it: too tall a document, or pictures too large together,
// are refused with the bound they broke, never laid out for minutes nor cut
// short in silence. A layout nobody waits for stops between paragraphs.
#include "RichTextTestSupport.h"
#include "RtfTestSupport.h"

#include "EasyOleRichEdit.h"
#include "LayoutCancellation.h"
#include "ProgramFolder.h"
#include "RichTextBudget.h"
#include "RtfReader.h"
#include "uRtfMaker.h"

#include <QTextDocument>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
        ReadCase{"ManyLinesOfOrdinaryText", [] { return paragraphs(310'000, 24); }, RichTextBudget::MaxHeight},
        ReadCase{"ManyPlaceholdersOfEmptyMetafiles", [] { return metafiles(20, 30'000); },
                 RichTextBudget::MaxPicturePixels},
        ReadCase{"LegalPicturesTooLargeTogether", [] { return pngs(3, 4'900); }, RichTextBudget::MaxPicturePixels}),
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
TEST(DocumentBounds, ATextTooTallAtItsWidthIsRefusedByTheMakers)
{
    TestSupport::expectPinnedFontAvailable();
    TestSupport::ScopedProgramFolder folder;
    // One line as read; a letter a line at 4 pixels, at the largest size.
    const QByteArray rtf = documentOf(QByteArray(2'500, 'x'), 3000);
    const QString file = folder.projectFolder() + QStringLiteral("narrow.rtf");
    writeFile(file, rtf);
    QTextDocument read;
    RtfReader::read(rtf, read);

    struct Case
    {
        const char *name;
        std::function<void()> layOut;
    };
    const Case cases[] = {
        {"document item (page mode)", [&] { RtfMaker(false, false).LoadRtfFile(file, 4, 64); }},
        {"text region (scroll mode)", [&] { RtfMaker(true, true).SetRtfText(QString::fromLatin1(rtf), 4, 16); }},
        {"card build of a document item",
         [&] { SafeRtfMaker(false, true, GetColorFilter()).LoadRtfFile(file, 4, 64, 64, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = refusal(c.layOut);
        EXPECT_TRUE(message.contains(millions(RichTextBudget::MaxHeight))) << message.toStdString();
    }
}

TEST(DocumentBounds, TheEstimateIsNoLowerThanTheLayout)
{
    TestSupport::expectPinnedFontAvailable();
    struct Case
    {
        const char *name;
        QByteArray rtf;
        int width;
    };
    const Case cases[] = {
        {"paragraphs of one letter", paragraphs(200, 240), 256},
        {"a long line wrapped", documentOf(QByteArray(5'000, 'x')), 64},
        {"Chinese wrapped", RichTextTest::unifontRtf(chinese(2'000)).toLatin1(), 100},
        {"pictures", metafiles(30, 1'500), 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEasyOleRichEdit edit;
        edit.SetRTF(QString::fromLatin1(c.rtf));
        TFormatRange range;
        range.Rect = QRect(0, 0, c.width, 1 << 30);
        edit.FormatRange(range, false);
        EXPECT_GE(RichTextBudget::EstimatedHeight(edit.document(), c.width), range.Rect.height());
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
