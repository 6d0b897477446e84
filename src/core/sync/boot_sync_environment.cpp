/*
 * Routes the work of the start-up sync to a set of replaceable functions, and falls back to
 * repositories, settings and shared objects where a function is unset. attach swaps in the
 * services and the clock, which later calls then read. Where no fallback exists, optional reads
 * give an empty value and notifications do nothing; work that needs an object from the services
 * throws StateError through required. Registering background defaults and recording synced sources
 * catch the failures of their steps, so the caller's sync can go on.
 */
#include "core/sync/boot_sync_environment.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include <QDebug>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/profile_sync_tracker.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalog_background_sync.h"
#include "core/sync/catalog_background_sync_settings.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// Used with the application logger only; a log function set in the services gets the message and
// data without it.
constexpr const char* kLogTag = "auto-sync";
// Bounds how long a slow preference sync can hold up the registering of background sources.
constexpr Millis kPreferenceSyncWait{2000};

// The object behind a route; throws StateError when the services give none.
template <typename T>
std::shared_ptr<T> required(const std::function<std::shared_ptr<T>()>& object,
                            const std::string& what) {
  // An unset function and one that returns null end the same way, so callers use the result
  // without a null test.
  std::shared_ptr<T> found = object ? object() : nullptr;
  if (!found) throw StateError(what + " is not available");
  return found;
}

// Takes the place of an unset function that would return a task, so the caller can await the
// result in either case.
QCoro::Task<void> nothingToDo() { co_return; }

// The parameters are values so that the coroutine's frame owns them: the orchestrator and both ids
// must last until the push ends, after the method that started it has returned.
QCoro::Task<int64_t> pushedItems(std::shared_ptr<SyncOrchestrator> orchestrator,
                                 std::string profileId, std::string sourceId) {
  auto pushing = orchestrator->pushUserCatalogFromLocal(profileId, sourceId);
  const SyncResult result = co_await std::move(pushing);
  co_return result.items;
}

QCoro::Task<std::map<std::string, std::optional<DateTime>>> lastSyncTimes(
    std::shared_ptr<LocalSourceSyncStateRepository> repository) {
  auto reading = repository->getAllAsMap();
  const auto rows = co_await std::move(reading);
  std::map<std::string, std::optional<DateTime>> out;
  // Each row keeps its key even if its time is empty, which tells a source without a finished sync
  // from one without a row.
  for (const auto& [id, row] : rows) out[id] = row.lastSyncAt;
  co_return out;
}

// One sync's source actions and the objects they point into, kept while its
// stream is listened to.
struct OwnedSourceActions {
  // The order of the members matters. They are destroyed from last to first, so the actions go
  // before the coordinator and orchestrator they were built on.
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<SyncCoordinator> coordinator;
  std::shared_ptr<SyncOrchestrator> orchestrator;
  std::unique_ptr<SourceActions> actions;
};

// Both closures hold the owner: the outer one while the stream value exists, the inner one while
// the subscription does. A caller may drop the stream and keep just the subscription without
// ending the objects the sync runs on.
state::ValueStream<SyncProgress> keptWhileListened(const std::shared_ptr<OwnedSourceActions>& owner,
                                                   const state::ValueStream<SyncProgress>& inner) {
  return state::ValueStream<SyncProgress>(
      [owner, inner](state::StreamObserver<SyncProgress> observer) {
        // Held by the cancel closure, so the inner subscription lasts as long as the one handed
        // out and ends through it.
        auto subscription =
            std::make_shared<state::StreamSubscription>(inner.listen(std::move(observer)));
        return state::StreamSubscription([owner, subscription] { subscription->cancel(); });
      });
}

}  // namespace

// Rethrows the failure to look at it, because an exception_ptr gives no direct access to its
// object. A null pointer, or an object not derived from std::exception, is named "unknown".
std::string bootSyncErrorTypeName(const std::exception_ptr& error) {
  if (!error) return "unknown";
  const std::type_info* type = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // typeid on a polymorphic reference gives the actual type, so a std::runtime_error caught here
    // is not reported as std::exception. The type_info lasts for the whole program, so the pointer
    // stays valid after the handler.
    type = &typeid(e);
  } catch (...) {
    return "unknown";
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  // Falls back to the mangled name when demangling fails, so a line in the log still has something
  // to search for.
  std::string name = status == 0 && demangled ? demangled : type->name();
  // The demangler allocates with malloc, so free is its counterpart. The name is already copied,
  // and a null pointer is allowed.
  std::free(demangled);
  // In "ombrix::StateError" the last "::" is at 6, so 8 characters are erased and "StateError"
  // remains. A name without "::" is left whole.
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

// Starts with an empty services object and not with null, so methods can test its functions before
// attach has been called.
BootSyncEnvironment::BootSyncEnvironment()
    : services_(std::make_shared<const BootSyncServices>()),
      clock_(&Clock::system()),
      keepAlive_(std::make_shared<CatalogSyncKeepAlive>()) {}

// The services must not be null, as other methods dereference them without a test. The clock is
// kept by address and is not owned: it must last as long as this object uses it, or until another
// attach replaces it.
void BootSyncEnvironment::attach(std::shared_ptr<const BootSyncServices> services, Clock& clock) {
  services_ = std::move(services);
  clock_ = &clock;
  attached_ = true;
}

AppLifecycleTracker& BootSyncEnvironment::lifecycle() const {
  return services_->lifecycle ? *services_->lifecycle : AppLifecycleTracker::instance();
}

// Goes through lifecycle(), so a tracker set in the services decides here too.
bool BootSyncEnvironment::playerActive() const { return lifecycle().playerActive(); }

bool BootSyncEnvironment::isTv() const { return PlatformUtils::isTVCached(); }

void BootSyncEnvironment::print(const std::string& line) const {
  if (services_->print) {
    services_->print(line);
  } else {
    // Without noquote, the stream would put quotes around the QString and escape its special
    // characters.
    qCDebug(lcSync).noquote() << QString::fromStdString(line);
  }
}

void BootSyncEnvironment::logInfo(const std::string& message,
                                  const nlohmann::ordered_json& data) const {
  if (services_->logInfo) {
    services_->logInfo(message, data);
  } else {
    AppLogger::instance().info(kLogTag, message, data);
  }
}

void BootSyncEnvironment::logWarning(const std::string& message,
                                     const nlohmann::ordered_json& data) const {
  if (services_->logWarning) {
    services_->logWarning(message, data);
  } else {
    AppLogger::instance().warning(kLogTag, message, data);
  }
}

// A null handle means that no watch was set up, and the callback is then dropped without being
// called.
std::shared_ptr<void> BootSyncEnvironment::watchSources(
    std::function<void(const std::vector<Source>&)> onList) const {
  return services_->watchSources ? services_->watchSources(std::move(onList)) : nullptr;
}

// Neither this nor currentProfile has a route to fall back on, so the services must supply both
// functions before they are called.
QCoro::Task<std::vector<Source>> BootSyncEnvironment::sources() const {
  return services_->sources();
}

QCoro::Task<Profile> BootSyncEnvironment::currentProfile() const {
  return services_->currentProfile();
}

// Answers at once, where currentProfile has to be awaited. An unset function looks the same as
// having no profile.
std::optional<std::string> BootSyncEnvironment::currentProfileIdNow() const {
  return services_->currentProfileIdNow ? services_->currentProfileIdNow() : std::nullopt;
}

std::optional<std::string> BootSyncEnvironment::signedInAccountId() const {
  return services_->signedInAccountId ? services_->signedInAccountId() : std::nullopt;
}

// Not a coroutine: it passes on the task of the chosen route, so a missing repository throws
// StateError at the call itself, before there is a task to await. The same goes for the other
// methods here that return a task without awaiting one, and a caller that wants to catch this must
// make the call inside its try.
QCoro::Task<std::map<std::string, LocalSourceSyncState>> BootSyncEnvironment::localSyncStates()
    const {
  if (services_->localSyncStates) return services_->localSyncStates();
  return required(services_->syncStateRepository, "The sync state repository")->getAllAsMap();
}

QCoro::Task<std::set<std::string>> BootSyncEnvironment::profileSyncedIds(
    std::string profileId) const {
  if (services_->profileSyncedIds) return services_->profileSyncedIds(std::move(profileId));
  return getSyncedSourceIdsForProfile(std::move(profileId));
}

QCoro::Task<std::map<std::string, ContentSyncStates>> BootSyncEnvironment::contentSyncStates()
    const {
  if (services_->contentSyncStates) return services_->contentSyncStates();
  return required(services_->contentSyncStateRepository, "The content sync state repository")
      ->getAllBySource();
}

// The fallback reads the same repository as localSyncStates and keeps only the last sync time of
// each source.
QCoro::Task<std::map<std::string, std::optional<DateTime>>>
BootSyncEnvironment::publicationSnapshot() const {
  if (services_->publicationSnapshot) return services_->publicationSnapshot();
  return lastSyncTimes(required(services_->syncStateRepository, "The sync state repository"));
}

QCoro::Task<void> BootSyncEnvironment::registerBackgroundDefaults(std::vector<Source> sources,
                                                                  std::string profileId) const {
  try {
    if (services_->profilePreferencesSync) {
      // Only a timeout is absorbed here. Another failure of the preference sync leaves for the
      // outer handler, and the sources are then not registered in this run.
      try {
        auto syncing = withTimeout(services_->profilePreferencesSync(), kPreferenceSyncWait,
                                   "profile preferences", clock());
        co_await std::move(syncing);
      } catch (const TimeoutException&) {
        // Waited long enough: the defaults go on without the pulled values.
      }
    }
    auto registering = services_->registerBackgroundSources
                           ? services_->registerBackgroundSources(sources, profileId)
                           : CatalogBackgroundSyncSettings::registerSources(sources, profileId);
    co_await std::move(registering);
  } catch (...) {
    // The entry carries the type name of the failure without its message text.
    logWarning("Background sync defaults deferred",
               {{"error_type", bootSyncErrorTypeName(std::current_exception())}});
  }
}

QCoro::Task<std::set<std::string>> BootSyncEnvironment::backgroundSourceIds(
    std::string profileId) const {
  // Choosing and calling the route happens inside the try, so a throw before a task exists gives
  // the empty set as well. A caller cannot tell an unreadable setting from one with no enabled
  // sources.
  try {
    auto reading = services_->backgroundSourceIds
                       ? services_->backgroundSourceIds(profileId)
                       : CatalogBackgroundSyncSettings::enabledSourceIds(profileId);
    // Awaited here, because the handler below catches only what surfaces inside this coroutine; a
    // task passed on unawaited would carry its failure to the caller.
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::set<std::string>{};
  }
}

// Has no guard of its own: a failed read reaches the caller, unlike in backgroundSourceIds, where
// it turns into an empty set.
QCoro::Task<bool> BootSyncEnvironment::backgroundEnabled(std::string sourceId,
                                                         std::string profileId) const {
  if (services_->backgroundEnabled) {
    return services_->backgroundEnabled(std::move(sourceId), std::move(profileId));
  }
  return CatalogBackgroundSyncSettings::isEnabled(std::move(sourceId), std::move(profileId));
}

void BootSyncEnvironment::hydrateSortMetadata(const std::vector<Source>& sources,
                                              bool interactive) const {
  if (services_->hydrateSortMetadata) services_->hydrateSortMetadata(sources, interactive);
}

QCoro::Task<int64_t> BootSyncEnvironment::pushUserCatalogFromLocal(std::string profileId,
                                                                   std::string sourceId) const {
  if (services_->pushUserCatalogFromLocal) {
    return services_->pushUserCatalogFromLocal(std::move(profileId), std::move(sourceId));
  }
  // required runs before the coroutine is entered, so a missing orchestrator throws at the call
  // and no push is begun.
  return pushedItems(required(services_->syncOrchestrator, "The sync orchestrator"),
                     std::move(profileId), std::move(sourceId));
}

QCoro::Task<void> BootSyncEnvironment::markSyncedForProfile(std::string profileId,
                                                            std::string sourceId) const {
  if (services_->markSyncedForProfile) {
    return services_->markSyncedForProfile(std::move(profileId), std::move(sourceId));
  }
  // The qualifier is needed: without it the name would find this method first, and the call would
  // recurse without end.
  return ombrix::markSyncedForProfile(std::move(profileId), std::move(sourceId));
}

QCoro::Task<void> BootSyncEnvironment::recordSyncedForProfile(
    std::string profileId, std::vector<std::string> sourceIds) const {
  for (const std::string& id : sourceIds) {
    // The try is inside the loop: with sources a, b and c and a failure at b, c is still marked.
    // Each write is awaited before the next begins.
    try {
      // Both ids are passed as copies, since the profile id is needed for the next source and both
      // appear in the failure line.
      auto marking = markSyncedForProfile(profileId, id);
      co_await std::move(marking);
    } catch (...) {
      print("boot_sync: profile sync tracker write failed for " + profileId + ":" + id + ": " +
            describeException(std::current_exception()));
    }
  }
}

state::ValueStream<SyncProgress> BootSyncEnvironment::syncWithProgress(
    const std::string& profileId, const Source& source, SyncWithProgressOptions options) const {
  if (services_->syncWithProgress) {
    return services_->syncWithProgress(profileId, source, std::move(options));
  }
  // The needed objects are collected in one owner before the stream is made, so a missing one
  // throws here and not to a listener halfway through.
  auto owner = std::make_shared<OwnedSourceActions>();
  owner->client = required(services_->backendClient, "The backend client");
  owner->coordinator = required(services_->syncCoordinator, "The sync coordinator");
  owner->orchestrator = required(services_->syncOrchestrator, "The sync orchestrator");
  // The state repository is the one object that may be absent: null is passed on for it, where a
  // missing client, coordinator or orchestrator throws.
  owner->actions = std::make_unique<SourceActions>(
      owner->client->http(), profileId, *owner->coordinator, *owner->orchestrator,
      services_->syncStateRepository ? services_->syncStateRepository() : nullptr);
  auto inner = owner->actions->syncWithProgress(source.id, source, options);
  // The local owner ends with this method, so without the wrapper the actions would be gone before
  // the stream is listened to.
  return keptWhileListened(owner, inner);
}

QCoro::Task<void> BootSyncEnvironment::markError(std::string sourceId, std::string message) const {
  if (services_->markError) return services_->markError(std::move(sourceId), std::move(message));
  return required(services_->syncStateRepository, "The sync state repository")
      ->markError(std::move(sourceId), std::move(message));
}

QCoro::Task<void> BootSyncEnvironment::markForeground(std::string accountId,
                                                      std::string profileId) const {
  if (services_->markForeground) {
    return services_->markForeground(std::move(accountId), std::move(profileId));
  }
  return required(services_->syncRuntimeRepository, "The sync runtime repository")
      ->markForeground(std::move(accountId), std::move(profileId));
}

QCoro::Task<void> BootSyncEnvironment::clearForeground(std::optional<std::string> accountId,
                                                       std::optional<std::string> profileId) const {
  if (services_->clearForeground) {
    return services_->clearForeground(std::move(accountId), std::move(profileId));
  }
  return required(services_->syncRuntimeRepository, "The sync runtime repository")
      ->clearForeground(std::move(accountId), std::move(profileId));
}

QCoro::Task<void> BootSyncEnvironment::revokeSession() const {
  if (services_->revokeSession) return services_->revokeSession();
  return required(services_->syncRuntimeRepository, "The sync runtime repository")->revokeSession();
}

// The keep-alive belongs to this object and not to the services, so attach does not replace it,
// and stopKeepAlive reaches the same one that was started.
QCoro::Task<bool> BootSyncEnvironment::startKeepAlive(std::string title, std::string text) const {
  return keepAlive_->start(std::move(title), std::move(text));
}

QCoro::Task<void> BootSyncEnvironment::stopKeepAlive() const { return keepAlive_->stop(); }

QCoro::Task<void> BootSyncEnvironment::clearResponseCache() const {
  if (services_->clearResponseCache) return services_->clearResponseCache();
  return CacheService::clear();
}

// Gives no task to wait for, unlike clearResponseCache and publishCatalogue, so a caller has
// nothing here that reports completion.
void BootSyncEnvironment::invalidateFullCatalogue() const {
  if (services_->invalidateFullCatalogue) services_->invalidateFullCatalogue();
}

void BootSyncEnvironment::invalidateLastSynced(const std::string& sourceId) const {
  if (services_->invalidateLastSynced) services_->invalidateLastSynced(sourceId);
}

QCoro::Task<void> BootSyncEnvironment::publishCatalogue() const {
  return services_->publishCatalogue ? services_->publishCatalogue() : nothingToDo();
}

void BootSyncEnvironment::invalidateAfterPush() const {
  if (services_->invalidateAfterPush) services_->invalidateAfterPush();
}

// An unset function and one that finds no setup both give an empty result, and the caller cannot
// tell them apart.
std::optional<FirstSetup> BootSyncEnvironment::firstSetupImport() const {
  return services_->firstSetupImport ? services_->firstSetupImport() : std::nullopt;
}

void BootSyncEnvironment::completeFirstImport(const FirstSetup& setup) const {
  if (services_->completeFirstImport) services_->completeFirstImport(setup);
}

void BootSyncEnvironment::warmPopularRails() const {
  if (services_->warmPopularRails) services_->warmPopularRails();
}

// Read from the start-up cache without going through the services, so attach has no influence on
// the answer.
std::optional<PendingProfileCustomization> BootSyncEnvironment::pendingCustomization() const {
  return StartupCache::pendingProfileCustomization();
}

// Works from the cached token and needs no services, while signedInAccountId asks them. The two
// can therefore differ, for instance before attach, when signedInAccountId gives nothing.
std::optional<std::string> BootSyncEnvironment::cachedTokenOwner() const {
  return accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
}

}  // namespace ombrix
