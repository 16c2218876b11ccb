#include "Platform/FreedHeap.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Platform {

void releaseFreedHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void configureHeap()
{
#ifdef __GLIBC__
    // Each thread allocates from a heap of its own, as glibc does by default: the recogniser's
    // threads make millions of small blocks side by side, and one heap's lock for them all made
    // a reading take half again as long.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Fixing the mapping threshold fixes the trim threshold too. Kept at glibc's default, a
    // thread's heap gives back the free top it leaves as soon as it exceeds that: the trim
    // reaches only the free pages inside a thread's heap, never its top.
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    // Small blocks merge with the free space beside them as they are freed, rather than wait on
    // lists: the trim merges what waits there into a thread heap's top, which it never gives
    // back, and after a reading ten megabytes and more stayed until the next one.
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace Platform
