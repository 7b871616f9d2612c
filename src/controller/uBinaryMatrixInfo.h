#pragma once

#include "uDataDefines.h"
#include "uDataStruct.h"

#include <cstdint>

// A matrix description: everything the card file of one region or program
// needs, made by a matrix maker and read by one file writer, together with the
// body size that writer produces. A maker fills it completely and sets
// DataSize last; nothing changes it afterwards.
//
// W(x) below is the byte size of word data: 2 bytes per word.
class BinaryMatrixInfo
{
public:
    BinaryMatrixInfo() = default;
    virtual ~BinaryMatrixInfo() = default;
    BinaryMatrixInfo(const BinaryMatrixInfo &) = delete;
    BinaryMatrixInfo &operator=(const BinaryMatrixInfo &) = delete;

    // The region's rectangle on the sign, border included; 0 for programs and
    // dynamic backgrounds.
    RECTANGULARPARADCB Rect;
    BORDERPARADCB Border;
    // The four sides of the moving border; none when it is off.
    TUInt16DynArrays BorderPages;
    // The body length of the file written from this description.
    std::int64_t DataSize = 0;

    // The body length this description's writer produces: for a program's
    // file W(BorderPages) + 10.
    virtual std::int64_t computeDataSize() const;
};
