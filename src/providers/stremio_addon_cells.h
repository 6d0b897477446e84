#pragma once

// The current profile's installed Stremio add-ons as the backend lists them
// for the profile, each with its switch, and the account's installation
// actions. Only what the profile screens, the wizard, the has-sources
// question and the main menu read of an add-on is kept; the add-on feature
// adds the local mirror and the manifest records.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/stremio/stremio_addon_actions.h"
#include "core/stremio/stremio_addon_client.h"
#include "models/channel.h"
#include "models/stremio_manifest.h"
#include "providers/api_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/state/provider.h"
#include "runtime/state/state.h"

namespace ombrix {

// One installed add-on of the current profile.
struct StremioAddonEntry {
  std::string id;  // the installation's id
  // The manifest's resources are "catalog" (required) and "meta" only.
  bool catalogueOnly = false;
  // The manifest's types name a live catalogue type ("tv", "live", "direct").
  bool declaresLiveContent = false;
  bool isEnabled = true;
  // The add-on only carries the service's collections (its manifest's
  // "behaviorHints" "ombrixCollectionsOnly", or the service's own catalogue
  // add-on "org.ombrix.catalogue" when catalogue-only).
  bool collectionsOnly = false;
  std::string addonId;
  std::string name;
  std::string transportUrl;
  int64_t priorityOrder = 0;
  // The parsed manifest (the flags above are read from it).
  StremioManifest manifest;
  friend bool operator==(const StremioAddonEntry&, const StremioAddonEntry&) = default;
};

// What the add-on sync read: the profile it read for and that profile's
// add-ons.
struct StremioAddonSync {
  std::string profileId;
  std::vector<StremioAddonEntry> addons;
  friend bool operator==(const StremioAddonSync&, const StremioAddonSync&) = default;
};

// One element of the "addons" answer of GET "/profiles/<id>/stremio-addons";
// "is_enabled" and "priority_order" default to on and 0. Throws TypeError
// for an element that is not an object or lacks a text "id".
StremioAddonEntry stremioAddonEntryFromJson(const nlohmann::json& json);

// The current profile's installed add-ons as the backend lists them (GET
// "/profiles/<id>/stremio-addons"), by priority, each kept as its answer
// gave it, with the id of the profile they belong to; the list read is then remembered by the
// catalogue setup snapshots, so that the setup check knows what the device last synced. Rebuilding
// the cell syncs again; a failed read fails it.
extern const state::FutureProvider<StremioAddonSync> stremioAddonSyncProvider;

// Every installed add-on of the current profile, enabled or not, by
// priority, after the add-on sync; a kids profile gets only the catalogue-only ones. An answer that
// cannot be had (no profile, a failed request) is an empty list.
extern const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAllAddonsProvider;

// The current profile's enabled add-ons, by priority; none for a kids
// profile.
extern const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAddonsProvider;

// Whether an add-on lets the account watch something: enabled and not
// collections-only.
bool hasUsableAddon(const std::vector<StremioAddonEntry>& addons);

// Live belongs in the menu when other live sources exist or an enabled
// add-on that is not catalogue-only offers live content.
bool shouldShowLiveNavigation(const std::vector<StremioAddonEntry>& addons,
                              bool hasOtherLiveSources);

// The add-on installation actions of the signed-in account, over the
// backend client; manifests are fetched with a plain client of their own.
inline const auto stremioAddonActionsProvider =
    state::Provider<std::shared_ptr<StremioAddonActions>>(
        [](state::Ref& ref) {
          return std::make_shared<StremioAddonActions>(ref.watch(backendClientProvider),
                                                       std::make_shared<http::HttpClient>());
        },
        state::ProviderOptions{}.named("stremioAddonActionsProvider"));

// The add-on protocol client, over a plain HTTP client of its own.
inline const auto stremioAddonClientProvider = state::Provider<std::shared_ptr<StremioAddonClient>>(
    [](state::Ref&) {
      return std::make_shared<StremioAddonClient>(std::make_shared<http::HttpClient>());
    },
    state::ProviderOptions{}.named("stremioAddonClientProvider"));

}  // namespace ombrix
