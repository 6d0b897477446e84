#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/channel.h"

namespace ombrix {

// The key of a live channel list handed to the player: "category:" and the
// category id when one is given (not empty), else the JSON text of the
// [source id, channel id] pairs of the channels, else none.
std::optional<std::string> liveChannelListKey(
    const std::optional<std::string>& categoryId,
    const std::vector<std::pair<std::string, std::string>>& pairs);
std::optional<std::string> liveChannelSelectionKey(const std::optional<std::string>& categoryId,
                                                   const std::vector<Channel>* channels);

}  // namespace ombrix
