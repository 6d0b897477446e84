/*
 * Builds the list of versions the player can switch between for one channel row. The row is found
 * first; its type then picks the path: live rows are looked up by group key, other rows by content
 * and then matched with the title's merged versions. Both paths get the same names and ordered ids
 * of the active sources, and both turn rows into entries through playerVariantOf. The cells
 * watched on the way, such as the sources and the hidden ids, make the list build again when they
 * change.
 */
#include "providers/player_quality_variants_cells.h"

#include <algorithm>
#include <map>

#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/rules/language_tag.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "providers/title_versions_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<std::vector<QualityVariant>>, std::string>
    playerQualityVariantsProvider =
        state::FutureProvider<std::vector<QualityVariant>>::family<std::string>(
            [](state::Ref& ref, std::string channelId) {
              return loadPlayerQualityVariants(ref, std::move(channelId));
            },
            state::autoDispose().named("playerQualityVariantsProvider"));

namespace {

// A catalogue row as the player names it.
QualityVariant playerVariantOf(const LocalChannel& row,
                               const std::map<std::string, std::string>& names) {
  QualityVariant variant;
  variant.channelId = row.id;
  variant.sourceId = row.sourceId;
  auto name = names.find(row.sourceId);
  // A source that is not in the map gives an empty name, not a failure.
  variant.sourceName = name != names.end() ? name->second : std::string();
  // The user's own name wins over the cleaned one. The language tag below comes from the raw name,
  // so a rename does not change it.
  variant.name = row.userRename.value_or(row.cleanedName);
  variant.quality = row.quality;
  variant.streamUrl = row.streamUrl.value_or(std::string());
  variant.rawName = row.rawName;
  variant.languageTag = extractLanguageTag(row.rawName);
  variant.isM3uSeriesEpisode = isM3uSeriesEpisode(row);
  return variant;
}

// A film or an episode: its copies in the active sources, then the add-on
// streams of the title.
QCoro::Task<std::vector<QualityVariant>> titleQualityVariants(
    state::Ref& ref, LocalChannelRepository& channels, const std::string& channelId,
    const LocalChannel& row, const std::map<std::string, std::string>& names,
    const std::vector<std::string>& active) {
  std::vector<QualityVariant> out;
  std::vector<LocalChannel> copies;
  {
    auto finding = channels.findVariantsForContent(row, active);
    copies = co_await std::move(finding);
  }
  std::vector<LocalChannel> playable = m3uEpisodePlaybackVariants(copies, row);
  // The playing row first, then the other copies in their order.
  std::vector<QualityVariant> local{playerVariantOf(row, names)};
  // Maps a channel id to its place in `local`. The playing row is entered at 0 beforehand, so that
  // a copy with the same id is not added again.
  std::map<std::string, size_t> localIndex{{row.id, 0}};
  for (const LocalChannel& copy : playable) {
    // `local.size()` is taken before the push and so is the place the copy is about to get. With
    // the playing row a, the copies b, a, b, c put b at 1 and c at 2; the repeats fail to insert
    // and are skipped.
    if (!localIndex.emplace(copy.id, local.size()).second) continue;
    local.push_back(playerVariantOf(copy, names));
  }
  // From here on an error falls back to `local`, which is complete by now. The search for copies
  // above is outside, so its error reaches the caller.
  try {
    IdSetRef hidden;
    {
      auto reading = ref.watch(hiddenChannelIdsProvider.future());
      hidden = co_await std::move(reading);
    }
    ChannelQualityVariants merged;
    {
      ref.read(mergedQualityVariantsProvider(channelId));
      auto reading = ref.watch(mergedQualityVariantsProvider(channelId).future());
      merged = co_await std::move(reading);
    }
    if (isM3uSeriesEpisode(row)) {
      // The same episode of the other M3U copies, then the add-on streams.
      for (const QualityVariant& v : local) {
        // The playing row passes even when its id is hidden, and without a set of hidden ids
        // nothing is filtered.
        if (v.channelId == row.id || !hidden || !hidden->contains(v.channelId)) {
          out.push_back(v);
        }
      }
      for (const QualityVariant& v : merged.variants) {
        if (v.isAddon()) out.push_back(v);
      }
      co_return out;
    }
    // The playing row, then the title's versions that the player may
    // switch to (named as the player names them).
    out.push_back(local.front());
    // `merged` decides which versions appear and in what order, `local` how they are named. If
    // merged holds a (playing), b, c and an add-on x, and only a and b are in `localIndex`, the
    // result is a, b, x: a is not repeated and c is left out as it is not among the playable
    // copies.
    for (const QualityVariant& v : merged.variants) {
      if (v.isAddon()) {
        out.push_back(v);
      } else if (auto it = localIndex.find(v.channelId);
                 it != localIndex.end() && v.channelId != row.id) {
        out.push_back(local[it->second]);
      }
    }
    co_return out;
  } catch (...) {
    // This list has not been filtered by the hidden ids.
    co_return local;
  }
}

// A live channel: its copies across the active sources, by its group.
QCoro::Task<std::vector<QualityVariant>> liveQualityVariants(
    state::Ref& ref, AppDatabase& db, const LocalChannel& row,
    const std::map<std::string, std::string>& names, const std::vector<std::string>& active) {
  std::vector<QualityVariant> out;
  // An empty group key counts as a missing one, so such rows are not all looked up under the same
  // empty key.
  const std::string key =
      row.liveGroupKey && !row.liveGroupKey->empty() ? *row.liveGroupKey : row.id;
  if (key.empty()) co_return out;
  LocalLiveChannelRepository liveRows(db);
  std::vector<LocalChannel> rows;
  {
    auto reading = liveRows.liveQualityVariantsAcrossSources(key, active);
    rows = co_await std::move(reading);
  }
  IdSetRef hidden;
  try {
    auto reading = ref.watch(hiddenChannelIdsProvider.future());
    hidden = co_await std::move(reading);
  } catch (...) {
    // The hidden ids only filter: when they cannot be read, the copies are listed unfiltered and
    // the list itself does not fail.
    hidden.reset();
  }
  for (const LocalChannel& copy : rows) {
    // No exception is made for the playing row here, unlike in the episode path.
    if (hidden && hidden->contains(copy.id)) continue;
    QualityVariant variant = playerVariantOf(copy, names);
    // Live copies resolve their URL by channel id.
    variant.streamUrl.clear();
    out.push_back(std::move(variant));
  }
  co_return out;
}

}  // namespace

QCoro::Task<std::vector<QualityVariant>> loadPlayerQualityVariants(state::Ref& ref,
                                                                   std::string channelId) {
  // The value is not used; the watch is there so that a changed signature builds the list again.
  ref.watch(sourceSignatureProvider);
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  std::shared_ptr<LocalChannelRepository> channels = ref.watch(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = channels->findById(channelId);
    row = co_await std::move(finding);
  }
  std::vector<QualityVariant> out;
  if (!row) co_return out;
  const bool live = row->type == "live";
  if (live) {
    // Watched for live rows only, so changing this setting does not rebuild the list of a film or
    // an episode.
    auto reading = ref.watch(separateLiveChannelsProvider.future());
    if (co_await std::move(reading)) co_return out;
  }
  ProfileScopedList<Source> sources;
  {
    auto reading = ref.watch(sourcesProvider.future());
    sources = co_await std::move(reading);
  }
  std::map<std::string, std::string> names;
  std::vector<std::string> active;
  // `active` keeps the order of the source list, which the map, sorted by id, would lose.
  for (const Source& source : sources) {
    if (!source.isActive) continue;
    names[source.id] = source.name;
    active.push_back(source.id);
  }
  // Covers both an inactive source and one that is no longer in the list.
  if (!names.contains(row->sourceId)) co_return out;
  if (!live) {
    auto reading = titleQualityVariants(ref, *channels, channelId, *row, names, active);
    co_return co_await std::move(reading);
  }
  // The helpers take references to the row, the names and the ids, which live in this frame. It
  // stays suspended until the helper is done, so the task has to be awaited here and not handed
  // out.
  auto reading = liveQualityVariants(ref, *db, *row, names, active);
  co_return co_await std::move(reading);
}

}  // namespace ombrix
