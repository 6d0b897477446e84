#include "providers/player_quality_variants_cells.h"

#include <algorithm>
#include <map>

#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"

namespace ombrix {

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
  if (!row || row->type != "live") co_return out;
  {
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
  const std::string key =
      row->liveGroupKey && !row->liveGroupKey->empty() ? *row->liveGroupKey : row->id;
  if (key.empty()) co_return out;
  LocalLiveChannelRepository live(*db);
  std::vector<LocalChannel> rows;
  {
    auto reading = live.liveQualityVariantsAcrossSources(key, active);
    rows = co_await std::move(reading);
  }
  for (const LocalChannel& copy : rows) {
    QualityVariant variant;
    variant.channelId = copy.id;
    variant.sourceId = copy.sourceId;
    variant.sourceName = names[copy.sourceId];
    variant.name = copy.userRename.value_or(copy.cleanedName);
    variant.quality = copy.quality;
    out.push_back(std::move(variant));
  }
  co_return out;
}

}  // namespace ombrix
