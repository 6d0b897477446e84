#include "core/sync/boot_sync_environment.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

namespace {

constexpr Millis kPreferenceSyncWait{2000};

QCoro::Task<void> nothingToDo() { co_return; }

template <typename T>
QCoro::Task<T> valueOf(T value) {
  co_return value;
}

}  // namespace

std::string bootSyncErrorTypeName(const std::exception_ptr& error) {
  if (!error) return "unknown";
  const std::type_info* type = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    type = &typeid(e);
  } catch (...) {
    return "unknown";
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type->name();
  std::free(demangled);
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

BootSyncEnvironment::BootSyncEnvironment()
    : services_(std::make_shared<const BootSyncServices>()), clock_(&Clock::system()) {}

void BootSyncEnvironment::attach(std::shared_ptr<const BootSyncServices> services, Clock& clock) {
  services_ = std::move(services);
  clock_ = &clock;
  attached_ = true;
}

AppLifecycleTracker& BootSyncEnvironment::lifecycle() const {
  return services_->lifecycle ? *services_->lifecycle : AppLifecycleTracker::instance();
}

bool BootSyncEnvironment::playerActive() const { return lifecycle().playerActive(); }

bool BootSyncEnvironment::isTv() const { return services_->isTv ? services_->isTv() : false; }

void BootSyncEnvironment::print(const std::string& line) const {
  if (services_->print) services_->print(line);
}

void BootSyncEnvironment::logInfo(const std::string& message,
                                  const nlohmann::ordered_json& data) const {
  if (services_->logInfo) services_->logInfo(message, data);
}

void BootSyncEnvironment::logWarning(const std::string& message,
                                     const nlohmann::ordered_json& data) const {
  if (services_->logWarning) services_->logWarning(message, data);
}

std::shared_ptr<void> BootSyncEnvironment::watchSources(
    std::function<void(const std::vector<Source>&)> onList) const {
  return services_->watchSources ? services_->watchSources(std::move(onList)) : nullptr;
}

QCoro::Task<std::vector<Source>> BootSyncEnvironment::sources() const {
  return services_->sources();
}

QCoro::Task<Profile> BootSyncEnvironment::currentProfile() const {
  return services_->currentProfile();
}

std::optional<std::string> BootSyncEnvironment::currentProfileIdNow() const {
  return services_->currentProfileIdNow ? services_->currentProfileIdNow() : std::nullopt;
}

std::optional<std::string> BootSyncEnvironment::signedInAccountId() const {
  return services_->signedInAccountId ? services_->signedInAccountId() : std::nullopt;
}

QCoro::Task<std::map<std::string, LocalSourceSyncState>> BootSyncEnvironment::localSyncStates()
    const {
  return services_->localSyncStates();
}

QCoro::Task<std::set<std::string>> BootSyncEnvironment::profileSyncedIds(
    std::string profileId) const {
  return services_->profileSyncedIds(std::move(profileId));
}

QCoro::Task<std::map<std::string, ContentSyncStates>> BootSyncEnvironment::contentSyncStates()
    const {
  return services_->contentSyncStates();
}

QCoro::Task<std::map<std::string, std::optional<DateTime>>>
BootSyncEnvironment::publicationSnapshot() const {
  return services_->publicationSnapshot();
}

QCoro::Task<void> BootSyncEnvironment::registerBackgroundDefaults(std::vector<Source> sources,
                                                                  std::string profileId) const {
  try {
    if (services_->profilePreferencesSync) {
      try {
        auto syncing = withTimeout(services_->profilePreferencesSync(), kPreferenceSyncWait,
                                   "profile preferences", clock());
        co_await std::move(syncing);
      } catch (const TimeoutException&) {
        // Waited long enough: the defaults go on without the pulled values.
      }
    }
    if (services_->registerBackgroundSources) {
      auto registering = services_->registerBackgroundSources(sources, profileId);
      co_await std::move(registering);
    }
  } catch (...) {
    logWarning("Background sync defaults deferred",
               {{"error_type", bootSyncErrorTypeName(std::current_exception())}});
  }
}

QCoro::Task<std::set<std::string>> BootSyncEnvironment::backgroundSourceIds(
    std::string profileId) const {
  if (!services_->backgroundSourceIds) co_return std::set<std::string>{};
  try {
    auto reading = services_->backgroundSourceIds(profileId);
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::set<std::string>{};
  }
}

// Left out: every source may sync in the background.
QCoro::Task<bool> BootSyncEnvironment::backgroundEnabled(std::string sourceId,
                                                         std::string profileId) const {
  if (!services_->backgroundEnabled) return valueOf(true);
  return services_->backgroundEnabled(std::move(sourceId), std::move(profileId));
}

void BootSyncEnvironment::hydrateSortMetadata(const std::vector<Source>& sources,
                                              bool interactive) const {
  if (services_->hydrateSortMetadata) services_->hydrateSortMetadata(sources, interactive);
}

QCoro::Task<int64_t> BootSyncEnvironment::pushUserCatalogFromLocal(std::string profileId,
                                                                   std::string sourceId) const {
  return services_->pushUserCatalogFromLocal(std::move(profileId), std::move(sourceId));
}

QCoro::Task<void> BootSyncEnvironment::markSyncedForProfile(std::string profileId,
                                                            std::string sourceId) const {
  return services_->markSyncedForProfile(std::move(profileId), std::move(sourceId));
}

QCoro::Task<void> BootSyncEnvironment::recordSyncedForProfile(
    std::string profileId, std::vector<std::string> sourceIds) const {
  for (const std::string& id : sourceIds) {
    try {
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
  return services_->syncWithProgress(profileId, source, std::move(options));
}

QCoro::Task<void> BootSyncEnvironment::markError(std::string sourceId, std::string message) const {
  if (!services_->markError) return nothingToDo();
  return services_->markError(std::move(sourceId), std::move(message));
}

QCoro::Task<void> BootSyncEnvironment::markForeground(std::string accountId,
                                                      std::string profileId) const {
  if (!services_->markForeground) return nothingToDo();
  return services_->markForeground(std::move(accountId), std::move(profileId));
}

QCoro::Task<void> BootSyncEnvironment::clearForeground(std::optional<std::string> accountId,
                                                       std::optional<std::string> profileId) const {
  if (!services_->clearForeground) return nothingToDo();
  return services_->clearForeground(std::move(accountId), std::move(profileId));
}

QCoro::Task<void> BootSyncEnvironment::revokeSession() const {
  return services_->revokeSession ? services_->revokeSession() : nothingToDo();
}

QCoro::Task<bool> BootSyncEnvironment::startKeepAlive(std::string title, std::string text) const {
  if (!services_->startKeepAlive) return valueOf(false);
  return services_->startKeepAlive(std::move(title), std::move(text));
}

QCoro::Task<void> BootSyncEnvironment::stopKeepAlive() const {
  return services_->stopKeepAlive ? services_->stopKeepAlive() : nothingToDo();
}

QCoro::Task<void> BootSyncEnvironment::clearResponseCache() const {
  return services_->clearResponseCache ? services_->clearResponseCache() : nothingToDo();
}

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

std::optional<FirstSetup> BootSyncEnvironment::firstSetupImport() const {
  return services_->firstSetupImport ? services_->firstSetupImport() : std::nullopt;
}

void BootSyncEnvironment::completeFirstImport(const FirstSetup& setup) const {
  if (services_->completeFirstImport) services_->completeFirstImport(setup);
}

void BootSyncEnvironment::warmPopularRails() const {
  if (services_->warmPopularRails) services_->warmPopularRails();
}

std::optional<PendingProfileCustomization> BootSyncEnvironment::pendingCustomization() const {
  return services_->pendingCustomization ? services_->pendingCustomization() : std::nullopt;
}

std::optional<std::string> BootSyncEnvironment::cachedTokenOwner() const {
  return services_->cachedTokenOwner ? services_->cachedTokenOwner() : std::nullopt;
}

}  // namespace ombrix
