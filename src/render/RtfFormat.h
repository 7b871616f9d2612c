#pragma once

#include <QList>
#include <QTextFormat>
#include <QtGlobal>

#include <array>

// How rich text of the system sits in a QTextDocument, shared by the RTF reader
// and writer so that a document survives a write and a read unchanged. Other
// code that builds or draws these documents (the rich-text editor, the makers)
// follows the same conventions:
//
// - Font names are kept as the document stores them ("宋体", "Arial"), as the
//   first entry of QTextCharFormat::fontFamilies(). They are mapped to
//   installed families only when text is laid out for drawing, through
//   LedText::resolveFamily, on the copy of the formats that the drawing code
//   prepares (it also applies LedText::prepareFont there).
// - Font sizes are points (QTextCharFormat::fontPointSize), kept exactly to the
//   half point of RTF's \fs; drawing maps points to pixels at 96 dpi.
// - Every length is pixels at 96 dpi, so one pixel is 15 twips: paragraph
//   spacing and indents, exact and minimum line heights, character spacing
//   (absolute letter spacing), picture sizes, table column widths, cell
//   padding and cell borders.
// - Pictures are image resources of the document (QImage) named by the
//   QTextImageFormat, with the drawn size as its width and height.
// - Tables have collapsed borders, no spacing and fixed column widths; each
//   cell carries its own borders, padding and vertical alignment in its
//   QTextTableCellFormat.
namespace RtfFormat {

inline constexpr int TwipsPerPixel = 15; // 1440 twips per inch at 96 dpi

// The widest table column (over 4000 pixels) and the most columns: the cell
// edges of any table written stay within what the reader takes.
inline constexpr int MaxColumnTwips = 1 << 16;
inline constexpr int MaxColumns = 64;
inline constexpr int MaxCellEdge = MaxColumnTwips * MaxColumns;

qreal twipsToPixels(int twips);
int pixelsToTwips(qreal pixels);

// \fcharset of a font → the code page of its \'hh bytes; `fallback` (the
// document's \ansicpg) for charsets without one of our code pages.
int codePageOfCharset(int charset, int fallback);
// The \fcharset that names a code page (936 → 134).
int charsetOfCodePage(int codePage);

// 0…15 for a hexadecimal digit of \'hh or picture data, else -1.
int hexDigitValue(char c);

// The format properties of one side of a cell's border.
struct CellBorderSide
{
    QTextFormat::Property width;
    QTextFormat::Property style;
    QTextFormat::Property brush;
};
// Top, left, bottom, right: the order of RTF's cell border sides.
extern const std::array<CellBorderSide, 4> CellBorderSides;

// A table laid out as above, with columns `widths` pixels wide.
QTextTableFormat tableFormat(const QList<qreal> &widths);

} // namespace RtfFormat
