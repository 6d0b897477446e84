#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/io/large_page_allocator.h"
#include "models/m3u/m3u_entry.h"

namespace ombrix {

// The playable entries of one extended M3U playlist and the text they view.
// The playlist owns a single buffer, the bytes decoded as UTF-8 (malformed
// sequences replaced by U+FFFD, valid text kept as is), and every entry's
// texts are views into it; only the few texts the name rules rewrite and the
// entries' stream options live beside it. The buffer is the text handed to
// `read`, or the file mapped by `readFile` (no copy of valid text). Moving a
// playlist keeps its entries valid. Immutable once read.
class M3uPlaylist {
 public:
  M3uPlaylist();
  M3uPlaylist(M3uPlaylist&&) noexcept;
  M3uPlaylist& operator=(M3uPlaylist&&) noexcept;
  ~M3uPlaylist();

  using Entries = LargePageVector<M3uEntry>;

  // Reads a whole playlist in one pass (see M3uParser::parse).
  static M3uPlaylist read(std::string bytes);
  // The same for the playlist file at `path`, mapped into memory. Throws
  // std::system_error when the file cannot be opened or mapped.
  static M3uPlaylist readFile(const std::string& path);

  const Entries& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const M3uEntry& operator[](size_t i) const { return entries_[i]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // The decoded text the entries view.
  std::string_view text() const;

 private:
  struct Storage;
  std::unique_ptr<Storage> storage_;
  Entries entries_;
};

}  // namespace ombrix
