#pragma once

#include "uBinaryMatrixInfo.h"

#include <QList>

class DynamicEffect;

// A card-side animation (flash text or a program's dynamic background): icon
// bitmaps, elements that place an icon and, per element, the steps that move
// it frame by frame. The description keeps its own copy of the effect's script.
class DynamicBinaryMatrixInfo : public BinaryMatrixInfo
{
public:
    // The effect's frame count, icon sizes, elements and loci as the card's
    // records. A count, size or position that does not fit its field raises
    // an error naming the field. The icons' words (IconPages) are the maker's.
    void SetScript(const DynamicEffect &effect);

    // Frames of one cycle.
    std::uint16_t FrameCount = 0;
    QList<ELEMENTPARADCB> Elements;
    QList<ICOPARADCB> Icons;
    // One list per element, in element order.
    QList<QList<LOCUSPARADCB>> Loci;
    // One page per icon.
    TUInt16DynArrays IconPages;
    std::uint8_t Speed = 0;
    // Stay time × 5; 0 for a background.
    std::uint8_t StayTime = 0;

    // Of a flash-text region's file: W(IconPages) + 12 × elements + 8 × icons
    // + 8 × loci + W(BorderPages) + 34.
    std::int64_t computeDataSize() const override;
    // Of a dynamic background's file: W(IconPages) + 12 × elements + 8 × icons
    // + 8 × loci + 18.
    std::int64_t computeBackgroundDataSize() const;

    // Every step of every element.
    std::int64_t lociCount() const;

private:
    std::int64_t scriptSize() const;
};
