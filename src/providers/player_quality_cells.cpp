/*
 * Wraps the cells for versions, source priorities, add-on streams and IMDb ids in callbacks that
 * can be called without the container at hand. Each callback keeps a copy of a container handle
 * and passes it to a coroutine helper, which checks, itself or through another helper, that the
 * container is alive and otherwise gives an empty result. Values are read once per call and not
 * watched, so a caller that wants newer ones has to ask again.
 */
#include "providers/player_quality_cells.h"

#include "core/player/player_versions.h"
#include "providers/player_quality_variants_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_stream_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

QCoro::Task<std::vector<QualityVariant>> variantsOf(state::ContainerHandle handle,
                                                    std::string channelId) {
  if (!handle.isAlive()) co_return std::vector<QualityVariant>{};
  auto reading = handle.get().read(playerQualityVariantsProvider(std::move(channelId)).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::map<std::string, int64_t>> prioritiesOf(state::ContainerHandle handle) {
  if (!handle.isAlive()) co_return std::map<std::string, int64_t>{};
  auto reading = handle.get().read(sourcePriorityMapProvider.future());
  SourcePriorityMap map = co_await std::move(reading);
  // The callback gives out a plain std::map, so the entries are copied over from the cell's own
  // map type.
  co_return std::map<std::string, int64_t>(map.begin(), map.end());
}

// Reads the versions first and the priorities second. An error from the versions reaches the
// caller; one from the priorities only costs the sorting.
QCoro::Task<std::vector<QualityVariant>> prioritisedOf(state::ContainerHandle handle,
                                                       std::string channelId) {
  std::vector<QualityVariant> variants;
  {
    auto reading = variantsOf(handle, std::move(channelId));
    variants = co_await std::move(reading);
  }
  // None or one version has no order to settle, so the priority read is saved.
  if (variants.size() < 2) co_return variants;
  std::map<std::string, int64_t> priorities;
  try {
    // The container may go away between the two reads; the map is then empty and the sort runs
    // without priorities.
    auto reading = prioritiesOf(handle);
    priorities = co_await std::move(reading);
  } catch (...) {
    // The versions are still in the order in which they were read, as they are moved only into the
    // sort below.
    co_return variants;
  }
  co_return PlayerVersions::sortByPriority(std::move(variants), priorities);
}

QCoro::Task<std::vector<StremioStreamEntry>> streamsOf(state::ContainerHandle handle,
                                                       std::string id, std::string type) {
  if (!handle.isAlive()) co_return std::vector<StremioStreamEntry>{};
  auto reading = handle.get().read(
      stremioStreamsProvider(StremioStreamRequest{std::move(id), std::move(type)}).future());
  // An error of the stream cell passes to the caller and is not turned into an empty list.
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<StremioStreamEntry>> episodeStreamsOf(state::ContainerHandle handle,
                                                              std::string itemId, int season,
                                                              int episode) {
  if (!handle.isAlive()) co_return std::vector<StremioStreamEntry>{};
  auto reading = handle.get().read(
      stremioEpisodeStreamsProvider(StremioEpisodeStreamRequest{std::move(itemId), season, episode})
          .future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::optional<std::string>> imdbOf(state::ContainerHandle handle, int64_t tmdbId,
                                               std::string type) {
  if (!handle.isAlive()) co_return std::nullopt;
  auto reading = handle.get().read(imdbIdProvider(ImdbIdRequest{tmdbId, std::move(type)}).future());
  std::string imdb = co_await std::move(reading);
  // An empty string from the cell counts as no id, so a caller that gets a value has a non-empty
  // one.
  if (imdb.empty()) co_return std::nullopt;
  co_return imdb;
}

}  // namespace

// Building the services reads no cell; the first read comes with the first call.
PlayerQualityServices playerQualityServices(state::ProviderContainer& container) {
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  PlayerQualityServices s;
  s.variants = [handle](std::string id) { return variantsOf(handle, std::move(id)); };
  s.sourcePriorities = [handle] { return prioritiesOf(handle); };
  s.addonStreams = [handle](std::string id, std::string type) {
    return streamsOf(handle, std::move(id), std::move(type));
  };
  s.addonEpisodeStreams = [handle](std::string itemId, int season, int episode) {
    return episodeStreamsOf(handle, std::move(itemId), season, episode);
  };
  s.imdbId = [handle](int64_t tmdbId, std::string type) {
    return imdbOf(handle, tmdbId, std::move(type));
  };
  return s;
}

std::function<QCoro::Task<std::vector<QualityVariant>>(std::string channelId)>
prioritisedPlayerQualityVariants(state::ProviderContainer& container) {
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  // Differs from the `variants` callback above in that the list comes back sorted.
  return [handle](std::string id) { return prioritisedOf(handle, std::move(id)); };
}

}  // namespace ombrix
