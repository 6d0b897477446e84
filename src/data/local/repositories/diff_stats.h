#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ombrix {

// The result of one catalogue write of a source.
struct DiffStats {
  int64_t inserted = 0;
  int64_t updated = 0;
  int64_t deleted = 0;
  // The source had no stored rows before the write.
  bool sourceWasEmpty = false;
  // Content types whose stale rows were kept because the incoming catalogue
  // held none of them, in the order first met.
  std::vector<std::string> wipeGuarded;
  // Incoming id to the id the item has after the write; empty when
  // `sourceWasEmpty`.
  std::unordered_map<std::string, std::string> idRemap;
  // A playlist's write (LocalChannelRepository's M3U catalogue) tells the
  // same by the rows' positions instead, its ids side by side: the id row
  // `i` has after the write is `idAfterWrite(i)`. Both stay empty when
  // `sourceWasEmpty`.
  std::string rowIds;
  std::vector<uint32_t> rowIdEnds;
  std::string_view idAfterWrite(size_t row) const {
    const uint32_t from = row == 0 ? 0 : rowIdEnds[row - 1];
    return std::string_view(rowIds).substr(from, rowIdEnds[row] - from);
  }

  // "DiffStats(inserted: 3, updated: 0, deleted: 1, wipeGuarded: [movie])".
  std::string toString() const;

  friend bool operator==(const DiffStats&, const DiffStats&) = default;
};

}  // namespace ombrix
