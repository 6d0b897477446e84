/*
 * Loads the episodes of an M3U series row, grouped by season, and serves them through two provider
 * families that share one coroutine. The presence of a source id is the switch: it widens the read
 * from the row's own version to those of that source and turns on ranking by the preferred
 * quality. The load finds the row, checks its sources, collects the hidden channel ids, and then
 * groups the rows in a callback handed to the repository.
 */
#include "providers/m3u_series_cells.h"

#include <algorithm>

#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<M3uEpisodesRef>, std::string> m3uSeriesEpisodesProvider =
    state::FutureProvider<M3uEpisodesRef>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadM3uSeriesEpisodes(ref, std::move(channelId), std::nullopt);
        },
        state::ProviderOptions{}.named("m3uSeriesEpisodesProvider"));

const state::Family<state::FutureProvider<M3uEpisodesRef>, M3uSeriesVersionsKey>
    m3uSeriesAllVersionsProvider =
        state::FutureProvider<M3uEpisodesRef>::family<M3uSeriesVersionsKey>(
            [](state::Ref& ref, M3uSeriesVersionsKey key) {
              return loadM3uSeriesEpisodes(ref, std::move(key.channelId), std::move(key.sourceId));
            },
            state::ProviderOptions{}.named("m3uSeriesAllVersionsProvider"));

QCoro::Task<M3uEpisodesRef> loadM3uSeriesEpisodes(state::Ref& ref, std::string channelId,
                                                  std::optional<std::string> sourceId) {
  // Watched before the first suspension and before the early returns, so an empty result for a
  // missing row or an inactive source is also recomputed when the signature changes.
  ref.watch(sourceSignatureProvider);
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(channelId);
    row = co_await std::move(finding);
  }
  if (!row) co_return std::make_shared<const EpisodesBySeason>();
  std::vector<Source> active;
  {
    auto resolving = resolveActiveSourcesImmediately(ref.container());
    active = co_await std::move(resolving);
  }
  auto isActive = [&](const std::string& id) {
    return std::any_of(active.begin(), active.end(), [&](const Source& s) { return s.id == id; });
  };
  // Without `sourceId` both checks below test the row's own source. For a row of source "a" asked
  // for with "b", both "a" and "b" must be active, else the result is empty.
  const std::string scope = sourceId.value_or(row->sourceId);
  if (!isActive(row->sourceId) || !isActive(scope)) {
    co_return std::make_shared<const EpisodesBySeason>();
  }
  IdSetRef hidden;
  {
    // Each cell is built before it is watched: a first build started by
    // the watch would mark this cell for a rebuild while it still runs.
    ref.read(hiddenChannelIdsProvider);
    auto reading = ref.watch(hiddenChannelIdsProvider.future());
    hidden = co_await std::move(reading);
  }
  std::optional<std::string> preferred;
  if (sourceId) {
    auto reading = TokenStorage::getPreferredQuality();
    preferred = co_await std::move(reading);
  }
  // The episodes are built on the reader, where the rows are read.
  auto episodes = std::make_shared<EpisodesBySeason>();
  {
    // The callback captures shared pointers and values, no references into this frame, and fills
    // the map that is returned after the await. A null `hidden` counts as an empty set.
    auto reading = repo->readM3uSeriesEpisodes(
        *row, sourceId.has_value(), sourceId,
        [episodes, hidden, preferred,
         rank = sourceId.has_value()](std::vector<M3uSeriesEpisodeRow> rows) {
          static const std::set<std::string> kNone;
          *episodes =
              groupM3uSeriesEpisodes(std::move(rows), hidden ? *hidden : kNone, rank, preferred);
        });
    co_await std::move(reading);
  }
  co_return episodes;
}

}  // namespace ombrix
