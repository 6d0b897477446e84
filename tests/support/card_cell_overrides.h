#pragma once

#include <map>
#include <string>
#include <vector>

#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/state/container.h"

namespace ombrix::test {

// The watch history the poster cards read, empty and settled, for tests
// that run cards without a signed-in account or a backend. `withMap`
// false leaves the history by id to the test's own override.
inline void appendQuietCardHistory(std::vector<state::ProviderOverride>& overrides,
                                   bool withMap = true) {
  if (withMap) {
    overrides.push_back(
        watchHistoryMapProvider.overrideWithValue(std::map<std::string, WatchHistoryItem>{}));
  }
  overrides.push_back(
      watchHistoryTmdbMapProvider.overrideWithValue(std::map<std::string, WatchHistoryItem>{}));
  overrides.push_back(watchedCardIdentitiesStateProvider.overrideWithValue(
      state::AsyncValue<WatchedCardIdentityKeys>::data(WatchedCardIdentityKeys{})));
}

// Everything a poster card reads besides its item, quiet and settled: the
// history above, one source, no source names and no favourites.
inline std::vector<state::ProviderOverride> quietCardOverrides() {
  std::vector<state::ProviderOverride> overrides;
  appendQuietCardHistory(overrides);
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  overrides.push_back(
      sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  return overrides;
}

}  // namespace ombrix::test
