/*
 * Fills the callbacks and shared objects through which the launcher reaches the container. The
 * repository, the URL builder and the metadata store are read once, when the services are built,
 * and kept by shared pointer; the add-on lookup and the TMDB validation go through a handle that
 * is checked on each call. The coroutine helpers take their arguments by value, so what a read
 * needs stays in the coroutine frame until that read has finished.
 */
#include "providers/play_launcher_cells.h"

#include "providers/tmdb_validate_cells.h"

#include "core/player/persistent_player_presentation.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_live_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

QCoro::Task<std::optional<M3uPlaybackOptions>> storedOptions(std::shared_ptr<AppMetaStorage> meta,
                                                             std::string sourceId, std::string ref,
                                                             std::optional<std::string> type) {
  // Both the store and the `meta` it refers to live in this frame, so they outlast the suspended
  // read even if the services are dropped meanwhile.
  M3uPlaybackStore store(*meta);
  auto reading = store.get(std::move(sourceId), std::move(ref), std::move(type));
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<LocalChannel>> rowsOf(std::shared_ptr<LocalChannelRepository> repo,
                                              std::vector<std::string> ids) {
  auto reading = repo->findByIds(std::move(ids));
  co_return co_await std::move(reading);
}

// The first playable stream the channel's add-on offers.
QCoro::Task<std::optional<std::string>> addonLiveUrlOf(state::ContainerHandle handle,
                                                       Channel channel) {
  // A container that is gone gives no URL instead of an error.
  if (!handle.isAlive()) co_return std::nullopt;
  auto resolving = resolveStremioLiveUrl(handle.get(), std::move(channel));
  co_return co_await std::move(resolving);
}

}  // namespace

PlayLauncherServices playLauncherServices(state::ProviderContainer& container) {
  PlayLauncherServices services;
  std::shared_ptr<LocalChannelRepository> repo = container.read(localChannelRepositoryProvider);
  services.findRowsByIds = [repo](std::vector<std::string> ids) {
    return rowsOf(repo, std::move(ids));
  };
  // Read on each call, so a profile switch after the services were built is seen. It uses the
  // container itself, not a handle, and so relies on the container outliving the call.
  services.currentProfileId = [&container]() -> QCoro::Task<std::string> {
    auto pending = container.read(currentProfileProvider.future());
    Profile profile = co_await std::move(pending);
    co_return profile.id;
  };
  std::shared_ptr<XtreamUrlBuilder> builder = container.read(xtreamUrlBuilderProvider);
  services.urlBuilder = builder.get();
  // `urlBuilder` is a bare pointer; this shared pointer keeps its target alive as long as the
  // services exist.
  services.owner = builder;
  std::shared_ptr<AppMetaStorage> meta = container.read(xtreamUrlBuilderStoresProvider).appMeta;
  services.playbackOptions = [meta](std::string sourceId, std::string ref,
                                    std::optional<std::string> type) {
    return storedOptions(meta, std::move(sourceId), std::move(ref), std::move(type));
  };
  services.persistentPlayer = PersistentPlayerAccess::of(PersistentPlayerPresentation::instance());
  services.resolveAddonLiveUrl = [handle = state::ContainerHandle::of(container)](Channel channel) {
    return addonLiveUrlOf(handle, std::move(channel));
  };
  services.ensureTmdbValidated =
      [handle = state::ContainerHandle::of(container)](std::string channelId) {
        // The caller gets nothing to wait on, and once the container is gone the call does
        // nothing.
        if (handle.isAlive()) startTmdbValidation(handle.get(), std::move(channelId));
      };
  return services;
}

}  // namespace ombrix
