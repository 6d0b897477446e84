/*
 * Fills a PlayerSeriesServices with closures over the container and loads the title metadata shown
 * while playback is paused. Awaited work goes to a coroutine that reads a provider or service,
 * names the resulting task and awaits it. The coroutines of the unnamed namespace take their
 * parameters by value, because their frame must own them once the closure has returned. Exceptions
 * of awaited work reach the caller, except for the spoiler setting and the pause metadata, which
 * have fallbacks.
 */
#include "providers/player_series_cells.h"

#include "providers/tmdb_validate_cells.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/player/pause_info_overlay_model.h"
#include "core/player/play_launcher.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/ombrix_point_prompt_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

using nlohmann::json;

QCoro::Task<json> seriesIdentityOf(state::ContainerHandle handle, std::string channelId,
                                   std::optional<std::string> hint) {
  std::shared_ptr<WatchHistoryService> history = handle.get().read(watchHistoryServiceProvider);
  // The task is named before it is awaited because GCC 12 destroys the temporaries of a co_await
  // expression twice; the other awaits here follow the same rule.
  auto building = history->nativePlayerIdentity(std::move(channelId), std::move(hint));
  co_return co_await std::move(building);
}

QCoro::Task<std::optional<std::string>> urlOf(state::ContainerHandle handle, std::string id) {
  // The resolver receives a liveness check beside the services, so it can ask during its own waits
  // whether the container still exists.
  auto resolving = PlayLauncher::resolveByChannelId(
      playLauncherServices(handle.get()), std::move(id), [handle] { return handle.isAlive(); });
  co_return co_await std::move(resolving);
}

QCoro::Task<void> markWatched(state::ContainerHandle handle, std::string seriesId,
                              std::vector<json> episodes) {
  // With the container gone there is nothing to mark in, so the call ends quietly before
  // handle.get() is reached.
  if (!handle.isAlive()) co_return;
  auto marking = handle.get()
                     .read(watchedEpisodesProvider(seriesId).notifier())
                     .markBatch(std::move(episodes));
  co_await std::move(marking);
}

QCoro::Task<void> reconcile(state::ContainerHandle handle, std::string seriesId,
                            std::vector<SeriesEpisodeRef> episodes, ProfileStateScope scope,
                            SeriesEpisodeRef played) {
  std::shared_ptr<WatchHistoryService> history = handle.get().read(watchHistoryServiceProvider);
  auto reconciling = history->reconcileSeriesAfterPlayback(std::move(seriesId), std::move(episodes),
                                                           scope, played);
  co_await std::move(reconciling);
}

QCoro::Task<std::set<std::string>> watchedKeysOf(state::ContainerHandle handle,
                                                 std::string seriesId, bool refresh) {
  // Invalidating must come before the read; the other way round, the future would belong to the
  // state about to be dropped.
  if (refresh) handle.get().invalidate(watchedEpisodesProvider(seriesId));
  auto reading = handle.get().read(watchedEpisodesProvider(seriesId).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::map<std::string, BatchProgressEntry>> progressOf(state::ContainerHandle handle,
                                                                  std::vector<std::string> ids,
                                                                  bool refresh) {
  // The whole id list becomes one key, used for both the invalidation and the read, so a refresh
  // drops just the entry of this list.
  const std::string key = batchProgressKey(ids);
  if (refresh) handle.get().invalidate(batchProgressProvider(key));
  auto reading = handle.get().read(batchProgressProvider(key).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<EpisodeSeason>> seasonsOf(state::ContainerHandle handle,
                                                  std::string seriesId) {
  auto reading = handle.get().read(episodesProvider(std::move(seriesId)).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::optional<std::map<int64_t, std::vector<Channel>>>> addonEpisodesOf(
    state::ContainerHandle handle, int64_t tmdbId) {
  auto reading = handle.get().read(
      stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{tmdbId}).future());
  const AddonSeriesEpisodesRef episodes = co_await std::move(reading);
  // A null reference becomes nullopt, while an answer without episodes comes back as a present,
  // empty map, so the caller can tell the two apart.
  if (!episodes) co_return std::nullopt;
  co_return episodes->bySeason;
}

QCoro::Task<std::optional<std::map<int64_t, std::vector<Channel>>>> detailEpisodesOf(
    state::ContainerHandle handle, std::string channelId) {
  auto reading = handle.get().read(channelDetailProvider(std::move(channelId)).future());
  const ChannelDetailRef detail = co_await std::move(reading);
  co_return detail->episodesBySeason;
}

// Catches everything, so a setting that can't be read counts as protection switched off instead of
// failing the caller.
QCoro::Task<bool> spoilersOf(state::ContainerHandle handle) {
  try {
    auto reading = handle.get().read(episodeSpoilerProtectionProvider.future());
    co_return co_await std::move(reading);
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<SkipSegments> segmentsOf(state::ContainerHandle handle, SkipSegmentsKey key) {
  // The pointer held in this frame keeps the repository alive across the await, even if the
  // provider drops its own reference meanwhile.
  std::shared_ptr<SkipSegmentsRepository> repo = handle.get().read(skipSegmentsRepositoryProvider);
  auto reading = repo->segmentsFor(key);
  co_return co_await std::move(reading);
}

QCoro::Task<json> backendGetOf(state::ContainerHandle handle, std::string path) {
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto asking = client->get(std::move(path));
  const http::HttpResponse response = co_await std::move(asking);
  co_return response.json();
}

}  // namespace

PlayerSeriesServices playerSeriesServices(state::ProviderContainer& container) {
  // The handle is copied into the closures so that they can still ask isAlive() after the
  // container is gone, which a plain reference could not answer.
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  PlayerSeriesServices s;
  s.resolveByChannelId = [handle](std::string id) { return urlOf(handle, std::move(id)); };
  s.identity = [handle](std::string id, std::optional<std::string> hint) {
    return seriesIdentityOf(handle, std::move(id), std::move(hint));
  };
  s.markEpisodesWatched = [handle](std::string seriesId, std::vector<json> episodes) {
    return markWatched(handle, std::move(seriesId), std::move(episodes));
  };
  s.pushTotalEpisodeCount = [handle](std::string seriesId, int64_t count, ProfileStateScope scope) {
    if (!handle.isAlive()) return;
    std::shared_ptr<WatchHistoryService> history = handle.get().read(watchHistoryServiceProvider);
    // Runs detached: the caller neither waits for the push nor learns how it ended.
    detach(history->pushTotalEpisodeCount(std::move(seriesId), count, scope), "player");
  };
  s.reconcileSeriesAfterPlayback = [handle](std::string seriesId,
                                            std::vector<SeriesEpisodeRef> episodes,
                                            ProfileStateScope scope, SeriesEpisodeRef played) {
    return reconcile(handle, std::move(seriesId), std::move(episodes), std::move(scope),
                     std::move(played));
  };
  s.watchedEpisodeKeys = [handle](std::string seriesId, bool refresh) {
    return watchedKeysOf(handle, std::move(seriesId), refresh);
  };
  s.batchProgress = [handle](std::vector<std::string> ids, bool refresh) {
    return progressOf(handle, std::move(ids), refresh);
  };
  s.ensureTmdbValidated = [handle](const std::string& channelId) {
    if (handle.isAlive()) startTmdbValidation(handle.get(), channelId);
  };
  s.invalidateAfterSwitch = [handle](const std::string& channelId) {
    // An empty id has no entries to drop. Otherwise progress and watched episodes go together, so
    // both are read anew after the switch.
    if (!handle.isAlive() || channelId.empty()) return;
    handle.get().invalidate(channelProgressProvider(channelId));
    handle.get().invalidate(watchedEpisodesProvider(channelId));
  };
  s.episodeSeasons = [handle](std::string seriesId) {
    return seasonsOf(handle, std::move(seriesId));
  };
  s.invalidateEpisodeSeasons = [handle](const std::string& seriesId) {
    // Pairs with episodeSeasons, which reads the same episodesProvider entry, so the next read
    // builds the seasons again.
    if (handle.isAlive()) handle.get().invalidate(episodesProvider(seriesId));
  };
  s.stremioSeriesEpisodes = [handle](int64_t tmdbId) { return addonEpisodesOf(handle, tmdbId); };
  s.detailEpisodes = [handle](std::string channelId) {
    return detailEpisodesOf(handle, std::move(channelId));
  };
  s.spoilerProtection = [handle] { return spoilersOf(handle); };
  s.nextEpisodeTriggerPercent = [] { return TokenStorage::getNextEpisodeTriggerPercent(); };
  s.skipSegments = [handle](SkipSegmentsKey key) { return segmentsOf(handle, key); };
  s.backendGet = [handle](std::string path) { return backendGetOf(handle, std::move(path)); };
  // Captures the container itself, since loadPlayerPauseMetadata makes its own handle from it; the
  // container must therefore exist when this is called.
  s.pauseMetadata = [&container](PauseMetadataKey key) {
    return loadPlayerPauseMetadata(container, std::move(key));
  };
  s.showRatingPromptAfterExit = [handle](RatingInvitation invitation, std::string title) {
    scheduleOmbrixPointPrompt(handle, std::move(invitation), std::move(title));
  };
  return s;
}

}  // namespace ombrix

namespace ombrix {

const state::Provider<std::shared_ptr<SkipSegmentsRepository>> skipSegmentsRepositoryProvider(
    [](state::Ref& ref) {
      // Watching the client means that a replaced client yields a new repository, without the
      // segments the former one had kept.
      std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
      // The fetch closure is a coroutine whose captured client lives in the closure object, not in
      // the coroutine frame. Callers therefore hold on to the repository while a request runs, as
      // segmentsOf does.
      return std::make_shared<SkipSegmentsRepository>(
          [client](std::string path,
                   std::vector<std::pair<std::string, std::string>> query) -> QCoro::Task<json> {
            auto asking = client->send(http::HttpRequest::get(std::move(path), std::move(query)));
            const http::HttpResponse response = co_await std::move(asking);
            co_return response.json();
          });
    },
    state::ProviderOptions{}.named("skipSegmentsRepositoryProvider"));

// Works in three steps: the catalogue item's detail, the title's identity, then the TMDB details.
// For channelId "tmdb:603" without a series id the first is skipped; if the identity answers
// tmdb_id 603 and content_type "movie", the details of (603, "movie") merge into a placeholder
// with the id "tmdb:603". With no channelId and a seriesTmdbId of 1399 only the last step runs,
// and the placeholder's id is "tmdb:1399".
QCoro::Task<std::optional<Channel>> loadPlayerPauseMetadata(state::ProviderContainer& container,
                                                            PauseMetadataKey key) {
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  std::optional<Channel> channel;
  std::optional<int64_t> tmdbId = key.seriesTmdbId;
  std::string type = key.type;
  // This reference stays valid across the awaits because key is a by-value parameter, kept in the
  // coroutine frame.
  const std::optional<std::string>& c = key.channelId;
  try {
    // A catalogue item's detail gives the TMDB id and type.
    if (c && !c->starts_with("tmdb:") && !c->starts_with("imdb:") && !c->starts_with("stremio:")) {
      // The inner try lets a failed detail read end only this step; the identity and the TMDB
      // details can still give a result.
      try {
        auto reading = handle.get().read(channelDetailProvider(*c).future());
        const ChannelDetailRef detail = co_await std::move(reading);
        channel = detail->channel;
        // The key's series id wins over the item's own, while the type is taken from the item in
        // either case.
        if (!tmdbId) tmdbId = channel->tmdbId;
        type = channel->type;
      } catch (...) {
        channel.reset();
      }
    }
    // Otherwise the identity gives them.
    if (!tmdbId && c) {
      auto identifying = seriesIdentityOf(handle, *c, type);
      const json identity = co_await std::move(identifying);
      // Presence and kind are tested because get() throws on a wrong kind, which would skip the
      // details too. A tmdb_id sent as the text "603" is ignored.
      if (identity.contains("tmdb_id") && identity["tmdb_id"].is_number_integer()) {
        tmdbId = identity["tmdb_id"].get<int64_t>();
      }
      if (identity.contains("content_type") && identity["content_type"].is_string()) {
        type = identity["content_type"].get<std::string>();
      }
    }
    // With a TMDB id, the details merge into the item, or into a stand-in for it.
    if (tmdbId && *tmdbId > 0 && handle.isAlive()) {
      // Liveness is tested after the earlier awaits, during which the container may have gone. Ids
      // of zero or below don't get this far.
      auto reading = handle.get().read(detailProvider(DetailKey{*tmdbId, type}).future());
      const json details = co_await std::move(reading);
      if (!channel) {
        Channel placeholder;
        placeholder.id = c ? *c : "tmdb:" + std::to_string(*tmdbId);
        placeholder.type = type;
        placeholder.tmdbId = tmdbId;
        channel = placeholder;
      }
      co_return mergePlayerPauseMetadata(*channel, details);
    }
  } catch (...) {
    // What was found so far stands.
  }
  // Reached without a usable TMDB id or after a failure: a catalogue item found earlier is
  // returned without the added texts, and otherwise the result is empty.
  co_return channel;
}

}  // namespace ombrix
