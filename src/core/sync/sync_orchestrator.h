#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/sync/m3u_sync_road.h"
#include "core/sync/parsed_catalogue_writer.h"
#include "core/sync/sync_context.h"
#include "core/sync/sync_enrichment_queue.h"
#include "core/sync/sync_records.h"
#include "core/sync/sync_source_inputs.h"
#include "core/sync/tmdb_enrichment.h"
#include "core/sync/user_catalogue_push.h"
#include "core/sync/xtream_source_probes.h"
#include "core/sync/xtream_sync_road.h"
#include "data/local/repositories/diff_stats.h"
#include "runtime/http/http_client.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// The optional arguments of a full run.
struct SyncRunOptions {
  std::optional<int64_t> connectionVersion;
  std::optional<int64_t> definitionVersion;
  std::optional<SyncExecutionContext> execution;
  // None: live, movie and series.
  std::optional<CatalogueContentTypeSet> contentTypes;
};

// Syncs the catalogue of one source for one profile: connection data from the
// backend, the download of the source (an M3U playlist or an Xtream panel's
// lists), the parse off the UI thread, the write into the local database
// under its catalogue write mutex, the published state, the push of films and
// series to the backend and the deferred TMDB enrichment.
//
// Thread affinity: the UI thread; parses and staging run on workers. Several
// runs may be in progress at once, each with its own run state. Failures of a
// run are rethrown to the caller after the English error text has been stored
// for the source; a cancellation (the HTTP client's cancelled failure) stores
// nothing. Every URL and credential stays out of logs and error texts.
class SyncOrchestrator {
 public:
  // `backend` is the backend client's HTTP client (paths relative to its base).
  // Every reference must outlive the orchestrator.
  SyncOrchestrator(http::HttpClient& backend, AppDatabase& database,
                   LocalChannelRepository& channels, LocalCategoryRepository& categories,
                   LocalSourceSyncStateRepository& syncStates,
                   SyncOrchestratorSettings settings = {});
  // Ends the background work it started (pushes and enrichment jobs end
  // early) and waits for it, running the event loop for at most 30 s. Its
  // owner calls it while everything that work reaches is still alive; the
  // destructor does it too, for owners that do not.
  void shutDown();
  ~SyncOrchestrator();
  SyncOrchestrator(const SyncOrchestrator&) = delete;
  SyncOrchestrator& operator=(const SyncOrchestrator&) = delete;

  // Every run's events, plus those the coordinator adds.
  state::ValueStream<SyncProgressEvent> progress() const { return progress_.stream(); }
  void emitObservedProgress(const SyncProgressEvent& event);
  state::ValueStream<CatalogueIndexedEvent> catalogueIndexed() const {
    return push_.catalogueIndexed();
  }

  QCoro::Task<SyncResult> syncSource(std::string sourceId, CancelToken cancelToken,
                                     std::string profileId, SyncRunOptions options = {});
  QCoro::Task<SyncResult> syncSourceTypes(std::string sourceId, CancelToken cancelToken,
                                          std::string profileId, SyncRunOptions options = {});
  // Re-syncs some categories of an Xtream source without deleting anything.
  QCoro::Task<SyncResult> syncCategories(CancelToken cancelToken, std::set<std::string> categoryIds,
                                         std::optional<SyncExecutionContext> execution,
                                         std::string profileId, std::string sourceId);
  QCoro::Task<bool> hasPublishedSince(std::optional<int64_t> connectionVersion,
                                      CatalogueContentTypeSet contentTypes,
                                      std::optional<int64_t> definitionVersion, DateTime notBefore,
                                      std::string sourceId);

  // Push-only run: the source's stored matched titles in one request.
  QCoro::Task<SyncResult> pushUserCatalogFromLocal(std::string profileId, std::string sourceId);
  // Queues the TMDB validation of a source whose sort fields are not filled.
  QCoro::Task<void> hydrateSortMetadata(std::optional<SyncExecutionContext> execution,
                                        std::string profileId, std::string sourceId);
  QCoro::Task<void> refreshLiveFormats(std::string sourceId, std::string profileId);
  QCoro::Task<bool> detectCatchupModeForSource(std::string profileId, std::string sourceId);

  // Closes both streams; later events are dropped.
  QCoro::Task<void> dispose();

  // ---- the parts, for their tests ----
  SyncSourceInputs& sourceInputs() { return inputs_; }
  XtreamSyncRoad& xtreamRoad() { return xtreamRoad_; }
  UserCataloguePush& cataloguePush() { return push_; }
  TmdbEnrichment& tmdbEnrichment() { return enrichment_; }
  SyncEnrichmentQueue& foregroundQueue() { return context_.foregroundQueue; }
  SyncEnrichmentQueue& backgroundQueue() { return context_.backgroundQueue; }

 private:
  struct Run;

  // Main road pieces.
  void emitEvent(Run& run, SyncProgressEvent event);
  SyncProgressEvent ev(const Run& run, SyncPhase phase) const;
  void startHeartbeat(const std::shared_ptr<Run>& run, SyncPhase phase);
  void throwIfCancelled(const Run& run) const;
  QCoro::Task<void> runM3uRoad(std::shared_ptr<Run> run);
  // Whether the source's published catalogue is what the playlist with this
  // SHA-256 gives; sets the run's payload hash, and on a match its counts.
  QCoro::Task<bool> m3uPublished(std::weak_ptr<Run> run, std::string playlistSha256);
  // Drops the rows of the profile's hidden categories from the playlist's
  // catalogue, then writes it (the run's rows go to the write) with the
  // source's records; the run's diff and item count come from it.
  QCoro::Task<void> writeM3uCatalogue(std::shared_ptr<Run> run);
  QCoro::Task<void> runXtreamRoad(std::shared_ptr<Run> run);
  // Starts the push of the run's matched titles to the backend; none after an
  // unchanged playlist or an Xtream run without films and series.
  std::shared_ptr<QCoro::Task<void>> startPush(Run& run);
  // Queues the run's deferred work on the queue of its execution mode: the
  // end of the push, the TMDB enrichment and, after a large write, the
  // hand-back of the memory it freed.
  void scheduleDeferredWork(const Run& run, const std::shared_ptr<QCoro::Task<void>>& push);
  QCoro::Task<void> persistPublishedState(std::shared_ptr<Run> run, int64_t items);
  QCoro::Task<void> recordFailure(std::shared_ptr<Run> run, std::exception_ptr error);
  Duration elapsed(const Run& run) const;
  QCoro::Task<std::map<std::string, int64_t>> typeCountsOnWriter(std::string sourceId);
  // The source's stored items and their types, in the debug log.
  QCoro::Task<void> logStoredCounts(std::string sourceId);
  // An event of the category-scoped re-sync of a source that started at `started`.
  SyncProgressEvent categoryEvent(SyncPhase phase, const std::string& sourceId,
                                  const std::string& profileId,
                                  std::chrono::steady_clock::time_point started) const;
  // The catalogue of a category-scoped re-sync's payload, parsed off the UI
  // thread, without the rows of the profile's hidden categories.
  QCoro::Task<ParsedCatalogue> parseCategoryPayload(std::shared_ptr<nlohmann::json> payload,
                                                    std::string profileId, std::string sourceId);
  // Writes a category-scoped re-sync's catalogue without deleting anything,
  // running the execution's hook before the commit.
  QCoro::Task<DiffStats> writeCategoryCatalogue(ParsedCatalogue catalogue,
                                                std::optional<SyncExecutionContext> execution,
                                                std::string sourceId);

  void debug(const std::string& line) const { context_.debug(line); }
  void track(QCoro::Task<void> task, const char* tag) { context_.track(std::move(task), tag); }
  QCoro::Task<void> tracked(QCoro::Task<void> task) { return context_.tracked(std::move(task)); }

  // The context outlives the parts, which hold references to it.
  SyncContext context_;
  SyncSourceInputs inputs_{context_};
  ParsedCatalogueWriter writer_{context_};
  M3uSyncRoad m3uRoad_{context_};
  XtreamSyncRoad xtreamRoad_{context_, inputs_, writer_};
  UserCataloguePush push_{context_};
  XtreamSourceProbes probes_{context_, inputs_, writer_};
  TmdbEnrichment enrichment_{context_, push_, probes_};

  AppDatabase& db_;
  LocalChannelRepository& channels_;
  LocalSourceSyncStateRepository& syncStates_;
  LocalSourceContentSyncStateRepository* contentStates_;
  Clock* clock_;
  XtreamClientFactory& xtreamClientFactory_;
  std::function<void(const std::string&)>& debugPrint_;
  SyncEnrichmentQueue& foregroundQueue_;
  SyncEnrichmentQueue& backgroundQueue_;
  state::StreamController<SyncProgressEvent> progress_;
  bool progressClosed_ = false;
};

}  // namespace ombrix
