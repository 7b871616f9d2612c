#include "BufferManager.h"

QByteArray BufferManager::BufferToBytes(const IBuffer &buffer)
{
    // Counted from the buffer's own byte 0, so that a view gives its own content.
    return buffer.GetArray().mid(buffer.Offset(), buffer.Size());
}
