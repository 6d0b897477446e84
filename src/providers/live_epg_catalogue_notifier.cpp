/*
 * Refreshes the programmes on a list of live categories when the guide revision moves. The
 * channels are flattened into one list, hydrated together and cut back into their categories, and
 * the state is replaced only if a channel changed. A generation counter and identity checks
 * discard work that was overtaken.
 */
#include "providers/live_epg_catalogue_notifier.h"

#include <utility>

#include "base/async/async.h"
#include "core/epg/live_epg_hydrator.h"
#include "data/local/repositories/local_epg_repository.h"
#include "providers/epg_refresh_cells.h"
#include "providers/local_database_cells.h"

namespace ombrix {

void LiveEpgCatalogueNotifier::listenForEpgRefresh(state::Ref& ref, std::function<bool()> holds) {
  // Makes a refresh still running from an earlier build fail its generation check.
  ++epgGeneration_;
  ref.listen(liveEpgRefreshProvider, [this, holds = std::move(holds)](const int64_t&) {
    if (holds()) detach(refreshEpg(), "live-catalogue-guide");
  });
}

QCoro::Task<void> LiveEpgCatalogueNotifier::refreshEpg() {
  if (!mounted() || state().isLoading() || !state().valueOrNull()) co_return;
  const LiveCategoryListRef shown = *state().valueOrNull();
  if (!shown) co_return;
  const uint64_t generation = ++epgGeneration_;
  const std::weak_ptr<int> alive = alive_;
  std::vector<ChannelRef> flat;
  for (const CategoryWithChannels& category : *shown) {
    flat.insert(flat.end(), category.channels.begin(), category.channels.end());
  }
  std::vector<ChannelRef> hydrated;
  try {
    state::ProviderContainer& container = ref().container();
    std::shared_ptr<LocalEpgRepository> epg = container.read(localEpgRepositoryProvider);
    auto hydrating = hydrateLiveEpg(std::move(flat), *epg, container.clock());
    hydrated = co_await std::move(hydrating);
  } catch (...) {
    // The list keeps the programmes it has.
    co_return;
  }
  // `alive` is tested first because the members after it may be touched only while the notifier
  // exists.
  if (alive.expired() || !mounted() || generation != epgGeneration_) co_return;
  // A list that was replaced or is reloading wins over these results, which belong to `shown`.
  if (state().isLoading() || !state().valueOrNull() || *state().valueOrNull() != shown) co_return;
  auto next = std::make_shared<std::vector<CategoryWithChannels>>();
  next->reserve(shown->size());
  bool changed = false;
  size_t offset = 0;
  for (const CategoryWithChannels& category : *shown) {
    const size_t count = category.channels.size();
    bool same = true;
    for (size_t i = 0; i < count && same; ++i) {
      // Relies on `hydrated` keeping the order and length of `flat`. With categories of 3 and 2
      // channels, the second starts at offset 3.
      same = hydrated[offset + i] == category.channels[i];
    }
    CategoryWithChannels& out = next->emplace_back(category);
    if (!same) {
      out.channels.assign(hydrated.begin() + static_cast<std::ptrdiff_t>(offset),
                          hydrated.begin() + static_cast<std::ptrdiff_t>(offset + count));
      changed = true;
    }
    offset += count;
  }
  if (changed) setData(std::move(next));
}

}  // namespace ombrix
