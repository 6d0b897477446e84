#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <QObject>
#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sync/sync_enrichment_queue.h"
#include "data/local/catalogue_side_build.h"
#include "models/source_kind.h"
#include "runtime/http/http_client.h"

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
  SourceKind sourceType = SourceKind::xtream;
  std::string url;  // playlist URL of an M3U source
  std::optional<std::string> catchupUrlMode;

  bool isM3u() const { return sourceType == SourceKind::m3u; }
};

using XtreamClientFactory = std::function<std::unique_ptr<XtreamClient>(
    const std::string& host, const std::string& username, const std::string& password,
    std::optional<CancelToken> cancelToken)>;

struct SyncOrchestratorSettings {
  Clock* clock = nullptr;  // default: the system clock
  // Default: a plain client on the engine's clock.
  XtreamClientFactory xtreamClientFactory;
  // Where run workspaces go; empty: SyncTempWorkspace's default root.
  std::string workspaceRoot;
  // Puts a backend write into the offline mutation queue (method, path
  // relative to the backend base, JSON body, dedupe key); none: not queued.
  std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>
      enqueueMutation;
  // Prints diagnostic lines ("[sync] …"); default: the debug output.
  std::function<void(const std::string&)> debugPrint;
  // The largest playlist or Xtream list a run downloads.
  int64_t maxListDownloadBytes = kMaxListDownloadBytes;
  // From this many rows on, a playlist whose source stores no item yet is
  // published through a scratch file (M3uSyncRoad::publishFirstLoad); below,
  // and on every later sync, it is written by difference. Off unless set: a
  // playlist is parsed whole before its first row could be staged, so the
  // staging adds its whole time to the write (about 2 s at 300,000 rows),
  // which the tables built beside the publication win back only with a free
  // core, where the write by difference writes every row once.
  int64_t m3uScratchMinimumRows = kM3uScratchMinimumRows;
  static constexpr int64_t kM3uScratchMinimumRows = std::numeric_limits<int64_t>::max();
  // When a playlist written by difference into an empty catalogue builds its
  // full-text table and browse orders beside the write.
  CatalogueSideBuild::Options m3uSideBuild;
  // How often at most a streamed write tells its storing progress within a step.
  std::chrono::milliseconds storeProgressInterval{250};
};

// What the parts of the sync engine share: the clients, the database and its
// repositories, the settings, the enrichment queues and the bookkeeping of the
// background work they start. Owned by the orchestrator, which outlives every
// part; the parts hold a reference.
//
// Thread affinity: the UI thread.
class SyncContext {
 public:
  // `backend` is the backend client's HTTP client (paths relative to its base).
  // Every reference must outlive the context.
  SyncContext(http::HttpClient& backend, AppDatabase& database, LocalChannelRepository& channels,
              LocalCategoryRepository& categories, LocalSourceSyncStateRepository& syncStates,
              SyncOrchestratorSettings settings);
  ~SyncContext();
  SyncContext(const SyncContext&) = delete;
  SyncContext& operator=(const SyncContext&) = delete;

  void debug(const std::string& line) const { debugPrint(line); }
  // Starts background work that uses the engine; the orchestrator's
  // destructor waits for it (`inFlight`).
  void track(QCoro::Task<void> task, const char* tag);
  QCoro::Task<void> tracked(QCoro::Task<void> task);

  http::HttpClient& backend;
  // Source downloads: a browser user agent, the source DNS rules.
  std::unique_ptr<http::HttpClient> provider;
  AppDatabase& db;
  LocalChannelRepository& channels;
  LocalCategoryRepository& categories;
  LocalSourceSyncStateRepository& syncStates;
  std::unique_ptr<LocalSourceContentSyncStateRepository> contentStates;
  std::unique_ptr<AppMetaTableStorage> appMeta;
  Clock* clock;
  XtreamClientFactory xtreamClientFactory;
  std::string workspaceRoot;
  int64_t maxListDownloadBytes;
  int64_t m3uScratchMinimumRows;
  CatalogueSideBuild::Options m3uSideBuild;
  std::chrono::milliseconds storeProgressInterval;
  std::function<void(const std::string&)> debugPrint;
  std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>
      enqueueMutation;
  SyncEnrichmentQueue foregroundQueue{4};
  SyncEnrichmentQueue backgroundQueue{1};
  int inFlight = 0;       // tracked background tasks and queued enrichment jobs
  bool stopping = false;  // set when the orchestrator shuts down: enrichment ends at its next step
  // Cancelled by the orchestrator's destructor: background work waiting on a
  // delay wakes at once and ends, instead of outliving the engine.
  CancelToken closing;
  std::unique_ptr<QObject> anchor;  // where network-thread callbacks land
  std::shared_ptr<bool> alive;
};

}  // namespace ombrix
