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
    // The capture road's threads make a few large blocks each, not many small ones (those come
    // from each thread's cache): one heap costs them no measurable waiting.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Fixing the mapping threshold fixes the trim threshold too: kept high, so that the scratch a
    // capture's threads free at the heap's top is not returned and faulted in again by every
    // capture of a burst (releaseFreedHeap returns it once the captures settle).
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

} // namespace Platform
