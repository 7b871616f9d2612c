#pragma once

#include "IBuffer.h"

#include <array>
#include <cstdint>
#include <memory>

// Where every buffer comes from. Small requests are rounded up to a size class
// so that buffers of similar use have the same capacity; larger ones get
// exactly what they ask for. Callers ask for the final size up front, since a
// buffer never grows.
class BufferFactory
{
public:
    // The largest buffer a card file or a frame may ask for.
    static constexpr int MaxCapacity = 51'200'000;
    // The size of each receive buffer of the UDP reader.
    static constexpr int ReceiveCapacity = 10'240;
    static constexpr std::array<int, 8> SizeClasses{256, 512, 768, 1024, 1280, 1536, 1792, 2048};

    // A new empty big-endian buffer of at least n bytes; n must be above 0.
    static std::unique_ptr<IBuffer> Allocate(int n);

    // The allocation of card files and frames: refuses more than MaxCapacity
    // bytes with the text both show, and returns a little-endian buffer.
    static std::unique_ptr<IBuffer> allocateLittleEndian(std::int64_t n);
    // The same for a card file that is written from its first byte to its
    // last: a large one of exactly n bytes, not zero-filled.
    static std::unique_ptr<IBuffer> allocateUnfilled(std::int64_t n);
};
