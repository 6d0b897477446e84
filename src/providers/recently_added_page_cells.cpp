/*
 * Reads the recently added titles of one type from the local catalogue and keeps them as one
 * growing list. `build`, `refresh` and `loadMore` all read through `_fetch`, which also drops
 * hidden titles, and each hands over the page it returns. They share `generation_`: a build or
 * refresh raises it, and a `refresh` or `loadMore` that finds another number after its await
 * throws its result away.
 */
#include "providers/recently_added_page_cells.h"

#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"

namespace ombrix {

QCoro::Task<RecentlyAddedPage> RecentlyAddedPageNotifier::build(state::Ref& ref) {
  ++generation_;
  page_ = 1;
  total_ = -1;
  // `_fetch` gets the hidden ids with a plain `read`, which does not subscribe, so this watch is
  // what ties a rebuild to them. `sort_` is not reset here, so a chosen sort outlives a rebuild.
  ref.watch(hiddenChannelIdsProvider);
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  ref.watch(sourceSignatureProvider);
  co_return co_await _fetch(1, sort_);
}

QCoro::Task<void> RecentlyAddedPageNotifier::refresh() {
  const uint64_t generation = ++generation_;
  page_ = 1;
  setState(state::AsyncValue<RecentlyAddedPage>::loading());
  try {
    RecentlyAddedPage first = co_await _fetch(1, sort_);
    // Of two overlapping refreshes, say generations 5 and 6, the first finds 6 on its return and
    // leaves the state to the second.
    if (mounted() && generation == generation_) setData(std::move(first));
  } catch (...) {
    if (mounted() && generation == generation_) {
      setState(state::AsyncValue<RecentlyAddedPage>::error(std::current_exception()));
    }
  }
}

QCoro::Task<void> RecentlyAddedPageNotifier::loadMore() {
  if (loadingMore_ || !mounted()) co_return;
  const std::optional<RecentlyAddedPage>& current = state().valueOrNull();
  if (!current || !current->hasMore) co_return;
  loadingMore_ = true;
  const uint64_t generation = generation_;
  const int64_t next = page_ + 1;
  // Copied before the await, because `current` refers into the state, which a refresh may replace
  // while the page is being read.
  std::vector<Channel> loaded = current->channels;
  try {
    RecentlyAddedPage more = co_await _fetch(next, sort_);
    // Cleared ahead of the stale check, so that a dropped load does not block later ones. `page_`
    // moves on only once the page is accepted.
    loadingMore_ = false;
    if (!mounted() || generation != generation_) co_return;
    page_ = next;
    loaded.insert(loaded.end(), std::make_move_iterator(more.channels.begin()),
                  std::make_move_iterator(more.channels.end()));
    more.channels = std::move(loaded);
    setData(std::move(more));
  } catch (...) {
    loadingMore_ = false;
    if (mounted() && generation == generation_) {
      setState(state::AsyncValue<RecentlyAddedPage>::error(std::current_exception()));
    }
  }
}

QCoro::Task<void> RecentlyAddedPageNotifier::setSort(std::string sortId) {
  if (sortId == sort_) co_return;
  sort_ = std::move(sortId);
  co_await refresh();
}

QCoro::Task<RecentlyAddedPage> RecentlyAddedPageNotifier::_fetch(int64_t page, std::string sortId) {
  state::ProviderContainer& container = ref().container();
  auto repo = container.read(localCatalogueBrowseRepositoryProvider);
  auto resolving = resolveActiveSourcesImmediately(container);
  const std::vector<Source> sources = co_await std::move(resolving);
  std::vector<std::string> sourceIds;
  sourceIds.reserve(sources.size());
  for (const Source& source : sources) sourceIds.push_back(source.id);
  const std::optional<int64_t> kidsAge = currentKidsAge(ref());
  IdSetRef hidden;
  try {
    auto hiding = container.read(hiddenChannelIdsProvider.future());
    hidden = co_await std::move(hiding);
  } catch (...) {
    hidden = nullptr;
  }
  // Offsets count database rows, hidden ones included: page 3 starts at row 120 however many
  // titles were left out before it.
  auto reading =
      repo->browseRecentlyAdded(kidsAge, (page - 1) * kPageSize, sourceIds, type_, sortId);
  const std::vector<BrowseChannelRow> rows = co_await std::move(reading);
  if (page == 1) {
    auto counting = repo->countRecentlyAdded(kidsAge, std::move(sourceIds), type_);
    total_ = co_await std::move(counting);
  }
  RecentlyAddedPage out;
  out.total = total_;
  // Taken from the rows before hidden titles are removed: 60 rows with 4 hidden give 56 channels
  // and still `hasMore`, while 59 rows end the list.
  out.hasMore = static_cast<int64_t>(rows.size()) == kPageSize;
  out.sort = std::move(sortId);
  out.channels.reserve(rows.size());
  for (const BrowseChannelRow& row : rows) {
    if (hidden && hidden->contains(row.id)) continue;
    out.channels.push_back(_browseRowToChannel(row));
  }
  co_return out;
}

const state::Family<state::AsyncNotifierProvider<RecentlyAddedPageNotifier>, std::string>
    recentlyAddedPageProvider =
        state::AsyncNotifierProvider<RecentlyAddedPageNotifier>::family<std::string>(
            state::autoDispose().named("recentlyAddedPageProvider"));

}  // namespace ombrix
