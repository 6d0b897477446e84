#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <nlohmann/json.hpp>

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "core/player/m3u_playback_store.h"
#include "core/sources/m3u/m3u_identity.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/xtream/parsed_catalogue.h"
#include "core/state/value_stream.h"
#include "core/sync/sync_enrichment_queue.h"
#include "core/sync/sync_records.h"
#include "models/tmdb_resolve_hit.h"
#include "data/local/repositories/diff_stats.h"

namespace ombrix {

class AppDatabase;
class AppMetaTableStorage;
class LocalCategoryRepository;
class LocalChannelRepository;
class LocalSourceContentSyncStateRepository;
class LocalSourceSyncStateRepository;

// The connection data of a source for one run, as the backend gives them.
// Holds a password: lives in memory only, never logged.
struct XtreamCreds {
  std::string xtreamHost;
  std::string xtreamUsername;
  std::string xtreamPassword;
  std::string sourceType = "xtream";  // "xtream" or "m3u"
  std::string url;                    // playlist URL of an M3U source
  std::optional<std::string> catchupUrlMode;

  bool isM3u() const { return sourceType == "m3u"; }
};

// The backend indexed something new of a source's films or series.
struct CatalogueIndexedEvent {
  std::string profileId;
  std::string sourceId;
  std::set<std::string> types;
};

// The optional arguments of a full run.
struct SyncRunOptions {
  std::optional<int64_t> connectionVersion;
  std::optional<int64_t> definitionVersion;
  std::optional<SyncExecutionContext> execution;
  // None: live, movie and series.
  std::optional<CatalogueContentTypeSet> contentTypes;
};

using XtreamClientFactory = std::function<std::unique_ptr<XtreamClient>(
    const std::string& host, const std::string& username, const std::string& password,
    std::optional<CancelToken> cancelToken)>;

// The client every Xtream step of the sync engine uses by default.
std::unique_ptr<XtreamClient> _defaultXtreamClientFactory(const std::string& host,
                                                          const std::string& username,
                                                          const std::string& password,
                                                          std::optional<CancelToken> cancelToken);

// Whether a failed spool download may be tried again (time-outs, connection
// errors, 429, 5xx, failures without a status) and how long to wait first
// (the failure's Retry-After, else attempt × 250 ms).
bool _isRetriableDownloadError(const std::exception_ptr& error);
Millis _xtreamRetryDelay(int attempt, const std::exception_ptr& error);

// What the Xtream road published (or found unchanged).
struct XtreamRoadResult {
  std::optional<std::string> archiveStreamId;
  std::map<CatalogueContentType, std::string> contentPayloadHashes;
  DiffStats diff;
  std::map<CatalogueContentType, int64_t> providerItemCounts;
  std::string providerPayloadHash;
  int64_t total = 0;
};

struct XtreamRoadCallbacks {
  // Awaited inside a streamed publication, before its commit.
  std::function<QCoro::Task<void>(int64_t items, std::string providerPayloadHash,
                                  std::map<CatalogueContentType, std::string> contentHashes,
                                  std::map<CatalogueContentType, int64_t> providerItemCounts)>
      onPublished;
  // (specs finished, specs, label, received bytes, expected bytes); the bytes
  // are -1 when the report is not about bytes.
  std::function<void(int64_t, int64_t, const std::string&, int64_t, int64_t)> onNetworkProgress;
  std::function<void(int64_t processed, int64_t total, const std::string& label)> onParseProgress;
  std::function<void()> onUpsertStart;
};

struct SyncOrchestratorSettings {
  Clock* clock = nullptr;  // default: the system clock
  XtreamClientFactory xtreamClientFactory;  // default: _defaultXtreamClientFactory
  // Where run workspaces go; empty: SyncTempWorkspace's default root.
  std::string workspaceRoot;
  // Puts a backend write into the offline mutation queue (method, path
  // relative to the backend base, JSON body, dedupe key); none: not queued.
  std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>
      enqueueMutation;
  // Prints diagnostic lines ("[sync] …"); default: the debug output.
  std::function<void(const std::string&)> debugPrint;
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
  static constexpr int kPushPageSize = 5000;
  static constexpr int64_t kBufferedParseLimit = 1048576;
  static constexpr int64_t kSequentialWindowMs = 1'800'000;

  // `backend` is the backend client's HTTP client (paths relative to its base).
  // Every reference must outlive the orchestrator.
  SyncOrchestrator(http::HttpClient& backend, AppDatabase& database,
                     LocalChannelRepository& channels, LocalCategoryRepository& categories,
                     LocalSourceSyncStateRepository& syncStates,
                     SyncOrchestratorSettings settings = {});
  // Waits (running the event loop, at most 30 s) for the background work it
  // started: pushes and enrichment jobs, which end early once it is destroyed.
  ~SyncOrchestrator();
  SyncOrchestrator(const SyncOrchestrator&) = delete;
  SyncOrchestrator& operator=(const SyncOrchestrator&) = delete;

  // Every run's events, plus those the coordinator adds.
  state::ValueStream<SyncProgressEvent> progress() const { return progress_.stream(); }
  void emitObservedProgress(const SyncProgressEvent& event);
  state::ValueStream<CatalogueIndexedEvent> catalogueIndexed() const {
    return catalogueIndexed_.stream();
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

  // ---- steps, public for their tests ----
  QCoro::Task<XtreamCreds> fetchCredentials(std::string profileId, std::string sourceId,
                                             std::optional<CancelToken> cancelToken);
  QCoro::Task<XtreamSpool> downloadM3uToFile(CancelToken cancelToken, SpoolProgress onProgress,
                                              std::string directory, std::string url);
  QCoro::Task<M3uParseWithIdentities> parseM3uInBackground(std::string filePath,
                                                          std::string sourceId);
  QCoro::Task<std::set<std::string>> fetchHiddenCategoryIds(std::string profileId);
  static ParsedCatalogue filterHiddenFromParsed(const ParsedCatalogue& catalogue,
                                                     const std::set<std::string>& hiddenIds,
                                                     int64_t* removed = nullptr);
  QCoro::Task<DiffStats> applyToDb(std::function<QCoro::Task<void>()> onWritten,
                                    ParsedCatalogue catalogue, std::string sourceId,
                                    bool skipDeletes = false);
  QCoro::Task<XtreamRoadResult> downloadParseWriteXtreamAdaptive(
      CancelToken cancelToken, CatalogueContentTypeSet contentTypes, XtreamCreds credentials,
      std::optional<SyncExecutionContext> execution, XtreamRoadCallbacks callbacks,
      std::string profileId, std::string sourceId, bool retryMissingSnapshot = true);
  QCoro::Task<bool> readSequentialPreference(std::string key);
  QCoro::Task<void> writeSequentialPreference(std::string key);

  QCoro::Task<void> postMatchedCatalogue(std::string profileId, std::string sourceId,
                                          nlohmann::json items);
  QCoro::Task<void> pushUserCatalog(ParsedCatalogue catalogue, std::string profileId,
                                     std::string sourceId);
  QCoro::Task<void> pushUserCatalogFromLocalPaged(std::string profileId, std::string sourceId);

  using TmdbHitsByType = std::map<std::string, std::vector<std::pair<std::string, TmdbResolveHit>>>;
  QCoro::Task<void> runDeferredEnrichment(std::shared_ptr<QCoro::Task<void>> push,
                                           CatalogueContentTypeSet contentTypes,
                                           XtreamCreds credentials, std::string profileId,
                                           std::string sourceId);
  QCoro::Task<void> runReactiveBackfillLoop(std::string profileId, std::string sourceId);
  QCoro::Task<void> backfillTmdbIds(std::string profileId, std::string sourceId,
                                     CatalogueContentTypeSet contentTypes);
  QCoro::Task<void> validateExistingTmdbIds(std::string profileId, std::string sourceId,
                                             CatalogueContentTypeSet contentTypes);
  QCoro::Task<void> pushBackfilledCatalog(TmdbHitsByType hits, std::string profileId,
                                           std::string sourceId);
  QCoro::Task<void> migrateWatchHistoryTmdb(nlohmann::json migrations, std::string profileId);
  QCoro::Task<void> rekeyOrphanHistory(TmdbHitsByType hits, std::string profileId,
                                        std::string sourceId);
  using CredentialsLoader = std::function<QCoro::Task<XtreamCreds>()>;
  QCoro::Task<void> refreshLiveFormats(std::string sourceId, CredentialsLoader loader);

  // Internal records of the Xtream road.
  struct DownloadSpec;
  struct XtreamDownloads;

  SyncEnrichmentQueue& foregroundQueue() { return foregroundQueue_; }
  SyncEnrichmentQueue& backgroundQueue() { return backgroundQueue_; }
  AppDatabase& database() { return db_; }
  Clock& clock() { return *clock_; }

 private:
  struct Run;
  class RunFailure;

  // Main road pieces.
  void emitEvent(Run& run, SyncProgressEvent event);
  SyncProgressEvent ev(const Run& run, SyncPhase phase) const;
  void startHeartbeat(const std::shared_ptr<Run>& run, SyncPhase phase);
  void throwIfCancelled(const Run& run) const;
  QCoro::Task<void> runM3uRoad(std::shared_ptr<Run> run);
  QCoro::Task<void> runXtreamRoad(std::shared_ptr<Run> run);
  QCoro::Task<void> persistPublishedState(std::shared_ptr<Run> run, int64_t items);
  QCoro::Task<void> recordFailure(std::shared_ptr<Run> run, std::exception_ptr error);
  Duration elapsed(const Run& run) const;

  // Xtream road pieces.
  QCoro::Task<XtreamRoadResult> xtreamRoadOnce(CancelToken token, CatalogueContentTypeSet types,
                                               XtreamCreds credentials,
                                               std::optional<SyncExecutionContext> execution,
                                               XtreamRoadCallbacks callbacks,
                                               std::string profileId, std::string sourceId,
                                               std::shared_ptr<XtreamDownloads> state);
  QCoro::Task<void> downloadWorker(std::shared_ptr<XtreamDownloads> state);
  QCoro::Task<void> downloadSpecWithRetry(std::shared_ptr<XtreamDownloads> state, size_t index);
  QCoro::Task<void> downloadSpec(std::shared_ptr<XtreamDownloads> state, size_t index);

  // Runs `body` inside one transaction opened on the writer connection under
  // the catalogue write mutex: whatever the body writes through the database
  // commits together, or nothing does.
  QCoro::Task<void> inCatalogueTransaction(std::function<QCoro::Task<void>()> body);
  QCoro::Task<void> writerTransaction(std::function<QCoro::Task<void>()> body);
  QCoro::Task<std::map<std::string, int64_t>> typeCountsOnWriter(std::string sourceId);

  // Panel fetch of the category re-sync (through the Xtream client).
  QCoro::Task<nlohmann::json> resolveBatch(std::string profileId, std::string sourceId,
                                           nlohmann::json items);

  void debug(const std::string& line) const;
  // Starts background work that uses this object; the destructor waits for it.
  void track(QCoro::Task<void> task, const char* tag);
  QCoro::Task<void> tracked(QCoro::Task<void> task);

  http::HttpClient& backend_;
  std::unique_ptr<http::HttpClient> provider_;
  AppDatabase& db_;
  LocalChannelRepository& channels_;
  LocalCategoryRepository& categories_;
  LocalSourceSyncStateRepository& syncStates_;
  std::unique_ptr<LocalSourceContentSyncStateRepository> contentStates_;
  std::unique_ptr<AppMetaTableStorage> appMeta_;
  Clock* clock_;
  XtreamClientFactory xtreamClientFactory_;
  std::string workspaceRoot_;
  std::function<void(const std::string&)> debugPrint_;
  std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>
      enqueueMutation_;
  std::map<std::string, std::shared_ptr<SharedCompletion>> liveFormatRefreshes_;
  SyncEnrichmentQueue foregroundQueue_{4};
  SyncEnrichmentQueue backgroundQueue_{1};
  state::StreamController<SyncProgressEvent> progress_;
  state::StreamController<CatalogueIndexedEvent> catalogueIndexed_;
  bool progressClosed_ = false;
  bool indexedClosed_ = false;
  int inFlight_ = 0;       // tracked background tasks and queued enrichment jobs
  bool stopping_ = false;  // set by the destructor: enrichment ends at its next step
  std::unique_ptr<QObject> anchor_;  // where network-thread callbacks land
  std::shared_ptr<bool> alive_;
};

}  // namespace ombrix
