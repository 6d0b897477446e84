/*
 * Reads one page of grouped live channels in a single database read and turns the rows into
 * channels without the hidden ones.
 */
#include "core/live/live_category_channels.h"

#include "data/local/channel_from_local.h"

namespace ombrix {

QCoro::Task<LiveCategoryChannels> readLiveCategoryChannels(
    LocalLiveChannelRepository& repository, std::vector<std::string> categoryIds,
    std::set<std::string> hiddenChannelIds, int64_t limit, bool separate,
    std::optional<SourcePriority> sourcePriority, int64_t offset) {
  // The rows become channels on the database's thread, off the caller's.
  return repository.database().read(
      [=, categoryIds = std::move(categoryIds), hiddenChannelIds = std::move(hiddenChannelIds),
       sourcePriority = std::move(sourcePriority)](db::Connection& c) {
        // One category and several go through different queries; an empty id list takes the
        // second.
        std::vector<LiveCategoryGroup> groups =
            categoryIds.size() == 1
                ? LocalLiveChannelRepository::findLiveCategoryGroupedOn(
                      c, categoryIds.front(), !separate, limit, offset, sourcePriority)
                : LocalLiveChannelRepository::findLiveGroupedAcrossCategoriesOn(
                      c, categoryIds, !separate, limit, sourcePriority, offset);
        LiveCategoryChannels out;
        // Counted before hidden channels are dropped: 50 rows with 3 hidden give groupsRead 50 and
        // 47 channels, so a short list does not by itself mean the last page.
        out.groupsRead = static_cast<int64_t>(groups.size());
        // The total is taken from the first row, so a page without rows reports 0.
        out.totalGroups = groups.empty() ? 0 : groups.front().totalGroups.value_or(0);
        out.channels.reserve(groups.size());
        for (LiveCategoryGroup& group : groups) {
          if (hiddenChannelIds.contains(group.channel.id)) continue;
          // The channel is moved out of the group here, so the hidden test on its id has to come
          // before.
          Channel& channel =
              out.channels.emplace_back(channelFromLocal(std::move(group.channel), separate));
          channel.qualityVariantCount = group.variantCount;
        }
        return out;
      });
}

}  // namespace ombrix
