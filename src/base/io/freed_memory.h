#pragma once

#include <malloc.h>

namespace ombrix {

// The allocator's settings of limitFreedMemoryKept.
constexpr int kAllocatorArenas = 4;
constexpr int kAllocatorMappedBlockBytes = 32 << 20;
constexpr int kAllocatorTrimBytes = 1 << 20;

// Hands the heap memory freed so far back to the system: the allocator keeps
// what a large sync freed mapped in its arenas, where it counts as resident
// until the next sync happens to reuse it. Takes a few milliseconds on a large
// heap: call it off the UI thread. Thread-safe.
inline void giveBackFreedMemory() { malloc_trim(0); }

// Keeps the allocator from holding on to what large work freed, for the
// whole process; the first call decides, later ones do nothing.
// - Few arenas: the threads of a sync (download, parse, the writer, the
//   readers) each filled an arena of their own with what they briefly
//   needed, and every arena kept its share resident for good; with a few,
//   what one thread freed serves the next one's peak.
// - Fixed thresholds: the allocator otherwise raises both after the first
//   large block it frees, and keeps them raised: 64 MiB free at an arena's
//   end before it gives any back. Blocks from 32 MiB on (its own highest
//   threshold) are mapped on their own and go back when freed.
// Thread-safe.
inline void limitFreedMemoryKept() {
  static const bool once = [] {
    mallopt(M_ARENA_MAX, kAllocatorArenas);
    mallopt(M_MMAP_THRESHOLD, kAllocatorMappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kAllocatorTrimBytes);
    return true;
  }();
  static_cast<void>(once);
}

}  // namespace ombrix
