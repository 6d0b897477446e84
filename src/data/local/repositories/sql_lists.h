#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ombrix {

// "?,?,?" with `n` placeholders.
inline std::string placeholders(size_t n) {
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ',';
    s += '?';
  }
  return s;
}

// The values without repeats, each at its first position.
inline std::vector<std::string> distinctInOrder(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  std::unordered_set<std::string_view> seen;
  out.reserve(values.size());
  for (const auto& v : values) {
    if (seen.insert(v).second) out.push_back(v);
  }
  return out;
}

// A LIKE pattern matching texts that start with `prefix` literally (for
// ESCAPE '\'): backslashes doubled, "%" and "_" escaped, then "%".
inline std::string likePrefixPattern(std::string_view prefix) {
  std::string s;
  for (char ch : prefix) {
    if (ch == '\\' || ch == '%' || ch == '_') s += '\\';
    s += ch;
  }
  return s + '%';
}

}  // namespace ombrix
