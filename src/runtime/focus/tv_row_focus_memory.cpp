/*
 * Keeps row ids with their last index in one small list, searched from the front.
 */
#include "runtime/focus/tv_row_focus_memory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ombrix {

namespace {

// In the order the rows were first remembered.
std::vector<std::pair<std::string, int>>& rememberedRows() {
  // A vector rather than a map, because its order decides which row is dropped.
  static std::vector<std::pair<std::string, int>> rows;
  return rows;
}

auto findRememberedRow(const std::string& rowId) {
  auto& rows = rememberedRows();
  return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == rowId; });
}

}  // namespace

void TvRowFocusMemory::remember(const std::string& rowId, int index) {
  auto& rows = rememberedRows();
  if (auto it = findRememberedRow(rowId); it != rows.end()) {
    // Updating keeps the row's place, so a row used often can still be the next one dropped.
    it->second = index;
    return;
  }
  // With 64 rows held, a 65th removes the front entry before it is appended.
  if (rows.size() >= kMaxRows) rows.erase(rows.begin());
  rows.emplace_back(rowId, index);
}

std::optional<int> TvRowFocusMemory::indexOf(const std::string& rowId) {
  auto it = findRememberedRow(rowId);
  if (it == rememberedRows().end()) return std::nullopt;
  return it->second;
}

void TvRowFocusMemory::clear() { rememberedRows().clear(); }

}  // namespace ombrix
