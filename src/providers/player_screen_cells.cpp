/*
 * Fills the one structure through which the player screen reaches settings, storage, profile,
 * history, subtitles and the live, series and quality services. The clock, the slot service, the
 * channel repository and the metadata store are read once and captured; profile, source, history
 * and subtitle calls go through a container handle and see the state at the time of the call.
 * Errors are treated differently from helper to helper: the profile and source lookups turn them
 * into no value, while credentials, identity and progress pass them on.
 */
#include "providers/player_screen_cells.h"

#include <QPointer>

#include "base/async/shared_completion.h"
#include "core/api/backend_client.h"
#include "core/opensubtitles/opensubtitles_sheet_model.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/preferences/playback_track_preferences.h"
#include "core/preferences/token_storage.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/live_player_cells.h"
#include "providers/local_database_cells.h"
#include "providers/opensubtitles_cells.h"
#include "providers/playback_subtitles_cells.h"
#include "providers/player_quality_cells.h"
#include "providers/player_series_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/stream_concurrency_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/logging/app_logger.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

// The cell owns nothing: it gives a bare pointer to the ref's clock, valid only as long as that
// clock exists.
const state::Provider<Clock*> playerClockProvider =
    state::Provider<Clock*>([](state::Ref& ref) { return &ref.clock(); },
                            state::ProviderOptions{}.named("playerClockProvider"));

namespace {

QCoro::Task<M3uPlaybackOptionsMap> optionsOf(std::shared_ptr<AppMetaStorage> meta,
                                             std::string sourceId) {
  // The store refers to `meta`, and both stay in this frame until the read has finished.
  M3uPlaybackStore store(*meta);
  auto reading = store.forSource(std::move(sourceId));
  co_return co_await std::move(reading);
}

// Holding the repository by value keeps it alive during the search, even if the screen drops its
// services meanwhile.
QCoro::Task<std::optional<LocalChannel>> rowOf(std::shared_ptr<LocalChannelRepository> repo,
                                               std::string id) {
  auto reading = repo->findById(std::move(id));
  co_return co_await std::move(reading);
}

QCoro::Task<void> releaseSlot(std::shared_ptr<StreamConcurrencyService> service) {
  // The service may be null, in which case there is no slot to give back.
  if (!service) co_return;
  auto stopping = service->stopStream();
  co_await std::move(stopping);
}

// A profile that fails to load gives no id instead of an error, so the caller needs no catch of
// its own.
QCoro::Task<std::optional<std::string>> currentProfileIdOf(state::ContainerHandle handle) {
  try {
    auto reading = handle.get().read(currentProfileProvider.future());
    const Profile profile = co_await std::move(reading);
    co_return profile.id;
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<XtreamCredentials>> credentialsOf(state::ContainerHandle handle,
                                                            std::string sourceId) {
  auto reading = handle.get().read(sourceActionsProvider.future());
  std::shared_ptr<SourceActions> actions = co_await std::move(reading);
  // No actions object means no credentials; an error from the cell or from the request itself goes
  // to the caller.
  if (!actions) co_return std::nullopt;
  auto asking = actions->getXtreamCredentials(std::move(sourceId));
  co_return co_await std::move(asking);
}

// Walks the list and gives a copy of the first source with this id. A list that fails to load and
// an id that is not in it both end as no value, so the caller cannot tell them apart.
QCoro::Task<std::optional<Source>> sourceOf(state::ContainerHandle handle, std::string sourceId) {
  try {
    auto reading = handle.get().read(sourcesProvider.future());
    const ProfileScopedList<Source> sources = co_await std::move(reading);
    for (const Source& source : sources) {
      if (source.id == sourceId) co_return source;
    }
  } catch (...) {
    // No such source.
  }
  co_return std::nullopt;
}

// Takes over the outcome of sourceOf: a failed source list gives no name here, not an error.
QCoro::Task<std::optional<std::string>> sourceNameOf(state::ContainerHandle handle,
                                                     std::string sourceId) {
  auto finding = sourceOf(std::move(handle), std::move(sourceId));
  const std::optional<Source> source = co_await std::move(finding);
  if (source) co_return source->name;
  co_return std::nullopt;
}

QCoro::Task<nlohmann::json> identityOf(state::ContainerHandle handle, std::string channelId) {
  // Kept in the frame, so that the service outlives the suspended call below.
  std::shared_ptr<WatchHistoryService> history = handle.get().read(watchHistoryServiceProvider);
  auto building = history->nativePlayerIdentity(std::move(channelId));
  co_return co_await std::move(building);
}

QCoro::Task<void> reportProgress(state::ContainerHandle handle, WatchProgressReport report) {
  // A report that arrives after the container is gone is dropped without an error.
  if (!handle.isAlive()) co_return;
  std::shared_ptr<WatchHistoryService> history = handle.get().read(watchHistoryServiceProvider);
  auto sending = history->updateProgress(std::move(report));
  co_await std::move(sending);
}

QCoro::Task<ChannelProgress> savedProgressOf(state::ContainerHandle handle, std::string channelId) {
  auto reading = handle.get().read(channelProgressProvider(std::move(channelId)).future());
  co_return co_await std::move(reading);
}

// The first settled value of the item's add-on subtitle cell.
QCoro::Task<std::vector<StremioSubtitle>> addonSubtitlesOf(state::ContainerHandle handle,
                                                           PlaybackSubtitleRequest request) {
  if (!handle.isAlive()) co_return {};
  // The listener and this coroutine share the result and the completion, so neither depends on the
  // other's lifetime.
  auto result = std::make_shared<std::vector<StremioSubtitle>>();
  auto done = std::make_shared<SharedCompletion>();
  // Listens instead of just reading the future, because the cell is released with its last
  // listener; this subscription keeps it alive while the add-ons are still being asked.
  state::ProviderSubscription subscription = handle.get().listen(
      playbackSubtitlesProvider(request),
      [result, done](const state::AsyncValue<std::vector<StremioSubtitle>>& value) {
        // Loading states are passed over and the first settled one ends the wait. For loading,
        // list A, list B the result is A.
        if (value.isLoading() || done->isDone()) return;
        // An error that carries no value leaves the result empty, yet the wait still ends below.
        if (value.hasValue()) *result = value.requireValue();
        done->complete();
      },
      true);
  auto waiting = done->wait();
  co_await std::move(waiting);
  // The result is in, so the cell may now be released unless something else listens to it.
  subscription.close();
  co_return *result;
}

// Builds the sheet's model, which the caller owns, and keeps its account state up to date for as
// long as it exists. Gives null when the container is gone.
std::unique_ptr<OpenSubtitlesSheetModel> subtitleSheetOf(const state::ContainerHandle& handle,
                                                         OpenSubtitlesSheetRequest request) {
  if (!handle.isAlive()) return nullptr;
  state::ProviderContainer& container = handle.get();
  OpenSubtitlesNotifier& account = container.read(openSubtitlesProvider.notifier());
  OpenSubtitlesSheetServices services;
  services.client = account.client();
  services.subStorage = container.read(openSubtitlesSubStorageProvider);
  services.onDownloadCompleted = [handle](int64_t remaining,
                                          std::optional<DateTime> reset) -> QCoro::Task<void> {
    // Checked again, since a download can finish long after the sheet was built. The notifier is
    // also read afresh here and not captured.
    if (!handle.isAlive()) co_return;
    auto booking =
        handle.get().read(openSubtitlesProvider.notifier()).onDownloadCompleted(remaining, reset);
    co_await std::move(booking);
  };
  services.deviceLanguage = [] { return deviceLanguageCode(); };
  auto sheet = std::make_unique<OpenSubtitlesSheetModel>(std::move(request), std::move(services));
  // Becomes null when the sheet is destroyed, so a later account change is not sent to a deleted
  // object.
  QPointer<OpenSubtitlesSheetModel> target(sheet.get());
  // Shared so that the handler connected below can keep the subscription after this function
  // returns.
  auto following = std::make_shared<state::ProviderSubscription>(container.listen(
      openSubtitlesProvider,
      [target](const OsAuthState& state) {
        if (target) target->setAuthState(state);
      },
      true));
  // Ties the subscription to the sheet: the connection holds it while the sheet exists, and
  // destroying the sheet closes it. Without this the listening would end as soon as the function
  // returned.
  QObject::connect(sheet.get(), &QObject::destroyed, [following] { following->close(); });
  return sheet;
}

}  // namespace

// None of the lambdas here captures `container`; those that need it later hold a handle and so can
// find out that it is gone.
PlayerScreenServices playerScreenServices(state::ProviderContainer& container) {
  PlayerScreenServices s;
  s.clock = container.read(playerClockProvider);
  s.presentation = &PersistentPlayerPresentation::instance();
  // Each call makes a new player, with the text subtitle layer switched on, and hands it over as a
  // shared pointer.
  s.createPlayer = []() -> std::shared_ptr<UnifiedPlayer> {
    MpvPlayerOptions options;
    options.textSubtitleLayer = true;
    return std::shared_ptr<UnifiedPlayer>(createPlayer(options));
  };
  // The same object is given out as `streamSlots` below, so a slot taken there is released on the
  // service that holds it.
  std::shared_ptr<StreamConcurrencyService> slotService = container.read(streamConcurrencyProvider);
  s.releaseStreamSlot = [slotService] { return releaseSlot(slotService); };
  // The settings are asked for on each call and not copied here, so nothing in this structure goes
  // stale when one is changed.
  s.bufferLevel = [](bool isLive) { return TokenStorage::getBufferLevelFor(isLive); };
  s.subtitleStyle = [] { return TokenStorage::getSubtitleStyle(); };
  s.miniPlayerEnabled = [] { return TokenStorage::getMiniPlayerEnabled(); };
  s.arrowSeekSeconds = [] { return TokenStorage::getArrowSeekSeconds(); };
  std::shared_ptr<LocalChannelRepository> repo = container.read(localChannelRepositoryProvider);
  s.findChannel = [repo](std::string id) { return rowOf(repo, std::move(id)); };
  std::shared_ptr<AppMetaStorage> meta = container.read(xtreamUrlBuilderStoresProvider).appMeta;
  s.playbackOptionsForSource = [meta](std::string sourceId) {
    return optionsOf(meta, std::move(sourceId));
  };
  s.setPlayerActive = [](bool active) { AppLifecycleTracker::instance().setPlayerActive(active); };
  s.log = [](const std::string& line) { AppLogger::instance().debug("Player", line); };
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  s.streamSlots = slotService;
  s.currentProfileId = [handle] { return currentProfileIdOf(handle); };
  s.deviceName = [] { return getDeviceName(); };
  s.externalUseDetection = [] { return TokenStorage::getExternalUseDetection(); };
  s.xtreamCredentials = [handle](std::string sourceId) {
    return credentialsOf(handle, std::move(sourceId));
  };
  s.nativePlayerIdentity = [handle](std::string channelId) {
    return identityOf(handle, std::move(channelId));
  };
  s.vodAlternatives = titleCopies(handle);
  s.sourceName = [handle](std::string sourceId) {
    return sourceNameOf(handle, std::move(sourceId));
  };
  s.updateProgress = [handle](WatchProgressReport report) {
    return reportProgress(handle, std::move(report));
  };
  s.channelProgress = [handle](std::string channelId) {
    return savedProgressOf(handle, std::move(channelId));
  };
  s.profileSelectionEpoch = [handle]() -> int64_t {
    // Without a container the epoch reads 0, so a nonzero epoch kept from earlier no longer
    // matches.
    return handle.isAlive() ? handle.get().read(profileSelectionEpochProvider) : 0;
  };
  s.presentProfileId = [handle]() -> std::optional<std::string> {
    if (!handle.isAlive()) return std::nullopt;
    // Takes the cell's present state without waiting, so there is no id until a profile has been
    // loaded. `currentProfileId` above waits for the profile instead.
    const state::AsyncValue<Profile> current = handle.get().read(currentProfileProvider);
    if (!current.valueOrNull()) return std::nullopt;
    return current.valueOrNull()->id;
  };
  // What the player wrote shows at once: the title's progress and watched
  // episodes, the history lists (continue watching among them) and every
  // card's progress.
  s.invalidateHistory = [handle](const std::string& channelId) {
    // Once the container is gone there are no cells left to refresh, and the call does nothing.
    if (handle.isAlive()) invalidateHistory(handle.get(), channelId, true);
  };
  // Replaces the whole `live` member. `findSource` and `prioritisedVariants` have to be set after
  // it, or this assignment would overwrite them.
  s.live = livePlayerServices(container);
  s.live.findSource = [handle](std::string sourceId) {
    return sourceOf(handle, std::move(sourceId));
  };
  s.series = playerSeriesServices(container);
  s.quality = playerQualityServices(container);
  s.live.prioritisedVariants = prioritisedPlayerQualityVariants(container);
  s.addonSubtitles = [handle](PlaybackSubtitleRequest request) {
    return addonSubtitlesOf(handle, std::move(request));
  };
  s.openSubtitlesSheet = [handle](OpenSubtitlesSheetRequest request) {
    // The model is built at once and not in a task; the caller has to expect null.
    return subtitleSheetOf(handle, std::move(request));
  };
  return s;
}

}  // namespace ombrix
