#include "BufferFactory.h"

#include "HugePages.h"
#include "MessageText.h"

#include <algorithm>

std::unique_ptr<IBuffer> BufferFactory::Allocate(int n)
{
    if (n <= 0)
        throw QvError(QStringLiteral("size,分配的缓冲容量必须大于0。"));
    const auto sizeClass = std::lower_bound(SizeClasses.begin(), SizeClasses.end(), n);
    return std::make_unique<IBuffer>(sizeClass != SizeClasses.end() ? *sizeClass : n);
}

namespace {

// The text reaches the user (send status, USB export, group send), so it
// follows the window's language; the default is the fixed text.
void requireAllowedCapacity(std::int64_t n)
{
    if (n > BufferFactory::MaxCapacity)
        throw MessageError("Comm.BufferCapacityExceeded", "分配缓冲容量 %d 字节超过所允许最大缓冲长度 %d 字节。",
                           {QVariant::fromValue(qint64(n)), BufferFactory::MaxCapacity});
}

} // namespace

std::unique_ptr<IBuffer> BufferFactory::allocateLittleEndian(std::int64_t n)
{
    requireAllowedCapacity(n);
    std::unique_ptr<IBuffer> buffer = Allocate(int(std::max<std::int64_t>(n, 0)));
    buffer->SetBigEndian(false);
    return buffer;
}

std::unique_ptr<IBuffer> BufferFactory::allocateUnfilled(std::int64_t n)
{
    // Filling a small buffer costs nothing worth saving.
    if (n < HugePages::MinimumSize)
        return allocateLittleEndian(n);
    requireAllowedCapacity(n);
    auto buffer = std::make_unique<IBuffer>(int(std::max<std::int64_t>(n, 0)), Qt::Uninitialized);
    buffer->SetBigEndian(false);
    return buffer;
}
