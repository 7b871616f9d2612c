#pragma once

#include <cstdint>

// The two switches the card-file writers read: whether the container builds
// its members in both word orders, and the byte order of matrix words. A
// build holds them in its BuildContext, taken from the display it builds.
struct BinaryFilesManager
{
    // 1: the container builds every member twice, with big-endian and with
    // little-endian matrix words.
    std::uint8_t MakeBothVariants = 0;
    // 1: matrix words are written high byte first, else low byte first.
    std::uint8_t BigEndianWords = 0;
};
