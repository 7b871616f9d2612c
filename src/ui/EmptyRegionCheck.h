#pragma once

#include <QString>

class TLedFactory;
class TRegionInfo;

// Whether the text and picture-and-text regions of a display have content,
// checked before the display is sent or exported: regions without content
// are marked Empty and left out of the card files.
namespace EmptyRegionCheck {

// A rich-text item (its RTF file name) shows nothing: its ".rvf" companion is
// read when it exists and can be read, else the RTF file; an item that cannot
// be read at all counts as empty.
bool IsRichTextItemEmpty(const QString &rtfFileName);

// Text regions by their text; picture-and-text regions are filled by any item
// that is not rich text, or by a rich-text item that shows something. Regions
// of every other kind always have content.
bool IsRegionEmpty(const TRegionInfo &region);

struct Counts
{
    int empty = 0;
    int filled = 0;
};

// Marks every region of the display's programs (Empty 1 without content, 0
// with content for text and picture-and-text regions) and counts them.
Counts MarkRegions(TLedFactory &display);

} // namespace EmptyRegionCheck
