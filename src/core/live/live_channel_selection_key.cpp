/*
 * Turns a live channel selection into one text key; a non-empty category id wins, so the channels
 * listed beside it do not affect the key.
 */
#include "core/live/live_channel_selection_key.h"

#include <nlohmann/json.hpp>

namespace ombrix {

std::optional<std::string> liveChannelListKey(
    const std::optional<std::string>& categoryId,
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (categoryId && !categoryId->empty()) return "category:" + *categoryId;
  if (pairs.empty()) return std::nullopt;
  nlohmann::json list = nlohmann::json::array();
  // Each pair becomes a two-item array, so (s1, c1) and (s1, c2) give [["s1","c1"],["s1","c2"]];
  // the same channels in another order give a different key.
  for (const auto& [sourceId, channelId] : pairs) list.push_back({sourceId, channelId});
  return list.dump();
}

std::optional<std::string> liveChannelSelectionKey(const std::optional<std::string>& categoryId,
                                                   const std::vector<Channel>* channels) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (channels) {
    pairs.reserve(channels->size());
    for (const auto& c : *channels) pairs.emplace_back(c.sourceId, c.id);
  }
  return liveChannelListKey(categoryId, pairs);
}

}  // namespace ombrix
