/*
 * Converts between RTF's numbers and those of a QTextDocument: lengths, charsets, hexadecimal
 * digits, cell border properties and the table format. The functions keep no state. Lengths and
 * charsets have one function for each direction, and the two have to be changed together.
 */
#include "RtfFormat.h"

#include <QTextTableFormat>

#include <algorithm>
#include <cmath>

namespace {

struct CharsetCodePage
{
    int charset;
    int codePage;
};

// Searched by either column, so both must stay free of duplicates: the first match wins.
const CharsetCodePage CharsetCodePages[] = {
    {0, 1252},   // ANSI (western)
    {134, 936},  // GB2312 (simplified Chinese)
    {136, 950},  // Big5 (traditional Chinese)
};

} // namespace

namespace RtfFormat {

qreal twipsToPixels(int twips)
{
    return qreal(twips) / TwipsPerPixel;
}

// Halves round away from zero: 1.5 pixels are 22.5 twips and give 23.
int pixelsToTwips(qreal pixels)
{
    // Bounded, so that any length of a document gives a valid RTF number.
    return int(std::lround(std::clamp<qreal>(pixels * TwipsPerPixel, -1e9, 1e9)));
}

int codePageOfCharset(int charset, int fallback)
{
    for (const CharsetCodePage &c : CharsetCodePages) {
        if (c.charset == charset)
            return c.codePage;
    }
    return fallback;
}

int charsetOfCodePage(int codePage)
{
    for (const CharsetCodePage &c : CharsetCodePages) {
        if (c.codePage == codePage)
            return c.charset;
    }
    // A code page not in the table yields 134, the same as 936.
    return 134;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Indexed by side number, so the order has to match RtfCellDefinition::Side.
const std::array<CellBorderSide, 4> CellBorderSides = {{
    {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush},
    {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush},
    {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
}};

QTextTableFormat tableFormat(const QList<qreal> &widths)
{
    QTextTableFormat format;
    format.setBorderCollapse(true);
    // The table's own border, spacing and padding are zero because each cell brings its borders
    // and padding itself.
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    QList<QTextLength> constraints;
    for (qreal width : widths)
        constraints.append(QTextLength(QTextLength::FixedLength, width));
    format.setColumnWidthConstraints(constraints);
    return format;
}

} // namespace RtfFormat
