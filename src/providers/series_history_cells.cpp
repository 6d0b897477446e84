#include "providers/series_history_cells.h"

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/m3u/m3u_series_episode.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"

namespace ombrix {

namespace {

using nlohmann::json;

http::QueryParams seriesIdentityQuery(const json& identity) {
  http::QueryParams query;
  for (const auto& [key, value] : identity.items()) {
    query.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return query;
}

std::set<std::string> episodeKeysOf(const json& reply) {
  if (!reply.is_object() || !reply.contains("episode_keys") || !reply["episode_keys"].is_array()) {
    throw FormatException("watched episodes: no episode_keys list");
  }
  std::set<std::string> keys;
  for (const auto& key : reply["episode_keys"]) {
    if (!key.is_string()) throw FormatException("watched episodes: a key is not a text");
    keys.insert(key.get<std::string>());
  }
  return keys;
}

QCoro::Task<std::set<std::string>> readWatchedKeys(std::shared_ptr<BackendClient> client,
                                                   std::string profileId, std::string seriesId,
                                                   json identity) {
  auto asking = client->send(http::HttpRequest::get(
      "/profiles/" + profileId + "/history/" + seriesId + "/episodes/watched",
      seriesIdentityQuery(identity)));
  const http::HttpResponse response = co_await std::move(asking);
  co_return episodeKeysOf(response.json());
}

int64_t wholeOr(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number()) return 0;
  return static_cast<int64_t>(it->get<double>());
}

}  // namespace

QCoro::Task<std::set<std::string>> loadWatchedEpisodeKeys(state::Ref& ref, std::string seriesId) {
  ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  const Profile profile = co_await std::move(profiling);
  WatchHistoryService service(handle);
  json identity;
  {
    auto identifying = service.nativePlayerIdentity(seriesId, std::string("series"));
    identity = co_await std::move(identifying);
  }
  auto reading = readWatchedKeys(client, profile.id, seriesId, identity);
  co_return co_await std::move(reading);
}

QCoro::Task<void> WatchedEpisodesNotifier::markBatch(std::vector<json> episodes) {
  if (episodes.empty()) co_return;
  const state::ContainerHandle handle = container_;
  // The profile that marks; the marking stops when the selection changes.
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  // The identity of the series goes with the marks.
  json identity;
  {
    WatchHistoryService service(handle);
    auto identifying = service.nativePlayerIdentity(seriesId_, std::string("series"));
    identity = co_await std::move(identifying);
  }
  if (!current()) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const std::string base = "/profiles/" + *scope->profileId + "/history/" + seriesId_;
  json body = identity.is_object() ? identity : json::object();
  body["episodes"] = episodes;
  json reply;
  {
    auto posting = client->post(base + "/episodes/mark-watched-batch", body);
    const http::HttpResponse response = co_await std::move(posting);
    reply = response.json();
  }
  // A mark the backend did not keep is an error, with its reason.
  if (!current()) co_return;
  if (reply.is_object() && reply.contains("persisted") && reply["persisted"].is_boolean() &&
      !reply["persisted"].get<bool>()) {
    throw WatchHistoryPersistenceException(reply.contains("reason") && reply["reason"].is_string()
                                               ? reply["reason"].get<std::string>()
                                               : "unknown");
  }
  // The keys the marks must leave behind.
  std::set<std::string> expected;
  for (const json& entry : episodes) {
    if (!entry.is_object() || !entry.contains("season") || !entry["season"].is_number_integer() ||
        !entry.contains("episode_num") || !entry["episode_num"].is_number_integer()) {
      throw FormatException("watched episodes: an entry without season and episode_num");
    }
    expected.insert(
        watchedEpisodeKey(entry["season"].get<int64_t>(), entry["episode_num"].get<int64_t>()));
  }
  // The watched keys as the backend now stores them.
  std::set<std::string> stored;
  {
    auto reading = readWatchedKeys(client, *scope->profileId, seriesId_, identity);
    stored = co_await std::move(reading);
  }
  // Every mark must be among them.
  if (!current()) co_return;
  for (const std::string& key : expected) {
    if (!stored.contains(key)) throw WatchHistoryPersistenceException("verification_failed");
  }
  // The lists of the series reload.
  handle.get().invalidate(watchedEpisodesProvider(seriesId_));
  handle.get().invalidate(channelProgressProvider(seriesId_));
}

QCoro::Task<std::map<std::string, BatchProgressEntry>> loadBatchProgress(state::Ref& ref,
                                                                         std::string key) {
  ref.watch(profileSelectionEpochProvider);
  std::vector<std::string> ids;
  for (size_t start = 0; start <= key.size();) {
    size_t end = key.find(',', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) ids.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  std::map<std::string, BatchProgressEntry> out;
  if (ids.empty()) co_return out;
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  const Profile profile = co_await std::move(profiling);
  std::vector<LocalChannel> rows;
  {
    auto finding = repo->findByIds(ids);
    rows = co_await std::move(finding);
  }
  std::map<std::string, LocalChannel> episodeRows;
  for (const LocalChannel& row : rows) {
    if (isM3uSeriesEpisode(row)) episodeRows.emplace(row.id, row);
  }
  for (const std::string& id : ids) {
    http::QueryParams query;
    if (auto it = episodeRows.find(id); it != episodeRows.end()) {
      query.emplace_back("source_id", it->second.sourceId);
      query.emplace_back("source_local_ref", it->second.sourceLocalRef);
    }
    auto asking = client->send(
        http::HttpRequest::get("/profiles/" + profile.id + "/history/" + id, std::move(query)));
    const http::HttpResponse response = co_await std::move(asking);
    const json body = response.json();
    if (!body.is_object()) throw FormatException("batch progress: not an object");
    BatchProgressEntry entry{wholeOr(body, "progress_seconds"), wholeOr(body, "duration_seconds"),
                             body.contains("manually_watched") &&
                                 body["manually_watched"].is_boolean() &&
                                 body["manually_watched"].get<bool>()};
    // A title never played answers zeros: it has no history.
    if (entry.progressSeconds > 0 || entry.durationSeconds > 0 || entry.manuallyWatched) {
      out.emplace(id, entry);
    }
  }
  co_return out;
}

}  // namespace ombrix
