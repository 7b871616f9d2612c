#pragma once

#include "MatrixBase.h"

#include <cstdint>
#include <optional>

// The maker of mtDynamicBackground. A program (TProgramInfo) whose dynamic
// background is on reaches the card as the script of its background effect
// over the sign's whole screen: the icons' words, the elements and their
// loci, and the background's speed.
//
// Each description draws its random numbers from a generator of its own,
// seeded once; unless a seed was set, from an unpredictable one.
class DynamicBackgroundMatrix : public MatrixBase
{
public:
    // Every later description is seeded with `seed`: the same program then
    // always becomes the same file.
    void SetRandomSeed(std::uint32_t seed) { m_seed = seed; }

    // `rect` is the sign's screen, the area of the background. Raises the
    // invalid-cast error for a source that is not a program, and an error
    // naming the field for a sign so large that a count of the script would
    // not fit the card's 16 bits.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;

private:
    std::optional<std::uint32_t> m_seed;
};
