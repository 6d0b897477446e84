/*
 * Builds the set of callbacks through which the title page reaches playback, stored choices,
 * stream and episode lists, downloads and watch history. detailPageServices fills the struct with
 * lambdas that capture a container handle, the launch context or both, and many of them forward to
 * a coroutine in the anonymous namespace. Those coroutines typically read one provider, await its
 * future and turn the result into the shape the page expects, with nullopt standing for "nothing
 * found". They take their arguments by value, since they can still be suspended after the calling
 * lambda has returned.
 */
#include "app/details/detail_page_services.h"

#include <QTimer>

#include <random>

#include "base/async/async.h"
#include "core/player/play_launcher.h"
#include "core/player/watched_version_memory.h"
#include "core/preferences/token_storage.h"
#include "providers/download_cells.h"
#include "providers/local_database_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kDetailToastDuration{3000};
// Both episode messages stay up for this longer time; the playback notice uses the shorter one
// above.
constexpr std::chrono::milliseconds kDetailFailureDuration{4000};

// Runs its reads one after another. The preferred quality belongs to no title, so it is read first
// and is filled even when there is no TMDB id; in that case the two last-watched fields keep their
// defaults.
QCoro::Task<DetailVersionMemory> readDetailVersionMemory(std::optional<int64_t> tmdbId,
                                                         std::string type) {
  DetailVersionMemory memory;
  {
    // The block ends the finished task's life before the next read begins and lets the name be
    // used again.
    auto reading = TokenStorage::getPreferredQuality();
    memory.preferredQuality = co_await std::move(reading);
  }
  if (!tmdbId) co_return memory;
  {
    auto reading = TokenStorage::getLastWatchedQualityForTmdb(*tmdbId, type);
    memory.lastQuality = co_await std::move(reading);
  }
  auto reading = TokenStorage::getLastWatchedVariantForTmdb(*tmdbId, type);
  memory.lastVariantId = co_await std::move(reading);
  co_return memory;
}

// Waits for the profile to load, whereas currentProfileIdNow below takes what is there at the
// moment of the call.
QCoro::Task<std::optional<std::string>> detailProfileId(state::ContainerHandle handle) {
  auto reading = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(reading);
  co_return profile.id;
}

QCoro::Task<std::optional<std::string>> detailImdbId(state::ContainerHandle handle, int64_t tmdbId,
                                                     std::string type) {
  // Named steps: GCC 12 mishandles temporaries inside a co_await.
  const ImdbIdRequest request{.tmdbId = tmdbId, .type = std::move(type)};
  auto reading = handle.get().read(imdbIdProvider(request).future());
  const std::string id = co_await std::move(reading);
  // The provider reports a title without an IMDb id as an empty string; it becomes nullopt here so
  // that callers have one test for "no id".
  co_return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

// An empty id becomes nullopt, so a request carries no add-on entry instead of a blank one. "abc"
// passes through unchanged.
std::optional<std::string> addonEntryOf(std::string addonId) {
  return addonId.empty() ? std::nullopt : std::optional<std::string>(std::move(addonId));
}

QCoro::Task<std::vector<StremioStreamEntry>> detailMovieStreams(state::ContainerHandle handle,
                                                                std::string imdbId,
                                                                std::string addonId) {
  const StremioStreamRequest request{
      .id = std::move(imdbId), .type = "movie", .addonEntryId = addonEntryOf(std::move(addonId))};
  auto reading = handle.get().read(stremioStreamsProvider(request).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<StremioStreamEntry>> detailEpisodeStreams(state::ContainerHandle handle,
                                                                  std::string imdbId,
                                                                  int64_t season, int64_t episode,
                                                                  std::string addonId) {
  // The page counts seasons and episodes in 64 bits and the request in int, so both numbers must
  // lie within int's range.
  const StremioEpisodeStreamRequest request{.itemId = std::move(imdbId),
                                            .season = static_cast<int>(season),
                                            .episode = static_cast<int>(episode),
                                            .addonEntryId = addonEntryOf(std::move(addonId))};
  auto reading = handle.get().read(stremioEpisodeStreamsProvider(request).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::optional<EpisodesBySeason>> detailAddonEpisodes(state::ContainerHandle handle,
                                                                 int64_t tmdbId) {
  const StremioSeriesEpisodesRequest request{.tmdbId = tmdbId};
  auto reading = handle.get().read(stremioSeriesEpisodesProvider(request).future());
  const AddonSeriesEpisodesRef episodes = co_await std::move(reading);
  // A null result means there is no add-on episode list at all, which callers can tell apart from
  // a list without seasons.
  if (!episodes) co_return std::nullopt;
  // Copied out, because the result is reached through a reference that this function does not own
  // alone.
  co_return episodes->bySeason;
}

QCoro::Task<std::vector<EpisodeSeason>> detailXtreamSeasons(state::ContainerHandle handle,
                                                            std::string seriesChannelId) {
  // listenForEpisode520 watches this same provider, so a load started here can also raise its
  // notice when both use the same channel id.
  auto reading = handle.get().read(episodesProvider(seriesChannelId).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::optional<DetailCatalogueRow>> detailCatalogueRow(state::ContainerHandle handle,
                                                                  std::string channelId) {
  // The shared pointer lives in the coroutine's frame and keeps the repository alive across both
  // awaits.
  std::shared_ptr<LocalChannelRepository> repository =
      handle.get().read(localChannelRepositoryProvider);
  // Declared outside the block because the second lookup needs the whole row, not just its id.
  std::optional<LocalChannel> row;
  {
    auto finding = repository->findById(std::move(channelId));
    row = co_await std::move(finding);
  }
  // Without a catalogue row there is nothing to resolve, so the TMDB lookup is not started.
  if (!row) co_return std::nullopt;
  DetailCatalogueRow found{.year = row->year};
  auto resolving = repository->resolveTmdbForContent(*row);
  found.tmdbId = co_await std::move(resolving);
  co_return found;
}

// Shows a message when the download could not be started; a successful start is not announced
// here.
QCoro::Task<void> detailStartDownload(state::ContainerHandle handle, LaunchContext context,
                                      std::string channelId, StremioStreamEntry entry,
                                      std::string posterUrl, std::string title, std::string type) {
  // Copied before title is moved into the call below, since the failure message still needs it.
  const std::string shownTitle = title;
  auto starting =
      handle.get()
          .read(downloadProvider.notifier())
          .startStremioDownload(std::move(channelId), std::move(entry), std::move(posterUrl),
                                std::move(title), std::move(type));
  const bool started = co_await std::move(starting);
  // Checked after the await, because the page may have closed while the download was starting. For
  // a title "Example" the message reads "Example: " followed by the localized failure text.
  if (!started && context.mounted() && context.showMessage) {
    context.showMessage(
        QString::fromStdString(shownTitle) + ": " + AppLocalizations::instance().downloadFailed(),
        std::chrono::milliseconds(3000));
  }
}

QCoro::Task<bool> detailSetResumePointer(state::ContainerHandle handle, ResumePointerWrite write) {
  std::shared_ptr<WatchHistoryService> history = handle.get().read(watchHistoryServiceProvider);
  // Guarded by the scope of the record the decision read.
  const ProfileStateScope readFor = write.expected.loadedFor;
  co_return co_await history->setResumePointer(std::move(write), readFor);
}

QCoro::Task<bool> detailCatchUp(state::ContainerHandle handle, std::string profileId,
                                int64_t tmdbId, std::vector<std::string> keys) {
  std::shared_ptr<SeriesFreshnessRepository> repository =
      handle.get().read(seriesFreshnessRepositoryProvider);
  co_return co_await repository->catchUpOnDetail(std::move(profileId), tmdbId, std::move(keys));
}

}  // namespace

// The lambdas capture context by copy, so the returned services do not depend on the reference
// passed in here.
DetailPageServices detailPageServices(
    state::ProviderContainer& container, const LaunchContext& context,
    std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::string, DetailStreamLoader)>
        openStreamPicker) {
  // Copied into the lambdas in place of a container reference. launch, currentProfileIdNow and
  // invalidateAfterCatchUp test isAlive before get, so a late call to them does nothing or yields
  // nullopt.
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  DetailPageServices s;
  // Turns null by itself when the view is destroyed, which is what afterFrame tests.
  QPointer<QObject> view = context.view;
  s.afterFrame = [view](std::function<void()> step) {
    // A zero timer runs the step on a later pass of the event loop, after the current handler has
    // returned. With view as its context object, destroying the view in the meantime cancels the
    // step.
    if (view) QTimer::singleShot(0, view, std::move(step));
  };
  s.launch = [handle, context](Channel title, PlaybackRequest request) {
    if (!handle.isAlive()) return;
    // The callback returns nothing to await, so the launch is detached and runs on alone; the text
    // labels it.
    detach(PlayLauncher::launchWithExtra(context, playLauncherServices(handle.get()),
                                         std::move(title), std::move(request)),
           "[title-page] launch");
  };
  s.readVersionMemory = readDetailVersionMemory;
  s.rememberVersion = [](int64_t tmdbId, std::string type, RememberedVersion version) {
    return rememberWatchedVersion(tmdbId, std::move(type), std::move(version.channelId),
                                  std::move(version.enrichedLabel));
  };
  s.currentProfileId = [handle] { return detailProfileId(handle); };
  s.currentProfileIdNow = [handle]() -> std::optional<std::string> {
    if (!handle.isAlive()) return std::nullopt;
    // Held in a local so that whatever profile refers to on the next line stays valid until the
    // return.
    const auto current = handle.get().read(currentProfileProvider);
    const auto& profile = current.valueOrNull();
    // While no profile value is present the answer is nullopt; this callback does not wait for
    // one.
    return profile ? std::optional<std::string>(profile->id) : std::nullopt;
  };
  s.readAllVersionsSource = [](std::string key, std::string profileId) {
    return TokenStorage::getAllVersionsSourceForContent(std::move(key), std::move(profileId));
  };
  s.writeAllVersionsSource = [](std::string key, std::string profileId,
                                std::optional<std::string> sourceId) {
    return TokenStorage::saveAllVersionsSourceForContent(std::move(key), std::move(profileId),
                                                         std::move(sourceId));
  };
  s.openStreamPicker = std::move(openStreamPicker);
  s.movieStreams = [handle](std::string imdbId, std::string addonId) {
    return detailMovieStreams(handle, std::move(imdbId), std::move(addonId));
  };
  s.episodeStreams = [handle](std::string imdbId, int64_t season, int64_t episode,
                              std::string addonId) {
    return detailEpisodeStreams(handle, std::move(imdbId), season, episode, std::move(addonId));
  };
  s.addonSeriesEpisodes = [handle](int64_t tmdbId) { return detailAddonEpisodes(handle, tmdbId); };
  s.xtreamSeasons = [handle](std::string seriesChannelId) {
    return detailXtreamSeasons(handle, std::move(seriesChannelId));
  };
  s.catalogueRow = [handle](std::string channelId) {
    return detailCatalogueRow(handle, std::move(channelId));
  };
  s.startStremioDownload = [handle, context](std::string channelId, StremioStreamEntry entry,
                                             std::string posterUrl, std::string title,
                                             std::string type) {
    return detailStartDownload(handle, context, std::move(channelId), std::move(entry),
                               std::move(posterUrl), std::move(title), std::move(type));
  };
  s.imdbId = [handle](int64_t tmdbId, std::string type) {
    return detailImdbId(handle, tmdbId, std::move(type));
  };
  s.setResumePointer = [handle](ResumePointerWrite write) {
    return detailSetResumePointer(handle, std::move(write));
  };
  s.catchUpOnDetail = [handle](std::string profileId, int64_t tmdbId,
                               std::vector<std::string> keys) {
    return detailCatchUp(handle, std::move(profileId), tmdbId, std::move(keys));
  };
  // Run after catchUpOnDetail has changed the stored state, so that history, continue watching,
  // card marks and this series' progress are computed again from it.
  s.invalidateAfterCatchUp = [handle](const std::string& channelId) {
    if (!handle.isAlive()) return;
    state::ProviderContainer& c = handle.get();
    c.invalidateGroup(watchHistoryRefreshGroup);
    c.invalidate(continueWatchingStateProvider);
    c.invalidate(watchedCardIdentitiesStateProvider);
    c.invalidate(channelProgressProvider(channelId));
    // The two keys differ in their last flag alone and name separate cached values, so both have
    // to be invalidated.
    c.invalidate(contentProgressStateProvider(ContentProgressKey{channelId, "series", false}));
    c.invalidate(contentProgressStateProvider(ContentProgressKey{channelId, "series", true}));
  };
  // Seeded once and shared by pointer: copies of the services advance the same sequence, and the
  // lambda can change the generator although its captures are const.
  auto generator = std::make_shared<std::mt19937>(std::random_device{}());
  s.pickIndex = [generator](size_t count) {
    // Both bounds are inclusive, hence count - 1: a count of 5 gives 0 to 4. The count must be at
    // least 1, because 0 - 1 wraps round to the largest size_t.
    return std::uniform_int_distribution<size_t>(0, count - 1)(*generator);
  };
  s.showMessage = [context](DetailPageMessage message) {
    if (!context.mounted() || !context.showMessage) return;
    AppLocalizations& l10n = AppLocalizations::instance();
    // There is no default branch, so a message value without a case here shows nothing. The texts
    // are looked up at the time of the call.
    switch (message) {
      case DetailPageMessage::failedToLoadEpisodes:
        context.showMessage(l10n.failedToLoadEpisodes(), kDetailFailureDuration);
        break;
      case DetailPageMessage::noEpisodesAvailable:
        context.showMessage(l10n.noEpisodesAvailable(), kDetailFailureDuration);
        break;
      case DetailPageMessage::playbackUnavailable:
        context.showMessage(l10n.playbackUnavailableCheckSource(), kDetailToastDuration);
        break;
    }
  };
  return s;
}

}  // namespace ombrix
