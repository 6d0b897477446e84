/*
 * Works out which titles the local catalogue holds or the user has hidden, as sets of TMDB keys,
 * and removes listed titles from results. Keys join type and id, so a movie and a series with the
 * same number stay distinct.
 */
#include "core/search/search_availability.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/search/search_results.h"

namespace ombrix {

QCoro::Task<std::set<std::string>> availableTmdbKeys(
    std::shared_ptr<LocalCatalogueBrowseRepository> browse, std::vector<std::string> sourceIds,
    std::vector<Channel> items, std::set<std::string> skipTypes) {
  std::set<std::string> keys;
  if (sourceIds.empty() || items.empty()) co_return keys;
  static const std::array<std::string, 2> kTypes{"movie", "series"};
  for (const std::string& type : kTypes) {
    if (skipTypes.contains(type)) continue;
    std::vector<int64_t> ids;
    for (const Channel& c : items)
      if (c.type == type && c.tmdbId && *c.tmdbId > 0) ids.push_back(*c.tmdbId);
    if (ids.empty()) continue;
    // One read per type, the second after the first ends. `sourceIds` is copied because the next
    // pass needs it again, while `ids` is rebuilt each time and can be moved.
    auto reading = browse->browseByTmdbIds(sourceIds, std::move(ids), type);
    const std::vector<BrowseChannelRow> rows = co_await std::move(reading);
    // Keys come from the rows returned, not from the ids asked for, so an id without a row adds
    // nothing.
    for (const BrowseChannelRow& row : rows)
      if (row.tmdbId) keys.insert(searchAvailabilityKey(type, *row.tmdbId));
  }
  co_return keys;
}

QCoro::Task<std::set<std::string>> hiddenTmdbKeys(std::shared_ptr<LocalChannelRepository> channels,
                                                  std::set<std::string> hiddenIds) {
  if (hiddenIds.empty()) co_return std::set<std::string>{};
  std::vector<std::string> ids(hiddenIds.begin(), hiddenIds.end());
  auto reading = channels->tmdbContentKeysForChannelIds(std::move(ids));
  const std::vector<std::string> keys = co_await std::move(reading);
  co_return std::set<std::string>(keys.begin(), keys.end());
}

std::vector<Channel> withoutTmdbKeys(std::vector<Channel> items,
                                     const std::set<std::string>& keys) {
  if (keys.empty()) return items;
  // Items without a TMDB id are kept, as they have no key to compare. `keys` must be in the form
  // searchAvailabilityKey builds, or nothing is removed.
  std::erase_if(items, [&](const Channel& c) {
    return c.tmdbId && keys.contains(searchAvailabilityKey(c.type, *c.tmdbId));
  });
  return items;
}

}  // namespace ombrix
