/*
 * Turns the enabled add-ons' catalogues into rails, single pages, genre lists and title metadata.
 * Rails are fetched side by side, each through the catalogue cache, and a failing one is dropped
 * without harming the rest; the genre list is derived from those rails. Pages go straight to the
 * add-on, while metadata tries its cache first and then one add-on after another. The loaders
 * watch the add-on list, directly or through the rails, so a change to it makes their cells load
 * again.
 */
#include "providers/stremio_catalog_cells.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>

#include <QDebug>

#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/stremio/stremio_addon_client.h"
#include "core/stremio/stremio_catalog_items.h"
#include "core/stremio/stremio_genre_ranking.h"
#include "providers/local_database_cells.h"
#include "providers/stremio_addon_cells.h"

namespace ombrix {

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

bool listsType(const std::vector<std::string>& types, const std::string& type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool hasExtra(const StremioCatalogRef& catalog, const std::string& name) {
  return listsType(catalog.extraNames, name);
}

// One rail: its cached first page when fresh, else the add-on's, stored
// (an empty answer too). None for a catalogue without items; a failure is
// reported and gives none.
QCoro::Task<std::optional<StremioCatalogRail>> fetchCatalogRail(
    StremioAddonEntry addon, StremioCatalogRef catalog,
    std::shared_ptr<LocalStremioCatalogCacheRepository> cache,
    std::shared_ptr<StremioAddonClient> client, std::string type) {
  // Covers the cache as well as the request: a failed read, parse or store also costs only this
  // rail, and callers can await the task without handling exceptions.
  try {
    std::vector<StremioMetaPreview> items;
    // Keyed by the installation id, not the manifest id, so two installations of one add-on keep
    // separate first pages.
    auto reading = cache->get(addon.id, type, catalog.id);
    const std::optional<std::string> cached = co_await std::move(reading);
    if (cached) {
      // Parsing without exceptions gives a discarded value for bad text. The throw below then
      // drops the rail for this load; the add-on is not asked instead.
      const nlohmann::json decoded = nlohmann::json::parse(*cached, nullptr, false);
      if (decoded.is_discarded()) throw FormatException("Cached catalogue is not JSON");
      items = StremioCatalogResponse::fromJson(decoded).metas;
    } else {
      auto fetching = client->fetchCatalog(addon.transportUrl, type, catalog.id);
      items = (co_await std::move(fetching)).metas;
      // Stored before the test for emptiness, so a catalogue without items is not asked again
      // while its entry is fresh.
      auto storing = cache->put(addon.id, type, catalog.id, stremioCatalogCacheText(items));
      co_await std::move(storing);
    }
    if (items.empty()) co_return std::nullopt;
    StremioCatalogRail rail;
    // An unnamed catalogue shows its id as the title.
    rail.title = catalog.name.value_or(catalog.id);
    rail.addonId = addon.addonId;
    rail.installationId = addon.id;
    rail.type = type;
    rail.catalogId = catalog.id;
    rail.previews = std::move(items);
    rail.pages = hasExtra(catalog, "skip");
    rail.showInHome = catalog.showInHome;
    // A catalogue that says nothing about the home screen is shown in the catalogue view. One that
    // does appears there only when it is kept off home: a declared true gives false here, a
    // declared false gives true.
    rail.showInCatalogue = catalog.hasShowInHome ? !catalog.showInHome : true;
    co_return rail;
  } catch (...) {
    qCDebug(lcStremio).noquote() << "[stremio] catalog" << (addon.name + "/" + catalog.id).c_str()
                                 << "failed:"
                                 << describeException(std::current_exception()).c_str();
    co_return std::nullopt;
  }
}

// Without an installation in the request, the first add-on with the manifest id wins; with one,
// both ids must match. The result points into `addons`, so that vector must outlive it and stay
// unchanged.
const StremioAddonEntry* pageAddon(const std::vector<StremioAddonEntry>& addons,
                                   const StremioCatalogPageRequest& request) {
  for (const StremioAddonEntry& addon : addons) {
    if (addon.addonId != request.addonId) continue;
    if (request.installation && addon.id != *request.installation) continue;
    return &addon;
  }
  return nullptr;
}

QCoro::Task<std::vector<ChannelRef>> loadStremioCatalogPage(state::Ref& ref,
                                                            StremioCatalogPageRequest request) {
  // Every watch is made before the first co_await, and `ref` is not touched after it, when the
  // cell might already be rebuilt or disposed.
  auto listing = ref.watch(stremioAddonsProvider.future());
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  const StremioAddonEntry* addon = pageAddon(addons, request);
  if (addon == nullptr || addon->manifest.collectionsOnly()) co_return std::vector<ChannelRef>{};
  const auto& catalogs = addon->manifest.catalogs;
  // Matches type and id together, as one id may be used for several types.
  const auto declared = std::find_if(catalogs.begin(), catalogs.end(), [&](const auto& c) {
    return c.type == request.type && c.id == request.catalogId;
  });
  // A catalogue the manifest does not declare counts as not paging, yet its first page is still
  // requested, just without extras.
  const bool pages = declared != catalogs.end() && hasExtra(*declared, "skip");
  // Answers without a request: for a catalogue that does not page, skip 20 gives an empty page,
  // which ends the paging instead of repeating the first page.
  if (request.skip >= 1 && !pages) co_return std::vector<ChannelRef>{};
  StremioCatalogExtras extras;
  if (pages) extras.skip = request.skip;
  auto fetching =
      client->fetchCatalog(addon->transportUrl, request.type, request.catalogId, extras);
  const StremioCatalogResponse answer = co_await std::move(fetching);
  std::vector<ChannelRef> channels;
  channels.reserve(answer.metas.size());
  for (const StremioMetaPreview& item : answer.metas) {
    channels.push_back(std::make_shared<const Channel>(
        stremioPreviewToChannel(item, request.addonId, request.type)));
  }
  co_return channels;
}

// Collects only what the rails' previews mention, so a genre that first occurs deeper in a
// catalogue is not listed. The set both removes duplicates and gives the sorted order.
QCoro::Task<std::vector<std::string>> loadStremioGenres(state::Ref& ref, std::string type) {
  auto reading = ref.watch(stremioCatalogsProvider(type).future());
  const std::vector<StremioCatalogRail> rails = co_await std::move(reading);
  std::set<std::string> genres;
  for (const StremioCatalogRail& rail : rails) {
    for (const StremioMetaPreview& item : rail.previews) {
      if (!item.genres) continue;
      for (const std::string& genre : *item.genres) {
        // Normalised before insertion, so spellings with the same canonical form become one entry;
        // a genre without a canonical form is skipped.
        std::string canonical = normalizeStremioGenre(genre);
        if (!canonical.empty()) genres.insert(std::move(canonical));
      }
    }
  }
  co_return std::vector<std::string>(genres.begin(), genres.end());
}

QCoro::Task<nlohmann::json> loadStremioMeta(state::Ref& ref, StremioMetaRequest request) {
  auto listing = ref.watch(stremioAddonsProvider.future());
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  std::shared_ptr<LocalStremioMetaCacheRepository> cache =
      ref.watch(localStremioMetaCacheRepositoryProvider);
  // Awaited before the cache is read, so a failing add-on list fails the request even when the
  // metadata is cached.
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  auto reading = cache->get(request.id, request.type);
  const std::optional<std::string> cached = co_await std::move(reading);
  if (cached) {
    nlohmann::json decoded = nlohmann::json::parse(*cached, nullptr, false);
    // Thrown outside the try block below, so it reaches the caller; the add-ons are not asked in
    // its place.
    if (decoded.is_discarded() || !decoded.is_object())
      throw FormatException("Cached metadata is not an object");
    co_return decoded;
  }
  for (const StremioAddonEntry& addon : addons) {
    // Skips add-ons that could not answer for this id, which saves a request and a logged failure
    // for each.
    if (!addon.manifest.hasResource("meta") || !addon.manifest.handlesPrefix(request.id)) continue;
    try {
      auto fetching = client->fetchMeta(addon.transportUrl, request.type, request.id);
      nlohmann::json answer = co_await std::move(fetching);
      // Stored under title id and type only, with no add-on in the key: the first answer serves
      // later requests whichever add-on gave it. If storing throws, the handler moves on to the
      // next add-on.
      auto storing = cache->put(request.id, request.type, answer.dump());
      co_await std::move(storing);
      co_return answer;
    } catch (...) {
      qCDebug(lcStremio).noquote()
          << "[stremio] meta" << (addon.name + "/" + request.id).c_str()
          << "failed:" << describeException(std::current_exception()).c_str();
    }
  }
  // Not cached, so the next load asks the add-ons again.
  co_return nlohmann::json::object();
}

}  // namespace

// The manifest must offer catalogues of the type and the catalogue itself must have it: an add-on
// serving "movie" and "series" gives a "movie" rail only for its "movie" catalogues.
bool isStremioRailCatalogue(const StremioAddonEntry& addon, const StremioCatalogRef& catalog,
                            const std::string& type, bool homeOnly) {
  const StremioManifest& manifest = addon.manifest;
  return !manifest.collectionsOnly() && manifest.providesCatalog(type) && catalog.type == type &&
         (!homeOnly || catalog.showInHome);
}

QCoro::Task<std::vector<StremioCatalogRail>> loadStremioCatalogs(state::Ref& ref, std::string type,
                                                                 bool homeOnly) {
  auto listing = ref.watch(stremioAddonsProvider.future());
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  // The database opens only once some add-on has a rail to read.
  std::shared_ptr<LocalStremioCatalogCacheRepository> cache;
  // Holds the running tasks in add-on order, then manifest order, which fixes the order of the
  // rails.
  std::vector<QCoro::Task<std::optional<StremioCatalogRail>>> fetches;
  for (const StremioAddonEntry& addon : addons) {
    for (const StremioCatalogRef& catalog : addon.manifest.catalogs) {
      if (!isStremioRailCatalogue(addon, catalog, type, homeOnly)) continue;
      if (!cache) cache = ref.watch(localStremioCatalogCacheRepositoryProvider);
      // Started at once: every rail is fetched beside the others.
      fetches.push_back(fetchCatalogRail(addon, catalog, cache, client, type));
    }
  }
  std::vector<StremioCatalogRail> rails;
  // Awaited in starting order, not order of arrival, so a slow first rail delays the result but
  // never changes its order.
  for (auto& fetch : fetches) {
    std::optional<StremioCatalogRail> rail = co_await std::move(fetch);
    if (rail) rails.push_back(std::move(*rail));
  }
  co_return rails;
}

const state::Family<state::FutureProvider<std::vector<StremioCatalogRail>>, std::string>
    stremioCatalogsProvider =
        state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
            [](state::Ref& ref, std::string type) {
              return loadStremioCatalogs(ref, std::move(type), false);
            },
            state::ProviderOptions{}.named("stremioCatalogsProvider"));

// Uses the same cache entries as the unrestricted rails, so a first page stored by one family
// serves the other while it is fresh.
const state::Family<state::FutureProvider<std::vector<StremioCatalogRail>>, std::string>
    stremioHomeCatalogsProvider =
        state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
            [](state::Ref& ref, std::string type) {
              return loadStremioCatalogs(ref, std::move(type), true);
            },
            state::ProviderOptions{}.named("stremioHomeCatalogsProvider"));

// Each distinct request has its own cell, so one page can be refreshed without reloading the
// others.
const state::Family<state::FutureProvider<std::vector<ChannelRef>>, StremioCatalogPageRequest>
    stremioCatalogPageProvider =
        state::FutureProvider<std::vector<ChannelRef>>::family<StremioCatalogPageRequest>(
            [](state::Ref& ref, StremioCatalogPageRequest request) {
              return loadStremioCatalogPage(ref, std::move(request));
            },
            state::ProviderOptions{}.named("stremioCatalogPageProvider"));

const state::Family<state::FutureProvider<std::vector<std::string>>, std::string>
    stremioGenresProvider = state::FutureProvider<std::vector<std::string>>::family<std::string>(
        [](state::Ref& ref, std::string type) { return loadStremioGenres(ref, std::move(type)); },
        state::ProviderOptions{}.named("stremioGenresProvider"));

const state::Family<state::FutureProvider<nlohmann::json>, StremioMetaRequest> stremioMetaProvider =
    state::FutureProvider<nlohmann::json>::family<StremioMetaRequest>(
        [](state::Ref& ref, StremioMetaRequest request) {
          return loadStremioMeta(ref, std::move(request));
        },
        state::ProviderOptions{}.named("stremioMetaProvider"));

}  // namespace ombrix
