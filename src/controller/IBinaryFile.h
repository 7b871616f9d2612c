#pragma once

#include "IBuffer.h"

#include <QByteArray>
#include <memory>

// Any file made for a controller card.
class IFile
{
public:
    virtual ~IFile() = default;
};

// A card file: a 10-byte header and the body its kind writes.
class IBinaryFile : public IFile
{
public:
    // Reads the body that follows the header of `buffer`.
    virtual IBinaryFile &LoadFromBuffer(IBuffer &buffer) = 0;
    // Reads a whole file image, header included.
    virtual IBinaryFile &LoadFromBytes(const QByteArray &bytes) = 0;
    // The whole file in a new buffer that the caller owns, positioned after
    // the last byte written (Flip it before reading or sending it).
    virtual std::unique_ptr<IBuffer> MakeBuffer() = 0;
};
