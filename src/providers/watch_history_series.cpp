// The series writes of the watch history: the episode total and the
// reconciliation of a series' resume pointer after an episode was played.
#include <set>

#include "base/time/date_time.h"
#include "core/api/backend_client.h"
#include "models/batch_progress_entry.h"
#include "providers/api_cells.h"
#include "providers/series_history_cells.h"
#include "providers/watch_history_cells.h"

namespace ombrix {

namespace {

using nlohmann::json;

bool tracksEpisode(const ChannelProgress& progress, const SeriesEpisodeRef& episode) {
  if (progress.lastEpisodeId && !progress.lastEpisodeId->empty()) {
    return *progress.lastEpisodeId == episode.episodeId;
  }
  return progress.lastSeason == episode.season && progress.lastEpisode == episode.episode;
}

// More than 10 s in and, when the duration is known, below 90 % of it.
bool hasEpisodeResumePosition(int64_t position, int64_t duration) {
  if (position <= 10) return false;
  return duration < 1 || static_cast<double>(position) < 0.9 * static_cast<double>(duration);
}

const SeriesEpisodeRef* firstUnwatchedEpisode(const std::vector<SeriesEpisodeRef>& episodes,
                                              const std::set<std::string>& watched) {
  auto isWatched = [&](const SeriesEpisodeRef& e) {
    return watched.contains(watchedEpisodeKey(e.season, e.episode));
  };
  std::optional<int64_t> lastWatchedSeason;
  for (const auto& e : episodes) {
    if (isWatched(e)) lastWatchedSeason = e.season;
  }
  for (const auto& e : episodes) {
    if (!isWatched(e) && (!lastWatchedSeason || e.season >= *lastWatchedSeason)) return &e;
  }
  for (const auto& e : episodes) {
    if (!isWatched(e)) return &e;
  }
  return nullptr;
}

}  // namespace

QCoro::Task<void> WatchHistoryService::pushTotalEpisodeCount(
    std::string seriesId, int64_t count, std::optional<ProfileStateScope> expected) {
  try {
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
    json identity;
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
    auto posting = client->post(
        "/profiles/" + *scope->profileId + "/history/" + seriesId + "/total-episode-count",
        json{{"count", count},
             {"source_id", identity["source_id"]},
             {"tmdb_id", identity["tmdb_id"]},
             {"content_type", "series"}});
    co_await std::move(posting);
  } catch (...) {
    // The total is a hint for the backend; it is sent again next time.
  }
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
  // The series' progress and watched episodes, read fresh.
  handle.get().invalidate(channelProgressProvider(seriesId));
  handle.get().invalidate(watchedEpisodesProvider(seriesId));
  ChannelProgress progress;
  {
    auto reading = handle.get().read(channelProgressProvider(seriesId).future());
    progress = co_await std::move(reading);
  }
  std::set<std::string> watched;
  {
    auto reading = handle.get().read(watchedEpisodesProvider(seriesId).future());
    watched = co_await std::move(reading);
  }
  // Only when the played episode is the tracked one, watched, and not left part way.
  if (!current()) co_return;
  if (!tracksEpisode(progress, played) ||
      !watched.contains(watchedEpisodeKey(played.season, played.episode)) ||
      hasEpisodeResumePosition(progress.progressSeconds, progress.durationSeconds)) {
    co_return;
  }
  // The first unwatched episode is next; with none and a known total, nothing changes.
  const SeriesEpisodeRef* next = firstUnwatchedEpisode(episodes, watched);
  const auto total = static_cast<int64_t>(episodes.size());
  if (!next && progress.totalEpisodeCount >= total) co_return;
  // The resume pointer moves only where the backend guards it against concurrent writes.
  if (!progress.guardedResumePointer || !progress.watchedAt) co_return;
  const SeriesEpisodeRef& target = next ? *next : played;
  json body{{"last_season", target.season},
            {"last_episode", target.episode},
            {"progress_seconds", next ? 0 : progress.progressSeconds},
            {"duration_seconds", next ? 0 : progress.durationSeconds},
            {"last_episode_id", target.episodeId},
            {"total_episode_count", total},
            {"expected_watched_at", *progress.watchedAt},
            {"expected_last_season", progress.lastSeason ? json(*progress.lastSeason) : json()},
            {"expected_last_episode", progress.lastEpisode ? json(*progress.lastEpisode) : json()},
            {"expected_progress_seconds", progress.progressSeconds},
            {"expected_duration_seconds", progress.durationSeconds}};
  if (const auto title = target.title ? target.title : played.title) {
    body["last_episode_title"] = *title;
  }
  {
    auto identifying = nativePlayerIdentity(seriesId, std::string("series"));
    const json identity = co_await std::move(identifying);
    for (const auto& [key, value] : identity.items()) body[key] = value;
  }
  if (!current()) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  json reply;
  {
    auto posting = client->post(
        "/profiles/" + *scope->profileId + "/history/" + seriesId + "/resume-pointer", body);
    const http::HttpResponse response = co_await std::move(posting);
    reply = response.json();
  }
  if (!current()) co_return;
  if (reply.is_object() && reply.contains("applied") && reply["applied"] == false) co_return;
  handle.get().invalidate(channelProgressProvider(seriesId));
}

}  // namespace ombrix
