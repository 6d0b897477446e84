#include "core/live/live_category_channels.h"

#include "data/local/channel_from_local.h"

namespace ombrix {

QCoro::Task<LiveCategoryChannels> readLiveCategoryChannels(
    LocalLiveChannelRepository& repository, std::vector<std::string> categoryIds,
    std::set<std::string> hiddenChannelIds, int64_t limit, bool separate,
    std::optional<SourcePriority> sourcePriority, int64_t offset) {
  std::vector<LiveCategoryGroup> groups;
  if (categoryIds.size() == 1) {
    auto reading = repository.findLiveCategoryGrouped(categoryIds.front(), !separate, limit, offset,
                                                      std::move(sourcePriority));
    groups = co_await std::move(reading);
  } else {
    auto reading = repository.findLiveGroupedAcrossCategories(
        std::move(categoryIds), !separate, limit, std::move(sourcePriority), offset);
    groups = co_await std::move(reading);
  }
  LiveCategoryChannels out;
  out.groupsRead = static_cast<int64_t>(groups.size());
  out.totalGroups = groups.empty() ? 0 : groups.front().totalGroups.value_or(0);
  out.channels.reserve(groups.size());
  for (const LiveCategoryGroup& group : groups) {
    if (hiddenChannelIds.contains(group.channel.id)) continue;
    Channel channel = channelFromLocal(group.channel, separate);
    channel.qualityVariantCount = group.variantCount;
    out.channels.push_back(std::move(channel));
  }
  co_return out;
}

}  // namespace ombrix
