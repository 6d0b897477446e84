// The series writes of the watch history: the episode total and the
// reconciliation of a series' resume pointer after an episode was played.
#include <set>

#include "base/time/date_time.h"
#include "core/api/backend_client.h"
#include "core/details/series_episode_selection.h"
#include "models/batch_progress_entry.h"
#include "providers/api_cells.h"
#include "providers/series_history_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/http/ordered_json_body.h"

namespace ombrix {

namespace {

using nlohmann::json;

// The body of a resume-pointer write: the new pointer and the fields of the
// record it replaces, which the backend compares before applying it.
nlohmann::ordered_json resumePointerBody(const ResumePointerWrite& write) {
  const ChannelProgress& expected = write.expected;
  nlohmann::ordered_json body{{"last_season", write.season},
                              {"last_episode", write.episode},
                              {"progress_seconds", write.progressSeconds},
                              {"duration_seconds", write.durationSeconds}};
  if (!write.episodeId.empty()) body["last_episode_id"] = write.episodeId;
  if (write.episodeTitle) body["last_episode_title"] = *write.episodeTitle;
  if (write.totalEpisodeCount > 0) body["total_episode_count"] = write.totalEpisodeCount;
  if (write.markComplete) body["mark_complete"] = true;
  // The guards: the backend applies the pointer only while its record still
  // holds these values.
  body["expected_watched_at"] = nullptr;
  if (expected.watchedAt) {
    if (const auto at = DateTime::tryParse(*expected.watchedAt)) {
      body["expected_watched_at"] = at->toUtc().toIso8601String();
    }
  }
  body["expected_last_season"] =
      expected.lastSeason ? nlohmann::ordered_json(*expected.lastSeason) : nlohmann::ordered_json();
  body["expected_last_episode"] = expected.lastEpisode
                                      ? nlohmann::ordered_json(*expected.lastEpisode)
                                      : nlohmann::ordered_json();
  body["expected_progress_seconds"] = expected.progressSeconds;
  body["expected_duration_seconds"] = expected.durationSeconds;
  return body;
}

}  // namespace

QCoro::Task<void> WatchHistoryService::pushTotalEpisodeCount(
    std::string seriesId, int64_t count, std::optional<ProfileStateScope> expected) {
  // A positive total, sent for the profile that played.
  if (count <= 0) co_return;
  const state::ContainerHandle handle = container_;
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle, expected);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  // The series must be known to TMDB and to a source.
  nlohmann::ordered_json identity;
  {
    auto identifying = nativePlayerIdentity(seriesId, std::string("series"));
    identity = co_await std::move(identifying);
  }
  if (!identity.contains("tmdb_id") || !identity["tmdb_id"].is_number_integer() ||
      identity["tmdb_id"].get<int64_t>() < 1 || !identity.contains("source_id")) {
    co_return;
  }
  // Posted only while the same profile is selected.
  if (!handle.isAlive() || !historyScopeIsCurrent(handle.get(), *scope)) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const nlohmann::ordered_json body{{"count", count},
                                    {"source_id", identity["source_id"]},
                                    {"tmdb_id", identity["tmdb_id"]},
                                    {"content_type", "series"}};
  auto posting = client->send(http::HttpRequest::post(
      historyTitlePath(*scope->profileId, seriesId) + "/total-episode-count",
      http::orderedJsonBody(body)));
  co_await std::move(posting);
}

QCoro::Task<void> WatchHistoryService::reconcileSeriesAfterPlayback(
    std::string seriesId, std::vector<SeriesEpisodeRef> episodes,
    std::optional<ProfileStateScope> expected, SeriesEpisodeRef played) {
  const state::ContainerHandle handle = container_;
  // Nothing to reconcile without a catalog, or while the backend is degraded.
  if (episodes.empty() || handle.get().read(isApiDegradedProvider)) co_return;
  // The profile that played; the reconciliation stops when the selection changes.
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle, expected);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  // The series' progress and its watched episodes, both read fresh.
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto fetching =
      fetchChannelProgress(handle, client, seriesId, std::string("series"), false, *scope);
  handle.get().invalidate(watchedEpisodesProvider(seriesId));
  auto refreshing = handle.get().read(watchedEpisodesProvider(seriesId).future());
  const ChannelProgress progress = co_await std::move(fetching);
  const WatchedEpisodeKeys watched = co_await std::move(refreshing);
  // Only when the played episode is the tracked one, watched, and not left part way.
  if (!current()) co_return;
  if (!progress.tracksEpisode(played.episodeId, played.season, played.episode) ||
      !watched.contains(watchedEpisodeKey(played.season, played.episode)) ||
      hasEpisodeResumePosition(progress.progressSeconds, progress.durationSeconds)) {
    co_return;
  }
  // The first unwatched episode is next; with none and a known total, nothing changes.
  const SeriesEpisodeRef* next = firstUnwatchedEpisode(
      episodes,
      [&](const SeriesEpisodeRef& e) {
        return watched.contains(watchedEpisodeKey(e.season, e.episode));
      },
      [](const SeriesEpisodeRef& e) { return e.season; });
  const auto total = static_cast<int64_t>(episodes.size());
  if (!next && progress.totalEpisodeCount >= total) co_return;
  const SeriesEpisodeRef& target = next ? *next : played;
  auto moving = setResumePointer(
      ResumePointerWrite{.seriesId = seriesId,
                         .season = target.season,
                         .episode = target.episode,
                         .episodeId = target.episodeId,
                         .episodeTitle = target.title ? target.title : played.title,
                         .progressSeconds = next ? 0 : progress.progressSeconds,
                         .durationSeconds = next ? 0 : progress.durationSeconds,
                         .expected = progress,
                         .totalEpisodeCount = total},
      *scope);
  co_await std::move(moving);
}

QCoro::Task<bool> WatchHistoryService::setResumePointer(
    ResumePointerWrite write, std::optional<ProfileStateScope> expectedScope) {
  const state::ContainerHandle handle = container_;
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle, expectedScope);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return false;
  // Only a backend that guards pointers for this title is sent one.
  const ChannelProgress& expected = write.expected;
  if (!expected.guardedResumePointer || !expected.watchedAt) co_return false;
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  nlohmann::ordered_json body = resumePointerBody(write);
  {
    auto identifying = nativePlayerIdentity(write.seriesId, std::string("series"));
    const nlohmann::ordered_json identity = co_await std::move(identifying);
    for (const auto& [key, value] : identity.items()) body[key] = value;
  }
  if (!current()) co_return false;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  json reply;
  {
    auto posting = client->send(http::HttpRequest::post(
        historyTitlePath(*scope->profileId, write.seriesId) + "/resume-pointer",
        http::orderedJsonBody(body)));
    const http::HttpResponse response = co_await std::move(posting);
    reply = response.body.empty() ? json() : response.json();
  }
  if (!current()) co_return false;
  if (reply.is_object()) {
    if (auto it = reply.find("applied"); it != reply.end() && *it == false) co_return false;
  }
  invalidateHistory(handle.get(), write.seriesId);
  co_return true;
}

}  // namespace ombrix
