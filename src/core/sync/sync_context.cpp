/*
 * Sets up what the sync parts share and counts the background work they start. The constructor
 * takes over the settings, builds a separate HTTP client for source downloads, and fills in a
 * client factory and a debug printer where the settings give none. Work started through track runs
 * inside tracked, which keeps inFlight raised until the task ends.
 */
#include "core/sync/sync_context.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

}  // namespace

SyncContext::SyncContext(http::HttpClient& backend, AppDatabase& database,
                         LocalChannelRepository& channels, LocalCategoryRepository& categories,
                         LocalSourceSyncStateRepository& syncStates,
                         SyncOrchestratorSettings settings)
    : backend(backend),
      db(database),
      channels(channels),
      categories(categories),
      syncStates(syncStates),
      clock(settings.clock ? settings.clock : &Clock::system()),
      xtreamClientFactory(std::move(settings.xtreamClientFactory)),
      workspaceRoot(std::move(settings.workspaceRoot)),
      maxListDownloadBytes(settings.maxListDownloadBytes),
      m3uScratchMinimumRows(settings.m3uScratchMinimumRows),
      m3uSideBuild(settings.m3uSideBuild),
      storeProgressInterval(settings.storeProgressInterval),
      debugPrint(std::move(settings.debugPrint)),
      enqueueMutation(std::move(settings.enqueueMutation)),
      anchor(std::make_unique<QObject>()),
      alive(std::make_shared<bool>(true)) {
  http::HttpClientOptions options;
  // Only the timeouts come from the backend client. Its headers are not copied, so headers set for
  // the backend stay out of requests to source hosts.
  options.connectTimeout = backend.options().connectTimeout;
  options.receiveTimeout = backend.options().receiveTimeout;
  options.sendTimeout = backend.options().sendTimeout;
  options.headers = {{"User-Agent", kBrowserUserAgent}, {"Accept-Encoding", "gzip"}};
  provider = std::make_unique<http::HttpClient>(options);
  installSourceDns(*provider);
  installSourceIpv6Fallback(*provider);
  // The clock is set by now: the initialiser list replaced a null settings.clock with the system
  // clock.
  contentStates = std::make_unique<LocalSourceContentSyncStateRepository>(db, *clock);
  appMeta = std::make_unique<AppMetaTableStorage>(db);
  if (!xtreamClientFactory) {
    // The clients keep the engine's time: catch-up probes pick programmes by
    // it and retries wait on it.
    xtreamClientFactory = [clock = clock](const std::string& host, const std::string& username,
                                          const std::string& password,
                                          std::optional<CancelToken> cancelToken) {
      return std::make_unique<XtreamClient>(host, username, password, std::move(cancelToken),
                                            *clock);
    };
  }
  if (!debugPrint) {
    debugPrint = [](const std::string& line) {
      qCDebug(lcSync).noquote() << QString::fromStdString(line);
    };
  }
}

SyncContext::~SyncContext() = default;

QCoro::Task<void> SyncContext::tracked(QCoro::Task<void> task) {
  ++inFlight;
  // The failure is kept rather than left to escape, so inFlight drops on both paths before it is
  // rethrown; a count left raised would keep the orchestrator's destructor waiting.
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  --inFlight;
  if (failure) std::rethrow_exception(failure);
}

void SyncContext::track(QCoro::Task<void> task, const char* tag) {
  // QCoro tasks start at once, so inFlight has already been raised when this returns.
  detach(tracked(std::move(task)), tag);
}

}  // namespace ombrix
