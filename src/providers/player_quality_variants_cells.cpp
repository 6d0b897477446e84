#include "providers/player_quality_variants_cells.h"

#include <algorithm>
#include <map>

#include "core/preferences/token_storage.h"
#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/rules/language_tag.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_stream_stand_in_cells.h"

namespace ombrix {

namespace {

// A catalogue row as the player names it.
QualityVariant playerVariantOf(const LocalChannel& row,
                               const std::map<std::string, std::string>& names) {
  QualityVariant variant;
  variant.channelId = row.id;
  variant.sourceId = row.sourceId;
  auto name = names.find(row.sourceId);
  variant.sourceName = name != names.end() ? name->second : std::string();
  variant.name = row.userRename.value_or(row.cleanedName);
  variant.quality = row.quality;
  variant.streamUrl = row.streamUrl.value_or(std::string());
  variant.rawName = row.rawName;
  variant.languageTag = extractLanguageTag(row.rawName);
  return variant;
}

// The add-on streams of a film or series row, through its IMDb id; none
// without a TMDB id.
QCoro::Task<std::vector<QualityVariant>> addonVersionsOf(state::Ref& ref, LocalChannel row) {
  std::vector<QualityVariant> out;
  if (!row.tmdbId || *row.tmdbId < 1) co_return out;
  const std::string type = row.type.empty() ? std::string("movie") : row.type;
  std::string imdb;
  {
    auto reading = ref.watch(imdbIdProvider(ImdbIdRequest{*row.tmdbId, type}).future());
    imdb = co_await std::move(reading);
  }
  if (imdb.empty()) co_return out;
  std::vector<StremioStreamEntry> entries;
  {
    auto reading = ref.watch(stremioStreamsProvider(StremioStreamRequest{imdb, type}).future());
    entries = co_await std::move(reading);
  }
  for (const StremioStreamEntry& entry : entries) out.push_back(QualityVariant::fromStremio(entry));
  co_return out;
}

}  // namespace

QCoro::Task<std::vector<QualityVariant>> loadPlayerQualityVariants(state::Ref& ref,
                                                                   std::string channelId) {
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
    auto reading = TokenStorage::getSeparateLiveChannels();
    if (co_await std::move(reading)) co_return out;
  }
  ProfileScopedList<Source> sources;
  {
    auto reading = ref.watch(sourcesProvider.future());
    sources = co_await std::move(reading);
  }
  std::map<std::string, std::string> names;
  std::vector<std::string> active;
  for (const Source& source : sources) {
    if (!source.isActive) continue;
    names[source.id] = source.name;
    active.push_back(source.id);
  }
  if (!names.contains(row->sourceId)) co_return out;
  if (!live) {
    // A film or an episode: its copies in the active sources, then the
    // add-on streams of the title.
    std::vector<LocalChannel> copies;
    {
      auto finding = channels->findVariantsForContent(*row, active);
      copies = co_await std::move(finding);
    }
    std::vector<LocalChannel> playable = m3uEpisodePlaybackVariants(copies, *row);
    std::vector<QualityVariant> local;
    // The playing row first, then the other copies in their order.
    local.push_back(playerVariantOf(*row, names));
    for (const LocalChannel& copy : playable) {
      if (copy.id != row->id) local.push_back(playerVariantOf(copy, names));
    }
    std::vector<QualityVariant> addons;
    try {
      auto reading = addonVersionsOf(ref, *row);
      addons = co_await std::move(reading);
    } catch (...) {
      co_return local;
    }
    out = std::move(local);
    out.insert(out.end(), addons.begin(), addons.end());
    co_return out;
  }
  const std::string key =
      row->liveGroupKey && !row->liveGroupKey->empty() ? *row->liveGroupKey : row->id;
  if (key.empty()) co_return out;
  LocalLiveChannelRepository liveRows(*db);
  std::vector<LocalChannel> rows;
  {
    auto reading = liveRows.liveQualityVariantsAcrossSources(key, active);
    rows = co_await std::move(reading);
  }
  for (const LocalChannel& copy : rows) {
    QualityVariant variant = playerVariantOf(copy, names);
    // Live copies resolve their URL by channel id.
    variant.streamUrl.clear();
    out.push_back(std::move(variant));
  }
  co_return out;
}

}  // namespace ombrix
