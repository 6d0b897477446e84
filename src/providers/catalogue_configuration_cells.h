#pragma once

// The profile's catalogue configuration (the add-ons and collections the
// backend keeps for it), with a device copy that answers while the backend
// is unreachable, and the setup check that runs on every return to the
// foreground.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/shared_completion.h"
#include "core/catalogue/catalogue_configuration.h"
#include "runtime/state/container.h"
#include "runtime/state/state.h"

namespace ombrix {

// The preference key of a profile's copy of its configuration JSON: this
// prefix and the profile id (the installation's preference store).
inline constexpr const char* kCatalogueConfigurationCachePrefix = "catalogue_configuration_v1_";

// The current profile's configuration: GET "/profiles/<id>/catalogue-config",
// its "config" object (kept on the device; no object removes the copy).
// 401 and 403 fail the cell; 404 is the empty configuration (the copy left
// as it is); any other status or no answer reads the device copy (a copy
// that is not JSON is removed). Other failures fail the cell.
extern const state::FutureProvider<CatalogueConfiguration> catalogueConfigurationProvider;

// What the device last saw of each profile's setup: fingerprints of the last
// configuration loaded and of the last add-on list synced, and the setup
// checks in flight. One per state container.
//
// Thread affinity: the UI thread.
class CatalogueSetupSnapshots {
 public:
  // The JSON text of `value` with object keys sorted at every depth (lists
  // keep their order).
  static std::string fingerprint(const nlohmann::json& value);
  // The fingerprint of a copy of `addons` sorted by each entry's text "id".
  static std::string addonFingerprint(const nlohmann::json& addons);

  // `config` none: the fingerprint "null".
  void rememberConfiguration(const std::string& profileId,
                             const std::optional<nlohmann::json>& config);
  void rememberAddons(const std::string& profileId, const nlohmann::json& addons);
  std::optional<std::string> rememberedConfiguration(const std::string& profileId) const;
  std::optional<std::string> rememberedAddons(const std::string& profileId) const;

  bool disposed() const { return disposed_; }
  void dispose() { disposed_ = true; }

  // Checks in flight by (profile id, selection epoch).
  std::map<std::pair<std::string, int64_t>, std::shared_ptr<SharedCompletion>> runningChecks;

 private:
  bool disposed_ = false;
  std::map<std::string, std::string> configurationFingerprints_;
  std::map<std::string, std::string> addonFingerprints_;
};

// Kept for the container's life; disposing the cell marks the snapshots
// disposed.
extern const state::Provider<std::shared_ptr<CatalogueSetupSnapshots>>
    catalogueSetupSnapshotsProvider;

// Compares the backend's configuration and add-on list of the current
// profile with what the device last saw and rebuilds the configuration cell
// or the add-on sync only when they differ (or when the backend answers 401,
// 403 or 404). A check already running for the profile and selection is
// joined. Never fails.
QCoro::Task<void> refreshCatalogueSetup(state::ProviderContainer& container);

}  // namespace ombrix
