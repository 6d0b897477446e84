#pragma once

// The installed Stremio add-ons of the current profile, mirrored from the
// backend into the local add-on table, the add-on protocol client, and the
// management actions. Every add-on feature reads the installed add-ons from
// `stremioAddonsProvider` or `stremioAllAddonsProvider`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "core/stremio/stremio_addon_actions.h"
#include "core/stremio/stremio_addon_client.h"
#include "data/local/repositories/local_stremio_addon_repository.h"
#include "models/stremio_addon_entry.h"
#include "runtime/platform/key_value_store.h"
#include "runtime/state/provider.h"
#include "runtime/state/state.h"

namespace ombrix {

// The preference naming the profile whose add-ons the local table holds.
inline constexpr const char* kStremioAddonCacheProfileKey = "stremio_addon_cache_profile";

// One backend add-on record as a local row. Throws TypeError for a missing
// or mistyped "id", "transport_url", "addon_id", "name" or "installed_at", a
// non-boolean "is_enabled", a non-integer "priority_order", and
// FormatException for an "installed_at" that does not parse.
LocalStremioAddonsRowPatch stremioAddonRowFromJson(const nlohmann::json& record);
// Every record of an "addons" value (null: none; anything but a list of
// objects throws).
std::vector<LocalStremioAddonsRowPatch> stremioAddonRowsFromJson(const nlohmann::json& addons);
// A row as the rest of the system sees it; its manifest read strictly.
StremioAddonEntry stremioAddonEntryFromRow(const LocalStremioAddon& row);

// The add-on protocol client; closes its HTTP client when disposed.
extern const state::Provider<std::shared_ptr<StremioAddonClient>> stremioAddonClientProvider;

extern const state::Provider<std::shared_ptr<LocalStremioAddonRepository>>
    localStremioAddonRepositoryProvider;

// The add-on cache write lock: every rewrite of the local add-on table and
// every change of the owner marker holds it.
extern const state::Provider<std::shared_ptr<AsyncMutex>> addonCacheWriteMutexProvider;

// The global preference store that keeps the owner marker; fails when it
// cannot be had.
extern const state::Provider<KeyValueStore*> stremioAddonCachePrefsProvider;

// Mirrors the current profile's add-ons (GET "/profiles/<id>/stremio-addons")
// into the local table under the lock, marker removed before and set after
// the rewrite; remembers the list for the catalogue-setup check. Its value:
// the current profile's id when the table is that profile's, else none
// (also when overtaken by a profile switch). Failures are caught; the cell
// fails only without a profile or a preference store.
extern const state::FutureProvider<std::optional<std::string>> stremioAddonSyncProvider;

// Every installed add-on, enabled or not, by priority, once the sync has
// settled; a kids profile gets only the catalogue-only ones; none when the
// profile cannot be read.
extern const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAllAddonsProvider;

// The enabled add-ons, by priority; none for a kids profile.
extern const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAddonsProvider;

// Some enabled add-on provides streams for "movie" or "series"; false while
// the list loads or failed.
extern const state::Provider<bool> hasStreamProvidingAddonProvider;

// Whether an add-on lets the account watch something: enabled and not
// collections-only.
bool hasUsableAddon(const std::vector<StremioAddonEntry>& addons);

// The add-on management actions over the backend client and the add-on
// client.
extern const state::Provider<std::shared_ptr<StremioAddonActions>> stremioAddonActionsProvider;

}  // namespace ombrix
