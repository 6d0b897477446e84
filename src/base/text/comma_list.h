#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// The pieces of a stored comma-separated list, in order; empty pieces (",,",
// a leading or trailing comma) are dropped, nothing is trimmed.
inline std::vector<std::string> commaListPieces(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The stored form of `pieces`: joined by commas.
inline std::string joinCommaList(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (!out.empty()) out += ',';
    out += piece;
  }
  return out;
}

}  // namespace ombrix
