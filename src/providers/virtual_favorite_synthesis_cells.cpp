/*
 * Turns the profile's favourites into channel cards for a scope: the whole list, one kind, or a
 * home selection. synthesizeVirtualFavorites picks the favourites, sorts them by the identity they
 * carry, and appends the cards of TMDB titles, source references, add-on channels and older live
 * channels in that order. One LiveContext passes through the live steps, so a live group reached
 * twice gives one card. Guide data and the kids filter are applied last, over all cards. The two
 * providers at the end publish the result of the unscoped run.
 */
#include "providers/virtual_favorite_synthesis_cells.h"

#include <algorithm>
#include <map>

#include <QDebug>

#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/epg/live_epg_hydrator.h"
#include "data/local/app_database.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/favorite_identity.h"
#include "models/json_fields.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_live_cells.h"

namespace ombrix {

// Receive limit of one title detail request, 8 seconds. resolveTmdbFavorites reads it from the
// container, so an override reaches every request.
const state::Provider<Millis> favoriteDetailReceiveTimeoutProvider(
    [](state::Ref&) { return Millis(8000); },
    state::ProviderOptions{}.named("favoriteDetailReceiveTimeoutProvider"));

// The scope is the family key: none for all favourites, a kind such as "live", "home", or a list
// such as "home:movie,live". Each distinct text has its own result.
const state::Family<state::FutureProvider<SynthesizedFavorites>, std::optional<std::string>>
    synthesizedVirtualFavoritesAsyncProvider =
        state::FutureProvider<SynthesizedFavorites>::family<std::optional<std::string>>(
            [](state::Ref& ref, std::optional<std::string> scope) {
              return synthesizeVirtualFavorites(ref, std::move(scope));
            },
            state::autoDispose()
                .named("synthesizedVirtualFavoritesAsyncProvider")
                .refreshedWith(catalogueRefreshGroup));

namespace {

using nlohmann::json;

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

// What the live steps of one synthesis work with, and the groups they saw.
struct LiveContext {
  std::shared_ptr<AppDatabase> db;
  // Channels hidden by the profile; their variants neither represent a group nor count in it.
  std::set<std::string> hiddenIds;
  // True keeps channels apart: deduplication then goes by seenIds, and groups are not looked at.
  bool separate = false;
  bool autoMerge = false;
  // Filled only when autoMerge is on; limits the variant search across sources.
  std::vector<std::string> liveSourceIds;
  std::set<std::string> seenIds;
  // Holds the group key alone with autoMerge, else source id and group key joined by "|".
  std::set<std::string> seenGroups;
};

// Appends a live row once per live group (once per channel when channels
// are kept apart), as the group's first visible variant with the number of
// visible variants.
QCoro::Task<void> addLiveFavorite(LiveContext& live, std::vector<Channel>& out,
                                  const LocalChannel& row, int64_t position,
                                  std::optional<std::string> favoriteId) {
  Channel channel = channelFromLocal(row, live.separate);
  if (live.separate) {
    // insert() reports false for an id already present, so a second favourite of the same channel
    // adds nothing and the first one's position stays.
    if (!live.seenIds.insert(channel.id).second) co_return;
    channel.favoritePosition = position;
    channel.virtualFavoriteId = std::move(favoriteId);
    out.push_back(std::move(channel));
    co_return;
  }
  const std::string group = channel.effectiveLiveGroupKey();
  // Group "news" in source "s1" gives "s1|news", so the same group in "s2" gets a card of its own.
  // With autoMerge both give "news" and share one card.
  const std::string seen = live.autoMerge ? group : channel.sourceId + "|" + group;
  // The first favourite to reach a group gives the card its position and id; later ones return
  // here without a database read.
  if (!live.seenGroups.insert(seen).second) co_return;
  LocalLiveChannelRepository repository(*live.db);
  std::vector<LocalChannel> variants;
  if (live.autoMerge) {
    auto reading = repository.liveQualityVariantsAcrossSources(group, live.liveSourceIds);
    variants = co_await std::move(reading);
  } else {
    auto reading = repository.liveQualityVariantsByGroup(group, channel.sourceId);
    variants = co_await std::move(reading);
  }
  // Hidden variants go before the count is taken: of three variants with the first hidden, the
  // second becomes the card and the count is 2. If none is left, the card stays the favourite's
  // own row and the count is not set here.
  std::erase_if(variants, [&](const LocalChannel& v) { return live.hiddenIds.contains(v.id); });
  if (!variants.empty()) {
    const auto count = static_cast<int64_t>(variants.size());
    channel = channelFromLocal(variants.front(), live.separate);
    channel.qualityVariantCount = count;
  }
  channel.favoritePosition = position;
  channel.virtualFavoriteId = std::move(favoriteId);
  out.push_back(std::move(channel));
}

// The title detail from the backend (a JSON object), cached on the way; the
// bare card on any failure.
QCoro::Task<Channel> fetchTitleCard(std::shared_ptr<BackendClient> client,
                                    std::shared_ptr<LocalDetailCacheRepository> cache,
                                    std::string profileId, VirtualFavorite favorite,
                                    Millis receiveTimeout) {
  // Runs while other fetches are in progress, so it takes its arguments by value: they live in the
  // coroutine's own frame and do not depend on the caller's variables.
  try {
    http::HttpRequest request =
        http::HttpRequest::get("/profiles/" + profileId + "/detail/" + favorite.type + "/" +
                               std::to_string(favorite.tmdbId));
    request.timeouts.receive = receiveTimeout;
    auto asking = client->send(std::move(request));
    const http::HttpResponse response = co_await std::move(asking);
    json detail = response.json();
    // Thrown before the cache write, so an answer that is not an object is never stored. The
    // handler below turns it into the bare card.
    if (!detail.is_object()) throw FormatException("title detail: not an object");
    auto storing = cache->putJson(favorite.tmdbId, favorite.type, detail);
    co_await std::move(storing);
    co_return channelFromDetailJson(favorite, detail);
  } catch (const std::exception& e) {
    qCDebug(lcFavorites).noquote() << "[favorites] title detail skipped:" << e.what();
  }
  co_return Channel::fromVirtualFavorite(favorite);
}

// The TMDB favourites in favourite order: a row of an active source, else
// the cached detail, else the detail from the backend (at most
// kFavoriteDetailConcurrency requests at once), else the bare card. A
// favourite whose local reads fail is left out.
QCoro::Task<std::vector<Channel>> resolveTmdbFavorites(state::ProviderContainer& container,
                                                       std::shared_ptr<AppDatabase> db,
                                                       const std::set<std::string>& active,
                                                       std::string profileId,
                                                       std::vector<VirtualFavorite> favorites) {
  // Both vectors run parallel to favorites. An empty slot in `resolved` is still open for the next
  // stage; a true in `failed` takes the favourite out of all later stages.
  std::vector<std::optional<Channel>> resolved(favorites.size());
  std::vector<bool> failed(favorites.size(), false);
  // Every catalogue lookup in one read.
  try {
    // favorites is captured by reference and stays valid because it lives in this coroutine's
    // frame during the wait; active is copied into the lambda.
    auto reading = db->read([&favorites, active](db::Connection& c) {
      std::vector<std::optional<LocalChannel>> rows(favorites.size());
      for (size_t i = 0; i < favorites.size(); ++i) {
        for (LocalChannel& row :
             LocalChannelRepository::findByTmdbIdOn(c, favorites[i].tmdbId, favorites[i].type)) {
          // The first row from an active source wins, in the order findByTmdbIdOn returns them.
          // Rows of other sources are passed over, and the title stays open for the cache and the
          // backend.
          if (active.contains(row.sourceId)) {
            rows[i] = std::move(row);
            break;
          }
        }
      }
      return rows;
    });
    std::vector<std::optional<LocalChannel>> rows = co_await std::move(reading);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]) resolved[i] = channelFromLocal(*rows[i]);
    }
  } catch (const std::exception& e) {
    qCDebug(lcFavorites).noquote() << "[favorites] catalogue lookup of titles failed:" << e.what();
    // One read serves all titles, so its failure leaves out every TMDB favourite; the other kinds
    // of favourites are still added by the caller.
    co_return std::vector<Channel>{};
  }
  auto cache = container.read(localDetailCacheRepositoryProvider);
  std::vector<DetailCacheKey> keys;
  for (size_t i = 0; i < favorites.size(); ++i) {
    if (!resolved[i]) keys.emplace_back(favorites[i].type, favorites[i].tmdbId);
  }
  std::map<DetailCacheKey, json> cached;
  // Carries the failure out of the handler, since co_await may not stand inside a catch block.
  bool oneByOne = false;
  if (!keys.empty()) {
    try {
      auto reading = cache->getJsonMany(keys);
      cached = co_await std::move(reading);
    } catch (const std::exception&) {
      oneByOne = true;
    }
  }
  if (oneByOne) {
    // One unreadable entry: ask one by one, so only that one misses.
    for (const DetailCacheKey& key : keys) {
      try {
        // The key is (type, TMDB id), while getJson takes the id first, hence second before first.
        auto one = cache->getJson(key.second, key.first);
        if (std::optional<json> detail = co_await std::move(one)) cached[key] = *detail;
      } catch (const std::exception& e) {
        qCDebug(lcFavorites).noquote() << "[favorites] cached detail skipped:" << e.what();
        // The same title can stand in the list more than once, so every favourite with this key is
        // marked. An entry that is merely absent is not marked and goes on to the backend.
        for (size_t i = 0; i < favorites.size(); ++i) {
          if (favorites[i].tmdbId == key.second && favorites[i].type == key.first) {
            failed[i] = true;
          }
        }
      }
    }
  }
  // Positions in favorites, not cards, so that answers find their slot again.
  std::vector<size_t> remote;
  for (size_t i = 0; i < favorites.size(); ++i) {
    if (resolved[i] || failed[i]) continue;
    const auto hit = cached.find({favorites[i].type, favorites[i].tmdbId});
    if (hit == cached.end()) {
      remote.push_back(i);
      continue;
    }
    try {
      resolved[i] = channelFromDetailJson(favorites[i], hit->second);
    } catch (const std::exception&) {
      // A cached detail that no longer converts is treated like a missing one and asked for again.
      remote.push_back(i);
    }
  }
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  const Millis timeout = container.read(favoriteDetailReceiveTimeoutProvider);
  // Requests go out in batches, and the next batch starts only when the whole previous one has
  // been collected. Were the limit 4, ten open titles would go out as 4, 4 and 2.
  for (size_t start = 0; start < remote.size(); start += kFavoriteDetailConcurrency) {
    const size_t end = std::min(remote.size(), start + kFavoriteDetailConcurrency);
    std::vector<QCoro::Task<Channel>> group;
    for (size_t k = start; k < end; ++k) {
      // A QCoro task starts running when it is called, so filling the group puts its requests in
      // flight together; the loop below only collects them.
      group.push_back(fetchTitleCard(client, cache, profileId, favorites[remote[k]], timeout));
    }
    // `group` is indexed from 0 within the batch and `remote` across all batches, so k - start and
    // k name the same title.
    for (size_t k = start; k < end; ++k) resolved[remote[k]] = co_await std::move(group[k - start]);
  }
  std::vector<Channel> out;
  for (size_t i = 0; i < favorites.size(); ++i) {
    // Only favourites marked as failed are still empty here. Walking favorites by index restores
    // their order, whichever stage produced the card.
    if (!resolved[i]) continue;
    resolved[i]->favoritePosition = favorites[i].position;
    out.push_back(std::move(*resolved[i]));
  }
  co_return out;
}

// Splits at commas and drops empty parts: "movie,,live" gives "movie" and "live", and empty text
// gives an empty list. After a trailing comma start equals the size, which substr still accepts.
std::vector<std::string> splitKinds(std::string_view text) {
  std::vector<std::string> kinds;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!part.empty()) kinds.emplace_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return kinds;
}

// The favourites a scope shows: the first of each kind for a home scope
// (in their order), those of one kind, or all of them.
std::vector<VirtualFavorite> favoritesInScope(
    const FavoritesList& list, const std::optional<std::string>& scope,
    const std::optional<std::vector<std::string>>& kinds) {
  std::vector<VirtualFavorite> selected;
  if (kinds) {
    // Sorted on a copy because a quota must go to the lowest positions; stable, so equal positions
    // keep their list order.
    std::vector<VirtualFavorite> sorted = list.virtualFavorites;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    std::map<std::string, size_t> quota;
    // Assigned rather than added up, so a kind named twice still gets a single quota.
    for (const std::string& kind : *kinds) quota[kind] = kFavoriteSynthesisHomeQuota;
    for (VirtualFavorite& f : sorted) {
      const auto left = quota.find(favoriteKind(f.type));
      // Kinds that were not asked for have no quota entry and are skipped just like kinds whose
      // quota is used up. An empty kind list therefore selects nothing.
      if (left == quota.end() || left->second == 0) continue;
      --left->second;
      selected.push_back(std::move(f));
    }
  } else if (scope) {
    for (const VirtualFavorite& f : list.virtualFavorites) {
      if (favoriteKind(f.type) == *scope) selected.push_back(f);
    }
  } else {
    selected = list.virtualFavorites;
  }
  return selected;
}

// Live favourites kept as channels, for the scopes that show live channels.
std::vector<Channel> legacyLiveFavorites(const FavoritesList& list,
                                         const std::optional<std::string>& scope,
                                         const std::optional<std::vector<std::string>>& kinds) {
  // Dereferences kinds without a test, so it may be called only after kinds has been found
  // present, as the condition below does.
  const auto wanted = [&](const std::string& kind) {
    return std::find(kinds->begin(), kinds->end(), kind) != kinds->end();
  };
  std::vector<Channel> legacy;
  if (!scope || *scope == "live" || (kinds && wanted("live"))) {
    for (const Channel& c : list.channels) {
      // A source id is required because the row is later looked up by source and local reference.
      if (c.type == "live" && !c.sourceId.empty()) legacy.push_back(c);
    }
    if (kinds) {
      // A missing position counts as 0. The cut below keeps the first entries, so the sort has to
      // come before it.
      std::stable_sort(legacy.begin(), legacy.end(), [](const Channel& a, const Channel& b) {
        return a.favoritePosition.value_or(0) < b.favoritePosition.value_or(0);
      });
      if (legacy.size() > kFavoriteSynthesisHomeQuota) legacy.resize(kFavoriteSynthesisHomeQuota);
    }
  }
  return legacy;
}

// What the live favourites are filtered and merged by.
QCoro::Task<void> readLiveFilters(state::Ref& ref, LiveContext& live) {
  // Both watches are placed before the first wait, so the two reads do not wait for each other.
  auto hiding = ref.watch(hiddenChannelIdsProvider.future());
  auto separating = ref.watch(separateLiveChannelsProvider.future());
  try {
    const IdSetRef hidden = co_await std::move(hiding);
    if (hidden) live.hiddenIds = *hidden;
  } catch (const std::exception&) {
    // Failing to read the hidden ids only means that nothing is filtered. The other settings are
    // not caught here, and their failure ends the whole synthesis.
    live.hiddenIds.clear();
  }
  live.separate = co_await std::move(separating);
  // Merging has no meaning when channels are kept apart, so the setting and the source list are
  // asked for only when they are needed.
  if (!live.separate) {
    auto merging = ref.watch(liveAutoMergeProvider.future());
    live.autoMerge = co_await std::move(merging);
    if (live.autoMerge) {
      auto listing = ref.watch(profileLiveSourceIdsProvider.future());
      live.liveSourceIds = co_await std::move(listing);
    }
  }
}

QCoro::Task<void> addSourceRefFavorites(LocalChannelRepository& channels, LiveContext& live,
                                        std::vector<Channel>& out,
                                        const std::vector<VirtualFavorite>& bySource) {
  // The try stands inside the loop, so one failing lookup drops that favourite alone.
  for (const VirtualFavorite& f : bySource) {
    try {
      // Both dereferences rely on the caller having put only favourites with
      // hasSourceRefIdentity() in this list.
      auto finding = channels.findByLocalRef(*f.sourceId, *f.sourceLocalRef, f.type);
      const std::optional<LocalChannel> row = co_await std::move(finding);
      if (!row) continue;
      // The stored row's type decides, not the favourite's: live rows go through grouping, others
      // become a plain card.
      if (row->type == "live") {
        auto adding = addLiveFavorite(live, out, *row, f.position, f.id);
        co_await std::move(adding);
      } else {
        Channel c = channelFromLocal(*row);
        c.favoritePosition = f.position;
        out.push_back(std::move(c));
      }
    } catch (const std::exception& e) {
      qCDebug(lcFavorites).noquote() << "[favorites] source favourite skipped:" << e.what();
    }
  }
}

QCoro::Task<void> addAddonLiveFavorites(state::Ref& ref, std::vector<Channel>& out,
                                        const std::vector<VirtualFavorite>& addon) {
  // One try covers all add-on favourites because they depend on the same channel map. If it fails,
  // cards already appended stay in out.
  try {
    auto reading = ref.watch(stremioLiveChannelsByIdentityProvider.future());
    const StremioLiveChannelsRef byIdentity = co_await std::move(reading);
    for (const VirtualFavorite& f : addon) {
      if (!byIdentity) break;
      // The key pairs the prefixed add-on id with the content id, both guaranteed by
      // hasExtensionIdentity(). A channel not in the map is left out.
      const auto hit = byIdentity->find(
          {std::string(kAddonLiveSourcePrefix) + *f.extensionAddonId, *f.extensionContentId});
      if (hit == byIdentity->end()) continue;
      // A copy, since position and favourite id are set on it and the map's own entry must stay as
      // it is.
      Channel c = hit->second;
      c.favoritePosition = f.position;
      c.virtualFavoriteId = f.id;
      out.push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    qCDebug(lcFavorites).noquote() << "[favorites] add-on favourites skipped:" << e.what();
  }
}

}  // namespace

// Callers have to expect a throw on a detail that does not convert: resolveTmdbFavorites then asks
// the backend, and fetchTitleCard returns the bare card.
Channel channelFromDetailJson(const VirtualFavorite& favorite, const json& detail) {
  const JsonFields<json> f(detail, "title detail");
  VirtualFavoriteDetails details;
  details.title = f.optString("title");
  details.titleFr = f.optString("title_fr");
  details.posterUrl = f.optString("poster_url");
  details.posterUrlFr = f.optString("poster_url_fr");
  details.backdropUrl = f.optString("backdrop_url");
  details.backdropUrlFr = f.optString("backdrop_url_fr");
  details.overview = f.optString("overview");
  details.overviewFr = f.optString("overview_fr");
  details.rating = f.optNumber("rating");
  details.popularity = f.optNumber("tmdb_popularity");
  // Without a vote count the field stays unset instead of becoming 0.
  if (const auto votes = f.optNumber("tmdb_vote_count")) {
    details.voteCount = static_cast<int64_t>(*votes);
  }
  details.releaseDate = f.optString("release_date");
  return Channel::fromVirtualFavorite(favorite, details);
}

// None means "not a home scope", which differs from an empty list: "live" gives none and is then
// matched as a kind, while "home:" gives an empty list and shows nothing.
std::optional<std::vector<std::string>> favoriteScopeKinds(
    const std::optional<std::string>& scope) {
  if (!scope) return std::nullopt;
  if (*scope == "home") return std::vector<std::string>{"movie", "series", "live"};
  // 5 is the length of "home:", so "home:movie,live" passes "movie,live" on.
  if (scope->starts_with("home:")) return splitKinds(std::string_view(*scope).substr(5));
  return std::nullopt;
}

QCoro::Task<SynthesizedFavorites> synthesizeVirtualFavorites(state::Ref& ref,
                                                             std::optional<std::string> scope) {
  SynthesizedFavorites result;
  // Only the id and the kids age are selected from the profile, as nothing else of it is used
  // here.
  const std::optional<std::string> profileId =
      ref.watch(currentProfileProvider.select(currentProfileIdKey));
  const std::optional<int64_t> kidsAge =
      ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  const state::AsyncValue<FavoritesList> listValue = ref.watch(favoritesListStateProvider);
  if (!listValue.valueOrNull() || !profileId) co_return result;
  // A copy, so the favourites stay the same through all the waits below even if the provider's
  // list changes meanwhile.
  const FavoritesList list = *listValue.valueOrNull();

  const std::optional<std::vector<std::string>> kinds = favoriteScopeKinds(scope);
  std::vector<VirtualFavorite> selected = favoritesInScope(list, scope, kinds);
  std::vector<VirtualFavorite> tmdb;
  std::vector<VirtualFavorite> bySource;
  std::vector<VirtualFavorite> addon;
  for (VirtualFavorite& f : selected) {
    // The order of the tests is a priority: a favourite with a TMDB identity is treated as a title
    // even if it also has a source reference. One with no identity is dropped.
    if (f.hasTmdbIdentity()) {
      tmdb.push_back(std::move(f));
    } else if (f.hasSourceRefIdentity()) {
      bySource.push_back(std::move(f));
    } else if (f.hasExtensionIdentity()) {
      addon.push_back(std::move(f));
    }
  }
  const std::vector<Channel> legacy = legacyLiveFavorites(list, scope, kinds);
  // With nothing to show, the function ends before it touches the database or the sources.
  if (tmdb.empty() && bySource.empty() && addon.empty() && legacy.empty()) co_return result;

  state::ProviderContainer& container = ref.container();
  LiveContext live;
  live.db = ref.watch(appDatabaseProvider);
  std::set<std::string> active;
  {
    auto resolving = resolveActiveSourcesImmediately(container);
    for (const Source& s : co_await std::move(resolving)) active.insert(s.id);
  }
  // The live settings are read and watched only if a live card can come up. Otherwise LiveContext
  // keeps its defaults, and changes to those settings do not concern this result.
  const bool liveSourceFavorite =
      std::any_of(bySource.begin(), bySource.end(),
                  [](const VirtualFavorite& f) { return favoriteKind(f.type) == "live"; });
  if (!legacy.empty() || liveSourceFavorite) {
    auto reading = readLiveFilters(ref, live);
    co_await std::move(reading);
  }

  std::vector<Channel> out;
  if (!tmdb.empty()) {
    auto resolving = resolveTmdbFavorites(container, live.db, active, *profileId, std::move(tmdb));
    out = co_await std::move(resolving);
  }
  LocalChannelRepository channels(*live.db);
  {
    // Runs before the older live channels and shares their LiveContext. When both lead to the same
    // group, the card made here, which carries the favourite's id, is the one that stays.
    auto adding = addSourceRefFavorites(channels, live, out, bySource);
    co_await std::move(adding);
  }
  if (!addon.empty()) {
    auto adding = addAddonLiveFavorites(ref, out, addon);
    co_await std::move(adding);
  }
  for (const Channel& c : legacy) {
    try {
      std::optional<LocalChannel> row;
      // A channel can be known under several references; they are tried in order and the first one
      // with a row ends the search.
      for (const std::string& candidate : channelRefCandidates(c)) {
        auto finding = channels.findByLocalRef(c.sourceId, candidate, c.type);
        row = co_await std::move(finding);
        if (row) break;
      }
      if (!row) continue;
      // Recorded as soon as a row is found, because a channel whose group already has a card adds
      // none of its own and yet is represented by that card.
      result.coveredLegacyLiveIds.insert(c.id);
      auto adding = addLiveFavorite(live, out, *row, c.favoritePosition.value_or(0), std::nullopt);
      co_await std::move(adding);
    } catch (const std::exception& e) {
      qCDebug(lcFavorites).noquote() << "[favorites] live favourite skipped:" << e.what();
    }
  }
  {
    std::shared_ptr<LocalEpgRepository> epg = ref.read(localEpgRepositoryProvider);
    // Takes the finished list from all the steps and gives it back, so guide data is added in a
    // single pass.
    auto guiding = hydrateLiveEpgChannels(std::move(out), *epg, ref.clock());
    out = co_await std::move(guiding);
  }
  // Applied after all the steps so that no card bypasses it. The covered ids are not filtered: a
  // channel removed here still counts as covered.
  result.channels = applyFavoritesKidsFilter(kidsAge, std::move(out));
  co_return result;
}

std::vector<Channel> availableSynthesizedFavorites(state::Ref& ref, std::vector<Channel> channels) {
  // The watch comes first in the condition, so the dependency is registered for an empty list too.
  if (!ref.watch(hasStreamProvidingAddonProvider) || channels.empty()) return channels;
  for (Channel& c : channels) {
    // Without a stream-providing add-on the ids stay as they are. With one, an id starting with
    // "coming_soon_" on a card with TMDB id 42 becomes "tmdb:42"; a card lacking a TMDB id keeps
    // its old one.
    if (c.id.starts_with("coming_soon_") && c.tmdbId) c.id = "tmdb:" + std::to_string(*c.tmdbId);
  }
  return channels;
}

// Reads the unscoped run, so it covers the older live favourites of the whole list and not just a
// home selection. Until there is a value the set is empty.
const state::Provider<std::set<std::string>> shadowedLiveFavoriteIdsProvider(
    [](state::Ref& ref) {
      const state::AsyncValue<SynthesizedFavorites> value =
          ref.watch(synthesizedVirtualFavoritesAsyncProvider(std::nullopt));
      if (const auto& result = value.valueOrNull()) return result->coveredLegacyLiveIds;
      return std::set<std::string>{};
    },
    state::ProviderOptions{}.named("shadowedLiveFavoriteIdsProvider"));

const state::Provider<ChannelListRef> synthesizedVirtualFavoritesProvider(
    [](state::Ref& ref) -> ChannelListRef {
      const state::AsyncValue<SynthesizedFavorites> value =
          ref.watch(synthesizedVirtualFavoritesAsyncProvider(std::nullopt));
      const auto& result = value.valueOrNull();
      // Publishes a new immutable list each time it is computed, empty as long as the synthesis
      // has no value, so readers need no separate case for loading or failure.
      return std::make_shared<const std::vector<Channel>>(
          availableSynthesizedFavorites(ref, result ? result->channels : std::vector<Channel>{}));
    },
    state::ProviderOptions{}.named("synthesizedVirtualFavoritesProvider"));

}  // namespace ombrix
