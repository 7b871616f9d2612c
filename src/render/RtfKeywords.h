#pragma once

#include "RtfDocumentBuilder.h"
#include "RtfPicture.h"

#include <QByteArray>
#include <QHash>

// The control words of RTF that the reader understands, by name.
namespace RtfKeywords {

enum class Kw {
    Unknown,
    // destinations
    FontTable, ColorTable, Picture, ShapePicture, Skip,
    // document and font table
    AnsiCodePage, DefaultFont, Font, Charset, CodePage,
    Red, Green, Blue,
    // characters
    Plain, AssociatedFont, LowChars, HighChars, DoubleByteChars, RightToLeftChars, LeftToRightChars,
    FontSize, Bold, Italic, Underline, UnderlineNone, Strike, Hidden, ForeColor, BackColor,
    SpacingTwips, SpacingQuarterPoints,
    // text
    Unicode, UnicodeSkip, Binary, Char, Par,
    // paragraphs
    Pard, Align, LineSpacing, LineMultiple, SpaceBefore, SpaceAfter, LeftIndent, RightIndent, FirstIndent,
    InTable,
    // tables
    RowDefaults, RowGap, RowLeft, CellRight, MergeFirst, MergeNext, VMergeFirst, VMergeNext, CellVAlign,
    CellBorder, OtherBorder, BorderStyle, BorderWidth, BorderColor, Cell, Row,
    // pictures
    PictureKind, PicWidth, PicHeight, PicGoalWidth, PicGoalHeight, PicScaleX, PicScaleY, BitsPerPixel,
    WidthBytes,
};

enum class Align { Left, Center, Right, Justify };

struct Keyword
{
    Kw kw = Kw::Unknown;
    int value = 0; // the character, alignment, side, style or kind the keyword stands for
};

// Every keyword the reader knows; a name not in it is Kw::Unknown.
const QHash<QByteArray, Keyword> &table();

} // namespace RtfKeywords
