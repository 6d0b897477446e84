/*
 * Decides which copy of a channel is kept, how the reorder list is sorted and what a rename answer
 * means. The functions hold no state; deduplication ties together the key, which says what counts
 * as the same channel, and the quality rank, which picks the winner.
 */
#include "core/live/channel_management_rules.h"

#include <algorithm>
#include <unordered_map>

#include "base/text/ecma_space.h"

namespace ombrix {

std::string managedChannelKey(const LocalChannel& channel) {
  if (channel.liveGroupKey && !channel.liveGroupKey->empty()) return *channel.liveGroupKey;
  if (channel.searchName && !channel.searchName->empty()) return *channel.searchName;
  return channel.cleanedName;
}

int channelQualityRank(std::string_view quality) {
  if (quality == "4K") return 4;
  if (quality == "FHD" || quality == "1080p") return 3;
  if (quality == "HD" || quality == "720p") return 2;
  if (quality == "SD") return 1;
  return 0;
}

std::string managedDisplayName(const LocalChannel& channel) {
  return channel.userRename ? *channel.userRename : channel.cleanedName;
}

std::vector<LocalChannel> deduplicateQualityVariants(std::vector<LocalChannel> channels,
                                                     std::size_t memberCount) {
  if (memberCount == 1) return channels;
  std::vector<LocalChannel> kept;
  std::unordered_map<std::string, std::size_t> placeOf;
  kept.reserve(channels.size());
  for (LocalChannel& channel : channels) {
    // The map remembers the index in `kept` where a key first landed, and a better copy overwrites
    // that slot. HD, 4K and FHD under one key: HD opens the slot, 4K (4 > 2) replaces it, FHD (3)
    // is dropped.
    auto [it, fresh] = placeOf.try_emplace(managedChannelKey(channel), kept.size());
    if (fresh) {
      kept.push_back(std::move(channel));
    } else if (channelQualityRank(channel.quality) > channelQualityRank(kept[it->second].quality)) {
      kept[it->second] = std::move(channel);
    }
  }
  return kept;
}

void sortByUserOrder(std::vector<LocalChannel>& channels,
                     const std::map<std::string, int64_t>& userOrder) {
  // Going on without orders would sort the list by source order instead of leaving it alone.
  if (userOrder.empty()) return;
  const auto orderOf = [&](const LocalChannel& c) -> std::optional<int64_t> {
    const auto it = userOrder.find(c.id);
    if (it == userOrder.end()) return std::nullopt;
    return it->second;
  };
  std::stable_sort(channels.begin(), channels.end(),
                   [&](const LocalChannel& a, const LocalChannel& b) {
                     const auto x = orderOf(a);
                     const auto y = orderOf(b);
                     if (x && y) return *x < *y;
                     // Exactly one of the two has an order here, and it goes first. With orders a
                     // = 2 and c = 1 and none for b, the result is c, a, b.
                     if (x || y) return x.has_value();
                     return a.sourceOrder < b.sourceOrder;
                   });
}

std::optional<std::optional<std::string>> renameChange(const LocalChannel& channel,
                                                       const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  // Stays empty for the reset marker and for blank text, which both stand for removing the rename.
  std::optional<std::string> next;
  if (*answer != kClearRenameResult) {
    std::string trimmed(ecmaTrimView(*answer));
    if (!trimmed.empty()) next = std::move(trimmed);
  }
  // Removing a rename that does not exist also ends here, as both sides are empty.
  if (next == channel.userRename) return std::nullopt;
  if (!channel.userRename && next == channel.cleanedName) return std::nullopt;
  // An empty `next` is wrapped, not passed through: the caller gets a result that is present and
  // holds none, unlike the nullopt above.
  return next;
}

}  // namespace ombrix
