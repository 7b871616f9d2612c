/*
 * Makes input for rich-text tests, either as RTF source or straight in an edit's document, and
 * reduces rendered images to values that a test can compare. The text makers use the same font,
 * size and default colour, so both ways in describe the same text.
 */
#include "RichTextTestSupport.h"

#include "EasyOleRichEdit.h"
#include "RtfTestSupport.h"

#include <QPainter>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace RichTextTest {

QString unifontRtf(const QString &text, QColor colour, const QString &paragraph)
{
    QString body;
    for (QChar c : text) {
        if (c.unicode() < 128)
            body += c;
        else
            body += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    // paragraph and body go in through one arg() call, so a "%1" within either is not replaced.
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Unifont;}}"
                          "{\\colortbl ;\\red%1\\green%2\\blue%3;}"
                          "\\pard%4\\f0\\fs24\\cf1 %5\\par}")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(paragraph, body);
}

QString pictureOnlyRtf()
{
    return QStringLiteral("{\\rtf1\\ansi{\\pict\\pngblip\\picw4\\pich4\\picwgoal60\\pichgoal60 %1}\\par}")
        .arg(QString::fromLatin1(RtfTestSupport::pngHex(RtfTestSupport::sampleImage())));
}

void setUnifontText(TEasyOleRichEdit &edit, const QString &text, QColor colour)
{
    edit.Clear();
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Unifont")});
    format.setFontPointSize(12);
    format.setForeground(colour);
    QTextCursor(&edit.document()).insertText(text, format);
}

QString chinese(int n)
{
    const QString pool = QStringLiteral("欢迎光临本店今日特价商品优惠");
    QString text;
    // The pool has 14 characters; the 15th is the first again.
    for (int i = 0; i < n; ++i)
        text += pool[i % pool.size()];
    return text;
}

QSet<QRgb> colours(const TLedBitmap &image)
{
    QSet<QRgb> found;
    const QImage &pixels = image.image();
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            found.insert(pixels.pixel(x, y) & 0xFFFFFF);
    return found;
}

int firstLitRow(const TLedBitmap &page)
{
    constexpr QRgb Unlit = 0x444444;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.image().pixel(x, y) & 0xFFFFFF) != Unlit)
                return y;
    return -1;
}

QImage joined(const TLedBitmapDynArray &pages)
{
    int width = 0, height = 0;
    for (const TLedBitmap &page : pages) {
        width += page.width();
        height = std::max(height, page.height());
    }
    QImage strip(width, height, QImage::Format_RGB32);
    // A new QImage is not cleared, and pages lower than the tallest leave a gap below them.
    strip.fill(Qt::black);
    QPainter painter(&strip);
    int x = 0;
    for (const TLedBitmap &page : pages) {
        painter.drawImage(x, 0, page.image());
        x += page.width();
    }
    return strip;
}

} // namespace RichTextTest
