#pragma once

#include <malloc.h>

namespace ombrix {

// Hands the heap memory freed so far back to the system: the allocator keeps
// what a large sync freed mapped in its arenas, where it counts as resident
// until the next sync happens to reuse it. Takes a few milliseconds on a large
// heap: call it off the UI thread. Thread-safe.
inline void giveBackFreedMemory() { malloc_trim(0); }

}  // namespace ombrix
