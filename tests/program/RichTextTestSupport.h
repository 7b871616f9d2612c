#pragma once

#include "TestSupport.h"
#include "uDataDefines.h"

#include <QColor>
#include <QSet>
#include <QString>

class TEasyOleRichEdit;

// Rich text in the pinned font for the rich-text engine's tests.
namespace RichTextTest {

// An RTF document of one paragraph in Unifont at 12 pt (16 pixels: Latin
// characters 8 pixels wide, Chinese 16) in `colour`; non-ASCII as \uN.
QString unifontRtf(const QString &text, QColor colour = QColor(255, 0, 0), const QString &paragraph = QString());

// An RTF document holding only a small picture.
QString pictureOnlyRtf();

// The same text put straight into an edit's document.
void setUnifontText(TEasyOleRichEdit &edit, const QString &text, QColor colour = QColor(255, 0, 0));

// n Chinese characters (cycling through a few common ones).
QString chinese(int n);

// Every distinct colour of an image, as 0xRRGGBB.
QSet<QRgb> colours(const TLedBitmap &image);

// The first row of the image with a pixel other than the unlit colour; −1
// for none.
int firstLitRow(const TLedBitmap &page);

using TestSupport::writeFile;

// The images side by side, left to right.
QImage joined(const TLedBitmapDynArray &pages);

} // namespace RichTextTest
