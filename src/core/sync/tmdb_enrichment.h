#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/sync/sync_context.h"
#include "core/sync/sync_records.h"
#include "models/tmdb_resolve_hit.h"

namespace ombrix {

class UserCataloguePush;
class XtreamSourceProbes;

// The work after a sync: the live formats of an Xtream source, then the TMDB
// backfill and validation of the source's films and series through the
// backend's resolver, the push of what changed and the watch-history
// follow-ups of changed TMDB ids. Every step prints its failure and ends; the
// whole ends early once the orchestrator is being destroyed.
//
// Thread affinity: the UI thread.
class TmdbEnrichment {
 public:
  using TmdbHitsByType = std::map<std::string, std::vector<std::pair<std::string, TmdbResolveHit>>>;

  TmdbEnrichment(SyncContext& context, UserCataloguePush& push, XtreamSourceProbes& probes);

  // `push`: the sync's push, awaited before the TMDB steps; may be null.
  QCoro::Task<void> runDeferredEnrichment(std::shared_ptr<QCoro::Task<void>> push,
                                          CatalogueContentTypeSet contentTypes,
                                          XtreamCreds credentials, std::string profileId,
                                          std::string sourceId);
  // A newer sync of `sourceId` has started: the TMDB backfill and validation
  // running for an earlier one stop after their current request, so that
  // they neither page through the catalogue the newer sync replaces nor
  // take the processors it publishes with; its own deferred work covers the
  // same items.
  void supersede(const std::string& sourceId) { ++generations_[sourceId]; }
  // Queues the TMDB validation of a source whose sort fields are not filled.
  QCoro::Task<void> hydrateSortMetadata(std::optional<SyncExecutionContext> execution,
                                        std::string profileId, std::string sourceId);
  QCoro::Task<void> migrateWatchHistoryTmdb(nlohmann::json migrations, std::string profileId);
  QCoro::Task<void> rekeyOrphanHistory(TmdbHitsByType hits, std::string profileId,
                                       std::string sourceId);

 private:
  QCoro::Task<void> runReactiveBackfillLoop(std::string profileId, std::string sourceId);
  QCoro::Task<void> backfillTmdbIds(std::string profileId, std::string sourceId,
                                    CatalogueContentTypeSet contentTypes);
  QCoro::Task<void> validateExistingTmdbIds(std::string profileId, std::string sourceId,
                                            CatalogueContentTypeSet contentTypes);
  QCoro::Task<void> refreshBrowseOrder();
  QCoro::Task<void> pushBackfilledCatalog(TmdbHitsByType hits, std::string profileId,
                                          std::string sourceId);
  QCoro::Task<nlohmann::json> resolveBatch(std::string profileId, std::string sourceId,
                                           nlohmann::json items);
  void debug(const std::string& line) const;
  void track(QCoro::Task<void> task, const char* tag);
  // Whether no sync of `sourceId` started since `generation` (its value then).
  bool current(const std::string& sourceId, int64_t generation) {
    return generations_[sourceId] == generation;
  }

  SyncContext& context_;
  UserCataloguePush& push_;
  XtreamSourceProbes& probes_;
  http::HttpClient& backend_;
  AppDatabase& db_;
  LocalChannelRepository& channels_;
  Clock* clock_;
  SyncEnrichmentQueue& foregroundQueue_;
  SyncEnrichmentQueue& backgroundQueue_;
  std::map<std::string, int64_t> generations_;  // of supersede, by source
  const bool& stopping_;
  std::shared_ptr<bool>& alive_;
  std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>&
      enqueueMutation_;
};

// The share of film and series rows that already have a TMDB id, from the
// type breakdown of each active source ("movie", "series",
// "movie_with_tmdb", "series_with_tmdb"; absent keys count 0), clamped to
// 0 … 1; 1 without rows.
double tmdbEnrichmentProgress(
    const std::vector<std::vector<std::pair<std::string, int64_t>>>& breakdowns);

}  // namespace ombrix
