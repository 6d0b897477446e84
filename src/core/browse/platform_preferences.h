#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// A profile's arrangement of the streaming-platform slider: the hidden
// platform ids (in the order they were hidden, once each) and the stored
// order of ids (repeats kept as stored).
struct PlatformPreferences {
  std::vector<int64_t> hidden;
  std::vector<int64_t> order;

  bool isHidden(int64_t id) const;
  friend bool operator==(const PlatformPreferences&, const PlatformPreferences&) = default;
};

// A stored id list: the pieces between "," that, trimmed, are decimal
// integers, in order ("8 , x, 12" → [8, 12]); none and "" give [].
std::vector<int64_t> parsePlatformIds(const std::optional<std::string>& text);
// The ids in decimal joined with ",".
std::string platformIdsText(const std::vector<int64_t>& ids);

// The platforms in the slider's order: those the stored order names first,
// in that order, then the rest in their own order; ids the items lack are
// skipped, and with `keepHidden` false the hidden ones are left out. For an
// id that two items share, the later item stands for both.
template <typename Item, typename IdOf>
std::vector<Item> orderPlatforms(const std::vector<Item>& items,
                                 const PlatformPreferences& preferences, IdOf idOf,
                                 bool keepHidden) {
  std::vector<Item> out;
  if (items.empty()) return out;
  std::map<int64_t, const Item*> byId;
  for (const Item& item : items) byId[idOf(item)] = &item;
  for (int64_t id : preferences.order) {
    const auto it = byId.find(id);
    if (it == byId.end()) continue;
    const Item* item = it->second;
    byId.erase(it);
    if (keepHidden || !preferences.isHidden(id)) out.push_back(*item);
  }
  for (const Item& item : items) {
    const int64_t id = idOf(item);
    const auto it = byId.find(id);
    if (it == byId.end()) continue;
    if (keepHidden || !preferences.isHidden(id)) {
      out.push_back(*it->second);
      byId.erase(it);
    }
  }
  return out;
}

// What the slider shows: the ordered platforms without the hidden ones.
template <typename Item, typename IdOf>
std::vector<Item> applyPlatformPreferences(const std::vector<Item>& items,
                                           const PlatformPreferences& preferences, IdOf idOf) {
  return orderPlatforms(items, preferences, idOf, false);
}

// What the manage sheet lists: the same order with the hidden ones kept.
template <typename Item, typename IdOf>
std::vector<Item> orderedAllPlatforms(const std::vector<Item>& items,
                                      const PlatformPreferences& preferences, IdOf idOf) {
  return orderPlatforms(items, preferences, idOf, true);
}

}  // namespace ombrix
