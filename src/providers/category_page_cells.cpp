/*
 * Serves the channels of one category page by page from the local database. build loads page 1,
 * loadMore appends the next page, setSort starts over at page 1, and refreshEpg updates the
 * programmes of the channels already shown. They share page_ and generation_; beginBuild resets
 * the first and raises the second. loadMore, setSort and refreshEpg remember the generation before
 * they wait and drop their result if it has changed. _fetch does the reading for the first three
 * and throws if the notifier or container ended meanwhile.
 */
#include "providers/category_page_cells.h"

#include <exception>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/async/async.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_category_channels.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/catalogue_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"

namespace ombrix {

ChannelPagesNotifier::Lifetime ChannelPagesNotifier::lifetime() const {
  return {alive_, ref().container().aliveToken()};
}

void ChannelPagesNotifier::stopIfGone(const Lifetime& alive) {
  if (alive.gone()) throw std::runtime_error("the category page is gone");
}

void ChannelPagesNotifier::beginBuild() {
  page_ = 1;
  // Outdates whatever is still in flight. If loadMore began in generation 3 and a new sort makes
  // it 4, the rows it brings back belong to the old order and are discarded.
  ++generation_;
}

void ChannelPagesNotifier::refreshOnGuideRevisions(state::Ref& ref) {
  // Listens instead of watching: a watch would rebuild the page at each guide revision and throw
  // away the pages loaded after the first.
  ref.listen(liveEpgRefreshProvider,
             [this](const int64_t&) { detach(refreshEpg(), "category-page-guide"); });
}

QCoro::Task<void> ChannelPagesNotifier::loadMore() {
  // The flag turns away a second call while one is waiting, which would otherwise fetch and append
  // the same page twice.
  if (loadingMore_ || !mounted()) co_return;
  const auto& loaded = state().valueOrNull();
  if (!loaded || !loaded->hasMore) co_return;
  loadingMore_ = true;
  const uint64_t generation = generation_;
  const std::weak_ptr<int> alive = alive_;
  std::optional<CategoryPage> next;
  std::exception_ptr failure;
  try {
    auto fetching = _fetch(page_ + 1);
    next = co_await std::move(fetching);
  } catch (...) {
    // Kept for later, so that the checks below also apply to failures: an outdated load must not
    // replace a newer page with its error.
    failure = std::current_exception();
  }
  // Checks the local token before touching any member, since the notifier may be destroyed by now.
  // The flag is then cleared ahead of the generation check, or an outdated load would block later
  // ones for good.
  if (alive.expired()) co_return;
  loadingMore_ = false;
  if (!mounted() || generation != generation_) co_return;
  if (failure) {
    setState(state::AsyncValue<CategoryPage>::error(failure));
    co_return;
  }
  CategoryPage merged = std::move(*next);
  // Reads the state again instead of using the value from before the wait, because refreshEpg may
  // have replaced the channels without raising the generation. Only the channel lists are joined;
  // total, hasMore and page number come from the newer page.
  if (const auto& current = state().valueOrNull()) {
    std::vector<ChannelRef> channels = current->channels;
    channels.insert(channels.end(), std::make_move_iterator(merged.channels.begin()),
                    std::make_move_iterator(merged.channels.end()));
    merged.channels = std::move(channels);
  }
  // Advances only once a page has arrived, so a failed or dropped load does not skip one.
  page_ = merged.page;
  setData(std::move(merged));
}

QCoro::Task<void> ChannelPagesNotifier::refreshEpg() {
  if (!mounted() || state().isLoading() || !state().valueOrNull()) co_return;
  const CategoryPage shown = *state().valueOrNull();
  const uint64_t generation = generation_;
  const std::weak_ptr<int> alive = alive_;
  std::vector<ChannelRef> hydrated;
  try {
    state::ProviderContainer& container = ref().container();
    std::shared_ptr<LocalEpgRepository> epg = container.read(localEpgRepositoryProvider);
    auto hydrating = hydrateLiveEpg(shown.channels, *epg, container.clock());
    hydrated = co_await std::move(hydrating);
  } catch (...) {
    // The page keeps the programmes it has.
    co_return;
  }
  if (alive.expired() || !mounted() || generation != generation_) co_return;
  // The generation alone is not enough, as loadMore does not raise it. If 50 channels were
  // hydrated while loadMore brought the list to 100, writing them back would cut it to 50 again.
  if (state().isLoading() || state().valueOrNull() != shown) co_return;
  if (hydrated == shown.channels) co_return;
  CategoryPage next = shown;
  next.channels = std::move(hydrated);
  setData(std::move(next));
}

// A live page keeps "source_order" for good, because setSort returns at once for live keys.
CategoryPageNotifier::CategoryPageNotifier(CategoryPageKey key)
    : key_(std::move(key)), sortId_(live() ? "source_order" : "added_desc") {}

QCoro::Task<CategoryPage> CategoryPageNotifier::build(state::Ref& ref) {
  beginBuild();
  std::optional<QCoro::Task<bool>> separating;
  if (live()) {
    // The value is awaited later but not used, as _fetch reads the setting itself. The watch is
    // there so that a change of the setting rebuilds the page.
    separating.emplace(ref.watch(separateLiveChannelsProvider.future()));
    refreshOnGuideRevisions(ref);
  }
  // The selects narrow the watches to derived keys, so a profile change that leaves them equal
  // does not rebuild the page and send the user back to page 1.
  ref.watch(hiddenChannelIdsProvider.select(hiddenChannelIdsKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  if (live()) {
    co_await std::move(*separating);
    try {
      // Awaited before the fetch, so the rows are read after the sync has ended. It is read and
      // not watched, so a later sync does not rebuild the page.
      auto syncing = ref.read(channelUserStateSyncProvider.future());
      co_await std::move(syncing);
    } catch (...) {
      // The page is read as the rows stand.
    }
  }
  auto fetching = _fetch(1);
  co_return co_await std::move(fetching);
}

QCoro::Task<void> CategoryPageNotifier::setSort(std::string sortId) {
  if (live() || sortId == sortId_ || !mounted()) co_return;
  sortId_ = std::move(sortId);
  beginBuild();
  // Taken after beginBuild, so it names this call's own generation. Of two quick changes with
  // generations 5 and 6, only the second sets the page. Until then the old rows stay visible, as
  // no loading state is set.
  const uint64_t current = generation();
  const Lifetime alive = lifetime();
  std::optional<CategoryPage> page;
  std::exception_ptr failure;
  try {
    auto fetching = _fetch(1);
    page = co_await std::move(fetching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.gone() || !mounted() || current != generation()) co_return;
  if (failure) {
    setState(state::AsyncValue<CategoryPage>::error(failure));
  } else {
    setData(std::move(*page));
  }
}

QCoro::Task<CategoryPage> CategoryPageNotifier::_fetch(int64_t page) {
  const Lifetime alive = lifetime();
  state::Ref& reference = ref();
  state::ProviderContainer& container = reference.container();
  // The age, sort and key are copied before the first wait, so one fetch works with one set of
  // values throughout. After the waits below, stopIfGone runs before the container is used again.
  const std::optional<int64_t> kidsAge = currentKidsAge(reference);
  const std::string sortId = sortId_;
  const CategoryPageKey key = key_;
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  auto categoryRepo = container.read(localCategoryRepositoryProvider);
  auto readingCategory = categoryRepo->getById(key.categoryId);
  auto hidingCategories = container.read(hiddenCategoryLocalIdsProvider.future());
  const std::optional<LocalCategory> category = co_await std::move(readingCategory);
  const std::set<std::string> hiddenCategories = co_await std::move(hidingCategories);
  stopIfGone(alive);

  CategoryPage out;
  out.categoryName = category ? category->name : std::string();
  out.page = page;
  out.sortId = sortId;
  // A hidden category gives a page with its name and no channels, and neither rows nor a count are
  // read.
  if (hiddenCategories.contains(key.categoryId)) co_return out;

  auto hidingChannels = readHiddenChannelIdsOrEmpty(container);
  const IdSetRef hidden = co_await std::move(hidingChannels);
  stopIfGone(alive);
  // Pages count from 1: with a page size of 50, page 3 starts at offset 100.
  const int64_t offset = (page - 1) * kPageSize;
  if (key.channelType == "live") {
    auto separating = container.read(separateLiveChannelsProvider.future());
    const bool separate = co_await std::move(separating);
    stopIfGone(alive);
    auto prioritising = sourcePriorityOrNone(container);
    std::optional<SourcePriority> priority = co_await std::move(prioritising);
    stopIfGone(alive);
    LocalLiveChannelRepository live(*db);
    auto reading = readLiveCategoryChannels(live, {key.categoryId}, *hidden, kPageSize, separate,
                                            std::move(priority), offset);
    auto counting = live.countLiveCategoryGroups(key.categoryId, !separate);
    LiveCategoryChannels rows = co_await std::move(reading);
    out.totalCount = co_await std::move(counting);
    stopIfGone(alive);
    std::vector<ChannelRef> channels;
    channels.reserve(rows.channels.size());
    for (Channel& channel : rows.channels) {
      channels.push_back(std::make_shared<const Channel>(std::move(channel)));
    }
    auto epg = container.read(localEpgRepositoryProvider);
    auto hydrating = hydrateLiveEpg(std::move(channels), *epg, container.clock());
    out.channels = co_await std::move(hydrating);
    stopIfGone(alive);
    // Counts groups read, not channels returned, because the total is in groups too. At offset 50,
    // with 50 groups read of 120, 100 < 120 means more, however many channels came back.
    out.hasMore = offset + rows.groupsRead < out.totalCount;
    co_return out;
  }
  auto browse = container.read(localCatalogueBrowseRepositoryProvider);
  auto finding =
      browse->findByCategory(key.categoryId, kidsAge, kPageSize, sortId, key.channelType, offset);
  auto counting = browse->countByCategory(key.categoryId, kidsAge, key.channelType);
  const std::vector<LocalChannel> rows = co_await std::move(finding);
  out.totalCount = co_await std::move(counting);
  stopIfGone(alive);
  // Uses the row count before hidden channels are removed. At offset 100 with 50 rows of 160, 150
  // < 160 gives more even if the loop below keeps only 45. A page can therefore be short, or even
  // empty, while hasMore is true.
  out.hasMore = offset + static_cast<int64_t>(rows.size()) < out.totalCount;
  for (const LocalChannel& row : rows) {
    if (!hidden->empty() && hidden->contains(row.id)) continue;
    out.channels.push_back(std::make_shared<const Channel>(channelFromLocal(row)));
  }
  co_return out;
}

// With auto-disposal a notifier can end while one of its coroutines still waits, which the life
// checks after the waits cover. A refresh of either group runs build again, and so returns to page
// 1.
const state::Family<state::AsyncNotifierProvider<CategoryPageNotifier>, CategoryPageKey>
    categoryPageProvider =
        state::AsyncNotifierProvider<CategoryPageNotifier>::family<CategoryPageKey>(
            state::autoDispose()
                .named("categoryPageProvider")
                .refreshedWith(catalogueRefreshGroup)
                .refreshedWith(liveChannelRowsRefreshGroup));

}  // namespace ombrix
