/*
 * Loads the current profile's catalogue configuration and later checks whether the backend's copy
 * has moved on. A load asks the backend, mirrors the answer into the preference store or falls
 * back to that mirror, and leaves a fingerprint in the shared snapshots. The setup check fetches
 * the configuration and the add-on list again, compares their fingerprints with the remembered
 * ones and invalidates just the cell whose text differs, so the load itself stays the one place
 * that stores a configuration. Checks are shared per profile and selection epoch, and their
 * answers count only while that selection still holds.
 */
#include "providers/catalogue_configuration_cells.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

namespace {

// Held by the load that reads or writes it: the request before it may end
// after the store has been replaced.
std::shared_ptr<KeyValueStore> configurationPrefs() { return TokenStorage::platform().store; }

// The device copy of a profile's configuration: none when absent; a copy
// that is not a JSON object is removed.
QCoro::Task<std::optional<nlohmann::json>> cachedConfiguration(KeyValueStore* prefs,
                                                               std::string key) {
  // Without a store there is no copy to fall back on, which reads the same as an absent one.
  if (!prefs) co_return std::nullopt;
  const std::optional<std::string> text = prefs->get(key);
  if (!text) co_return std::nullopt;
  // With exceptions turned off, broken text comes back as a discarded value, so it can be dropped
  // from the store instead of failing the load.
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) {
    auto removing = prefs->remove(key);
    co_await std::move(removing);
    co_return std::nullopt;
  }
  // Valid JSON of another kind, such as `[1]`, also reads as no copy, but stays in the store.
  if (!parsed.is_object()) co_return std::nullopt;
  co_return parsed;
}

// Cells are watched before the first wait, so a new selection, another profile id or a replaced
// client rebuilds the configuration. The snapshots are only read, since they are written here and
// must not trigger a rebuild.
QCoro::Task<CatalogueConfiguration> loadConfiguration(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  ref.watch(currentProfileProvider.select(profileIdOf));
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<CatalogueSetupSnapshots> snapshots = ref.read(catalogueSetupSnapshotsProvider);
  auto profiling = ref.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  const std::string key = kCatalogueConfigurationCachePrefix + profile.id;
  const std::shared_ptr<KeyValueStore> prefs = configurationPrefs();

  // Stays empty when the answer has no object under "config"; after a successful request that
  // means the backend holds none, and the device copy is removed below.
  std::optional<nlohmann::json> config;
  // Records the failure so that the fallback can run after the handler: C++ does not allow
  // `co_await` inside a catch block.
  std::optional<int> failedStatus;
  try {
    auto requesting = client->get("/profiles/" + profile.id + "/catalogue-config");
    const http::HttpResponse response = co_await std::move(requesting);
    const nlohmann::json body = response.json();
    if (body.is_object()) {
      if (const auto it = body.find("config"); it != body.end() && it->is_object()) config = *it;
    }
  } catch (const http::HttpException& e) {
    // A refused session must surface as an error; answering from the device copy would hide it.
    if (e.status() == 401 || e.status() == 403) throw;
    failedStatus = e.status();
  }
  // Returns ahead of both the store and the snapshots, so a 404 changes neither the device copy
  // nor the remembered fingerprint.
  if (failedStatus == 404) co_return CatalogueConfiguration{};
  if (failedStatus) {
    auto reading = cachedConfiguration(prefs.get(), key);
    config = co_await std::move(reading);
  } else if (prefs) {
    auto storing = config ? prefs->set(key, config->dump()) : prefs->remove(key);
    co_await std::move(storing);
  }
  // The cell may have been disposed during the waits. After a fallback the fingerprint is that of
  // the device copy, so the next check finds a difference if the backend has since changed.
  if (ref.mounted() && snapshots) snapshots->rememberConfiguration(profile.id, config);
  co_return config ? CatalogueConfiguration::fromJson(*config) : CatalogueConfiguration{};
}

// ---- the setup check

struct CheckScope {
  // Not owned. It is used after a wait only once the snapshots, which this scope keeps alive, have
  // shown that they are not disposed.
  state::ProviderContainer* container;
  std::shared_ptr<CatalogueSetupSnapshots> snapshots;
  std::string profileId;
  int64_t epoch;

  // Tells whether an answer still belongs to the selection that asked for it. The disposed flag
  // comes first so that the container is not touched after disposal; the epoch also catches a
  // switch away and back, where the profile id alone would match again.
  bool current() const {
    if (snapshots->disposed()) return false;
    if (container->read(profileSelectionEpochProvider) != epoch) return false;
    return profileIdOf(container->read(currentProfileProvider)) == profileId;
  }
};

enum class SetupPart { configuration, addons };

// Runs the same comparison for either part. The scope is taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<void> checkPart(CheckScope scope, SetupPart part) {
  const bool configuration = part == SetupPart::configuration;
  auto remembered = [&] {
    return configuration ? scope.snapshots->rememberedConfiguration(scope.profileId)
                         : scope.snapshots->rememberedAddons(scope.profileId);
  };
  auto invalidate = [&] {
    if (configuration) {
      scope.container->invalidate(catalogueConfigurationProvider);
    } else {
      scope.container->invalidate(stremioAddonSyncProvider);
    }
  };
  // Taken before the request, so that a load finishing meanwhile can be noticed afterwards.
  const std::optional<std::string> previous = remembered();
  std::shared_ptr<BackendClient> client = scope.container->read(backendClientProvider);
  if (!client) co_return;
  const std::string path =
      "/profiles/" + scope.profileId + (configuration ? "/catalogue-config" : "/stremio-addons");
  std::optional<http::HttpResponse> response;
  int failedStatus = 0;
  try {
    auto requesting = client->get(path);
    response = co_await std::move(requesting);
  } catch (const http::HttpException& e) {
    failedStatus = e.status();
  } catch (...) {
    co_return;
  }
  // A refusal or a 404 makes the cell load again and show that outcome itself. Other statuses,
  // such as 500, and a missing answer leave the current value in place.
  if (!response) {
    if ((failedStatus == 401 || failedStatus == 403 || failedStatus == 404) && scope.current()) {
      invalidate();
    }
    co_return;
  }
  // If the fingerprint changed during the request, a load has already brought in a newer state,
  // and this answer may be older than it.
  if (!scope.current() || remembered() != previous) co_return;
  if (response->body.empty()) co_return;
  const nlohmann::json body = nlohmann::json::parse(response->body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) co_return;
  const char* key = configuration ? "config" : "addons";
  const auto it = body.find(key);
  // A body without the expected member says nothing about the setup, unlike an explicit null, so
  // it is ignored.
  if (it == body.end()) co_return;
  std::string fingerprint;
  if (configuration) {
    // A null configuration is a real answer: its text "null" equals the fingerprint remembered for
    // a profile without one, so nothing is rebuilt.
    if (!it->is_null() && !it->is_object()) co_return;
    fingerprint = CatalogueSetupSnapshots::fingerprint(*it);
  } else {
    if (!it->is_array()) co_return;
    fingerprint = CatalogueSetupSnapshots::addonFingerprint(*it);
  }
  // Without an earlier fingerprint there is nothing to compare with, so the cell is rebuilt. The
  // new fingerprint is not stored here; that is left to the reload.
  if (!previous || fingerprint != *previous) invalidate();
}

// QCoro tasks start when called, so both requests are under way before the first wait.
QCoro::Task<void> checkCatalogueSetup(CheckScope scope) {
  auto configuration = checkPart(scope, SetupPart::configuration);
  auto addons = checkPart(scope, SetupPart::addons);
  co_await std::move(configuration);
  co_await std::move(addons);
}

}  // namespace

std::string CatalogueSetupSnapshots::fingerprint(const nlohmann::json& value) {
  // nlohmann::json keeps object members sorted by key, at every depth.
  return value.dump();
}

// Makes the order of the list irrelevant: entries with ids "b", "a" and the same entries as "a",
// "b" give one text. Entries without a text id compare as empty, so they come first and keep their
// relative order.
std::string CatalogueSetupSnapshots::addonFingerprint(const nlohmann::json& addons) {
  if (!addons.is_array()) return fingerprint(addons);
  std::vector<nlohmann::json> sorted(addons.begin(), addons.end());
  auto idOf = [](const nlohmann::json& entry) {
    if (!entry.is_object()) return std::string();
    const auto it = entry.find("id");
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const auto& a, const auto& b) { return idOf(a) < idOf(b); });
  return fingerprint(nlohmann::json(sorted));
}

void CatalogueSetupSnapshots::rememberConfiguration(const std::string& profileId,
                                                    const std::optional<nlohmann::json>& config) {
  configurationFingerprints_[profileId] = config ? fingerprint(*config) : "null";
}

void CatalogueSetupSnapshots::rememberAddons(const std::string& profileId,
                                             const nlohmann::json& addons) {
  addonFingerprints_[profileId] = addonFingerprint(addons);
}

std::optional<std::string> CatalogueSetupSnapshots::rememberedConfiguration(
    const std::string& profileId) const {
  const auto it = configurationFingerprints_.find(profileId);
  if (it == configurationFingerprints_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> CatalogueSetupSnapshots::rememberedAddons(
    const std::string& profileId) const {
  const auto it = addonFingerprints_.find(profileId);
  if (it == addonFingerprints_.end()) return std::nullopt;
  return it->second;
}

const state::FutureProvider<CatalogueConfiguration> catalogueConfigurationProvider(
    [](state::Ref& ref) { return loadConfiguration(ref); },
    state::autoDispose().named("catalogueConfigurationProvider"));

// The dispose callback shares ownership of the snapshots, so a check that is still waiting can
// read the flag after the cell is gone.
const state::Provider<std::shared_ptr<CatalogueSetupSnapshots>> catalogueSetupSnapshotsProvider(
    [](state::Ref& ref) {
      auto snapshots = std::make_shared<CatalogueSetupSnapshots>();
      ref.onDispose([snapshots] { snapshots->dispose(); });
      return snapshots;
    },
    state::ProviderOptions{}.named("catalogueSetupSnapshotsProvider"));

QCoro::Task<void> refreshCatalogueSetup(state::ProviderContainer& container) {
  const std::optional<std::string> profileId = profileIdOf(container.read(currentProfileProvider));
  if (!profileId) co_return;
  CheckScope scope{&container, container.read(catalogueSetupSnapshotsProvider), *profileId,
                   container.read(profileSelectionEpochProvider)};
  // The epoch is part of the key so that a check begun under an earlier selection, whose answers
  // will be dropped, is not joined by a later one.
  const auto key = std::make_pair(scope.profileId, scope.epoch);
  if (const auto it = scope.snapshots->runningChecks.find(key);
      it != scope.snapshots->runningChecks.end()) {
    std::shared_ptr<SharedCompletion> running = it->second;
    auto waiting = running->wait();
    co_await std::move(waiting);
    co_return;
  }
  auto completion = std::make_shared<SharedCompletion>();
  // Registered before the first wait, so that a second call arriving during the requests finds it.
  scope.snapshots->runningChecks[key] = completion;
  std::shared_ptr<CatalogueSetupSnapshots> snapshots = scope.snapshots;
  try {
    auto checking = checkCatalogueSetup(scope);
    co_await std::move(checking);
  } catch (const std::exception& e) {
    qCDebug(lcSync).noquote() << "[catalogue-setup] check skipped:" << e.what();
  }
  // Removed before completing, so that a caller woken by the completion can start a new check
  // rather than find the finished one. The identity test leaves an entry that is not this check's
  // own.
  if (const auto it = snapshots->runningChecks.find(key);
      it != snapshots->runningChecks.end() && it->second == completion) {
    snapshots->runningChecks.erase(it);
  }
  completion->complete();
}

}  // namespace ombrix
