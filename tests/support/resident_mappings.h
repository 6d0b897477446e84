#pragma once

// This process's memory as the kernel maps it (/proc/self/smaps), for tests
// and benchmarks that watch which pages stay resident.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace ombrix::test {

// Calls `visit(path, residentKib)` once for each mapping of this process:
// its path (empty for an anonymous mapping, "[heap]", "[stack]" and the like
// for the kernel's own) and the kibibytes of it resident now.
template <typename Visit>
void forEachResidentMapping(Visit&& visit) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::string path;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    // A mapping's line starts with its address range (lower-case hex), its
    // fields with a capitalised name: "start-end perms offset dev inode [path]".
    const char first = line[0];
    if ((first >= '0' && first <= '9') || (first >= 'a' && first <= 'f')) {
      std::istringstream in(line);
      std::string range, perms, offset, dev, inode;
      in >> range >> perms >> offset >> dev >> inode;
      path.clear();
      std::getline(in >> std::ws, path);
      continue;
    }
    long long kib = 0;
    if (std::sscanf(line.c_str(), "Rss: %lld kB", &kib) == 1) visit(path, kib);
  }
}

}  // namespace ombrix::test
