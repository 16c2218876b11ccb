#pragma once

namespace Platform {

// Gives the memory the allocator holds free (in every heap of the process) back to the system.
// Takes a few milliseconds on a large heap: call it off the main thread.
void releaseFreedHeap();

// Frames and their encodings are megabytes each and are made and freed on many threads, and the
// recogniser's threads make many small blocks side by side. Every thread has a heap of its own;
// blocks of a megabyte and more get mappings of their own and go back as they are freed, and a
// heap gives back its free top past a small threshold, so that what a finished thread freed
// does not stay with it. Call once at start, before other threads run.
void configureHeap();

} // namespace Platform
