/*
 * Keeps the titles whose key is available and not hidden, comparing both sides through keys of the
 * same form.
 */
#include "core/search/smart_search_filter.h"

#include <utility>

#include "core/search/search_availability.h"
#include "core/search/search_results.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

QCoro::Task<std::vector<Channel>> smartSearchVisibleItems(
    std::shared_ptr<LocalCatalogueBrowseRepository> browse,
    std::shared_ptr<LocalChannelRepository> channels, std::vector<std::string> sourceIds,
    std::set<std::string> hiddenIds, std::vector<Channel> items) {
  if (items.empty() || sourceIds.empty()) co_return std::vector<Channel>{};
  // Both tasks start when they are called, so the two reads are under way before the first await.
  // `items` is copied into the second because the loop below still needs it.
  auto hiding = hiddenTmdbKeys(std::move(channels), std::move(hiddenIds));
  auto checking = availableTmdbKeys(std::move(browse), std::move(sourceIds), items, {});
  const std::set<std::string> hidden = co_await std::move(hiding);
  const std::set<std::string> available = co_await std::move(checking);
  std::vector<Channel> kept;
  for (Channel& c : items) {
    // A title without a TMDB id has no key to check and is dropped.
    if (!c.tmdbId) continue;
    const std::string key = searchAvailabilityKey(c.type, *c.tmdbId);
    if (available.contains(key) && !hidden.contains(key)) kept.push_back(std::move(c));
  }
  co_return kept;
}

}  // namespace ombrix
