/*
 * Runs the scheduled background work. The dispatcher matches the task name against the known names
 * and hands control to the update check, the catalogue sync or the series refresh. The series
 * refresh first checks the setting and the stored tokens, then builds a container of its own,
 * selects a profile in it, runs the coordinator's due pass and passes the candidates on for
 * notification. The container is disposed on success and on failure before the outcome moves on,
 * and the outermost refresh turns a failure into a log line.
 */
#include "providers/series_freshness_background_cells.h"

#include <QDebug>

#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "core/notifications/series_episode_notification_service.h"
#include "core/preferences/token_storage.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalog_background_sync.h"
#include "models/profile_id.h"
#include "providers/catalog_background_sync_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_cells.h"
#include "providers/update_cells.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/background_task_scheduler.h"

namespace ombrix {

namespace {

// The stored default counts only when it is a valid id. The last used id is returned as it was
// stored, so the caller has to validate the answer again.
QCoro::Task<std::optional<std::string>> resolveStoredProfileId() {
  auto readingDefault = TokenStorage::getDefaultProfile();
  const std::optional<std::string> stored = co_await std::move(readingDefault);
  if (stored && isValidProfileId(*stored)) co_return stored;
  auto readingLast = TokenStorage::getLastUsedProfile();
  co_return co_await std::move(readingLast);
}

// The environment is borrowed by reference, which holds because the caller keeps it in its own
// coroutine frame while it awaits this task.
QCoro::Task<void> refreshInOwnContainer(SeriesFreshnessBackgroundEnvironment& environment) {
  auto checking = SeriesEpisodeCheckSettings::isEnabled();
  if (!co_await std::move(checking)) co_return;
  // The cache must be loaded before hasTokens() is asked, since that question is answered without
  // waiting.
  auto loading = StartupCache::load();
  co_await std::move(loading);
  if (!StartupCache::hasTokens()) co_return;

  auto container = std::make_unique<state::ProviderContainer>(
      environment.overrides ? environment.overrides() : std::vector<state::ProviderOverride>{});
  if (environment.onContainerCreated) environment.onContainerCreated();
  // A failure is kept here because co_await is not allowed inside a catch handler, and the
  // disposal below has to be awaited on both paths.
  std::exception_ptr failure;
  try {
    auto resolving = resolveStoredProfileId();
    std::optional<std::string> profileId = co_await std::move(resolving);
    // Covers an absent id and a malformed last used id alike; in both cases the container's
    // current profile decides.
    if (!profileId || !isValidProfileId(*profileId)) {
      auto reading = container->read(currentProfileProvider.future());
      const Profile profile = co_await std::move(reading);
      profileId = profile.id;
    }
    // Selected before the coordinator is read, so the pass's own look-ups of the current profile
    // in this container come after the selection.
    container->read(selectedProfileIdProvider.notifier()).select(*profileId);
    initializeSourceDns(TokenStorage::sharedPrefs());
    std::shared_ptr<SeriesFreshnessCoordinator> coordinator =
        container->read(seriesFreshnessCoordinatorProvider);
    auto refreshing = coordinator->refreshDue(*profileId);
    const SeriesFreshnessRefreshResult result = co_await std::move(refreshing);
    // The titles come from the pass itself, without a look into the local catalogue; an id outside
    // the candidates yields no title.
    const std::vector<SeriesFreshness> candidates = result.candidates;
    SeriesTitleResolver titles =
        [candidates](int64_t tmdbId) -> QCoro::Task<std::optional<std::string>> {
      for (const SeriesFreshness& candidate : candidates)
        if (candidate.tmdbId == tmdbId) co_return std::optional<std::string>(candidate.title);
      co_return std::nullopt;
    };
    auto notifying = SeriesEpisodeNotificationService::instance().notifyNewEpisodes(
        *profileId, titles, result.candidates);
    co_await std::move(notifying);
  } catch (...) {
    failure = std::current_exception();
  }
  auto disposing = container->dispose();
  co_await std::move(disposing);
  container.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

QCoro::Task<bool> runSeriesFreshnessBackgroundRefresh(
    SeriesFreshnessBackgroundEnvironment environment) {
  const auto print = environment.print ? environment.print : [](const std::string& line) {
    qCDebug(lcSeriesFreshness).noquote() << QString::fromStdString(line);
  };
  try {
    auto refreshing = refreshInOwnContainer(environment);
    co_await std::move(refreshing);
  } catch (...) {
    // The exception text goes through redaction first, because it ends up in a log or in the
    // caller's print function.
    print("[series-freshness] background refresh skipped: " +
          redactLogText(describeException(std::current_exception())));
  }
  co_return true;
}

QCoro::Task<bool> seriesFreshnessBackgroundDispatcher(
    std::string taskName, SeriesFreshnessBackgroundEnvironment environment) {
  const bool known = taskName == kUpdateCheckTaskName || taskName == kCatalogSyncTaskName ||
                     taskName == kSeriesFreshnessTaskName;
  // An unknown name is answered before initializeProcess runs, so a stray task costs no process
  // set-up.
  if (!known) co_return true;
  if (environment.initializeProcess) environment.initializeProcess();
  if (taskName == kUpdateCheckTaskName) {
    auto checking = runUpdateBackgroundCheck(
        environment.overrides ? environment.overrides() : std::vector<state::ProviderOverride>{});
    co_return co_await std::move(checking);
  }
  if (taskName == kCatalogSyncTaskName) {
    // Just the overrides and the print function are handed on; onContainerCreated therefore counts
    // the containers of the series refresh and not those of the sync.
    CatalogBackgroundSyncEnvironment catalogue;
    catalogue.overrides = environment.overrides;
    catalogue.print = environment.print;
    auto syncing = runCatalogBackgroundSync(std::move(catalogue));
    co_return co_await std::move(syncing);
  }
  auto refreshing = runSeriesFreshnessBackgroundRefresh(std::move(environment));
  co_return co_await std::move(refreshing);
}

void registerSeriesFreshnessBackgroundTask() {
  // The handler is set before the task is registered, so a due task finds it in place. It receives
  // the name alone, which leaves the environment at its defaults.
  BackgroundTaskScheduler::setHandler([](std::string taskName) {
    return seriesFreshnessBackgroundDispatcher(std::move(taskName));
  });
  BackgroundTaskScheduler::registerPeriodicTask(kSeriesFreshnessTaskName, std::chrono::hours(6));
}

}  // namespace ombrix
