/*
 * Searches the add-on catalogues for one genre and merges the answers with the channels already
 * loaded. Catalogues that declare a "genre" extra are asked at the same time, each from its own
 * offset; on the first page, matching previews from the other rails are added. The merge drops
 * duplicate ids, and the whole list is then ranked again, with optional relevance from the
 * backend. A failing catalogue or relevance look-up only shrinks or reorders the result, while a
 * failing add-on list fails the search.
 */
#include "providers/stremio_genre_filter_cells.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <unordered_set>

#include <QDebug>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/stremio/stremio_addon_client.h"
#include "core/stremio/stremio_catalog_items.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"

namespace ombrix {

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

// A page of this size or more from one catalogue means it may have more.
constexpr size_t kGenreCataloguePageSize = 20;
// The whole budget of the relevance look-up.
constexpr Millis kGenreRelevanceBudget{250};

// Borrows from the add-on list held by the search, which must stay alive and unchanged while these
// entries are used.
struct GenreCatalogue {
  const StremioAddonEntry* addon = nullptr;
  const StremioCatalogRef* catalog = nullptr;
  // Uses the installation id, so two installations of one add-on advance their offsets separately.
  std::string key;  // "<installation>:<catalogue id>"
};

// Only these catalogues can filter by genre themselves; others are matched through their rails.
bool declaresGenre(const StremioCatalogRef& catalog, const std::string& type) {
  return catalog.type == type && std::find(catalog.extraNames.begin(), catalog.extraNames.end(),
                                           "genre") != catalog.extraNames.end();
}

// One genre catalogue's answer; a failure is reported and counts as empty.
QCoro::Task<std::vector<StremioMetaPreview>> fetchGenreCatalogue(
    std::shared_ptr<StremioAddonClient> client, StremioAddonEntry addon, std::string catalogId,
    std::string type, std::string genre, int64_t skip) {
  try {
    StremioCatalogExtras extras;
    extras.genre = std::move(genre);
    extras.skip = skip;
    auto fetching = client->fetchCatalog(addon.transportUrl, type, catalogId, extras);
    co_return (co_await std::move(fetching)).metas;
  } catch (...) {
    qCDebug(lcStremio).noquote() << "[stremio] genre filter"
                                 << (addon.name + "/" + catalogId).c_str() << "failed:"
                                 << describeException(std::current_exception()).c_str();
    co_return std::vector<StremioMetaPreview>{};
  }
}

// The result being merged: the channels, the ids seen and the release texts.
struct GenreMerge {
  StremioGenreFilterResult result;
  std::unordered_set<std::string> seen;
  std::string type;

  // The first item with an id wins. Channels carried over from earlier pages are entered in `seen`
  // beforehand, so they beat new answers, and addedCount counts only what this search added.
  void add(const StremioMetaPreview& item, const std::string& addonId) {
    Channel channel = stremioPreviewToChannel(item, addonId, type);
    if (!seen.insert(channel.id).second) return;
    // Must come before the move on the next line, which leaves `channel` without a dependable id.
    result.releaseInfoById[channel.id] = item.releaseInfo;
    result.channels.push_back(std::move(channel));
    ++result.addedCount;
  }
};

// Only the item's genres are normalised here, so `canonical` must already be in canonical form. An
// item without genres never matches.
bool matchesGenre(const StremioMetaPreview& item, const std::string& canonical) {
  if (!item.genres) return false;
  return std::any_of(item.genres->begin(), item.genres->end(), [&](const std::string& genre) {
    return normalizeStremioGenre(genre) == canonical;
  });
}

QCoro::Task<StremioRelevanceByTmdbId> askTmdbRelevance(std::shared_ptr<BackendClient> client,
                                                       std::string profileId, std::string type,
                                                       std::vector<int64_t> ids) {
  nlohmann::json items = nlohmann::json::array();
  // Every id gets the same content type: id 5 of type "movie" becomes {"tmdb_id": 5,
  // "content_type": "movie"}.
  for (const int64_t id : ids) items.push_back({{"tmdb_id", id}, {"content_type", type}});
  http::HttpRequest request =
      http::HttpRequest::post("/profiles/" + profileId + "/tmdb/metadata?cache_only=true",
                              nlohmann::json{{"items", items}});
  // Sending and receiving are limited separately; the caller's withTimeout bounds the exchange as
  // a whole.
  request.timeouts.send = kGenreRelevanceBudget;
  request.timeouts.receive = kGenreRelevanceBudget;
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(std::move(response));
  const nlohmann::json reply = co_await std::move(decoding);
  co_return stremioRelevanceFromJson(reply);
}

}  // namespace

// A best-effort look-up: a missing profile, a timeout or a bad reply gives an empty map, so the
// ranking goes ahead without relevance.
QCoro::Task<StremioRelevanceByTmdbId> cachedTmdbRelevance(state::Ref& ref, std::string type,
                                                          std::vector<int64_t> tmdbIds) {
  std::vector<int64_t> ids;
  std::set<int64_t> distinct;
  for (const int64_t id : tmdbIds) {
    // Keeps the first occurrence of each id in order: 7, 3, 7 becomes 7, 3.
    if (distinct.insert(id).second) ids.push_back(id);
  }
  // Without ids neither the profile nor the backend is asked.
  if (ids.empty()) co_return StremioRelevanceByTmdbId{};
  try {
    Clock& clock = ref.clock();
    std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
    auto profiling = withTimeout(ref.read(currentProfileProvider.future()), kGenreRelevanceBudget,
                                 "relevance", clock);
    const Profile profile = co_await std::move(profiling);
    auto asking = withTimeout(askTmdbRelevance(client, profile.id, type, std::move(ids)),
                              kGenreRelevanceBudget, "relevance", clock);
    co_return co_await std::move(asking);
  } catch (...) {
    co_return StremioRelevanceByTmdbId{};
  }
}

QCoro::Task<StremioGenreFilterResult> searchStremioCatalogByGenre(
    state::Ref& ref, StremioGenreFilterRequest request) {
  // Read, not watched: the search is a single run for its caller and does not subscribe it to
  // later changes of the add-on list.
  auto listing = ref.read(stremioAddonsProvider.future());
  std::shared_ptr<StremioAddonClient> client = ref.read(stremioAddonClientProvider);
  Clock& clock = ref.clock();
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  if (addons.empty()) co_return StremioGenreFilterResult{};
  const std::string canonical = normalizeStremioGenre(request.genre);

  std::vector<GenreCatalogue> catalogues;
  for (const StremioAddonEntry& addon : addons) {
    if (addon.manifest.collectionsOnly()) continue;
    for (const StremioCatalogRef& catalog : addon.manifest.catalogs) {
      if (declaresGenre(catalog, request.type))
        catalogues.push_back({&addon, &catalog, addon.id + ":" + catalog.id});
    }
  }
  // All requests start in the loop below and run side by side; they are awaited only after the
  // last has started.
  std::vector<QCoro::Task<std::vector<StremioMetaPreview>>> answers;
  answers.reserve(catalogues.size());
  for (const GenreCatalogue& c : catalogues) {
    const auto offset = request.catalogueOffsets.find(c.key);
    // A catalogue's own offset takes precedence over the shared skip, since catalogues return
    // pages of different sizes. With skip 20 and a stored offset of 35, that catalogue is asked
    // from 35, and one without an entry from 20.
    const int64_t skip = offset != request.catalogueOffsets.end() ? offset->second : request.skip;
    answers.push_back(
        fetchGenreCatalogue(client, *c.addon, c.catalog->id, request.type, request.genre, skip));
  }

  GenreMerge merge;
  merge.type = request.type;
  merge.result.channels = request.channels;
  merge.result.releaseInfoById = request.releaseInfoById;
  merge.result.catalogueOffsets = request.catalogueOffsets;
  // Seeds the duplicate check, so items from earlier pages are not added twice.
  for (const Channel& channel : request.channels) merge.seen.insert(channel.id);
  // Merged in catalogue order, not order of arrival, so the same answers always give the same
  // winner among duplicates.
  for (size_t i = 0; i < catalogues.size(); ++i) {
    const std::vector<StremioMetaPreview> items = co_await std::move(answers[i]);
    const GenreCatalogue& c = catalogues[i];
    const auto offset = request.catalogueOffsets.find(c.key);
    const int64_t from = offset != request.catalogueOffsets.end() ? offset->second : request.skip;
    // Counts the items received, including duplicates, because the offset is a position in the
    // add-on's list: from 20 with 18 items gives 38. A failed catalogue counts as empty and keeps
    // its offset, so the next search asks for the same page again.
    merge.result.catalogueOffsets[c.key] = from + static_cast<int64_t>(items.size());
    // One full page is enough: with answers of 20 and 3 items hasMore is true, with 19 and 3 this
    // line leaves it unset.
    if (items.size() >= kGenreCataloguePageSize) merge.result.hasMore = true;
    for (const StremioMetaPreview& item : items) merge.add(item, c.addon->addonId);
  }

  // Rails hold only first pages, so their matches can be new only at the start; later pages would
  // find the same items again.
  if (request.skip == 0) {
    auto reading = ref.read(stremioCatalogsProvider(request.type).future());
    const std::vector<StremioCatalogRail> rails = co_await std::move(reading);
    for (const StremioCatalogRail& rail : rails) {
      const auto owner = std::find_if(addons.begin(), addons.end(),
                                      [&](const auto& a) { return a.addonId == rail.addonId; });
      // Skips rails whose catalogue was asked with the genre above, as that answer already covers
      // it.
      const bool askedAlready =
          owner != addons.end() &&
          std::any_of(owner->manifest.catalogs.begin(), owner->manifest.catalogs.end(),
                      [&](const StremioCatalogRef& catalog) {
                        return catalog.id == rail.catalogId && declaresGenre(catalog, request.type);
                      });
      if (askedAlready) continue;
      for (const StremioMetaPreview& item : rail.previews) {
        if (matchesGenre(item, canonical)) merge.add(item, rail.addonId);
      }
    }
  }

  StremioRelevanceByTmdbId relevance;
  // Covers every merged channel, including those from earlier pages, because the entire list is
  // ranked again below.
  if (request.useBackendRelevance) {
    std::vector<int64_t> ids;
    for (const Channel& channel : merge.result.channels) {
      if (channel.tmdbId) ids.push_back(*channel.tmdbId);
    }
    auto asking = cachedTmdbRelevance(ref, request.type, std::move(ids));
    relevance = co_await std::move(asking);
  }
  const DateTime now = clock.now();
  // Ranks against the start of the local day, so the time of day does not affect the order. Since
  // older channels take part, a new page can change their positions.
  rankStremioGenreChannels(merge.result.channels, merge.result.releaseInfoById, relevance,
                           DateTime::local(now.year(), now.month(), now.day()));
  // The explicit move is needed because `merge.result` is a member, not a local variable, and
  // would otherwise be copied.
  co_return std::move(merge.result);
}

// Holds the search as a value, so callers going through the cell run whichever function it
// provides.
const state::Provider<StremioGenreFilter> stremioGenreFilterProvider(
    [](state::Ref&) -> StremioGenreFilter { return &searchStremioCatalogByGenre; },
    state::ProviderOptions{}.named("stremioGenreFilterProvider"));

QCoro::Task<StremioGenreFilterResult> filterStremioCatalogByGenre(
    state::Ref& ref, std::string type, std::string genre, std::vector<Channel> channels,
    StremioReleaseInfoById releaseInfoById, int64_t skip, bool useBackendRelevance,
    StremioGenreCatalogueOffsets catalogueOffsets) {
  const StremioGenreFilter filter = ref.read(stremioGenreFilterProvider);
  // Filled by position, so the order here must follow the fields of the request type.
  StremioGenreFilterRequest request{std::move(type),
                                    std::move(genre),
                                    std::move(channels),
                                    std::move(releaseInfoById),
                                    skip,
                                    useBackendRelevance,
                                    std::move(catalogueOffsets)};
  auto filtering = filter(ref, std::move(request));
  co_return co_await std::move(filtering);
}

}  // namespace ombrix
