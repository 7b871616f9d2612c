/*
 * Sets two process-wide glibc malloc limits; without glibc it does nothing.
 */
#include "HeapPolicy.h"

#include "Mebibytes.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapPolicy {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Setting either limit also stops glibc from adjusting both by itself.
    mallopt(M_MMAP_THRESHOLD, int(32 * MiB));
    mallopt(M_TRIM_THRESHOLD, int(512 * MiB));
#endif
}

} // namespace HeapPolicy
