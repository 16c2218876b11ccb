#pragma once

namespace Platform {

// Gives the memory the allocator holds free (in every heap of the process) back to the system.
// Takes a few milliseconds on a large heap: call it off the main thread.
void releaseFreedHeap();

// Frames and their encodings are megabytes each and are made and freed on many threads. A
// thread's heap keeps at its top what it freed, and the trim above reaches only the main heap's
// top, so blocks of a megabyte and more get mappings of their own and go back as they are freed.
// Call once at start, before other threads run.
void mapLargeBlocksApart();

} // namespace Platform
