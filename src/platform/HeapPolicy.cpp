#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapPolicy {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // glibc's own ceilings for the limits it adapts on 64-bit systems.
    constexpr int LargestHeapBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * LargestHeapBlock);
#endif
}

} // namespace HeapPolicy
