#pragma once

// The rules of the channel management screen that do not depend on the
// view: the key a channel's hide and rename states are stored under, the
// quality ranking that keeps one copy of a channel in a merged selection,
// the order of the reorder list and what a rename dialog's answer does.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/local/tables/local_channels.h"

namespace ombrix {

// The dialog's answer that removes a rename ("Reset name").
inline constexpr std::string_view kClearRenameResult = "__clear__";

// The live group key when not empty, else the search name when not empty,
// else the cleaned name.
std::string managedChannelKey(const LocalChannel& channel);
// "4K" 4; "FHD", "1080p" 3; "HD", "720p" 2; "SD" 1; anything else 0 (exact
// comparison).
int channelQualityRank(std::string_view quality);
// The user rename when set, else the cleaned name.
std::string managedDisplayName(const LocalChannel& channel);

// With more than one member category, one channel per key: the first of
// a key keeps the key's place, a later one of a strictly higher rank takes
// it. With one member the list is unchanged.
std::vector<LocalChannel> deduplicateQualityVariants(std::vector<LocalChannel> channels,
                                                     std::size_t memberCount);

// The reorder list sorted by the selected category's orders: two ordered
// channels by order, an ordered one before one without, two without by
// source order. Unchanged for an empty map.
void sortByUserOrder(std::vector<LocalChannel>& channels,
                     const std::map<std::string, int64_t>& userOrder);

// What a rename answer changes: none when nothing happens (no answer, the
// same name as now, the cleaned name for a channel without a rename);
// else the new rename, itself none when the rename is removed ("__clear__"
// or a text of blanks only).
std::optional<std::optional<std::string>> renameChange(const LocalChannel& channel,
                                                       const std::optional<std::string>& answer);

}  // namespace ombrix
