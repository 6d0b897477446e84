#pragma once

#include <initializer_list>
#include <string_view>

namespace ombrix {

// `part` stands somewhere in `text` (byte for byte).
constexpr bool hasSubstring(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// One of `parts` stands somewhere in `text`.
constexpr bool hasAnySubstring(std::string_view text,
                               std::initializer_list<std::string_view> parts) {
  for (const auto part : parts) {
    if (hasSubstring(text, part)) return true;
  }
  return false;
}

}  // namespace ombrix
