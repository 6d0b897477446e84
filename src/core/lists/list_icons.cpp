/*
 * Keeps a fixed table of icon keys and glyphs and finds a glyph by a linear scan over it.
 */
#include "core/lists/list_icons.h"

namespace ombrix {

const std::vector<ListIcon>& listIcons() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<ListIcon> icons = {
      {"list", 0xE106},        {"favorite", 0xE0F2},  {"bookmark", 0xE060}, {"star", 0xE176},
      {"movie", 0xE29B},       {"tv", 0xE203},        {"music", 0xE122},    {"sports", 0xE373},
      {"kids", 0xE2CE},        {"news", 0xE348},      {"science", 0xE0D5},  {"history", 0xE23A},
      {"comedy", 0xE300},      {"horror", 0xE410},    {"action", 0xE0D2},   {"drama", 0xE521},
      {"documentary", 0xE1A5}, {"animation", 0xE412}, {"download", 0xE0B2}, {"watch_later", 0xE087},
  };
  return icons;
}

char32_t resolveListIcon(std::string_view key) {
  for (const ListIcon& icon : listIcons()) {
    if (icon.key == key) return icon.glyph;
  }
  // The fallback goes by position: "list" has to remain the first entry.
  return listIcons().front().glyph;
}

}  // namespace ombrix
