#pragma once

#include <map>
#include <string>
#include <vector>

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

}  // namespace ombrix::test
