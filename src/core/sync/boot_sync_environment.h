#pragma once

#include <exception>
#include <memory>
#include <string>

#include "core/startup/startup_hints.h"
#include "core/sync/boot_sync_services.h"

namespace ombrix {

class CatalogSyncKeepAlive;

// The start-up sync's services as its parts call them: the stand-in of
// BootSyncServices when one is set, the sync's own route otherwise (the
// repositories and objects the services hand out, the background sync
// settings, the profile sync tracker, the response cache, the start-up
// cache and the token store, the application log).
//
// Thread affinity: the UI thread. A call fails as its route fails; a cell
// read that the services leave out gives nothing.
class BootSyncEnvironment {
 public:
  // No services yet (every cell read gives nothing), the system clock.
  BootSyncEnvironment();

  void attach(std::shared_ptr<const BootSyncServices> services, Clock& clock);
  bool attached() const { return attached_; }

  Clock& clock() const { return *clock_; }
  AppLifecycleTracker& lifecycle() const;
  bool playerActive() const;
  bool isTv() const;
  bool registersPublicationPort() const { return services_->registerPublicationPort; }

  void print(const std::string& line) const;
  void logInfo(const std::string& message, const nlohmann::ordered_json& data) const;
  void logWarning(const std::string& message, const nlohmann::ordered_json& data) const;

  // The profile, its sources and the account.
  std::shared_ptr<void> watchSources(std::function<void(const std::vector<Source>&)> onList) const;
  QCoro::Task<std::vector<Source>> sources() const;
  QCoro::Task<Profile> currentProfile() const;
  std::optional<std::string> currentProfileIdNow() const;
  std::optional<std::string> signedInAccountId() const;

  // The local sync picture.
  QCoro::Task<std::map<std::string, LocalSourceSyncState>> localSyncStates() const;
  QCoro::Task<std::set<std::string>> profileSyncedIds(std::string profileId) const;
  QCoro::Task<std::map<std::string, ContentSyncStates>> contentSyncStates() const;
  QCoro::Task<std::map<std::string, std::optional<DateTime>>> publicationSnapshot() const;

  // Background sync settings. Waits up to 2 s for the profile's preferences,
  // then registers the sources; never fails (a failure is logged).
  QCoro::Task<void> registerBackgroundDefaults(std::vector<Source> sources,
                                               std::string profileId) const;
  // Never fails: an unreadable setting gives the empty set.
  QCoro::Task<std::set<std::string>> backgroundSourceIds(std::string profileId) const;
  QCoro::Task<bool> backgroundEnabled(std::string sourceId, std::string profileId) const;

  // Sync work.
  void hydrateSortMetadata(const std::vector<Source>& sources, bool interactive) const;
  QCoro::Task<int64_t> pushUserCatalogFromLocal(std::string profileId, std::string sourceId) const;
  QCoro::Task<void> markSyncedForProfile(std::string profileId, std::string sourceId) const;
  // Marks each source synced for the profile; a failure is printed and the
  // next one goes on.
  QCoro::Task<void> recordSyncedForProfile(std::string profileId,
                                           std::vector<std::string> sourceIds) const;
  // Throws StateError when the objects it needs are not available.
  state::ValueStream<SyncProgress> syncWithProgress(const std::string& profileId,
                                                    const Source& source,
                                                    SyncWithProgressOptions options) const;
  QCoro::Task<void> markError(std::string sourceId, std::string message) const;

  // The sync lease table and the keep-alive of background work.
  QCoro::Task<void> markForeground(std::string accountId, std::string profileId) const;
  // None: every account's or profile's marker.
  QCoro::Task<void> clearForeground(std::optional<std::string> accountId,
                                    std::optional<std::string> profileId) const;
  QCoro::Task<void> revokeSession() const;
  QCoro::Task<bool> startKeepAlive(std::string title, std::string text) const;
  QCoro::Task<void> stopKeepAlive() const;

  // Refreshes after a sync.
  QCoro::Task<void> clearResponseCache() const;
  void invalidateFullCatalogue() const;
  void invalidateLastSynced(const std::string& sourceId) const;
  QCoro::Task<void> publishCatalogue() const;
  void invalidateAfterPush() const;

  // First setup.
  std::optional<FirstSetup> firstSetupImport() const;
  void completeFirstImport(const FirstSetup& setup) const;
  void warmPopularRails() const;
  // The stored pending profile customization.
  std::optional<PendingProfileCustomization> pendingCustomization() const;
  // The account owner of the cached access token.
  std::optional<std::string> cachedTokenOwner() const;

 private:
  std::shared_ptr<const BootSyncServices> services_;
  Clock* clock_;
  bool attached_ = false;
  std::shared_ptr<CatalogSyncKeepAlive> keepAlive_;
};

// The unqualified type name of a failure, for the "error_type" of log lines.
std::string bootSyncErrorTypeName(const std::exception_ptr& error);

}  // namespace ombrix
