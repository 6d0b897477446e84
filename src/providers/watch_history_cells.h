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
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

class QString;

namespace ombrix {

class AppLocalizations;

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

// A title's progress for the current profile, loaded for the scope it shows.
inline const auto contentProgressStateProvider =
    state::FutureProvider<ChannelProgress>::family<ContentProgressKey>(
        [](state::Ref& ref, ContentProgressKey key) {
          return loadChannelProgress(ref, std::move(key.channelId), key.perEpisodeHistory);
        },
        state::autoDispose().named("contentProgressStateProvider"));

}  // namespace ombrix
