/*
 * Converts stored platform id lists between comma-joined text and integers, and answers whether an
 * id is hidden by a linear search. Reading skips pieces that are not integers, and writing yields
 * text that reads back to the same ids.
 */
#include "core/browse/platform_preferences.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace ombrix {

bool PlatformPreferences::isHidden(int64_t id) const {
  return std::find(hidden.begin(), hidden.end(), id) != hidden.end();
}

std::vector<int64_t> parsePlatformIds(const std::optional<std::string>& text) {
  std::vector<int64_t> out;
  if (!text || text->empty()) return out;
  size_t start = 0;
  // With <= a trailing comma yields one last empty piece, which is skipped; start then becomes
  // size + 1 and the loop ends.
  while (start <= text->size()) {
    size_t end = text->find(',', start);
    if (end == std::string::npos) end = text->size();
    std::string_view piece(text->data() + start, end - start);
    while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front())))
      piece.remove_prefix(1);
    while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back())))
      piece.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so "+8" needs this to read as 8.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    int64_t id = 0;
    const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
    // Requiring rest at the end rejects "12x", and an id too large for int64_t sets error and is
    // dropped.
    if (!piece.empty() && error == std::errc() && rest == piece.data() + piece.size()) {
      out.push_back(id);
    }
    start = end + 1;
  }
  return out;
}

std::string platformIdsText(const std::vector<int64_t>& ids) {
  std::string out;
  for (int64_t id : ids) {
    if (!out.empty()) out += ',';
    out += std::to_string(id);
  }
  return out;
}

}  // namespace ombrix
