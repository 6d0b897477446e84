#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "core/details/series_history_sync.h"
#include "core/history/watch_history_item.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/content_identity.h"
#include "models/profile_state_scope.h"
#include "models/series_episode_ref.h"
#include "models/watch_progress_report.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_request.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

class QString;

namespace ombrix {

class AppLocalizations;
class BackendClient;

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
  // "source_local_ref" when both are known), its keys in the order they are
  // sent. Never fails; empty when nothing is known.
  QCoro::Task<nlohmann::ordered_json> nativePlayerIdentity(
      std::string channelId, std::optional<std::string> contentTypeHint = std::nullopt,
      bool perEpisodeHistory = false);

  // Marks a title watched by hand (POST ".../mark-watched" with its
  // identity), then refreshes the history, the title's progress and, for a
  // film or series, the recommendations. Never queued: fails with the
  // backend's error or WatchHistoryPersistenceException. Does nothing once
  // the profile scope is no longer current.
  QCoro::Task<void> markAsWatched(std::string channelId,
                                  std::optional<std::string> contentTypeHint = std::nullopt);
  // Clears a completed title's progress (a report at 0 of 0, not watched,
  // which may be queued offline like any report), else marks it watched.
  // Fails with the progress read's or the write's error.
  QCoro::Task<void> toggleMarkAsWatched(std::string channelId,
                                        std::optional<std::string> contentTypeHint = std::nullopt);
  // DELETE ".../history/<id>" with the title's identity as query; a live
  // channel also leaves the profile's recent live channels. Never queued:
  // fails with the backend's error.
  QCoro::Task<void> deleteHistory(std::string channelId,
                                  std::optional<std::string> contentTypeHint = std::nullopt,
                                  bool perEpisodeHistory = true);
  // Invalidates every history and progress cell after the offline queue
  // replayed writes.
  void refreshAfterReplay();

  // Tells the backend how many episodes a series has (a positive count of a
  // title with a TMDB id and a source only). Fails with the error of the
  // title's resolution or of the request; the total is a hint, sent again
  // with the next load, so callers log the failure and go on.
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
  // Moves a series' resume pointer (or marks the series complete), guarded
  // by the record the caller read: sent only when that record advertises
  // guarded pointers and carries a watched time, and while the profile
  // scope (checked against `expectedScope` when given) stays current.
  // Answers whether the backend applied it (false when nothing was sent or
  // it answered "applied": false, which leaves every cell as it was).
  // Fails with the backend's error.
  QCoro::Task<bool> setResumePointer(ResumePointerWrite write,
                                     std::optional<ProfileStateScope> expectedScope = std::nullopt);

 private:
  state::ContainerHandle container_;
};

extern const state::Provider<std::shared_ptr<WatchHistoryService>> watchHistoryServiceProvider;

// The profile scope a history write may be made under: the current profile
// and selection epoch, when they agree with `expected` (when given). None
// when no write may be made.
QCoro::Task<std::optional<ProfileStateScope>> captureHistoryScope(
    state::ContainerHandle container, std::optional<ProfileStateScope> expected = std::nullopt);
// Whether `scope` is still the current profile scope of the container.
bool historyScopeIsCurrent(state::ProviderContainer& container, const ProfileStateScope& scope);

// ---- shared by the history writers and progress cells

// The path of a title's history: "/profiles/<p>/history/<id>", the id as one
// percent-encoded path segment.
std::string historyTitlePath(const std::string& profileId, const std::string& channelId);
// The identity body as query parameters, in its key order (none for an
// empty body).
http::QueryParams historyIdentityQuery(const nlohmann::ordered_json& identity);
// Fails with WatchHistoryPersistenceException when the reply is an object
// whose "persisted" is false (reason "unknown" without a "reason" text).
void ensureHistoryPersisted(const nlohmann::json& reply);
// The TMDB id of "tmdb:<n>" and "coming_soon_<n>" ids.
std::optional<int64_t> tmdbIdFromSyntheticId(const std::string& channelId);
// "series" for an add-on episode id ("stremio:ep:…"), else none.
std::optional<std::string> contentTypeHintForChannelId(const std::string& channelId);
// The invalidations after a history write, in order: the history lists and
// card identities; with a channel id, the title's progress cells and (with
// `invalidateWatchedEpisodes`) its watched episodes; every batch progress.
void invalidateHistory(state::ProviderContainer& container,
                       const std::optional<std::string>& channelId = std::nullopt,
                       bool invalidateWatchedEpisodes = true);
// Hands the platform's watch-next row the title of a report: removed when
// finished or barely started, else a "continue" entry; a finished episode
// gives a "next" entry of the following episode. Never fails.
QCoro::Task<void> updateWatchNextAfterReport(state::ContainerHandle container,
                                             WatchProgressReport report);
// Takes a title out of the platform's watch-next row. Never fails.
QCoro::Task<void> removeFromWatchNext(state::ContainerHandle container, std::string channelId);

// The history lists of the current profile, tagged with the profile scope
// they were loaded under.
using WatchHistoryList = ProfileScopedList<WatchHistoryItem>;

// The history cells, rebuilt after a history change.
inline const state::RefreshGroup watchHistoryRefreshGroup{"watch history"};

// Completes once the local catalogue may be read: at once while the
// catalogue is ready for use, else after the start-up sync decided.
// Rebuilt when the readiness changes.
extern const state::FutureProvider<bool> historyBootSyncGateProvider;

// The full history (GET "/profiles/<id>/history?v=2"): regular rows, then
// the virtual rows resolved against the catalogue and the title-detail
// cache (placeholders enriched from the backend's details, four at a time),
// newest activity first, one item per TMDB title, kids-filtered for a kids
// profile. Never disposed; fails with the request's error or the first row
// that cannot be read.
extern const state::FutureProvider<WatchHistoryList> watchHistoryProvider;
// The continue-watching list, shown from its device copy (app-meta
// "cache:continue-watching:v1:<profile id>") and revalidated behind it; the
// request is cancelled when the cell rebuilds. Without a copy, a failed
// request fails the cell; with one, refresh failures are dropped.
extern const state::FutureProvider<WatchHistoryList> continueWatchingProvider;
// The lists as screens may see them: a list of a scope that is no longer
// current reads as loading.
extern const state::Provider<state::AsyncValue<WatchHistoryList>> watchHistoryStateProvider;
extern const state::Provider<state::AsyncValue<WatchHistoryList>> continueWatchingStateProvider;
// The completed titles of the full history, in its order (empty while none).
extern const state::Provider<std::vector<WatchHistoryItem>> recentlyWatchedProvider;
// The full history by channel id (the later of two items wins).
extern const state::Provider<std::map<std::string, WatchHistoryItem>> watchHistoryMapProvider;
// The full history by TMDB key ("603:movie"), live items left out: the
// first item of a key, replaced by a later finished one while it is not.
extern const state::Provider<std::map<std::string, WatchHistoryItem>> watchHistoryTmdbMapProvider;

// The completed-card keys of the current profile (GET
// "/profiles/<id>/history/card-states"). A failed request or an unreadable
// row gives the empty value with the error kept, never an error state.
extern const state::FutureProvider<WatchedCardIdentityKeys> watchedCardIdentitiesProvider;
// The keys as poster cards may see them: another scope's keys read as
// loading.
extern const state::Provider<state::AsyncValue<WatchedCardIdentityKeys>>
    watchedCardIdentitiesStateProvider;

// Settled: given, not loading, without an error and with a value.
template <typename T>
bool isSettledRead(const std::optional<state::AsyncValue<T>>& value) {
  return value && !value->isLoading() && !value->hasError() && value->hasValue();
}

// The device copy of one continue-watching row: the row unchanged except
// "last_episode_stream_url" (null) and its channel object (without
// "stream_url" and "stream_headers").
nlohmann::ordered_json continueWatchingCacheRow(const nlohmann::ordered_json& row);
// The device copy of a continue-watching reply: compact JSON of "items"
// then "virtual_items" (empty lists when absent), each row copied by
// `continueWatchingCacheRow`.
std::string continueWatchingCacheText(const nlohmann::ordered_json& reply);

// The items of one history reply for `profileId`: the regular rows, then
// the virtual rows resolved against the catalogue and the title-detail
// cache of `container` (placeholders enriched from the backend when
// `enrichFromNetwork`), newest activity first, one per TMDB title. Throws
// for a reply or a row that cannot be read.
QCoro::Task<std::vector<WatchHistoryItem>> hydrateWatchHistoryReply(
    state::ProviderContainer& container, std::string profileId, nlohmann::json reply,
    bool enrichFromNetwork);

// The receive time-out of a title-detail request for a history placeholder.
inline constexpr std::chrono::milliseconds kHistoryDetailReceiveTimeout{8000};
// Title-detail requests of placeholders in flight at once.
inline constexpr size_t kHistoryDetailConcurrency = 4;
// The receive time-out the placeholder detail requests use (tests shorten it).
extern const state::Provider<Millis> historyDetailReceiveTimeoutProvider;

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

// The progress cells of every title, rebuilt together after queued writes
// were replayed.
inline const state::RefreshGroup titleProgressRefreshGroup{"title progress"};

// Raised by one after every change of a series' watched episodes; every
// progress and watched-episodes cell watches it and reloads.
class WatchedEpisodesRevision : public state::Notifier<int64_t> {
 public:
  int64_t build(state::Ref&) override { return 0; }
  void bump() { setState(state() + 1); }
};
extern const state::NotifierProvider<WatchedEpisodesRevision> watchedEpisodesRevisionProvider;

// One load of a title's progress for `scope`: GET ".../history/<id>" with
// the identity built from the hint and `perEpisodeHistory`. Fails with the
// backend's error or a FormatException for a reply that cannot be read.
QCoro::Task<ChannelProgress> fetchChannelProgress(state::ContainerHandle container,
                                                  std::shared_ptr<BackendClient> client,
                                                  std::string channelId,
                                                  std::optional<std::string> contentTypeHint,
                                                  bool perEpisodeHistory, ProfileStateScope scope);
// The body of every progress cell: watches the selection epoch, the
// watched-episodes revision, the current profile and the backend client.
QCoro::Task<ChannelProgress> loadChannelProgress(
    state::Ref& ref, std::string channelId, bool perEpisodeHistory,
    std::optional<std::string> contentTypeHint = std::nullopt);

// A title's progress, identified as the played item itself (an M3U series
// episode by its own source reference).
extern const state::Family<state::FutureProvider<ChannelProgress>, std::string>
    channelProgressProvider;
// A series' progress, an M3U episode row identified by its series.
extern const state::Family<state::FutureProvider<ChannelProgress>, std::string>
    seriesProgressProvider;
// The progress of a title known only by a synthetic TMDB id, whose identity
// needs its content type. Reloads whenever the untyped cell of the same id
// or the full history starts reloading.
QCoro::Task<ChannelProgress> loadTypedChannelProgress(state::Ref& ref, ContentProgressKey key);
extern const state::Family<state::FutureProvider<ChannelProgress>, ContentProgressKey>
    typedChannelProgressProvider;

// A title's progress as views may see it: the typed cell for a synthetic
// TMDB id of a film or series, else the untyped one; another profile
// scope's progress reads as loading.
state::AsyncValue<ChannelProgress> readContentProgress(state::Ref& ref,
                                                       const ContentProgressKey& key);
extern const state::Family<state::Provider<state::AsyncValue<ChannelProgress>>, ContentProgressKey>
    contentProgressStateProvider;
// A series' progress as views may see it.
extern const state::Family<state::Provider<state::AsyncValue<ChannelProgress>>, std::string>
    seriesProgressStateProvider;

}  // namespace ombrix
