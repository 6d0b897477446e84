/*
 * Turns card-state rows into lookup keys in a single pass. A row with a source pair first leaves
 * its position, duration and manual flag in the progress map, finished or not; only a row that
 * historyFiguresCompleted accepts goes on to add channel, TMDB and source keys. A failed load is
 * carried by the same type, with the error set and the progress map left unset.
 */
#include "core/history/watched_card_identities.h"

#include "core/history/watch_history_item.h"
#include "models/json_fields.h"

namespace ombrix {

WatchedCardIdentityKeys completedCardIdentityKeys(const std::vector<nlohmann::json>& rows,
                                                  const ProfileStateScope& scope) {
  WatchedCardIdentityKeys keys;
  keys.scope = scope;
  // Created even when there are no rows, so an empty but successful load can be told from a failed
  // one.
  keys.progress.emplace();
  for (const nlohmann::json& row : rows) {
    const JsonFields<nlohmann::json> f(row, "card state");
    const int64_t progress = f.optTruncatedInt("progress_seconds").value_or(0);
    const int64_t duration = f.optTruncatedInt("duration_seconds").value_or(0);
    const bool manually = f.optBool("manually_watched").value_or(false);
    const std::optional<std::string> channelId = f.optString("channel_id");
    const int64_t tmdbId = f.optTruncatedInt("tmdb_id").value_or(0);
    const std::string contentType = f.optString("content_type").value_or("");
    const std::optional<std::string> sourceId = f.optString("source_id");
    const std::optional<std::string> sourceLocalRef = f.optString("source_local_ref");
    const HistoryCompletionFigures figures{
        .series = contentType == "series",
        .progressSeconds = progress,
        .durationSeconds = duration,
        .manuallyWatched = manually,
        .hasNewEpisodes = f.optTruncatedInt("new_episode_count").value_or(0) != 0,
        .isCaughtUp = f.optBool("is_caught_up"),
        .watchedEpisodeCount = f.optTruncatedInt("watched_episode_count").value_or(0),
        .totalEpisodeCount = f.optTruncatedInt("total_episode_count").value_or(0),
        .hasEpisodePointer = f.find("last_episode_id") != nullptr ||
                             f.find("last_season") != nullptr || f.find("last_episode") != nullptr};
    // Stands before the completion check so that half-watched titles are recorded too. An existing
    // entry is left as it is, which makes the first row of a pair win.
    if (sourceId && sourceLocalRef) {
      keys.progress->try_emplace({*sourceId, *sourceLocalRef},
                                 BatchProgressEntry{progress, duration, manually});
    }
    if (!historyFiguresCompleted(figures)) continue;
    if (channelId && !channelId->empty()) keys.ids.insert(*channelId);
    // The id comes first here, as in "603:movie", while homeArtworkKey puts the type first, so the
    // two kinds of key cannot be compared with each other.
    if (tmdbId > 0 && !contentType.empty()) {
      keys.tmdbKeys.insert(std::to_string(tmdbId) + ":" + contentType);
    }
    if (sourceId && sourceLocalRef && !sourceId->empty() && !sourceLocalRef->empty()) {
      keys.sourceKeys.insert(*sourceId + ":" + *sourceLocalRef);
    }
  }
  return keys;
}

WatchedCardIdentityKeys failedCardIdentityKeys(const ProfileStateScope& scope,
                                               std::exception_ptr error) {
  WatchedCardIdentityKeys keys;
  keys.scope = scope;
  keys.error = std::move(error);
  return keys;
}

}  // namespace ombrix
