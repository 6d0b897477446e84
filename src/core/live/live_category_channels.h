#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/repositories/local_live_channel_repository.h"
#include "models/channel.h"

namespace ombrix {

// One grouped page of live channels: the channels (hidden ones removed), the
// number of grouped rows the query gave before that, and the number of
// groups of all the categories (0 when the query does not report it).
struct LiveCategoryChannels {
  std::vector<Channel> channels;
  int64_t groupsRead = 0;
  int64_t totalGroups = 0;
};

// The grouped channels of one or several local live categories, one per
// live group (each channel alone when `separate`), with the group's copy
// count and raw names when `separate`. `limit` -1 reads everything.
QCoro::Task<LiveCategoryChannels> readLiveCategoryChannels(
    LocalLiveChannelRepository& repository, std::vector<std::string> categoryIds,
    std::set<std::string> hiddenChannelIds, int64_t limit, bool separate,
    std::optional<SourcePriority> sourcePriority, int64_t offset = 0);

}  // namespace ombrix
