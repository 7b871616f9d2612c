/*
 * Walks two QTextDocument frame trees in step and reports the differences as GoogleTest failures,
 * beside small helpers that make the documents and pictures to compare. expectSameDocument starts
 * at the root frames; expectSameFrames pairs their items and hands tables to expectSameTables,
 * which comes back to it for the content of a cell, and other items to expectSameBlock. The where
 * string grows on the way down, so a failure reads like "document item 2 cell 0,1 item 0 fragment
 * 1". An ASSERT in these void functions ends just that function, and its caller goes on.
 */
#include "RtfTestSupport.h"

#include "RtfReader.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Prints property ids in hex with their values, for failure messages: key 16 with value 3 gives
// "0x10=3 ". Equality is decided by == on the formats, so two that differ can still print alike,
// such as brushes of one colour with different patterns.
std::string describe(const QTextFormat &format)
{
    QString text;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        QString value = it.value().toString();
        // QVariant::toString() yields nothing for a brush or for a list of several strings, so
        // both are turned into text by hand.
        if (it.value().typeId() == QMetaType::QBrush)
            value = it.value().value<QBrush>().color().name();
        else if (it.value().typeId() == QMetaType::QStringList)
            value = it.value().toStringList().join(QLatin1Char(','));
        text += QStringLiteral("0x%1=%2 ").arg(it.key(), 0, 16).arg(value);
    }
    return text.toStdString();
}

void expectSameImages(const QTextDocument &expected, const QTextDocument &actual, const QTextCharFormat &format,
                      const std::string &where)
{
    if (!format.isImageFormat())
        return;
    // The expected name serves for both lookups; a different name on the other side has already
    // failed the format comparison in expectSameBlock.
    const QString name = format.toImageFormat().name();
    const QImage a = RtfTestSupport::imageResource(expected, name);
    const QImage b = RtfTestSupport::imageResource(actual, name);
    // Two null images compare equal, so without this check a picture missing from both documents
    // would pass.
    EXPECT_FALSE(a.isNull()) << where;
    // QImage's == takes different pixel formats for different images, and a decoded picture may
    // have another format than the one stored.
    EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32)) << where;
}

void expectSameBlock(const QTextDocument &expectedDoc, const QTextBlock &expected, const QTextDocument &actualDoc,
                     const QTextBlock &actual, const std::string &where)
{
    EXPECT_EQ(expected.text(), actual.text()) << where;
    EXPECT_TRUE(expected.blockFormat() == actual.blockFormat())
        << where << " block format\n  " << describe(expected.blockFormat()) << "\n  " << describe(actual.blockFormat());
    EXPECT_TRUE(expected.charFormat() == actual.charFormat())
        << where << " mark format\n  " << describe(expected.charFormat()) << "\n  " << describe(actual.charFormat());
    QTextBlock::iterator e = expected.begin();
    QTextBlock::iterator a = actual.begin();
    // Ends with the shorter block; the check after the loop reports fragments left over on either
    // side.
    for (int i = 0; !e.atEnd() && !a.atEnd(); ++e, ++a, ++i) {
        const std::string here = where + " fragment " + std::to_string(i);
        EXPECT_EQ(e.fragment().text(), a.fragment().text()) << here;
        EXPECT_TRUE(e.fragment().charFormat() == a.fragment().charFormat())
            << here << "\n  " << describe(e.fragment().charFormat()) << "\n  " << describe(a.fragment().charFormat());
        expectSameImages(expectedDoc, actualDoc, e.fragment().charFormat(), here);
    }
    EXPECT_TRUE(e.atEnd() && a.atEnd()) << where << ": fragment counts differ";
}

// Declared early because frames and tables call each other.
void expectSameFrames(const QTextDocument &expectedDoc, QTextFrame::iterator e, const QTextDocument &actualDoc,
                      QTextFrame::iterator a, const std::string &where);

void expectSameTables(const QTextDocument &expectedDoc, const QTextTable &e, const QTextDocument &actualDoc,
                      const QTextTable &a, const std::string &where)
{
    // A size mismatch ends this table's comparison, since cellAt() has no valid cell beyond the
    // smaller one.
    ASSERT_EQ(e.rows(), a.rows()) << where;
    ASSERT_EQ(e.columns(), a.columns()) << where;
    EXPECT_TRUE(e.format().columnWidthConstraints() == a.format().columnWidthConstraints()) << where;
    for (int r = 0; r < e.rows(); ++r) {
        for (int c = 0; c < e.columns(); ++c) {
            const std::string here = where + " cell " + std::to_string(r) + "," + std::to_string(c);
            const QTextTableCell ec = e.cellAt(r, c);
            const QTextTableCell ac = a.cellAt(r, c);
            // cellAt() gives a merged cell for each position it covers, with the row and column of
            // its top-left corner: for a cell over columns 0 and 1, cellAt(0, 1).column() is 0.
            EXPECT_EQ(ec.row(), ac.row()) << here;
            EXPECT_EQ(ec.column(), ac.column()) << here;
            EXPECT_EQ(ec.rowSpan(), ac.rowSpan()) << here;
            EXPECT_EQ(ec.columnSpan(), ac.columnSpan()) << here;
            // Compares the content of a merged cell once, at its corner, and not again for each
            // position it covers.
            if (ec.row() == r && ec.column() == c)
                expectSameFrames(expectedDoc, ec.begin(), actualDoc, ac.begin(), here);
        }
    }
}

void expectSameFrames(const QTextDocument &expectedDoc, QTextFrame::iterator e, const QTextDocument &actualDoc,
                      QTextFrame::iterator a, const std::string &where)
{
    int i = 0;
    for (; !e.atEnd() && !a.atEnd(); ++e, ++a, ++i) {
        const std::string here = where + " item " + std::to_string(i);
        const auto *et = qobject_cast<QTextTable *>(e.currentFrame());
        const auto *at = qobject_cast<QTextTable *>(a.currentFrame());
        // The branch below tests et alone and then dereferences both pointers, so a table facing a
        // block has to stop here.
        ASSERT_EQ(et != nullptr, at != nullptr) << here << ": a table on one side only";
        if (et)
            expectSameTables(expectedDoc, *et, actualDoc, *at, here);
        else
            expectSameBlock(expectedDoc, e.currentBlock(), actualDoc, a.currentBlock(), here);
    }
    EXPECT_TRUE(e.atEnd() && a.atEnd()) << where << ": item counts differ";
}

} // namespace

namespace RtfTestSupport {

std::unique_ptr<QTextDocument> read(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    RtfReader::read(rtf, *document);
    return document;
}

std::unique_ptr<QTextDocument> roundTrip(const QTextDocument &document)
{
    return read(RtfWriter::write(document));
}

void expectSameDocument(const QTextDocument &expected, const QTextDocument &actual)
{
    expectSameFrames(expected, expected.rootFrame()->begin(), actual, actual.rootFrame()->begin(), "document");
}

QImage sampleImage()
{
    // Mirroring, turning or swapping red and blue changes this picture, so such a mistake shows in
    // a comparison.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

QByteArray pngHex(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

QImage imageResource(const QTextDocument &document, const QString &name)
{
    // A name without an image resource gives a null image.
    return document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
}

QList<QTextTable *> tables(const QTextDocument &document)
{
    QList<QTextTable *> found;
    // Goes through the direct children of the root frame, so a table inside a cell is not listed.
    // The document keeps owning the tables.
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            found.append(table);
    }
    return found;
}

} // namespace RtfTestSupport
