/*
 * Turns the configured collections into lists of TMDB ids, using the add-ons the profile has
 * installed. `activeConfiguration` narrows the configuration to catalogues an enabled add-on
 * really declares. For one such catalogue, `collectionCatalogIds` answers from the cache or
 * fetches a page, resolves entries that carry only an IMDb id, and stores the result. Page fetches
 * and id look-ups share one `CatalogueQueue`, so its limit holds across all the collections
 * loading in a container.
 */
#include "providers/collection_catalogue_cells.h"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/stremio/stremio_addon_client.h"
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

QCoro::Task<void> CatalogueQueue::enter() {
  // A free slot is taken without suspending; otherwise the caller joins the end of the line and
  // owns a slot as soon as its signal completes.
  if (running_ < kRunningLimit) {
    ++running_;
    co_return;
  }
  auto signal = std::make_shared<SharedCompletion>();
  waiting_.push_back(signal);
  auto waiting = signal->wait();
  co_await std::move(waiting);
}

// Each `enter` needs exactly one `leave`. With a waiter present `running_` stays unchanged:
// lowering it first would let a newcomer take the slot before the waiter resumes, and the limit
// would be exceeded.
void CatalogueQueue::leave() {
  if (!waiting_.empty()) {
    std::shared_ptr<SharedCompletion> next = std::move(waiting_.front());
    waiting_.pop_front();
    next->complete();  // the slot passes to it
    return;
  }
  --running_;
}

const state::Provider<std::shared_ptr<CatalogueQueue>> catalogueQueueProvider(
    [](state::Ref&) { return std::make_shared<CatalogueQueue>(); },
    state::ProviderOptions{}.named("catalogueQueueProvider"));

namespace {

constexpr size_t kCollectionItemLimit = 500;

// The add-on entry an extension stands for, when the profile has it.
const StremioAddonEntry* installedExtension(const std::vector<StremioAddonEntry>& addons,
                                            const std::string& transportUrl,
                                            const std::string& manifestId) {
  for (const StremioAddonEntry& addon : addons) {
    // The URL and the manifest id must both match, so another add-on now served from the same
    // address is not taken for the configured one.
    if (addon.isEnabled && addon.transportUrl == transportUrl && addon.manifest.id == manifestId &&
        addon.manifest.isCatalogueOnly()) {
      return &addon;
    }
  }
  return nullptr;
}

bool declaresCatalog(const StremioManifest& manifest, const CollectionCatalog& catalog) {
  if (!manifest.providesCatalog(catalog.type)) return false;
  return std::any_of(manifest.catalogs.begin(), manifest.catalogs.end(),
                     [&](const StremioCatalogRef& ref) {
                       return ref.id == catalog.catalogId && ref.type == catalog.type;
                     });
}

// Builds the configuration afresh from what is installed; extensions without a matching add-on
// drop out, and so do their catalogues. The `installed` map points into `addons`, which must
// outlive the call.
CatalogueConfiguration installedPart(const CatalogueConfiguration& config,
                                     const std::vector<StremioAddonEntry>& addons) {
  CatalogueConfiguration out;
  std::map<std::string, const StremioManifest*> installed;
  for (const auto& [extension, url] : config.transportUrls) {
    const auto expected = config.manifestIds.find(extension);
    // Without an expected manifest id the extension's own key serves as the id: extension "x" with
    // no entry matches only an add-on whose manifest id is "x".
    const std::string& manifestId =
        expected != config.manifestIds.end() ? expected->second : extension;
    const StremioAddonEntry* addon = installedExtension(addons, url, manifestId);
    if (!addon) continue;
    installed.emplace(extension, &addon->manifest);
    out.transportUrls.emplace(extension, url);
    // Id and version come from the installed manifest, not from the configuration, so they
    // describe what will really be queried.
    out.manifestIds.emplace(extension, addon->manifest.id);
    if (!addon->manifest.version.empty()) {
      out.manifestVersions.emplace(extension, addon->manifest.version);
    }
  }
  for (const IptvCollectionDefinition& collection : config.collections) {
    IptvCollectionDefinition kept;
    kept.id = collection.id;
    kept.title = collection.title;
    kept.sectionId = collection.sectionId;
    kept.sectionTitle = collection.sectionTitle;
    kept.group = IptvCollectionGroup::moods;
    for (const CollectionCatalog& catalog : collection.catalogs) {
      const auto it = installed.find(catalog.extensionId);
      if (it != installed.end() && declaresCatalog(*it->second, catalog)) {
        kept.catalogs.push_back(catalog);
      }
    }
    // A collection that lost all its catalogues is left out, so no empty one is listed.
    if (!kept.catalogs.empty()) out.collections.push_back(std::move(kept));
  }
  return out;
}

QCoro::Task<CatalogueConfiguration> activeConfiguration(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  auto configuring = ref.watch(catalogueConfigurationProvider.future());
  CatalogueConfiguration config = co_await std::move(configuring);
  // Returns before the profile and add-on cells are watched, so an empty configuration does not
  // depend on them.
  if (config.collections.empty()) co_return config;
  if (!ref.mounted()) co_return CatalogueConfiguration{};
  auto profiling = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  if (!ref.mounted()) co_return CatalogueConfiguration{};
  auto syncing = ref.watch(stremioAddonSyncProvider.future());
  const std::optional<std::string> synced = co_await std::move(syncing);
  // The add-on list belongs to the profile synced last. Until that is the current one, or when no
  // profile was synced, an empty configuration is returned rather than another profile's add-ons.
  // The sync is watched, so its next result runs this again.
  if (!ref.mounted() || synced != profile.id) co_return CatalogueConfiguration{};
  auto listing = ref.watch(stremioAllAddonsProvider.future());
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  co_return installedPart(config, addons);
}

bool isCatalogueFetchTimeout(const http::HttpException& e) {
  return e.kind() == http::HttpErrorKind::connectionTimeout ||
         e.kind() == http::HttpErrorKind::sendTimeout ||
         e.kind() == http::HttpErrorKind::receiveTimeout;
}

struct CatalogFetch {
  std::shared_ptr<StremioAddonClient> client;
  std::shared_ptr<CatalogueQueue> queue;
  CollectionCatalogRequest request;

  // The coroutine reads the members through `this`, so the object must stay alive until the task
  // ends; the queued lambda holds its own copies. Each call is a new attempt with its own turn in
  // the queue.
  QCoro::Task<StremioCatalogResponse> operator()() const {
    StremioCatalogExtras extras;
    extras.genre = request.catalog.genre;
    // The first page is asked for without a skip value, the same case that
    // `collectionCatalogCacheId` leaves out of its key.
    if (request.skip != 0) extras.skip = request.skip;
    auto fetching = queue->run([addonClient = client, page = request, extras] {
      return addonClient->fetchCatalog(page.transportUrl, page.catalog.type, page.catalog.catalogId,
                                       extras);
    });
    co_return co_await std::move(fetching);
  }
};

// None means "fetch again" and covers both a missing and an unreadable payload. A stored "[]" is a
// valid hit with no ids, and elements that are not integers are dropped: [5, "x", 9] gives 5 and
// 9.
std::optional<std::vector<int64_t>> cachedIds(const std::optional<std::string>& payload) {
  if (!payload) return std::nullopt;
  const nlohmann::json decoded = nlohmann::json::parse(*payload, nullptr, false);
  if (decoded.is_discarded() || !decoded.is_array()) return std::nullopt;
  std::vector<int64_t> ids;
  for (const auto& element : decoded) {
    if (element.is_number_integer()) ids.push_back(element.get<int64_t>());
  }
  return ids;
}

QCoro::Task<std::vector<int64_t>> collectionCatalogIds(state::Ref& ref,
                                                       CollectionCatalogRequest request) {
  std::shared_ptr<LocalStremioCatalogCacheRepository> cache =
      ref.watch(localStremioCatalogCacheRepositoryProvider);
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  std::shared_ptr<CatalogueQueue> queue = ref.watch(catalogueQueueProvider);
  state::ProviderContainer& container = ref.container();
  // `ref` itself may be gone when a slow fetch fails, so the later check goes through this weak
  // pointer instead of the reference.
  std::weak_ptr<state::Ref> self = ref.weak_from_this();

  const std::string addonId = "collection:" + request.transportUrl;
  const std::string& type = request.catalog.type;
  const std::string catalogId = collectionCatalogCacheId(request);
  auto reading = cache->get(addonId, type, catalogId);
  const std::optional<std::string> cached = co_await std::move(reading);
  if (auto ids = cachedIds(cached)) co_return std::move(*ids);

  const CatalogFetch fetch{client, queue, request};
  std::optional<StremioCatalogResponse> answer;
  try {
    auto fetching = fetch();
    answer = co_await std::move(fetching);
  } catch (const http::HttpException& e) {
    const auto live = self.lock();
    // Only a timeout earns a second attempt, and only while the cell is still in use; everything
    // else reaches the caller unchanged.
    if (!isCatalogueFetchTimeout(e) || !live || !live->mounted()) throw;
  }
  // The retry stands outside the handler because C++ does not allow co_await inside a catch block.
  // A second failure is not caught.
  if (!answer) {
    auto again = fetch();
    answer = co_await std::move(again);
  }

  // Every look-up starts at once; the queue lets 4 run.
  const size_t count = std::min(answer->metas.size(), kCollectionItemLimit);
  std::vector<std::optional<QCoro::Task<TmdbFromImdbResult>>> lookups(count);
  for (size_t i = 0; i < count; ++i) {
    const StremioMetaPreview& meta = answer->metas[i];
    // A slot stays empty for an entry of another type, one that already lists a TMDB id, or one
    // without an IMDb id; the second loop relies on this.
    if (meta.type != type || meta.listedTmdbId >= 1) continue;
    const std::optional<std::string> imdb = extractStremioImdbId(meta.id);
    if (!imdb) continue;
    lookups[i].emplace(queue->run([&container, imdb = *imdb] {
      return container.read(tmdbFromImdbProvider(imdb).future());
    }));
  }
  std::vector<int64_t> ids;
  std::unordered_set<int64_t> seen;
  // Awaits in listing order, so the ids keep the catalogue's order whichever look-up finishes
  // first. Entries resolving to 7, 12 and 7 give [7, 12]: the first occurrence wins. A look-up
  // that throws ends the run before anything is cached.
  for (size_t i = 0; i < count; ++i) {
    const StremioMetaPreview& meta = answer->metas[i];
    if (meta.type != type) continue;
    int64_t id = meta.listedTmdbId;
    if (id < 1) {
      if (!lookups[i]) continue;
      const TmdbFromImdbResult found = co_await std::move(*lookups[i]);
      // An IMDb id can resolve to nothing or to the other kind of title; neither belongs in this
      // catalogue.
      if (found.tmdbId < 1 || found.type != type) continue;
      id = found.tmdbId;
    }
    if (seen.insert(id).second) ids.push_back(id);
  }

  auto storing = cache->put(addonId, type, catalogId, nlohmann::json(ids).dump());
  co_await std::move(storing);
  co_return ids;
}

}  // namespace

// Equal requests must give equal text, and version and page must separate entries. With key k, no
// version and skip 0 give k itself; version "1.2" gives ["k","1.2"]; skip 100 added to that gives
// ["k","1.2",100]. An empty version keeps its place, as in ["k","",100], so the skip is always
// third.
std::string collectionCatalogCacheId(const CollectionCatalogRequest& request) {
  if (request.version.empty() && request.skip == 0) return request.catalog.key();
  nlohmann::json id = nlohmann::json::array({request.catalog.key(), request.version});
  if (request.skip != 0) id.push_back(request.skip);
  return id.dump();
}

const state::FutureProvider<CatalogueConfiguration> activeCatalogueConfigurationProvider(
    [](state::Ref& ref) { return activeConfiguration(ref); },
    state::autoDispose().named("activeCatalogueConfigurationProvider"));

const state::Family<state::FutureProvider<std::vector<int64_t>>, CollectionCatalogRequest>
    collectionCatalogIdsProvider =
        state::FutureProvider<std::vector<int64_t>>::family<CollectionCatalogRequest>(
            [](state::Ref& ref, CollectionCatalogRequest request) {
              return collectionCatalogIds(ref, std::move(request));
            },
            state::autoDispose().named("collectionCatalogIdsProvider"));

}  // namespace ombrix
