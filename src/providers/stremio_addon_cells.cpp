/*
 * Mirrors the current profile's add-ons from the backend into a local table and serves the lists
 * read from it. A sync fetches the list, rewrites the table under a shared mutex and records the
 * owning profile in a preference; the list cells wait for that sync and then read the table. The
 * management actions get closures that take the same mutex, so their rewrites and the sync's
 * cannot interleave. The preference is cleared before a rewrite and set after it, so an
 * interrupted rewrite leaves the table without an owner. After a suspension, a build uses its Ref
 * again only once a liveness check has passed.
 */
#include "providers/stremio_addon_cells.h"

#include <algorithm>
#include <memory>

#include <QDebug>

#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "models/json_fields.h"
#include "providers/api_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

namespace {

using nlohmann::json;

// A build's stale test: rebuilt or disposed since it started.
struct AddonBuildLiveness {
  // Weak, so that a suspended coroutine or a stored closure holding this does not keep the cell's
  // state alive.
  std::weak_ptr<state::Ref> self;
  // The lock comes first because the Ref may already be destroyed; mounted() is asked only of one
  // that still exists.
  bool stale() const {
    const auto live = self.lock();
    return !live || !live->mounted();
  }
};

// Rethrows the stored exception to learn its type. Only an answered request with status 401 or 403
// counts; a timeout, a 500 or a parse error gives false, which lets the sync fall back on the rows
// it already has.
bool isAccessRefusal(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    return e.kind() == http::HttpErrorKind::badResponse && (e.status() == 401 || e.status() == 403);
  } catch (...) {
    return false;
  }
}

// Resolves the profile, fetches its list, then rewrites table and owner marker under the lock. The
// result is the profile id only when the table is known to hold that profile's rows; every early
// exit for a stale build gives none, because a newer build may now own the stores.
QCoro::Task<std::optional<std::string>> syncProfileAddons(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  // Watching only the selected id means that other changes to the profile do not start another
  // sync.
  ref.watch(currentProfileProvider.select(&profileIdOf));
  const AddonBuildLiveness liveness{ref.weak_from_this()};
  auto profiling = ref.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  if (liveness.stale()) co_return std::nullopt;
  // The stores are fetched into locals here, right after the liveness check, so that nothing below
  // has to go through `ref` once the build may have ended.
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  std::shared_ptr<LocalStremioAddonRepository> repository =
      ref.read(localStremioAddonRepositoryProvider);
  std::shared_ptr<AsyncMutex> lock = ref.read(addonCacheWriteMutexProvider);
  KeyValueStore* prefs = ref.read(stremioAddonCachePrefsProvider);
  std::shared_ptr<CatalogueSetupSnapshots> snapshots = ref.read(catalogueSetupSnapshotsProvider);
  std::exception_ptr failure;
  try {
    auto requesting = client->get("/profiles/" + profile.id + "/stremio-addons");
    const http::HttpResponse response = co_await std::move(requesting);
    const json body = response.json();
    const JsonFields fields(body, "add-on list");
    const json* listed = fields.find("addons");
    // A reply without "addons" is treated as an empty list, so it clears the table instead of
    // failing the sync.
    json addons = listed != nullptr ? *listed : json::array();
    // Converted before the lock is taken and the marker removed: a malformed record throws here
    // and leaves the old rows and their owner as they were.
    std::vector<LocalStremioAddonsRowPatch> rows = stremioAddonRowsFromJson(addons);
    auto acquiring = lock->acquire();
    AsyncMutex::Release release = co_await std::move(acquiring);
    // Releases the lock on every way out of the block, both the early co_returns and an exception.
    // It runs before the catch handler below, so the fallback there does not hold the lock.
    struct ReleaseOnExit {
      AsyncMutex::Release& release;
      ~ReleaseOnExit() { release(); }
    } releasing{release};
    // Checked again because the wait for the lock can be long, and a profile switch in that time
    // must not let this older list overwrite the table.
    if (liveness.stale()) co_return std::nullopt;
    // From here until the marker is set again the table belongs to nobody. If replaceAll throws,
    // the fallback below finds no marker and does not claim rows in an unknown state.
    co_await prefs->remove(kStremioAddonCacheProfileKey);
    co_await repository->replaceAll(std::move(rows));
    // A build that ended during the rewrite leaves the marker unset, so its rows are not taken for
    // a synced profile's.
    if (liveness.stale()) co_return std::nullopt;
    co_await prefs->set(kStremioAddonCacheProfileKey, profile.id);
    if (liveness.stale()) co_return std::nullopt;
    if (snapshots) snapshots->rememberAddons(profile.id, addons);
    co_return profile.id;
  } catch (...) {
    failure = std::current_exception();
  }
  // A request that failed after the build ended (the container went with
  // its stores) touches nothing.
  if (liveness.stale()) co_return std::nullopt;
  qCDebug(lcStremio).noquote() << "[stremio] addon sync failed:"
                               << describeException(failure).c_str();
  // Tested before the marker, so a refused profile gets no id even when the table still holds its
  // earlier rows.
  if (isAccessRefusal(failure)) co_return std::nullopt;
  // Other failures fall back on the last good sync. With the marker at "p1", a timed-out request
  // for "p1" still yields "p1", while one for "p2" yields none.
  if (prefs->get(kStremioAddonCacheProfileKey) == profile.id) co_return profile.id;
  co_return std::nullopt;
}

// The local table's rows once the sync has settled; a kids profile gets
// none (`all` false) or only the catalogue-only add-ons (`all` true).
QCoro::Task<std::vector<StremioAddonEntry>> listProfileAddons(state::Ref& ref, bool all) {
  ref.watch(profileSelectionEpochProvider);
  // Selects the id and the kids flag together, since either one changes the result; other profile
  // edits do not rebuild the list.
  ref.watch(currentProfileProvider.select(
      [](const state::AsyncValue<Profile>& p) -> std::optional<std::pair<std::string, bool>> {
        if (const auto& value = p.valueOrNull()) return std::pair(value->id, value->isKids);
        return std::nullopt;
      }));
  const AddonBuildLiveness liveness{ref.weak_from_this()};
  std::vector<StremioAddonEntry> entries;
  Profile profile;
  try {
    auto profiling = ref.read(currentProfileProvider.future());
    profile = co_await std::move(profiling);
  } catch (...) {
    co_return entries;
  }
  if (liveness.stale()) co_return entries;
  // Returns before the sync is watched, so this list neither waits for a sync nor depends on one
  // for a kids profile.
  if (profile.isKids && !all) co_return entries;
  // Watched rather than read, so that a later sync rebuilds this list and the table is read again.
  auto syncing = ref.watch(stremioAddonSyncProvider.future());
  try {
    co_await std::move(syncing);
  } catch (...) {
    // The table holds what it holds, also after a failed sync.
  }
  if (liveness.stale()) co_return entries;
  std::shared_ptr<LocalStremioAddonRepository> repository =
      ref.read(localStremioAddonRepositoryProvider);
  auto reading = all ? repository->listAll() : repository->listEnabled();
  const std::vector<LocalStremioAddon> rows = co_await std::move(reading);
  for (const LocalStremioAddon& row : rows) {
    // Outside any try block: a manifest that fails to parse fails the whole list rather than
    // dropping one add-on.
    StremioAddonEntry entry = stremioAddonEntryFromRow(row);
    if (profile.isKids && !entry.manifest.isCatalogueOnly()) continue;
    entries.push_back(std::move(entry));
  }
  co_return entries;
}

// The actions' steps are named coroutines over plain values, and take the
// lock without a closure: GCC 12 mis-copies closures made inside a coroutine
// body, which for a captured weak reference of the actions' cell released
// the cell's state twice.

// Holding the lock: drops the owner marker and, while the actions' cell
// lives, invalidates the sync.
QCoro::Task<void> dropAddonCacheOwner(state::ProviderContainer* container,
                                      AddonBuildLiveness liveness) {
  // Goes through the container, not a Ref, because an action can still be running after the cell
  // that created it was rebuilt or disposed.
  std::shared_ptr<AsyncMutex> lock = container->read(addonCacheWriteMutexProvider);
  KeyValueStore* prefs = container->read(stremioAddonCachePrefsProvider);
  auto acquiring = lock->acquire();
  AsyncMutex::Release release = co_await std::move(acquiring);
  struct ReleaseOnExit {
    AsyncMutex::Release& release;
    ~ReleaseOnExit() { release(); }
  } releasing{release};
  // Removed under the lock, so a sync in the middle of a rewrite finishes first and cannot put the
  // marker back afterwards.
  auto removing = prefs->remove(kStremioAddonCacheProfileKey);
  co_await std::move(removing);
  // The marker is gone either way; only the new sync depends on the actions' cell still being
  // alive.
  if (!liveness.stale()) container->invalidate(stremioAddonSyncProvider);
}

// Maps the list to rows (throwing as the sync does) and, holding the lock
// while the actions' cell lives and `profileId` is still current, replaces
// the table and names the profile its owner.
QCoro::Task<void> replaceAddonsForProfile(state::ProviderContainer* container,
                                          AddonBuildLiveness liveness, std::string profileId,
                                          json addons) {
  // Throws before anything is locked or removed, so a bad list leaves table and marker unchanged.
  std::vector<LocalStremioAddonsRowPatch> rows = stremioAddonRowsFromJson(addons);
  std::shared_ptr<AsyncMutex> lock = container->read(addonCacheWriteMutexProvider);
  KeyValueStore* prefs = container->read(stremioAddonCachePrefsProvider);
  std::shared_ptr<LocalStremioAddonRepository> repository =
      container->read(localStremioAddonRepositoryProvider);
  // Reads the profile anew at each call. When no profile value is available the answer is false,
  // so a profile that cannot be confirmed is never written for. The captures are references into
  // this coroutine's frame, so the lambda must not outlive it.
  const auto stillCurrent = [&] {
    if (liveness.stale()) return false;
    const state::AsyncValue<Profile> current = container->read(currentProfileProvider);
    const auto& loaded = current.valueOrNull();
    return loaded && loaded->id == profileId;
  };
  auto acquiring = lock->acquire();
  AsyncMutex::Release release = co_await std::move(acquiring);
  struct ReleaseOnExit {
    AsyncMutex::Release& release;
    ~ReleaseOnExit() { release(); }
  } releasing{release};
  // Asked only once the lock is held, since the profile may have changed while waiting for it.
  if (!stillCurrent()) co_return;
  auto removing = prefs->remove(kStremioAddonCacheProfileKey);
  co_await std::move(removing);
  auto replacing = repository->replaceAll(std::move(rows));
  co_await std::move(replacing);
  // If the profile changed during the rewrite, the rows stay but get no owner, so a later failed
  // sync cannot pass them off as its own.
  if (!stillCurrent()) co_return;
  auto marking = prefs->set(kStremioAddonCacheProfileKey, profileId);
  co_await std::move(marking);
}

}  // namespace

// Required fields throw when missing, while the optional ones get defaults: a record without
// "is_enabled" and "priority_order" becomes an enabled row of priority 0. A missing manifest is
// stored as the JSON text null, so it is not rejected here but left to whoever parses the row.
LocalStremioAddonsRowPatch stremioAddonRowFromJson(const json& record) {
  const JsonFields fields(record, "add-on record");
  LocalStremioAddonsRowPatch row = LocalStremioAddonsRowPatch::insert(
      fields.requiredString("id"), fields.requiredString("transport_url"),
      fields.requiredString("addon_id"), fields.requiredString("name"),
      record.contains("manifest") ? record.at("manifest").dump() : json().dump(),
      fields.requiredDateTime("installed_at"));
  row.isEnabled = fields.optBool("is_enabled").value_or(true);
  row.priorityOrder = fields.optInt("priority_order").value_or(0);
  return row;
}

std::vector<LocalStremioAddonsRowPatch> stremioAddonRowsFromJson(const json& addons) {
  std::vector<LocalStremioAddonsRowPatch> rows;
  if (addons.is_null()) return rows;
  if (!addons.is_array()) throw TypeError("\"addons\" must be a list");
  rows.reserve(addons.size());
  // One bad record throws and discards the rows already built, so callers get the full list or
  // none of it.
  for (const json& record : addons) rows.push_back(stremioAddonRowFromJson(record));
  return rows;
}

StremioAddonEntry stremioAddonEntryFromRow(const LocalStremioAddon& row) {
  return StremioAddonEntry{row.id,
                           row.transportUrl,
                           row.addonId,
                           row.name,
                           StremioManifest::fromJsonString(row.manifestJson),
                           row.priorityOrder,
                           row.isEnabled};
}

const state::Provider<std::shared_ptr<StremioAddonClient>> stremioAddonClientProvider(
    [](state::Ref& ref) {
      auto client = std::make_shared<StremioAddonClient>();
      // The callback holds its own shared pointer, so the client still exists when it is closed,
      // even if the cell's value has already been dropped.
      ref.onDispose([client] { client->close(); });
      return client;
    },
    state::ProviderOptions{}.named("stremioAddonClientProvider"));

const state::Provider<std::shared_ptr<LocalStremioAddonRepository>>
    localStremioAddonRepositoryProvider(
        [](state::Ref& ref) {
          // Watches the database, so a replaced database also brings a new repository.
          return std::make_shared<LocalStremioAddonRepository>(*ref.watch(appDatabaseProvider));
        },
        state::ProviderOptions{}.named("localStremioAddonRepositoryProvider"));

// The cell exists so that the sync and the actions share one mutex; a separately constructed one
// would exclude nobody.
const state::Provider<std::shared_ptr<AsyncMutex>> addonCacheWriteMutexProvider(
    [](state::Ref&) { return std::make_shared<AsyncMutex>(); },
    state::ProviderOptions{}.named("addonCacheWriteMutexProvider"));

// A borrowed pointer to the shared store; users must not delete it.
const state::Provider<KeyValueStore*> stremioAddonCachePrefsProvider(
    [](state::Ref&) { return &TokenStorage::sharedPrefs(); },
    state::ProviderOptions{}.named("stremioAddonCachePrefsProvider"));

const state::FutureProvider<std::optional<std::string>> stremioAddonSyncProvider(
    [](state::Ref& ref) { return syncProfileAddons(ref); },
    state::ProviderOptions{}.named("stremioAddonSyncProvider"));

const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAllAddonsProvider(
    [](state::Ref& ref) { return listProfileAddons(ref, true); },
    state::ProviderOptions{}.named("stremioAllAddonsProvider"));

const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAddonsProvider(
    [](state::Ref& ref) { return listProfileAddons(ref, false); },
    state::ProviderOptions{}.named("stremioAddonsProvider"));

const state::Provider<bool> hasStreamProvidingAddonProvider(
    [](state::Ref& ref) {
      const state::AsyncValue<std::vector<StremioAddonEntry>> addons =
          ref.watch(stremioAddonsProvider);
      // Disabled add-ons are already absent from this list, and a kids profile's list is empty, so
      // for such a profile the answer is false.
      const auto& list = addons.valueOrNull();
      if (!list) return false;
      return std::any_of(list->begin(), list->end(), [](const StremioAddonEntry& a) {
        return a.manifest.providesStream("movie") || a.manifest.providesStream("series");
      });
    },
    state::ProviderOptions{}.named("hasStreamProvidingAddonProvider"));

// Checks isEnabled itself because it accepts any list, including the one that also holds disabled
// add-ons. An empty list gives false.
bool hasUsableAddon(const std::vector<StremioAddonEntry>& addons) {
  return std::any_of(addons.begin(), addons.end(),
                     [](const auto& a) { return a.isEnabled && !a.manifest.collectionsOnly(); });
}

const state::Provider<std::shared_ptr<StremioAddonActions>> stremioAddonActionsProvider(
    [](state::Ref& ref) {
      // A plain pointer that the closures below keep, so they must not be called once the
      // container is destroyed.
      state::ProviderContainer* container = &ref.container();
      const AddonBuildLiveness liveness{ref.weak_from_this()};
      StremioAddonLocalSteps local;
      local.currentProfileId = [container]() -> QCoro::Task<std::string> {
        auto profiling = container->read(currentProfileProvider.future());
        const Profile profile = co_await std::move(profiling);
        co_return profile.id;
      };
      local.invalidateCollectionOwnership = [container, liveness] {
        return dropAddonCacheOwner(container, liveness);
      };
      // Drops the sync's value and passes on only its completion or failure.
      local.awaitSync = [container]() -> QCoro::Task<void> {
        auto syncing = container->read(stremioAddonSyncProvider.future());
        co_await std::move(syncing);
      };
      // Invalidates the lists but not the sync: they read the table again without a new backend
      // request.
      local.invalidateLists = [container] {
        container->invalidate(stremioAddonsProvider);
        container->invalidate(stremioAllAddonsProvider);
      };
      local.replaceForProfile = [container, liveness](std::string profileId, json addons) {
        return replaceAddonsForProfile(container, liveness, std::move(profileId),
                                       std::move(addons));
      };
      // Watching both clients rebuilds the actions when either is replaced; the closures of the
      // old actions then find their liveness stale.
      return std::make_shared<StremioAddonActions>(ref.watch(backendClientProvider),
                                                   ref.watch(stremioAddonClientProvider),
                                                   std::move(local));
    },
    state::ProviderOptions{}.named("stremioAddonActionsProvider"));

}  // namespace ombrix
