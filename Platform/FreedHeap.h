#pragma once

namespace Platform {

// Gives the memory the allocator holds free (in every heap of the process) back to the system.
// Takes a few milliseconds on a large heap: call it off the main thread.
void releaseFreedHeap();

// Frames and their encodings are megabytes each and are made and freed on many threads. Every
// thread allocates from the one main heap: a heap of a thread of its own keeps at its top what
// it freed, which neither its frees below the trim threshold nor the trim above give back, while
// the main heap's free pages all go back with the trim. Blocks of a megabyte and more that the
// heap has no room for get mappings of their own and go back as they are freed. Call once at
// start, before other threads run.
void configureHeap();

} // namespace Platform
