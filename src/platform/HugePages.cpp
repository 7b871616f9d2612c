#include "HugePages.h"

#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

// Asks for huge pages over the 2 MiB pages that lie wholly inside the block;
// a refusal leaves the block as it is.
void advise(char *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(HugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

QByteArray HugePages::zeroFilled(qsizetype size)
{
    if (size < MinimumSize)
        return QByteArray(size, '\0');
    QByteArray bytes = unfilled(size);
    std::memset(bytes.data(), 0, std::size_t(size));
    return bytes;
}

QByteArray HugePages::unfilled(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    if (size >= MinimumSize)
        advise(bytes.data(), size);
    return bytes;
}
