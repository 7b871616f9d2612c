#pragma once

#include "HyperTextMatrixBase.h"

// The maker of mtTeleText: every item of a picture-and-text region
// (TPictureRegionInfo) becomes pages of the content area. A rich-text item
// gives its document's pages, each with the item's entry effect, speed and
// stay time and its full size as used size; an item whose file is missing
// gives no page. Picture, GIF and picture-library items cannot be made into
// card data yet: an item of those kinds whose file exists raises an error
// that says so.
class TeleTextMatrix : public HyperTextMatrixBase
{
public:
    // Raises the invalid-cast error for a source that is not a
    // picture-and-text region; `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};
