#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// One entry of the list icon set: the key a list record stores and the
// Lucide code point drawn for it.
struct ListIcon {
  std::string_view key;
  char32_t glyph;
};

// The twenty list icons, in the order the list form offers them.
const std::vector<ListIcon>& listIcons();

// The glyph of `key`; an unknown or empty key gives the glyph of "list".
char32_t resolveListIcon(std::string_view key);

}  // namespace ombrix
