/*
 * Loads the channels of one or more live categories for the player, from a key of comma-separated
 * category ids. Settings and hidden items are watched before the first wait, so a change in one of
 * them reloads the list.
 */
#include "providers/live_player_category_cells.h"

#include <QString>
#include <QStringList>

#include "core/live/live_category_channels.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_priority_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<ChannelListRef>, std::string>
    livePlayerCategoryChannelsProvider = state::FutureProvider<ChannelListRef>::family<std::string>(
        [](state::Ref& ref, std::string key) {
          return loadLivePlayerCategoryChannels(ref, std::move(key));
        },
        state::autoDispose()
            .named("livePlayerCategoryChannelsProvider")
            .refreshedWith(liveChannelRowsRefreshGroup));

QCoro::Task<ChannelListRef> loadLivePlayerCategoryChannels(state::Ref& ref, std::string key) {
  std::vector<std::string> ids;
  for (const QString& part :
       QString::fromStdString(key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    ids.push_back(part.toStdString());
  }
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  auto separateReading = ref.watch(separateLiveChannelsProvider.future());
  auto hiddenChannelsReading = ref.watch(hiddenChannelIdsProvider.future());
  auto priorityReading = ref.watch(sourcePriorityMapProvider.future());
  auto hiddenCategoriesReading = ref.watch(hiddenCategoryLocalIdsProvider.future());
  const bool separate = co_await std::move(separateReading);
  std::set<std::string> hiddenChannels;
  try {
    const IdSetRef hidden = co_await std::move(hiddenChannelsReading);
    if (hidden) hiddenChannels = *hidden;
  } catch (...) {
    // Failing to read the hidden channels hides none, and failed priorities below leave the order
    // without any. Errors from the separate setting or the hidden categories are not caught and
    // fail the load.
    hiddenChannels.clear();
  }
  SourcePriority priority;
  try {
    priority = co_await std::move(priorityReading);
  } catch (...) {
    priority.clear();
  }
  const std::set<std::string> hiddenCategories = co_await std::move(hiddenCategoriesReading);
  std::erase_if(ids, [&](const std::string& id) { return hiddenCategories.contains(id); });
  // When no category is left, the result is an empty list, not null, and the database is not
  // queried.
  if (ids.empty()) co_return std::make_shared<const std::vector<Channel>>();
  // The repository stays in this frame until the read has been awaited.
  LocalLiveChannelRepository repository(*db);
  auto reading = readLiveCategoryChannels(repository, std::move(ids), std::move(hiddenChannels), -1,
                                          separate, std::move(priority), 0);
  LiveCategoryChannels page = co_await std::move(reading);
  co_return std::make_shared<const std::vector<Channel>>(std::move(page.channels));
}

}  // namespace ombrix
