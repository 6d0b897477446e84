#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/local/repositories/catalogue_sql.h"

namespace ombrix {

// "?,?,?" with `n` placeholders (one function for every repository).
using catalogue_sql::placeholders;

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
