#include "app/details/detail_page_services.h"

#include <QTimer>

#include <random>

#include "base/async/async.h"
#include "core/player/play_launcher.h"
#include "core/player/watched_version_memory.h"
#include "core/preferences/token_storage.h"
#include "providers/play_launcher_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kDetailToastDuration{3000};
constexpr std::chrono::milliseconds kDetailFailureDuration{4000};

QCoro::Task<DetailVersionMemory> readDetailVersionMemory(std::optional<int64_t> tmdbId,
                                                         std::string type) {
  DetailVersionMemory memory;
  {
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

QCoro::Task<std::optional<std::string>> detailProfileId(state::ContainerHandle handle) {
  const Profile profile = co_await handle.get().read(currentProfileProvider.future());
  co_return profile.id;
}

QCoro::Task<std::optional<std::string>> detailImdbId(state::ContainerHandle handle, int64_t tmdbId,
                                                     std::string type) {
  const std::string id = co_await handle.get().read(
      imdbIdProvider(ImdbIdRequest{.tmdbId = tmdbId, .type = std::move(type)}).future());
  co_return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

QCoro::Task<std::vector<StremioStreamEntry>> detailMovieStreams(state::ContainerHandle handle,
                                                                std::string imdbId) {
  co_return co_await handle.get().read(
      stremioStreamsProvider(StremioStreamRequest{.id = std::move(imdbId), .type = "movie"})
          .future());
}

QCoro::Task<std::vector<StremioStreamEntry>> detailEpisodeStreams(state::ContainerHandle handle,
                                                                  std::string imdbId,
                                                                  int64_t season, int64_t episode) {
  co_return co_await handle.get().read(
      stremioEpisodeStreamsProvider(
          StremioEpisodeStreamRequest{.itemId = std::move(imdbId),
                                      .season = static_cast<int>(season),
                                      .episode = static_cast<int>(episode)})
          .future());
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

DetailPageServices detailPageServices(
    state::ProviderContainer& container, const LaunchContext& context,
    std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::string, DetailStreamLoader)>
        openStreamPicker) {
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  DetailPageServices s;
  QPointer<QObject> view = context.view;
  s.afterFrame = [view](std::function<void()> step) {
    if (view) QTimer::singleShot(0, view, std::move(step));
  };
  s.launch = [handle, context](Channel title, PlaybackRequest request) {
    if (!handle.isAlive()) return;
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
    const auto current = handle.get().read(currentProfileProvider);
    const auto& profile = current.valueOrNull();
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
  s.movieStreams = [handle](std::string imdbId, const std::string&) {
    return detailMovieStreams(handle, std::move(imdbId));
  };
  s.episodeStreams = [handle](std::string imdbId, int64_t season, int64_t episode,
                              const std::string&) {
    return detailEpisodeStreams(handle, std::move(imdbId), season, episode);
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
  s.invalidateAfterCatchUp = [handle](const std::string& channelId) {
    if (!handle.isAlive()) return;
    state::ProviderContainer& c = handle.get();
    c.invalidateGroup(watchHistoryRefreshGroup);
    c.invalidate(continueWatchingStateProvider);
    c.invalidate(watchedCardIdentitiesStateProvider);
    c.invalidate(channelProgressProvider(channelId));
    c.invalidate(contentProgressStateProvider(ContentProgressKey{channelId, "series", false}));
    c.invalidate(contentProgressStateProvider(ContentProgressKey{channelId, "series", true}));
  };
  auto generator = std::make_shared<std::mt19937>(std::random_device{}());
  s.pickIndex = [generator](size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(*generator);
  };
  s.showMessage = [context](DetailPageMessage message) {
    if (!context.mounted() || !context.showMessage) return;
    AppLocalizations& l10n = AppLocalizations::instance();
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
