/*
 * Turns the configured collections into pages of local channels. The scope cell gathers the
 * profile, active sources, hidden categories and catalogue configuration and condenses them into a
 * signature. A page build waits for that scope, fetches the ids its catalogues list and matches
 * them against the local database; while nothing matches, it asks the expandable catalogues for
 * further ids. The preview and empty cells accept a page only if its signature equals the current
 * scope's. The list of visible rows then leaves out the hidden ones and those known to be empty.
 */
#include "providers/iptv_collection_cells.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "core/catalogue/catalogue_configuration.h"
#include "core/home/home_sections.h"
#include "core/sync/catalogue_publication_registry.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "models/profile.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/collection_catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/tmdb_cache_version_cells.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

namespace {

using nlohmann::ordered_json;

// The ids of the active sources, sorted and joined by "|": the part of the
// source list the scope depends on.
std::string activeSourceText(const state::AsyncValue<ProfileScopedList<Source>>& sources) {
  const auto& list = sources.valueOrNull();
  // Sources without a value give the same text as a list with no active source.
  if (!list) return {};
  std::vector<std::string> ids;
  for (const Source& s : *list) {
    if (s.isActive) ids.push_back(s.id);
  }
  // Sorted so that a mere reordering gives the same text: active b and a always read "a|b".
  std::sort(ids.begin(), ids.end());
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out += '|';
    out += id;
  }
  return out;
}

std::string scopeSignature(const Profile& profile, int64_t epoch,
                           const std::optional<int64_t>& kidsAge,
                           const std::vector<std::string>& sourceIds,
                           const std::set<std::string>& hidden,
                           const CatalogueConfiguration& config) {
  // A JSON array and not joined text, because its quoting and brackets keep neighbouring parts
  // apart whatever characters the ids and titles contain.
  ordered_json signature = ordered_json::array();
  signature.push_back(profile.id);
  signature.push_back(epoch);
  // Null stands for no kids limit, which stays distinct from an age of 0.
  signature.push_back(kidsAge ? ordered_json(*kidsAge) : ordered_json(nullptr));
  signature.push_back(sourceIds);
  signature.push_back(std::vector<std::string>(hidden.begin(), hidden.end()));
  ordered_json urls = ordered_json::object();
  for (const auto& [extension, url] : config.transportUrls) urls[extension] = url;
  signature.push_back(std::move(urls));
  ordered_json versions = ordered_json::object();
  for (const auto& [extension, version] : config.manifestVersions) versions[extension] = version;
  signature.push_back(std::move(versions));
  // Titles and catalogue keys count too, so renaming a collection or changing its catalogues makes
  // pages of the earlier scope stale.
  for (const IptvCollectionDefinition& d : config.collections) {
    ordered_json entry = {d.id, d.title, d.sectionTitle};
    for (const CollectionCatalog& catalog : d.catalogs) entry.push_back(catalog.key());
    signature.push_back(std::move(entry));
  }
  return signature.dump();
}

QCoro::Task<IptvCollectionScope> buildScope(state::Ref& ref) {
  // Watched only for the rebuild; the sources themselves are resolved below. The selector lets
  // source changes that leave the active ids alone pass without a new scope.
  ref.watch(sourcesStateProvider.select(&activeSourceText));
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  auto activating = resolveActiveSourcesImmediately(ref.container());
  const std::vector<Source> active = co_await std::move(activating);
  std::set<std::string> hidden;
  // Without an active source the hidden categories are neither watched nor waited for.
  if (!active.empty()) {
    auto hiding = ref.watch(hiddenCategoryLocalIdsProvider.future());
    hidden = co_await std::move(hiding);
  }
  std::vector<std::string> sourceIds;
  for (const Source& s : active) sourceIds.push_back(s.id);
  // Sorted for the signature, which must not depend on the order in which the sources arrive.
  std::sort(sourceIds.begin(), sourceIds.end());
  auto configuring = ref.watch(activeCatalogueConfigurationProvider.future());
  const CatalogueConfiguration config = co_await std::move(configuring);
  std::optional<int64_t> kidsAge;
  // The age counts for a kids profile only, with the default when none is set; an age stored on
  // another profile is ignored.
  if (profile.isKids) kidsAge = profile.kidsAge.value_or(kDefaultKidsAge);
  IptvCollectionScope scope;
  // Made before the moves below empty `sourceIds` and `hidden`.
  scope.signature = scopeSignature(profile, epoch, kidsAge, sourceIds, hidden, config);
  scope.sourceIds = std::move(sourceIds);
  scope.hiddenCategoryIds = std::move(hidden);
  scope.kidsAge = kidsAge;
  co_return scope;
}

// Invalidates the page when a sync publishes a catalogue, while this build
// lives.
void reloadOnPublication(state::Ref& ref) {
  std::shared_ptr<CataloguePublicationRegistry> registry =
      ref.read(cataloguePublicationRegistryProvider);
  if (!registry) return;
  // Only the address matters: it is the key of this registration. The dispose callback holds the
  // pointer too, so the address cannot be reused while the registration stands.
  auto key = std::make_shared<char>(0);
  // Weak, so that a callback left in the registry does not keep this build's `Ref` alive.
  std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  registry->registerCallback(key.get(), [weak]() -> QCoro::Task<void> {
    if (auto current = weak.lock(); current && current->mounted()) current->invalidateSelf();
    co_return;
  });
  // Weak again: a page that waits for its disposal does not prolong the registry's life.
  std::weak_ptr<CataloguePublicationRegistry> weakRegistry = registry;
  ref.onDispose([weakRegistry, key] {
    if (auto r = weakRegistry.lock()) r->unregister(key.get());
  });
}

// What the catalogue fetches of one page gather, pass after pass.
struct Gathered {
  // Sets, since several catalogues and passes may list the same title.
  std::set<int64_t> movieIds;
  std::set<int64_t> seriesIds;
  std::map<std::string, CollectionCatalog> expandable;  // by catalogue key
  // The first failure of any pass; `buildPage` throws it only if nothing matched in the end.
  std::exception_ptr failure;
};

QCoro::Task<void> loadCatalog(state::Ref& ref, const CatalogueConfiguration& config,
                              CollectionCatalog catalog, int64_t skip,
                              std::shared_ptr<Gathered> into) {
  const auto url = config.transportUrls.find(catalog.extensionId);
  // A catalogue whose extension has no transport URL adds nothing and does not count as a failure.
  if (url == config.transportUrls.end()) co_return;
  const std::string key = catalog.key();
  // Failures are recorded and not thrown: `loadAll` awaits its tasks in turn, and a throw from one
  // would end the pass before the others were awaited.
  try {
    const auto version = config.manifestVersions.find(catalog.extensionId);
    CollectionCatalogRequest request{
        url->second, catalog,
        version == config.manifestVersions.end() ? std::string() : version->second, skip};
    const auto cell = collectionCatalogIdsProvider(std::move(request));
    // Built before this page watches it. Watched first after an await, the
    // cell's own first build would count as a new build and start this page
    // again, which drops the cell, which the next pass builds anew: the
    // further passes would never end.
    (void)ref.container().read(cell);
    auto fetching = ref.watch(cell.future());
    const std::vector<int64_t> ids = co_await std::move(fetching);
    // Every type other than "movie" is gathered as series.
    auto& set = catalog.type == "movie" ? into->movieIds : into->seriesIds;
    set.insert(ids.begin(), ids.end());
    const auto manifest = config.manifestIds.find(catalog.extensionId);
    if (ids.empty()) {
      // An empty answer means there is nothing more at this offset, so later passes leave the
      // catalogue out.
      into->expandable.erase(key);
    } else if (manifest != config.manifestIds.end() && manifest->second == kOwnCatalogueAddonId) {
      // Only catalogues of the own add-on are asked again at higher offsets. On later passes the
      // entry is already there and `emplace` changes nothing.
      into->expandable.emplace(key, catalog);
    }
  } catch (...) {
    into->expandable.erase(key);
    if (!into->failure) into->failure = std::current_exception();
  }
}

// Runs one pass: every catalogue at once, done when all are.
QCoro::Task<void> loadAll(state::Ref& ref, const CatalogueConfiguration& config,
                          std::vector<CollectionCatalog> catalogs, int64_t skip,
                          std::shared_ptr<Gathered> into) {
  std::vector<QCoro::Task<void>> running;
  running.reserve(catalogs.size());
  for (CollectionCatalog& catalog : catalogs) {
    // A QCoro task starts running when it is called, so all fetches are under way before the first
    // is awaited below. `ref` and `config` are passed by reference and must outlive the whole
    // pass.
    running.push_back(loadCatalog(ref, config, std::move(catalog), skip, into));
  }
  for (QCoro::Task<void>& task : running) co_await std::move(task);
}

std::vector<int64_t> asVector(const std::set<int64_t>& ids) { return {ids.begin(), ids.end()}; }

// For use after an await, before `ref` is touched again: the cell may have been disposed during
// the suspension, and the weak pointer can be tested even when the `Ref` is gone.
void requireLive(const std::weak_ptr<state::Ref>& weak) {
  const auto ref = weak.lock();
  if (!ref || !ref->mounted()) throw StateError("Collection request disposed");
}

QCoro::Task<IptvCollectionPage> buildPage(state::Ref& ref, IptvCollectionPageRequest request) {
  // This and the next watch serve only to rebuild the page when their values change.
  ref.watch(sourceSignatureProvider);
  ref.watch(tmdbCacheVersionProvider);
  std::shared_ptr<LocalCatalogueBrowseRepository> browse =
      ref.watch(localCatalogueBrowseRepositoryProvider);
  const std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  auto scoping = ref.watch(iptvCollectionScopeProvider.future());
  const IptvCollectionScope scope = co_await std::move(scoping);
  requireLive(weak);
  // Carries the signature so that the preview cell accepts the empty page as an answer for the
  // current scope.
  IptvCollectionPage empty{.scopeSignature = scope.signature};
  if (scope.sourceIds.empty()) co_return empty;
  // Registered only once there are sources; a page without any is rebuilt through the scope
  // instead.
  reloadOnPublication(ref);
  auto configuring = ref.watch(activeCatalogueConfigurationProvider.future());
  const CatalogueConfiguration config = co_await std::move(configuring);
  requireLive(weak);
  const auto definition =
      std::find_if(config.collections.begin(), config.collections.end(),
                   [&](const IptvCollectionDefinition& d) { return d.id == request.collectionId; });
  if (definition == config.collections.end()) co_return empty;

  auto gathered = std::make_shared<Gathered>();
  std::vector<CollectionCatalog> catalogs;
  for (const CollectionCatalog& catalog : definition->catalogs) {
    // A request without a type takes the films and the series catalogues alike.
    if (!request.type || catalog.type == *request.type) catalogs.push_back(catalog);
  }
  auto firstPass = loadAll(ref, config, std::move(catalogs), 0, gathered);
  co_await std::move(firstPass);

  const int64_t pageSize = std::clamp<int64_t>(request.pageSize, 1, kIptvCollectionMaxPageSize);
  // Page 2 with a size of 20 starts at row 40; a negative page counts as the first. The clamped
  // size is used, so offset and limit agree.
  const int64_t offset = request.page < 0 ? 0 : request.page * pageSize;
  requireLive(weak);
  // A lambda because the query is repeated after each further pass, with the id sets as they have
  // grown by then.
  const auto match = [&]() {
    return browse->browseIptvCollection(
        scope.hiddenCategoryIds, scope.kidsAge, pageSize, asVector(gathered->movieIds), offset,
        asVector(gathered->seriesIds), scope.sourceIds, request.type);
  };
  auto matching = match();
  IptvCollectionRows rows = co_await std::move(matching);
  // Listed ids need not exist in the local database, so the search goes deeper only while there is
  // no match at all. The first match, an exhausted set of catalogues or the last allowed skip ends
  // it.
  for (int64_t skip = kIptvCollectionSkipStep; rows.total == 0 && !gathered->expandable.empty();
       skip += kIptvCollectionSkipStep) {
    // The last skip itself is still requested.
    if (skip > kIptvCollectionLastSkip) break;
    const auto live = weak.lock();
    // A disposed build leaves the loop here, before `ref` is used for another pass.
    if (!live || !live->mounted()) break;
    std::vector<CollectionCatalog> further;
    // Copied first, since `loadCatalog` erases from and adds to this map as soon as its task
    // starts, which must not happen during the iteration.
    for (const auto& [key, catalog] : gathered->expandable) further.push_back(catalog);
    auto pass = loadAll(ref, config, std::move(further), skip, gathered);
    co_await std::move(pass);
    if (const auto after = weak.lock(); !after || !after->mounted()) break;
    auto rematching = match();
    rows = co_await std::move(rematching);
  }
  // With some rows found, a failed catalogue is tolerated. With none, the failure must surface, or
  // the empty cell would take the page for a truly empty collection and the row would vanish.
  if (rows.total == 0 && gathered->failure) std::rethrow_exception(gathered->failure);

  IptvCollectionPage page;
  page.scopeSignature = scope.signature;
  page.items.reserve(rows.channels.size());
  for (const LocalChannel& row : rows.channels) page.items.push_back(channelFromLocal(row));
  page.total = rows.total;
  // With offset 40, 20 items and a total of 65 there is more (60 < 65); at offset 60 with 5 items
  // there is not.
  page.hasMore = offset + static_cast<int64_t>(page.items.size()) < rows.total;
  co_return page;
}

// A scope that reloads while still holding its old value is not settled, so no page is compared
// with an outdated signature.
bool scopeSettled(const state::AsyncValue<IptvCollectionScope>& scope) {
  return !scope.isLoading() && !scope.hasError() && scope.hasValue();
}

}  // namespace

const state::FutureProvider<IptvCollectionScope> iptvCollectionScopeProvider(
    [](state::Ref& ref) { return buildScope(ref); },
    state::autoDispose().named("iptvCollectionScopeProvider"));

const state::Family<state::FutureProvider<IptvCollectionPage>, IptvCollectionPageRequest>
    iptvCollectionPageProvider =
        state::FutureProvider<IptvCollectionPage>::family<IptvCollectionPageRequest>(
            [](state::Ref& ref, IptvCollectionPageRequest request) {
              return buildPage(ref, std::move(request));
            },
            state::autoDispose()
                .refreshedWith(catalogueRefreshGroup)
                .named("iptvCollectionPageProvider"));

// The preview and empty cells both build their request here, so they ask for the same family key
// and share one page.
IptvCollectionPageRequest iptvCollectionPreviewRequest(const std::string& collectionId) {
  return {.collectionId = collectionId,
          .page = 0,
          .pageSize = kIptvCollectionPreviewSize,
          .type = std::nullopt};
}

const state::Family<state::Provider<std::optional<IptvCollectionPage>>, std::string>
    iptvCollectionPreviewProvider =
        state::Provider<std::optional<IptvCollectionPage>>::family<std::string>(
            [](state::Ref& ref, std::string id) -> std::optional<IptvCollectionPage> {
              const auto scope = ref.watch(iptvCollectionScopeProvider);
              if (!scopeSettled(scope)) return std::nullopt;
              const auto page =
                  ref.watch(iptvCollectionPageProvider(iptvCollectionPreviewRequest(id)));
              const auto& value = page.valueOrNull();
              // While a page rebuilds it may still hold the rows of the previous scope, for
              // instance of another profile; the signature keeps them from being shown.
              if (!value || value->scopeSignature != scope.valueOrNull()->signature) {
                return std::nullopt;
              }
              return value;
            },
            state::autoDispose().named("iptvCollectionPreviewProvider"));

const state::Family<state::Provider<bool>, std::string> emptyIptvCollectionProvider =
    state::Provider<bool>::family<std::string>(
        [](state::Ref& ref, std::string id) {
          const auto scope = ref.watch(iptvCollectionScopeProvider);
          if (!scopeSettled(scope)) return false;
          const auto page = ref.watch(iptvCollectionPageProvider(iptvCollectionPreviewRequest(id)));
          // Stricter than the preview: false means "not known to be empty", so a row stays while
          // its page loads, reloads or has failed.
          if (page.isLoading() || page.hasError() || !page.hasValue()) return false;
          return page.valueOrNull()->scopeSignature == scope.valueOrNull()->signature &&
                 page.valueOrNull()->total == 0;
        },
        state::autoDispose().named("emptyIptvCollectionProvider"));

const state::Provider<std::vector<IptvCollectionDefinition>> configuredIptvCollectionsProvider(
    [](state::Ref& ref) {
      const auto config = ref.watch(activeCatalogueConfigurationProvider);
      // No collections are offered until the configuration is settled, even if a reload still
      // holds the old ones.
      if (config.isLoading() || config.hasError() || !config.hasValue()) {
        return std::vector<IptvCollectionDefinition>{};
      }
      return config.valueOrNull()->collections;
    },
    state::autoDispose().named("configuredIptvCollectionsProvider"));

const state::Provider<std::vector<IptvCollectionDefinition>> visibleHomeIptvCollectionsProvider(
    [](state::Ref& ref) {
      std::vector<IptvCollectionDefinition> out;
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      // Until the hidden ids are known no row is listed, so a hidden one cannot appear briefly.
      if (!hidden) return out;
      const bool genresHidden = hidden->contains("iptvGenres");
      const bool moodsHidden = hidden->contains("iptvMoods");
      // With both groups hidden it returns before the configuration is watched.
      if (genresHidden && moodsHidden) return out;
      for (const IptvCollectionDefinition& d : ref.watch(configuredIptvCollectionsProvider)) {
        // Genre rows follow one common switch. The other rows need the "iptvMoods" switch off and
        // their own section id not hidden.
        const bool visible =
            d.group == IptvCollectionGroup::genres
                ? !genresHidden
                : !moodsHidden && !hidden->contains(catalogueHomeSectionId(d.sectionId));
        if (!visible) continue;
        // Asked last, because watching this cell starts the row's page fetch, which a hidden row
        // should not cause.
        if (ref.watch(emptyIptvCollectionProvider(d.id))) continue;
        out.push_back(d);
      }
      return out;
    },
    state::autoDispose().named("visibleHomeIptvCollectionsProvider"));

}  // namespace ombrix
