#pragma once

namespace Platform {

// Gives the memory the allocator holds free (in every heap of the process) back to the system.
// Takes a few milliseconds on a large heap: call it off the main thread.
void releaseFreedHeap();

} // namespace Platform
