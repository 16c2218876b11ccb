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

void mapLargeBlocksApart()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Fixing the mapping threshold fixes the trim threshold too: kept high, so that the scratch a
    // capture's threads free at their heaps' tops is not returned and faulted in again every time
    // (releaseFreedHeap returns it once the captures settle).
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

} // namespace Platform
