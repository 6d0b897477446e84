#include "providers/title_detail_cells.h"

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/details/series_episodes.h"
#include "core/preferences/token_storage.h"
#include "core/sources/xtream/xtream_client.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/m3u/m3u_series_episode.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/xtream_url_builder_cells.h"

namespace ombrix {

const state::FutureProvider<bool> episodeSpoilerProtectionProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      ref.watch(profileSelectionEpochProvider);
      co_return co_await TokenStorage::getEpisodeSpoilerProtection();
    },
    state::ProviderOptions{}.named("episodeSpoilerProtectionProvider"));

QCoro::Task<std::vector<EpisodeSeason>> loadSeriesEpisodes(state::Ref& ref, std::string seriesId) {
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::shared_ptr<XtreamUrlBuilder> builder = ref.read(xtreamUrlBuilderProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(seriesId);
    row = co_await std::move(finding);
  }
  if (!row || row->type != "series" || !row->xtreamId) co_return std::vector<EpisodeSeason>();
  const Profile profile = co_await std::move(profiling);
  std::optional<XtreamCredentials> credentials;
  if (builder) {
    auto reading = builder->getCredentials(profile.id, row->sourceId);
    credentials = co_await std::move(reading);
  }
  if (!credentials || credentials->host.empty()) {
    throw StateError("[episodes] no credentials for source " + row->sourceId);
  }
  XtreamClient client(credentials->host, credentials->username, credentials->password, std::nullopt,
                      Clock::system(), std::chrono::seconds(20));
  nlohmann::json answer;
  {
    auto asking = client.getSeriesInfo(std::to_string(*row->xtreamId));
    answer = co_await std::move(asking);
  }
  co_return parseXtreamSeriesEpisodes(answer, credentials->host, credentials->username,
                                      credentials->password);
}

QCoro::Task<ChannelDetailRef> loadChannelDetail(state::Ref& ref, std::string channelId) {
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(channelId);
    row = co_await std::move(finding);
  }
  if (!row) throw StateError("No catalogue row for " + channelId);
  auto detail = std::make_shared<ChannelDetail>();
  Channel& c = detail->channel;
  c.id = row->id;
  c.sourceId = row->sourceId;
  c.sourceLocalRef = row->sourceLocalRef;
  c.type = row->type;
  c.name = row->cleanedName;
  if (row->type == "series" && !row->xtreamId) {
    if (auto parsed = parseM3uSeriesEpisode(row->rawName); parsed && !parsed->seriesName.empty()) {
      c.name = parsed->seriesName;
    }
  }
  c.tmdbTitle.base = c.name;
  c.streamUrl = row->streamUrl.value_or(std::string());
  c.tmdbId = row->tmdbId;
  c.tmdbPosterUrl.base = row->sourcePosterUrl;
  co_return detail;
}

QCoro::Task<nlohmann::json> loadTitleDetail(state::Ref& ref, DetailKey key) {
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  auto asking = client->get("/profiles/" + profile.id + "/detail/" + key.type + "/" +
                            std::to_string(key.tmdbId));
  const http::HttpResponse response = co_await std::move(asking);
  nlohmann::json body = response.json();
  if (!body.is_object()) throw FormatException("detail record is not an object");
  co_return body;
}

}  // namespace ombrix
