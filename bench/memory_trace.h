#pragma once

// Where a process's resident memory lives, for benchmarks that watch memory
// grow: the kernel's view by mapping (/proc/self/smaps) beside the C
// library's allocator statistics. One sample is one line of text.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/resident_mappings.h"

namespace ombrix::bench {

struct MemorySample {
  double rssMiB = 0;
  double heapMiB = 0;         // the "[heap]" mapping (the main arena)
  double anonMiB = 0;         // other anonymous mappings: thread arenas, big blocks, stacks
  double fileMiB = 0;         // file-backed mappings: code and read-only data paged in
  double otherMiB = 0;        // stacks of the main thread, vdso and the like
  double mallocInUseMiB = 0;  // bytes handed out by malloc (all arenas and mmapped blocks)
  double mallocFreeMiB = 0;   // bytes free inside the arenas, kept by the allocator
  int arenas = 0;  // the allocator's arenas (one per thread that allocated, up to a bound)
};

inline MemorySample sampleMemory() {
  MemorySample s;
  test::forEachResidentMapping([&s](const std::string& path, long long kib) {
    const double mib = static_cast<double>(kib) / 1024.0;
    s.rssMiB += mib;
    if (path == "[heap]")
      s.heapMiB += mib;
    else if (path.empty())
      s.anonMiB += mib;
    else if (path[0] == '/')
      s.fileMiB += mib;
    else
      s.otherMiB += mib;
  });
  const struct mallinfo2 m = mallinfo2();
  s.mallocInUseMiB = static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
  s.mallocFreeMiB = static_cast<double>(m.fordblks) / (1024.0 * 1024.0);
  char* report = nullptr;
  size_t length = 0;
  if (FILE* out = open_memstream(&report, &length)) {
    malloc_info(0, out);
    std::fclose(out);
    for (const char* at = report; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
      s.arenas += 1;
    std::free(report);
  }
  return s;
}

// The file-backed mappings holding at least `minMiB` resident, one per line
// ("path: rss MiB"), to tell which file the "file" share of a sample is.
inline std::string describeLargeFileMappings(double minMiB) {
  std::string out;
  test::forEachResidentMapping([&](const std::string& path, long long kib) {
    const double mib = static_cast<double>(kib) / 1024.0;
    if (path.empty() || path[0] != '/' || mib < minMiB) return;
    char text[64];
    std::snprintf(text, sizeof text, ": %.1f MiB\n", mib);
    out += path + text;
  });
  return out;
}

inline std::string describe(const MemorySample& s) {
  char text[256];
  std::snprintf(text, sizeof text,
                "rss %.1f = heap %.1f + anon %.1f (%d arenas) + file %.1f + other %.1f; "
                "malloc in use %.1f, free %.1f",
                s.rssMiB, s.heapMiB, s.anonMiB, s.arenas, s.fileMiB, s.otherMiB, s.mallocInUseMiB,
                s.mallocFreeMiB);
  return text;
}

}  // namespace ombrix::bench
