#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

class BackendClient;
class StremioAddonClient;

// An add-on whose manifest was fetched and checked, ready to be installed:
// the manifest URL as given, the manifest as the add-on answered it, and the
// account the installation was started under (none when no token was in
// memory then).
struct PreparedStremioInstall {
  std::string transportUrl;
  nlohmann::json manifest;
  std::optional<std::string> expectedAccountId;
};

// The local steps that follow a backend change; the add-on cells give them.
struct StremioAddonLocalSteps {
  // The current profile's id; throws when there is none.
  std::function<QCoro::Task<std::string>()> currentProfileId;
  // Holding the add-on cache write lock: drops the table's owner marker and
  // invalidates the add-on sync.
  std::function<QCoro::Task<void>()> invalidateCollectionOwnership;
  // Waits for the add-on sync (which catches its own failures).
  std::function<QCoro::Task<void>()> awaitSync;
  // Invalidates the two add-on list cells.
  std::function<void()> invalidateLists;
  // Maps a backend "addons" list to rows (throwing as the sync does) and,
  // holding the lock and while `profileId` is still current, replaces the
  // local table and names `profileId` its owner.
  std::function<QCoro::Task<void>(std::string profileId, nlohmann::json addons)> replaceForProfile;
};

// Installing, removing, switching and ordering the signed-in account's
// add-ons: each change is made on the backend, then brought into the local
// add-on table. Every failure of its own requests reaches the caller, before
// any local step.
//
// Thread affinity: the UI thread. The clients must outlive it.
class StremioAddonActions {
 public:
  StremioAddonActions(std::shared_ptr<BackendClient> backend,
                      std::shared_ptr<StremioAddonClient> addons, StremioAddonLocalSteps local);

  // Fetches and checks the manifest (an address that is not http or https
  // fails before any request); nothing is sent to the backend.
  QCoro::Task<PreparedStremioInstall> prepareInstall(std::string manifestUrl);
  // POST "/users/me/stremio-addons" {"transport_url", "manifest"}, with the
  // expected account as the request's account guard when known (another
  // account signed in since: "account_changed"); then the local renewal.
  QCoro::Task<void> installPrepared(PreparedStremioInstall prepared);
  // prepareInstall, then installPrepared.
  QCoro::Task<void> install(std::string manifestUrl);
  // DELETE "/users/me/stremio-addons/<installation id>".
  QCoro::Task<void> uninstall(std::string installationId);
  // PUT "/profiles/<profile>/stremio-addons/<installation id>" {"is_enabled"}.
  QCoro::Task<void> setEnabled(std::string installationId, bool enabled);
  // PUT "/profiles/<profile>/stremio-addons/reorder" {"addon_ids"}, then the
  // profile's list read back into the local table (no sync).
  QCoro::Task<void> reorder(std::vector<std::string> installationIds);

 private:
  // Drops the owner, waits for the fresh sync, renews the lists.
  QCoro::Task<void> renewAfterChange();

  std::shared_ptr<BackendClient> backend_;
  std::shared_ptr<StremioAddonClient> addons_;
  StremioAddonLocalSteps local_;
};

}  // namespace ombrix
