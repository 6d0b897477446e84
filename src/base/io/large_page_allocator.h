#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace ombrix {

// Blocks of at least `kLargePageBytes`, mapped directly and marked for
// transparent huge pages, so that filling one costs a page fault per 2 MiB
// instead of one per 4 KiB (page faults dominate the time of filling a
// large, fresh array on virtual machines). Returns null when mapping fails.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

inline size_t largePageRound(size_t bytes) {
  return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
}

inline void* mapLargePages(size_t bytes) {
  const size_t size = largePageRound(bytes);
  // Map one page more than needed, then trim to a 2 MiB-aligned range.
  void* raw = ::mmap(nullptr, size + kLargePageBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Offsets from the mapped pointer, so the result keeps its provenance.
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const size_t lead = ((start + kLargePageBytes - 1) & ~(uintptr_t{kLargePageBytes} - 1)) - start;
  char* const aligned = static_cast<char*>(raw) + lead;
  if (lead > 0) ::munmap(raw, lead);
  if (kLargePageBytes > lead) ::munmap(aligned + size, kLargePageBytes - lead);
  ::madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

inline void unmapLargePages(void* block, size_t bytes) { ::munmap(block, largePageRound(bytes)); }

// A standard allocator for large arrays that are filled once (a parsed
// playlist's entries, hash tables over them): blocks of 2 MiB and more come
// from mapLargePages, smaller ones from operator new.
template <class T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargePageBytes) return static_cast<T*>(::operator new(bytes));
    void* block = mapLargePages(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargePageBytes) {
      ::operator delete(p);
    } else {
      unmapLargePages(p, bytes);
    }
  }

  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector whose large buffers use huge pages.
template <class T>
using LargePageVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace ombrix
