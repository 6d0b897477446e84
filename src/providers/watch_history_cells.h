#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/details/series_history_sync.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/series_episode_ref.h"
#include "models/watch_progress_report.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

class QString;

namespace ombrix {

class AppLocalizations;

// One title of the current profile's watch history (one row of the
// backend's history list; the poster cards read the first fields).
struct WatchHistoryItem {
  std::string channelId;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  bool completed = false;
  bool markedWatched = false;
  int64_t newEpisodeCount = 0;
  std::optional<int64_t> lastSeason{};
  std::optional<int64_t> lastEpisode{};
  int64_t watchedEpisodeCount = 0;
  // The later of the watch time and the series' activity time, ISO-8601
  // (compares as text); "" when unknown.
  std::string activityAt{};
  // The item itself (never null once read from the backend).
  ChannelRef channel{};

  // From one history row: "channel" (a backend channel object, required),
  // "progress_seconds", "duration_seconds", "last_season", "last_episode",
  // "watched_episode_count", "new_episode_count", "completed",
  // "manually_watched", "watched_at", "series_activity_at". Throws
  // TypeError/FormatException for a row that cannot be read.
  static WatchHistoryItem fromJson(const nlohmann::json& json);

  bool isSeries() const { return channel && channel->type == "series"; }
  bool isLive() const { return channel && channel->type == "live"; }
  // Never while new episodes exist; else completed or marked watched.
  bool isWatchedOnCard() const { return newEpisodeCount < 1 && (completed || markedWatched); }
  // A series whose current episode has a resume point: more than 10 s in
  // and, with a known duration, under 90 % of it.
  bool hasActiveReplay() const;
  // "S01E05", "E05" or none, from the last season/episode, else the
  // item's own numbers.
  std::optional<std::string> episodeTag() const;
  // No tag for a series at 90 % of a known duration.
  std::optional<std::string> continueWatchingEpisodeTag() const;
  // The card's bar fraction (0..1), none for a series without a replay.
  std::optional<double> continueWatchingProgress() const;
  // The time-left text ("" when none).
  QString remainingTimeLabel(const AppLocalizations& l10n) const;
  bool shouldAppearInContinueWatching() const;
  // Done: completed or marked watched; anything but a series also at 90 %
  // of a known duration.
  bool isCompleted() const {
    if (completed || markedWatched) return true;
    return !isSeries() && durationSeconds > 0 &&
           static_cast<double>(progressSeconds) >= 0.9 * static_cast<double>(durationSeconds);
  }

  friend bool operator==(const WatchHistoryItem&, const WatchHistoryItem&) = default;
};

// A history write the backend answered without storing it.
class WatchHistoryPersistenceException : public std::runtime_error {
 public:
  explicit WatchHistoryPersistenceException(std::string reason)
      : std::runtime_error("Watch history was not persisted: " + reason),
        reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The write side of the current profile's watch history on the backend.
// Every write carries the profile scope it was made for and is dropped,
// silently, once that scope is no longer current.
//
// Thread affinity: the container's thread.
class WatchHistoryService {
 public:
  explicit WatchHistoryService(state::ContainerHandle container)
      : container_(std::move(container)) {}

  // Sends one progress report, or queues it offline when the backend is
  // degraded, unreachable or answers 408/5xx, or when a report of the same
  // title is already queued. Fails with WatchHistoryPersistenceException or
  // with any other backend error; nothing is queued then.
  QCoro::Task<void> updateProgress(WatchProgressReport report);

  // The body that names a title to the backend ("tmdb_id" and
  // "content_type", or "channel_name", plus "source_id" and
  // "source_local_ref" when both are known). Never fails; empty when
  // nothing is known.
  QCoro::Task<nlohmann::json> nativePlayerIdentity(
      std::string channelId, std::optional<std::string> contentTypeHint = std::nullopt,
      bool perEpisodeHistory = false);

  // DELETE /profiles/{p}/history/{id} with the title's identity as query;
  // refreshes the title's progress. Fails with the request's error.
  QCoro::Task<void> deleteHistory(std::string channelId,
                                  std::optional<std::string> contentTypeHint = std::nullopt);
  // Resets a completed title's progress, else marks it watched by hand;
  // refreshes the title's progress. Does nothing once the profile changed.
  // Fails with the request's error.
  QCoro::Task<void> toggleMarkAsWatched(std::string channelId,
                                        std::optional<std::string> contentTypeHint = std::nullopt);

  // Tells the backend how many episodes a series has (a positive count of a
  // title with a TMDB id and a source only). Never fails.
  QCoro::Task<void> pushTotalEpisodeCount(std::string seriesId, int64_t count,
                                          std::optional<ProfileStateScope> scope);
  // After an episode was played to its end: moves the series' resume pointer
  // to the first unwatched episode of `episodes` (in play order) while the
  // pointer still names the played episode, that one is watched and holds no
  // resume position. Sent only to a backend that guards resume pointers.
  // Fails with the backend's error.
  QCoro::Task<void> reconcileSeriesAfterPlayback(std::string seriesId,
                                                 std::vector<SeriesEpisodeRef> episodes,
                                                 std::optional<ProfileStateScope> scope,
                                                 SeriesEpisodeRef playedEpisode);
  // Moves a series' resume pointer (or marks the series complete) as the
  // title page decided, guarded by the record the decision read. Sent only
  // for a guarded pointer with a watched time while the record's profile
  // scope is current; answers whether the backend applied it (false when
  // nothing was sent). Fails with the backend's error.
  QCoro::Task<bool> setResumePointer(ResumePointerWrite write);

 private:
  state::ContainerHandle container_;
};

inline const auto watchHistoryServiceProvider =
    state::Provider<std::shared_ptr<WatchHistoryService>>(
        [](state::Ref& ref) {
          return std::make_shared<WatchHistoryService>(state::ContainerHandle::of(ref.container()));
        },
        state::ProviderOptions{}.named("watchHistoryServiceProvider"));

// The profile scope a history write may be made under: the current profile
// and selection epoch, when they agree with `expected` (when given). None
// when no write may be made.
QCoro::Task<std::optional<ProfileStateScope>> captureHistoryScope(
    state::ContainerHandle container, std::optional<ProfileStateScope> expected = std::nullopt);
// Whether `scope` is still the current profile scope of the container.
bool historyScopeIsCurrent(state::ProviderContainer& container, const ProfileStateScope& scope);

// One load of a title's progress for the current profile, the identity
// built with `perEpisodeHistory`. Fails with the backend's error or a
// FormatException for a reply that cannot be read.
QCoro::Task<ChannelProgress> loadChannelProgress(state::Ref& ref, std::string channelId,
                                                 bool perEpisodeHistory);

// A title's progress, identified as the played item itself (an M3U series
// episode by its own source reference).
inline const auto channelProgressProvider =
    state::FutureProvider<ChannelProgress>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadChannelProgress(ref, std::move(channelId), true);
        },
        state::ProviderOptions{}.named("channelProgressProvider"));

// The history rows of the continue-watching read (GET
// "/profiles/<id>/history?filter=continue_watching&v=2", "items" then
// "virtual_items") as they come; a row that cannot be read is skipped.
std::vector<WatchHistoryItem> parseHistoryRows(const nlohmann::json& body);
// The continue-watching list of `rows`: newest activity first, one entry
// per TMDB title and type, only rows that qualify, kids-filtered for
// `kidsAge` (none: no filter).
std::vector<WatchHistoryItem> continueWatchingItems(std::vector<WatchHistoryItem> rows,
                                                    std::optional<int64_t> kidsAge);

// The current profile's continue-watching list, read through the response
// cache and revalidated behind it. Rebuilt with the profile and the
// history refresh group. Fails with the backend's error.
extern const state::FutureProvider<std::vector<WatchHistoryItem>> continueWatchingStateProvider;
// The finished titles of the current profile's history (GET
// "/profiles/<id>/history?v=2": completed rows that are no series in
// progress), newest first. Fails with the backend's error.
extern const state::FutureProvider<std::vector<WatchHistoryItem>> recentlyWatchedProvider;

// The history cells, rebuilt after a history change.
inline const state::RefreshGroup watchHistoryRefreshGroup{"watch history"};

// The key of a title's progress as the item menus read it.
struct ContentProgressKey {
  std::string channelId;
  std::string contentType;
  bool perEpisodeHistory = true;
  bool operator==(const ContentProgressKey&) const = default;
  size_t hash() const {
    return std::hash<std::string>{}(channelId + '\n' + contentType +
                                    (perEpisodeHistory ? "1" : "0"));
  }
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::ContentProgressKey> {
  size_t operator()(const ombrix::ContentProgressKey& key) const { return key.hash(); }
};

namespace ombrix {

// A title's progress for the current profile, loaded for the scope it shows.
inline const auto contentProgressStateProvider =
    state::FutureProvider<ChannelProgress>::family<ContentProgressKey>(
        [](state::Ref& ref, ContentProgressKey key) {
          return loadChannelProgress(ref, std::move(key.channelId), key.perEpisodeHistory);
        },
        state::autoDispose().named("contentProgressStateProvider"));

}  // namespace ombrix
