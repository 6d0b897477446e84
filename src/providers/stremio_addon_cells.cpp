#include "providers/stremio_addon_cells.h"

#include <algorithm>
#include <memory>

#include <QDebug>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

namespace {

void readAddonManifest(const nlohmann::json& json, StremioAddonEntry& entry) {
  entry.manifest = StremioManifest::fromJson(json);
  entry.catalogueOnly = entry.manifest.catalogueOnly();
  entry.declaresLiveContent = entry.manifest.declaresLiveContent();
  entry.collectionsOnly = entry.manifest.collectionsOnly();
}

std::string addonText(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QCoro::Task<StremioAddonSync> syncProfileAddons(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<CatalogueSetupSnapshots> snapshots = ref.read(catalogueSetupSnapshotsProvider);
  const Profile profile = co_await std::move(profiling);
  StremioAddonSync synced{profile.id, {}};
  if (!client) co_return synced;
  auto requesting = client->get("/profiles/" + profile.id + "/stremio-addons");
  const http::HttpResponse response = co_await std::move(requesting);
  const nlohmann::json body = response.json();
  nlohmann::json list = nlohmann::json::array();
  if (body.is_object() && body.contains("addons") && body["addons"].is_array()) {
    list = body["addons"];
  }
  std::vector<StremioAddonEntry>& addons = synced.addons;
  for (const auto& element : list) addons.push_back(stremioAddonEntryFromJson(element));
  std::stable_sort(addons.begin(), addons.end(),
                   [](const auto& a, const auto& b) { return a.priorityOrder < b.priorityOrder; });
  if (ref.mounted() && snapshots) snapshots->rememberAddons(profile.id, list);
  co_return synced;
}

QCoro::Task<std::vector<StremioAddonEntry>> fetchProfileAddons(state::Ref& ref) {
  auto profiling = ref.watch(currentProfileProvider.future());
  auto syncing = ref.watch(stremioAddonSyncProvider.future());
  std::vector<StremioAddonEntry> addons;
  try {
    const Profile profile = co_await std::move(profiling);
    StremioAddonSync synced = co_await std::move(syncing);
    addons = std::move(synced.addons);
    if (profile.isKids) std::erase_if(addons, [](const auto& a) { return !a.catalogueOnly; });
  } catch (const std::exception& e) {
    qDebug().noquote() << "[stremio] addon sync failed:" << e.what();
    addons.clear();
  }
  co_return addons;
}

QCoro::Task<std::vector<StremioAddonEntry>> enabledProfileAddons(state::Ref& ref) {
  auto profiling = ref.watch(currentProfileProvider.future());
  auto listing = ref.watch(stremioAllAddonsProvider.future());
  std::vector<StremioAddonEntry> enabled;
  try {
    const Profile profile = co_await profiling;
    if (profile.isKids) co_return enabled;
    const std::vector<StremioAddonEntry> all = co_await listing;
    for (const auto& addon : all) {
      if (addon.isEnabled) enabled.push_back(addon);
    }
  } catch (...) {
    enabled.clear();
  }
  co_return enabled;
}

}  // namespace

StremioAddonEntry stremioAddonEntryFromJson(const nlohmann::json& json) {
  if (!json.is_object() || !json.contains("id") || !json["id"].is_string()) {
    throw TypeError("An add-on record needs a text \"id\"");
  }
  StremioAddonEntry entry;
  entry.id = json["id"].get<std::string>();
  entry.addonId = addonText(json, "addon_id");
  entry.name = addonText(json, "name");
  entry.transportUrl = addonText(json, "transport_url");
  if (const auto it = json.find("is_enabled"); it != json.end() && it->is_boolean()) {
    entry.isEnabled = it->get<bool>();
  }
  if (const auto it = json.find("priority_order"); it != json.end() && it->is_number_integer()) {
    entry.priorityOrder = it->get<int64_t>();
  }
  if (const auto it = json.find("manifest"); it != json.end()) readAddonManifest(*it, entry);
  return entry;
}

const state::FutureProvider<StremioAddonSync> stremioAddonSyncProvider(
    [](state::Ref& ref) { return syncProfileAddons(ref); },
    state::ProviderOptions{}.named("stremioAddonSyncProvider"));

const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAllAddonsProvider(
    [](state::Ref& ref) { return fetchProfileAddons(ref); },
    state::ProviderOptions{}.named("stremioAllAddonsProvider"));

const state::FutureProvider<std::vector<StremioAddonEntry>> stremioAddonsProvider(
    [](state::Ref& ref) { return enabledProfileAddons(ref); },
    state::ProviderOptions{}.named("stremioAddonsProvider"));

bool hasUsableAddon(const std::vector<StremioAddonEntry>& addons) {
  return std::any_of(addons.begin(), addons.end(),
                     [](const auto& a) { return a.isEnabled && !a.collectionsOnly; });
}

bool shouldShowLiveNavigation(const std::vector<StremioAddonEntry>& addons,
                              bool hasOtherLiveSources) {
  if (hasOtherLiveSources) return true;
  for (const auto& addon : addons) {
    if (!addon.catalogueOnly && addon.declaresLiveContent) return true;
  }
  return false;
}

}  // namespace ombrix
