#pragma once

#include <QCoro/QCoroTask>

#include "core/stats/stats_records.h"
#include "runtime/state/state.h"

namespace ombrix {

// The statistics of the current profile, computed by the backend: GET
// "/profiles/<id>/stats" ("lang", "range"), ".../stats/heatmap" ("weeks"),
// ".../stats/recap" ("lang", "period") and ".../stats/achievements", never
// answered from nor stored in the HTTP response cache. Each cell follows the
// current profile and the selection epoch; the three families keep every
// member until it is invalidated (a retry, or sign-in and sign-out through
// `statsRefreshGroup`), and the achievements go with their last listener.
// A failure (no profile, the request, a reply that is no object or does not
// read) fails the member.

// The three families, invalidated whole when the account changes.
inline const state::RefreshGroup statsRefreshGroup{"statistics"};

QCoro::Task<ProfileStats> loadProfileStats(state::Ref& ref, StatsKey key);
QCoro::Task<HeatmapData> loadStatsHeatmap(state::Ref& ref, int64_t weeks);
QCoro::Task<RecapStats> loadStatsRecap(state::Ref& ref, RecapKey key);
QCoro::Task<AchievementStatus> loadStatsAchievements(state::Ref& ref);

extern const state::Family<state::FutureProvider<ProfileStats>, StatsKey> profileStatsProvider;

extern const state::Family<state::FutureProvider<HeatmapData>, int64_t> statsHeatmapProvider;

extern const state::Family<state::FutureProvider<RecapStats>, RecapKey> statsRecapProvider;

extern const state::FutureProvider<AchievementStatus> statsAchievementsProvider;

}  // namespace ombrix
