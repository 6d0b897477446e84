#pragma once

#include <optional>
#include <string>

namespace ombrix {

// The last focused item of each TV row (by row id), so that focus comes back
// to it when the row is entered again. At most 64 rows are kept: a new row
// beyond that drops the row remembered first.
//
// Thread affinity: the UI thread. Never instantiated.
class TvRowFocusMemory {
 public:
  static constexpr size_t kMaxRows = 64;

  TvRowFocusMemory() = delete;

  static void remember(const std::string& rowId, int index);
  static std::optional<int> indexOf(const std::string& rowId);
  static void clear();
};

}  // namespace ombrix
