#pragma once

#include "HyperTextMatrixBase.h"

// The maker of mtTeleText: every item of a picture-and-text region
// (TPictureRegionInfo), in order, becomes pages of the content area: a
// document's pages, a picture, a GIF's frames, a library picture (its frames
// when its category is animated), each page with its full size as used size.
// Pages show with the item's entry effect, speed and stay time; an
// animation's frames follow one another at once and stay for the item's own
// speed, whichever item the window shows. An item whose file is missing, or
// whose library picture is not delivered, fails the build with its name.
class TeleTextMatrix : public HyperTextMatrixBase
{
public:
    // Raises the invalid-cast error for a source that is not a
    // picture-and-text region, and QvError for a file that is missing or not
    // a picture, or a library picture that is not delivered;
    // `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};
