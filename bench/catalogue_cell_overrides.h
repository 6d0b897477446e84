#pragma once

// The cells a catalogue benchmark fixes around the fixture's database: a
// profile with every live source active, nothing hidden, no custom order,
// the channels' user state synced, separate channels off and automatic live
// merging as given.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue_bench_fixture.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"

namespace ombrix::bench {

// The profile the cells see.
inline constexpr const char* kCatalogueBenchProfileId = "3a4b5c6d-7e8f-4091-a2b3-c4d5e6f7a8b9";

inline std::vector<state::ProviderOverride> catalogueCellOverrides(CatalogueBenchFixture& cat,
                                                                   bool merge) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(appDatabaseProvider.overrideWithValue(cat.db));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{kCatalogueBenchProfileId, "Bench"};
  }));
  std::vector<Source> sources;
  for (const std::string& id : cat.liveSourceIds()) sources.push_back({.id = id, .isActive = true});
  overrides.push_back(
      sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)));
  overrides.push_back(sourcePriorityMapProvider.overrideWithData({}));
  overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData({}));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  overrides.push_back(categoryOrderByNameProvider.overrideWithData({}));
  overrides.push_back(channelUserStateSyncProvider.overrideWithData({}));
  overrides.push_back(
      liveAutoMergeProvider.overrideWithValue(state::AsyncValue<bool>::data(merge)));
  overrides.push_back(
      separateLiveChannelsProvider.overrideWithValue(state::AsyncValue<bool>::data(false)));
  return overrides;
}

}  // namespace ombrix::bench
