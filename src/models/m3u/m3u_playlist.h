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

// The entries of one playlist in a single block (large pages when big),
// written once by the reader, which may fill several stretches of the block
// at once. Entries are plain views: the block is copied and freed as bytes.
class M3uEntries {
 public:
  M3uEntries() = default;
  M3uEntries(M3uEntries&& other) noexcept;
  M3uEntries& operator=(M3uEntries&& other) noexcept;
  ~M3uEntries();

  const M3uEntry* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const M3uEntry& operator[](size_t i) const { return data_[i]; }
  const M3uEntry* begin() const { return data_; }
  const M3uEntry* end() const { return data_ + size_; }

  // ---- Filling (the reader) ----
  // Room for `capacity` entries, none of them set yet.
  explicit M3uEntries(size_t capacity);
  M3uEntry* writable() { return data_; }
  size_t capacity() const { return capacity_; }
  // The first `size` places hold the entries; a large unused rest is given back.
  void finish(size_t size);

 private:
  M3uEntry* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The playable entries of one extended M3U playlist and the text they view.
// The playlist owns a single buffer, the bytes decoded as UTF-8 (malformed
// sequences replaced by U+FFFD, valid text kept as is), and every entry's
// texts are views into it; only the few texts the name rules rewrite and the
// entries' stream options live beside it. The buffer is the text handed to
// `read`, or the file mapped by `readFile` (no copy of valid text). Moving a
// playlist keeps its entries valid. Immutable once read; reading may use
// threads of its own, joined before it returns.
class M3uPlaylist {
 public:
  M3uPlaylist();
  M3uPlaylist(M3uPlaylist&&) noexcept;
  M3uPlaylist& operator=(M3uPlaylist&&) noexcept;
  ~M3uPlaylist();

  using Entries = M3uEntries;

  // Reads a whole playlist in one pass (see M3uParser::parse). A large text
  // is read in stretches that start at an "#EXTINF:" line, on up to
  // `threads` threads (0: as many as the process may run on, at most four);
  // the entries are the same whatever the count.
  static M3uPlaylist read(std::string bytes, size_t threads = 0);
  // The same for the playlist file at `path`, mapped into memory. Throws
  // std::system_error when the file cannot be opened or mapped.
  static M3uPlaylist readFile(const std::string& path, size_t threads = 0);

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
