#pragma once

#include "IBuffer.h"

#include <QByteArray>

class BufferManager
{
public:
    // A copy of the buffer's content: its first Size bytes.
    static QByteArray BufferToBytes(const IBuffer &buffer);
};
