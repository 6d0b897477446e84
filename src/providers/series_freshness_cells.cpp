#include "providers/series_freshness_cells.h"

#include <nlohmann/json.hpp>

#include "core/api/backend_client.h"
#include "providers/api_cells.h"

namespace ombrix {

QCoro::Task<bool> SeriesFreshnessRepository::catchUpOnDetail(std::string profileId, int64_t tmdbId,
                                                             std::vector<std::string> episodeKeys) {
  const std::shared_ptr<BackendClient> client = client_;
  auto posting = client->post(
      "/profiles/" + profileId + "/series-freshness/" + std::to_string(tmdbId) + "/catch-up",
      nlohmann::json{{"episode_keys", std::move(episodeKeys)}});
  const http::HttpResponse response = co_await std::move(posting);
  const nlohmann::json reply = response.json();
  co_return reply.is_object() && reply.contains("changed") && reply["changed"] == true;
}

const state::Provider<std::shared_ptr<SeriesFreshnessRepository>> seriesFreshnessRepositoryProvider(
    [](state::Ref& ref) {
      return std::make_shared<SeriesFreshnessRepository>(ref.watch(backendClientProvider));
    },
    state::ProviderOptions{}.named("seriesFreshnessRepositoryProvider"));

}  // namespace ombrix
