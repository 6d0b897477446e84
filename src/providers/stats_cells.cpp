#include "providers/stats_cells.h"

#include <memory>
#include <string>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<ProfileStats>, StatsKey> profileStatsProvider =
    state::FutureProvider<ProfileStats>::family<StatsKey>(
        [](state::Ref& ref, StatsKey key) { return loadProfileStats(ref, std::move(key)); },
        state::ProviderOptions{}.named("profileStatsProvider").refreshedWith(statsRefreshGroup));

const state::Family<state::FutureProvider<HeatmapData>, int64_t> statsHeatmapProvider =
    state::FutureProvider<HeatmapData>::family<int64_t>(
        [](state::Ref& ref, int64_t weeks) { return loadStatsHeatmap(ref, weeks); },
        state::ProviderOptions{}.named("statsHeatmapProvider").refreshedWith(statsRefreshGroup));

const state::Family<state::FutureProvider<RecapStats>, RecapKey> statsRecapProvider =
    state::FutureProvider<RecapStats>::family<RecapKey>(
        [](state::Ref& ref, RecapKey key) { return loadStatsRecap(ref, std::move(key)); },
        state::ProviderOptions{}.named("statsRecapProvider").refreshedWith(statsRefreshGroup));

const state::FutureProvider<AchievementStatus> statsAchievementsProvider(
    [](state::Ref& ref) { return loadStatsAchievements(ref); },
    state::autoDispose().named("statsAchievementsProvider").refreshedWith(statsRefreshGroup));

namespace {

// The reply of GET "/profiles/<current profile>/stats<suffix>" as a JSON
// object, past the response cache.
QCoro::Task<nlohmann::json> fetchStats(state::Ref& ref, std::string suffix,
                                       http::QueryParams query) {
  ref.watch(profileSelectionEpochProvider);
  Profile profile;
  {
    auto reading = ref.watch(currentProfileProvider.future());
    profile = co_await std::move(reading);
  }
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  http::HttpRequest request =
      http::HttpRequest::get("/profiles/" + profile.id + "/stats" + suffix, std::move(query));
  CacheService::noCache(request);
  http::HttpResponse response;
  {
    auto sending = client->send(std::move(request));
    response = co_await std::move(sending);
  }
  nlohmann::json body = response.json();
  if (!body.is_object()) throw FormatException("statistics reply is not an object");
  co_return body;
}

}  // namespace

QCoro::Task<ProfileStats> loadProfileStats(state::Ref& ref, StatsKey key) {
  auto fetching = fetchStats(ref, "", {{"lang", key.lang}, {"range", key.range}});
  co_return ProfileStats::fromJson(co_await std::move(fetching));
}

QCoro::Task<HeatmapData> loadStatsHeatmap(state::Ref& ref, int64_t weeks) {
  auto fetching = fetchStats(ref, "/heatmap", {{"weeks", std::to_string(weeks)}});
  co_return HeatmapData::fromJson(co_await std::move(fetching));
}

QCoro::Task<RecapStats> loadStatsRecap(state::Ref& ref, RecapKey key) {
  auto fetching = fetchStats(ref, "/recap", {{"lang", key.lang}, {"period", key.period}});
  co_return RecapStats::fromJson(co_await std::move(fetching));
}

QCoro::Task<AchievementStatus> loadStatsAchievements(state::Ref& ref) {
  auto fetching = fetchStats(ref, "/achievements", {});
  co_return AchievementStatus::fromJson(co_await std::move(fetching));
}

}  // namespace ombrix
