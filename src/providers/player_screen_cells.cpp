#include "providers/player_screen_cells.h"

#include "core/logging/app_logger.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/preferences/token_storage.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/local_database_cells.h"
#include "providers/stream_concurrency_cells.h"
#include "providers/xtream_url_builder_cells.h"

namespace ombrix {

namespace {

QCoro::Task<M3uPlaybackOptionsMap> optionsOf(std::shared_ptr<AppMetaStorage> meta,
                                             std::string sourceId) {
  M3uPlaybackStore store(*meta);
  auto reading = store.forSource(std::move(sourceId));
  co_return co_await std::move(reading);
}

QCoro::Task<std::optional<LocalChannel>> rowOf(std::shared_ptr<LocalChannelRepository> repo,
                                               std::string id) {
  auto reading = repo->findById(std::move(id));
  co_return co_await std::move(reading);
}

QCoro::Task<void> releaseSlot(std::shared_ptr<StreamConcurrencyService> service) {
  if (!service) co_return;
  auto stopping = service->stopStream();
  co_await std::move(stopping);
}

}  // namespace

PlayerScreenServices playerScreenServices(state::ProviderContainer& container) {
  PlayerScreenServices s;
  s.clock = &container.clock();
  s.presentation = &PersistentPlayerPresentation::instance();
  s.createPlayer = []() -> std::shared_ptr<UnifiedPlayer> {
    MpvPlayerOptions options;
    options.textSubtitleLayer = true;
    return std::shared_ptr<UnifiedPlayer>(createPlayer(options));
  };
  std::shared_ptr<StreamConcurrencyService> slotService = container.read(streamConcurrencyProvider);
  s.releaseStreamSlot = [slotService] { return releaseSlot(slotService); };
  s.bufferLevel = [](bool isLive) { return TokenStorage::getBufferLevelFor(isLive); };
  s.subtitleStyle = [] { return TokenStorage::getSubtitleStyle(); };
  s.miniPlayerEnabled = [] { return TokenStorage::getMiniPlayerEnabled(); };
  std::shared_ptr<LocalChannelRepository> repo = container.read(localChannelRepositoryProvider);
  s.findChannel = [repo](std::string id) { return rowOf(repo, std::move(id)); };
  std::shared_ptr<AppMetaStorage> meta = container.read(xtreamUrlBuilderStoresProvider).appMeta;
  s.playbackOptionsForSource = [meta](std::string sourceId) {
    return optionsOf(meta, std::move(sourceId));
  };
  s.setPlayerActive = [](bool active) { AppLifecycleTracker::instance().setPlayerActive(active); };
  s.log = [](const std::string& line) { AppLogger::instance().debug("Player", line); };
  return s;
}

}  // namespace ombrix
