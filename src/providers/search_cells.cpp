/*
 * Runs one query against the local films and series, the local live channels, the Stremio add-ons
 * and the backend, and merges the answers into one list. Each of these legs stores its results in
 * SearchNotifier and calls recompute, which derives the shown state from all of them. A query
 * starts a new version, and a leg that finds its version outdated after a wait drops its answer.
 * Actor searches skip the merge and write the state directly. RecentSearchesNotifier keeps the
 * recent terms of one profile and sends its storage work through a queue, so that reads and writes
 * keep their order.
 */
#include "providers/search_cells.h"

#include <algorithm>
#include <exception>
#include <map>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/preferences/token_storage.h"
#include "core/search/search_availability.h"
#include "core/search/search_results.h"
#include "data/local/channel_from_local.h"
#include "models/stremio_live_ids.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

const state::Provider<std::shared_ptr<LocalCatalogueSearchRepository>>
    localCatalogueSearchRepositoryProvider(
        [](state::Ref& ref) {
          // The database is watched, so a new database object leads to a new repository.
          return std::make_shared<LocalCatalogueSearchRepository>(*ref.watch(appDatabaseProvider));
        },
        state::ProviderOptions{}.named("localCatalogueSearchRepositoryProvider"));

const state::NotifierProvider<SearchNotifier> searchProvider(
    state::ProviderOptions{}.named("searchProvider"));

const state::NotifierProvider<RecentSearchesNotifier> recentSearchesProvider(
    state::ProviderOptions{}.named("recentSearchesProvider"));

namespace {

// A leg's page: the first (offset 0) replaces what the leg showed, a later
// one extends it.
void takePage(std::vector<Channel>& shown, std::vector<Channel> page, int64_t offset) {
  if (offset == 0) {
    shown = std::move(page);
  } else {
    // The offset is not used as a position: the page goes to the end, whatever its offset. Pages
    // of one leg must therefore arrive one after the other.
    shown.insert(shown.end(), std::make_move_iterator(page.begin()),
                 std::make_move_iterator(page.end()));
  }
}

using nlohmann::json;

void searchLog(const std::string& message) { AppLogger::instance().warning("search", message); }

// Stores a profile's recent terms; none clears them.
QCoro::Task<void> storeRecentSearches(std::string profileId,
                                      std::optional<std::vector<std::string>> terms) {
  // A list that is present but empty is saved, not cleared. Removing the last term takes this
  // path; only clear() passes no list.
  if (terms) {
    auto saving = TokenStorage::saveRecentSearches(profileId, *terms);
    co_await std::move(saving);
  } else {
    auto clearing = TokenStorage::clearRecentSearches(profileId);
    co_await std::move(clearing);
  }
}

// Strips ASCII white space at both ends: for "  a b " first is 2 and last is 4, so three
// characters from index 2 remain, "a b". Text of white space alone gives an empty string, which
// the callers treat as no query.
std::string searchTrimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return text.substr(first, last - first + 1);
}

// Counts the bytes that do not continue a UTF-8 character (continuation bytes look like 10xxxxxx).
// "é" has two bytes but counts as one, so it stays below the two characters an actor search needs.
size_t searchCodePoints(const std::string& text) {
  size_t n = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

// Changes A to Z and leaves other bytes alone, which keeps UTF-8 text intact. "É" and "é"
// therefore remain different when names are compared.
std::string searchAsciiLowered(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// Rethrows the stored exception to learn its type, so the pointer must not be null; callers test
// that first. Cancellation can show up as an HTTP failure of that kind or as a CancelledException.
bool searchCancelled(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& e) {
    return e.kind() == http::HttpErrorKind::cancelled;
  } catch (const CancelledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

// "[search] <leg> failed: " for a failed request, "[search] <leg> error: "
// for anything else.
void searchLogLegFailure(const std::string& leg, const std::exception_ptr& failure) {
  // Handlers are tried in order, so the request failure is tested before the general exception.
  // The pointer must not be null here either.
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& e) {
    searchLog("[search] " + leg + " failed: " + e.what());
  } catch (const std::exception& e) {
    searchLog("[search] " + leg + " error: " + e.what());
  } catch (...) {
    searchLog("[search] " + leg + " error: unknown");
  }
}

// A missing or null "items" means no results, while a wrong shape throws and makes the leg fail.
// Single entries are treated more leniently: a list of one object and one number gives one
// channel.
std::vector<Channel> searchAnswerItems(const json& answer) {
  std::vector<Channel> items;
  if (!answer.is_object()) throw TypeError("search answer is not an object");
  const auto it = answer.find("items");
  if (it == answer.end() || it->is_null()) return items;
  if (!it->is_array()) throw TypeError("search answer \"items\" is not a list");
  items.reserve(it->size());
  for (const json& item : *it)
    if (item.is_object()) items.push_back(searchItemToChannel(item));
  return items;
}

// Follows the same rules as searchAnswerItems, for "actors". Both the general and the actor
// request read their answers with it.
std::vector<ActorSearchResult> searchAnswerActors(const json& answer) {
  std::vector<ActorSearchResult> actors;
  if (!answer.is_object()) throw TypeError("search answer is not an object");
  const auto it = answer.find("actors");
  if (it == answer.end() || it->is_null()) return actors;
  if (!it->is_array()) throw TypeError("search answer \"actors\" is not a list");
  for (const json& person : *it)
    if (person.is_object()) actors.push_back(ActorSearchResult::fromJson(person));
  return actors;
}

// The add-on leg's collection: items in order of arrival, first key wins.
struct SearchAddonCollect {
  std::vector<Channel> results;
  // Holds the keys already taken. It is shared by all catalogues of one search, so a repeat is
  // dropped even when it comes from another catalogue.
  std::unordered_set<std::string> seen;
  // One failing catalogue sets this for the whole leg; what the other catalogues found is kept.
  bool failed = false;

  void addMeta(const StremioMetaPreview& item, const std::string& addonId,
               const std::string& type) {
    if (item.id.empty()) return;
    Channel channel = stremioSearchChannel(item, addonId, type);
    // Live ids are made distinct per add-on: id "5" from add-ons "a" and "b" gives "live:a:5" and
    // "live:b:5", and both stay. Other types use the channel id, so equal ids collapse to the
    // first arrival.
    std::string key =
        isStremioLiveCatalogType(type) ? "live:" + addonId + ":" + item.id : channel.id;
    if (seen.insert(std::move(key)).second) results.push_back(std::move(channel));
  }
};

// Asks one catalogue of one add-on. It catches standard exceptions itself, so a failing catalogue
// does not stop the caller from awaiting the remaining ones.
QCoro::Task<void> searchAddonCatalogue(std::shared_ptr<StremioAddonClient> client,
                                       std::shared_ptr<SearchAddonCollect> collect,
                                       std::string transportUrl, std::string addonId,
                                       std::string addonName, std::string type,
                                       std::string catalogueId, std::string query) {
  try {
    StremioCatalogExtras extras;
    extras.search = query;
    // The type and the catalogue id are not moved, because they are needed again for the results
    // and the log message.
    auto fetching =
        client->fetchCatalog(std::move(transportUrl), type, catalogueId, std::move(extras));
    const StremioCatalogResponse answer = co_await std::move(fetching);
    for (const StremioMetaPreview& item : answer.metas) collect->addMeta(item, addonId, type);
  } catch (const std::exception& e) {
    collect->failed = true;
    searchLog("[search] stremio " + addonName + "/" + catalogueId + " failed: " + e.what());
  }
}

// Serves catalogues that declare no search: it filters the previews of the catalogue's rails by
// name. The caller must pass the query already lowered, since only the names are lowered here;
// "news" then matches "World News".
QCoro::Task<void> searchCachedRails(state::ContainerHandle handle,
                                    std::shared_ptr<SearchAddonCollect> collect,
                                    std::string addonId, std::string type, std::string catalogueId,
                                    std::string lowered) {
  try {
    state::ProviderContainer& container = handle.get();
    auto reading = container.read(stremioCatalogsProvider(type).future());
    const std::vector<StremioCatalogRail> rails = co_await std::move(reading);
    for (const StremioCatalogRail& rail : rails) {
      // The provider returns the rails of a whole type, so those of other add-ons and catalogues
      // are skipped.
      if (rail.addonId != addonId || rail.catalogId != catalogueId) continue;
      for (const StremioMetaPreview& item : rail.previews)
        if (searchAsciiLowered(item.name).find(lowered) != std::string::npos)
          collect->addMeta(item, addonId, type);
    }
  } catch (const std::exception&) {
    collect->failed = true;
  }
}

}  // namespace

// ---- SearchNotifier

SearchState SearchNotifier::build(state::Ref& ref) {
  // Only the profile id and the kids age are selected. A change to other profile data, such as its
  // name, does not rebuild the notifier and so does not throw away the current search.
  ref.watch(currentProfileProvider.select([](const state::AsyncValue<Profile>& p) {
    return std::pair(currentProfileIdKey(p), currentKidsAgeKey(p));
  }));
  // The callbacks below hold a weak pointer, so they do not keep the notifier alive.
  std::weak_ptr<SearchNotifier> weak = weak_from_this();
  ref.listen(
      separateLiveChannelsProvider.select(
          [](const state::AsyncValue<bool>& v) { return v.valueOrNull(); }),
      [weak](const std::optional<bool>* previous, const std::optional<bool>& next) {
        auto self = weak.lock();
        // Reacts only to a change between two known values, such as true to false. The step from
        // unknown to known is ignored, because the first live page resolves the setting by itself.
        if (!self || !self->mounted() || !previous || !*previous || !next || **previous == *next)
          return;
        // Without the live leg the setting does not affect the results, so no new search is
        // needed.
        if (!self->live_.enabled) return;
        const std::string query = self->state().query;
        if (searchTrimmed(query).empty()) return;
        detach(self->search(query), "search");
      });
  ref.onDispose([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The new version comes before the reset, so a leg still waiting finds itself outdated and
    // cannot refill the cleared fields.
    self->version_.begin();
    if (self->cancelToken_) self->cancelToken_->cancel("search disposed");
    self->resetLegs();
  });
  return SearchState{};
}

// Records a page that was read successfully. The offset advances by the entries read, not by the
// channels shown: if 50 were read and 42 remain after filtering, the next page starts at 50, so
// the 8 dropped ones are not read again.
void SearchNotifier::LocalLeg::take(std::vector<Channel> page, int64_t from, int64_t returned) {
  takePage(results, std::move(page), from);
  offset = from + returned;
  // A short page is the last one. A page that is exactly full leads to one more read, which may
  // come back empty.
  hasMore = returned >= LocalCatalogueSearchRepository::kPageSize;
}

// A failed first page leaves the leg empty, while a failed later page keeps what is already shown.
// Paging of this leg then stops until the next search.
void SearchNotifier::LocalLeg::fail(int64_t from) {
  if (from == 0) results.clear();
  failed = true;
  hasMore = false;
}

// Clears what one query has gathered. Callers start a new version first, so that older legs cannot
// write afterwards. The live grouping in separateLive_ is left alone, because the first live page
// sets it again.
void SearchNotifier::resetLegs() {
  serverResults_.clear();
  availableKeys_.clear();
  vod_ = live_ = LocalLeg{};
  stremioResults_.clear();
  serverHasMore_ = false;
  stremioDone_ = serverDone_ = false;
  serverEnabled_ = false;
  serverFailed_ = stremioFailed_ = false;
  loadingMore_ = false;
  pagedResults_.reset();
}

QCoro::Task<void> SearchNotifier::search(std::string query) {
  // Keeps the notifier alive while the coroutine waits. The other coroutines of the class do the
  // same.
  const auto self = shared_from_this();
  if (!mounted()) co_return;
  if (cancelToken_) cancelToken_->cancel("new query");
  // From here on, legs of the previous query are outdated, including local reads that the cancel
  // token does not reach.
  const int64_t v = version_.begin();
  const std::string trimmed = searchTrimmed(query);
  const std::optional<std::string> filter = state().typeFilter;
  const bool actors = filter == "actors";

  resetLegs();
  // An actor search needs two characters, other searches one. Otherwise a fresh state removes old
  // results but keeps the typed text and the filter.
  if (trimmed.empty() || (actors && searchCodePoints(trimmed) < 2)) {
    SearchState idle;
    idle.query = query;
    idle.typeFilter = filter;
    setState(std::move(idle));
    co_return;
  }
  // Without a filter every leg runs. "movie" or "series" leaves out the live leg, "live" leaves
  // out the local film leg and the server, and "actors" leaves only the actor request. The add-on
  // leg runs in all cases except "actors".
  serverEnabled_ = vod_.enabled = filter != "live" && !actors;
  live_.enabled = !filter || filter == "live";

  // Must come before the legs start: a QCoro task runs at once up to its first wait, so a fast leg
  // could publish results that this reset would then wipe out.
  setState(state().copyWith({.query = query,
                             .results = std::vector<Channel>{},
                             .actors = std::vector<ActorSearchResult>{},
                             .isLoading = true,
                             .isLoadingMore = false,
                             .isLoadingActors = actors,
                             .total = 0,
                             .hasMore = false,
                             .isLocalSearch = false,
                             .hasError = false}));

  if (vod_.enabled) {
    // Detached, so the local results appear without waiting for the server. The task returned by
    // search() therefore does not tell when all legs have finished.
    detach(runLocalVod(query, trimmed, v, filter, 0), "search");
  } else {
    // A leg that does not run counts as done; otherwise an empty result would stay in the loading
    // state for good.
    vod_.done = true;
  }
  if (live_.enabled) {
    detach(runLocalLive(query, trimmed, v, 0), "search");
  } else {
    live_.done = true;
  }
  if (actors) {
    // None of the merging legs runs for actors. runServerActors ends the loading state itself.
    stremioDone_ = true;
    vod_.done = live_.done = true;
    auto asking = runServerActors(query, trimmed, v);
    co_await std::move(asking);
  } else {
    detach(runStremioSearch(query, trimmed, v, filter), "search");
    if (serverEnabled_) {
      auto asking = runServer(query, trimmed, v, filter, 0);
      co_await std::move(asking);
    }
  }
}

// Fetches the next page of each leg that has more. It keeps the current version instead of
// starting one, because the pages belong to the same query.
QCoro::Task<void> SearchNotifier::loadMore() {
  const auto self = shared_from_this();
  // Only one round of paging runs at a time. A second call returns at once and does not wait for
  // the first.
  if (!mounted() || loadingMore_ || !(serverHasMore_ || vod_.hasMore || live_.hasMore)) co_return;
  const int64_t v = version_.current();
  const std::string query = state().query;
  const std::string trimmed = searchTrimmed(query);
  const std::optional<std::string> filter = state().typeFilter;
  // Taken once, at the first extra page, from what is shown at that moment. From then on recompute
  // combines new results with this list.
  if (!pagedResults_) pagedResults_ = state().results;
  loadingMore_ = true;
  setState(state().copyWith({.isLoadingMore = true}));

  // The tasks are created before the first is awaited, so the legs overlap. The optionals stay
  // empty for legs with nothing more to fetch.
  std::optional<QCoro::Task<void>> server, vod, live;
  if (serverHasMore_ && serverEnabled_)
    server.emplace(
        runServer(query, trimmed, v, filter, static_cast<int64_t>(serverResults_.size())));
  if (vod_.hasMore && vod_.enabled)
    vod.emplace(runLocalVod(query, trimmed, v, filter, vod_.offset));
  if (live_.hasMore && live_.enabled) live.emplace(runLocalLive(query, trimmed, v, live_.offset));
  if (server) co_await std::move(*server);
  if (vod) co_await std::move(*vod);
  if (live) co_await std::move(*live);
  // If a new search began meanwhile, resetLegs has already cleared loadingMore_; clearing it here
  // could release a later round of paging that is still running.
  if (!current(v)) co_return;
  loadingMore_ = false;
  setState(state().copyWith({.isLoadingMore = false}));
}

// Also drops the type filter, unlike a search for an empty query, which keeps it.
void SearchNotifier::clear() {
  if (!mounted()) return;
  if (cancelToken_) cancelToken_->cancel("cleared");
  version_.begin();
  resetLegs();
  setState(SearchState{});
}

QCoro::Task<void> SearchNotifier::setTypeFilter(std::optional<std::string> filter) {
  const auto self = shared_from_this();
  if (!mounted()) co_return;
  // The filter must be in the state before search() runs, since search() reads it from there. It
  // is wrapped in a function so that "no filter" can be told apart from a field left unchanged.
  setState(state().copyWith({.typeFilter = [filter] { return filter; }}));
  const std::string query = state().query;
  // Without a query only the choice is stored; the next search picks it up.
  if (searchTrimmed(query).empty()) co_return;
  auto searching = search(query);
  co_await std::move(searching);
}

// Uses the add-on list as it is now, without waiting. Until the list has loaded the set is empty;
// each recompute asks again, so add-ons loaded later count from then on.
std::set<std::string> SearchNotifier::streamedTypes() {
  std::set<std::string> types;
  if (!mounted()) return types;
  const state::AsyncValue<std::vector<StremioAddonEntry>> value = ref().read(stremioAddonsProvider);
  const auto& addons = value.valueOrNull();
  if (!addons) return types;
  for (const char* type : {"movie", "series"})
    if (addonStreamsType(*addons, type)) types.insert(type);
  return types;
}

QCoro::Task<void> SearchNotifier::runLocalVod(std::string query, std::string trimmed,
                                              int64_t version, std::optional<std::string> filter,
                                              int64_t offset) {
  return runLocalLeg(&SearchNotifier::vod_, "VOD", std::move(query), version, offset,
                     readVodPage(std::move(trimmed), version, std::move(filter), offset));
}

QCoro::Task<void> SearchNotifier::runLocalLive(std::string query, std::string trimmed,
                                               int64_t version, int64_t offset) {
  return runLocalLeg(&SearchNotifier::live_, "live", std::move(query), version, offset,
                     readLivePage(std::move(trimmed), version, offset));
}

// Shared ending of both local legs; the member pointer says which one is updated. The reading task
// passed in has already started.
QCoro::Task<void> SearchNotifier::runLocalLeg(LocalLeg SearchNotifier::*leg, const char* what,
                                              std::string query, int64_t version, int64_t offset,
                                              QCoro::Task<std::optional<LocalPage>> reading) {
  const auto self = shared_from_this();
  try {
    std::optional<LocalPage> page = co_await std::move(reading);
    // No page means that the query was overtaken during the read, so nothing is stored or
    // published.
    if (!page) co_return;
    (this->*leg).take(std::move(page->entries), offset, page->returned);
  } catch (const std::exception& e) {
    searchLog(std::string("[search] local ") + what + " failed: " + e.what());
    if (current(version)) (this->*leg).fail(offset);
  }
  // Reached after success and after failure alike, so a failed leg also counts as done and its
  // error becomes visible.
  if (!current(version)) co_return;
  (this->*leg).done = true;
  recompute(query, version);
}

// Reads one page of films and series, removes what must not be shown and groups the variants of a
// title. It returns nothing when the query has been overtaken.
QCoro::Task<std::optional<SearchNotifier::LocalPage>> SearchNotifier::readVodPage(
    std::string trimmed, int64_t version, std::optional<std::string> filter, int64_t offset) {
  const auto self = shared_from_this();
  state::ProviderContainer& container = ref().container();
  const std::optional<int64_t> kidsAge = currentKidsAge(ref());
  auto repo = ref().read(localCatalogueSearchRepositoryProvider);
  // Both reads are started before either is awaited, so they overlap.
  auto resolving = profileSourceIds(container);
  auto hiding = readHiddenChannelIdsOrEmpty(container);
  std::vector<std::string> sourceIds = co_await std::move(resolving);
  const IdSetRef hidden = co_await std::move(hiding);
  if (!current(version)) co_return std::nullopt;
  auto searching = repo->searchByName(kidsAge, offset, trimmed, std::move(sourceIds), filter);
  std::vector<LocalChannel> rows = co_await std::move(searching);
  if (!current(version)) co_return std::nullopt;
  // Counted before rows are removed, because the next offset must follow the repository's rows and
  // not the visible ones.
  const auto returned = static_cast<int64_t>(rows.size());
  std::erase_if(rows, [&](const LocalChannel& row) {
    // Without a filter, live rows are dropped here because the live leg delivers them; keeping
    // them would bring the same channels in twice.
    return (hidden && hidden->contains(row.id)) || (!filter && row.type == "live");
  });
  std::vector<Channel> page;
  // Grouping works on the rows of this page alone. The count tells how many rows stand behind the
  // channel that is shown.
  for (auto& [row, count] : groupVodSearchRows(rows)) {
    Channel channel = channelFromLocal(row);
    channel.qualityVariantCount = count;
    page.push_back(std::move(channel));
  }
  co_return LocalPage{std::move(page), returned};
}

QCoro::Task<std::optional<SearchNotifier::LocalPage>> SearchNotifier::readLivePage(
    std::string trimmed, int64_t version, int64_t offset) {
  const auto self = shared_from_this();
  state::ProviderContainer& container = ref().container();
  // The setting is resolved for the first page and kept for later ones. The offset counts groups,
  // so a different grouping halfway would make pages overlap or leave gaps.
  if (offset == 0) {
    bool separate = false;
    const state::AsyncValue<bool> known = ref().read(separateLiveChannelsProvider);
    if (known.valueOrNull()) {
      separate = *known.valueOrNull();
    } else {
      try {
        auto reading = container.read(separateLiveChannelsProvider.future());
        separate = co_await std::move(reading);
      } catch (const std::exception&) {
        // If the setting cannot be read, the search goes on with the variants grouped.
        separate = false;
      }
    }
    // Checked before the member is written, so an outdated search cannot change the grouping of
    // the current one.
    if (!current(version)) co_return std::nullopt;
    separateLive_ = separate;
  }
  const bool separate = separateLive_;
  auto repo = ref().read(localCatalogueSearchRepositoryProvider);
  auto epg = ref().read(localEpgRepositoryProvider);
  Clock& clock = ref().clock();
  auto resolving = profileSourceIds(container);
  auto hiding = readHiddenChannelIdsOrEmpty(container);
  std::vector<std::string> sourceIds = co_await std::move(resolving);
  const IdSetRef hidden = co_await std::move(hiding);
  if (!current(version)) co_return std::nullopt;
  // The first argument asks for grouping, hence the negation of the setting.
  auto searching = repo->searchLiveGroupedByName(!separate, offset, trimmed, std::move(sourceIds));
  const std::vector<LiveCategoryGroup> groups = co_await std::move(searching);
  if (!current(version)) co_return std::nullopt;
  std::vector<Channel> page;
  for (const LiveCategoryGroup& group : groups) {
    // A group is hidden by the id of the channel that represents it.
    if (hidden && hidden->contains(group.channel.id)) continue;
    Channel channel = channelFromLocal(group.channel, separate);
    channel.qualityVariantCount = group.variantCount;
    page.push_back(std::move(channel));
  }
  // Adds guide data to the channels that are left, so no guide work is spent on hidden ones.
  auto hydrating = hydrateLiveEpgChannels(std::move(page), *epg, clock);
  page = co_await std::move(hydrating);
  if (!current(version)) co_return std::nullopt;
  // The number of groups read, hidden ones included, for the same reason as in readVodPage: the
  // offset must match what the repository counted.
  co_return LocalPage{std::move(page), static_cast<int64_t>(groups.size())};
}

// Searches the matching catalogues of each add-on. Catalogues report their failures through the
// shared collection; the outer handler covers failures before that, such as an add-on list that
// cannot be read.
QCoro::Task<void> SearchNotifier::runStremioSearch(std::string query, std::string trimmed,
                                                   int64_t version,
                                                   std::optional<std::string> filter) {
  const auto self = shared_from_this();
  try {
    state::ProviderContainer& container = ref().container();
    const state::ContainerHandle handle = state::ContainerHandle::of(container);
    // A kids profile searches no add-on (its add-on list is empty as well).
    const bool kids = currentKidsAge(ref()).has_value();
    auto reading = container.read(stremioAddonsProvider.future());
    std::vector<StremioAddonEntry> addons = co_await std::move(reading);
    if (!current(version)) co_return;
    if (kids) addons.clear();
    auto collect = std::make_shared<SearchAddonCollect>();
    // Without add-ons the leg still goes on to its end, where it is marked as done.
    if (!addons.empty()) {
      auto client = ref().read(stremioAddonClientProvider);
      const std::string lowered = searchAsciiLowered(trimmed);
      std::vector<QCoro::Task<void>> pending;
      for (const StremioAddonEntry& addon : addons) {
        const StremioManifest& manifest = addon.manifest;
        if (manifest.collectionsOnly()) continue;
        for (const std::string& type : stremioSearchTypes(filter)) {
          if (!manifest.providesCatalog(type)) continue;
          // A live catalogue is skipped when its add-on declares no stream resource, as the add-on
          // then offers no streams for those channels.
          if (isStremioLiveCatalogType(type) && !manifest.hasResource("stream")) continue;
          for (const StremioCatalogRef& catalogue : manifest.catalogs) {
            if (catalogue.type != type) continue;
            // Whether the catalogue declares the "search" extra decides the route: the add-on is
            // asked, or its rails are filtered by name.
            const bool searchable =
                std::find(catalogue.extraNames.begin(), catalogue.extraNames.end(), "search") !=
                catalogue.extraNames.end();
            if (searchable) {
              pending.push_back(searchAddonCatalogue(client, collect, addon.transportUrl,
                                                     manifest.id, manifest.name, type, catalogue.id,
                                                     trimmed));
            } else {
              pending.push_back(
                  searchCachedRails(handle, collect, manifest.id, type, catalogue.id, lowered));
            }
          }
        }
      }
      // All requests are already running here. Awaiting them in list order does not set the order
      // of the results, which follows the arrival of the answers.
      for (QCoro::Task<void>& task : pending) co_await std::move(task);
      if (!current(version)) co_return;
    }
    // The results are stored even when a catalogue failed, so partial answers are shown together
    // with the error flag.
    stremioFailed_ = collect->failed;
    stremioResults_ = std::move(collect->results);
  } catch (const std::exception& e) {
    searchLog(std::string("[search] stremio leg failed: ") + e.what());
    if (current(version)) {
      stremioFailed_ = true;
      stremioResults_.clear();
    }
  }
  if (!current(version)) co_return;
  stremioDone_ = true;
  recompute(query, version);
}

// Asks the backend for one page, removes hidden titles and notes which titles can be played. The
// page is stored only at the end, so a failure on the way leaves earlier pages as they were.
QCoro::Task<void> SearchNotifier::runServer(std::string query, std::string trimmed, int64_t version,
                                            std::optional<std::string> filter, int64_t offset) {
  const auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    const CancelToken token;
    // The request gets the same token, so a new query, clear() or disposal can stop it through the
    // member.
    cancelToken_ = token;
    state::ProviderContainer& container = ref().container();
    std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
    auto channels = ref().read(localChannelRepositoryProvider);
    auto browse = ref().read(localCatalogueBrowseRepositoryProvider);
    auto profiling = container.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    if (!current(version)) co_return;
    http::QueryParams params{{"q", trimmed}};
    // Other filters send no type, and the backend then searches without this restriction.
    if (filter == "movie" || filter == "series") params.emplace_back("type", *filter);
    params.emplace_back("limit", std::to_string(kServerPageSize));
    params.emplace_back("offset", std::to_string(offset));
    http::HttpRequest request =
        http::HttpRequest::get("/profiles/" + profile.id + "/search_v3", std::move(params));
    request.cancelToken = token;
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(std::move(response));
    const json answer = co_await std::move(decoding);
    if (!current(version)) co_return;

    std::vector<Channel> items = searchAnswerItems(answer);
    // Actors are taken from the first page only and shown at once, before the waits below. An
    // empty list leaves the state untouched.
    if (offset == 0) {
      std::vector<ActorSearchResult> actors = searchAnswerActors(answer);
      if (!actors.empty())
        setState(state().copyWith({.actors = std::move(actors), .isLoadingActors = false}));
    }
    // An exception from this read makes the whole server leg fail, since it lies inside the same
    // try.
    auto hiding = container.read(hiddenChannelIdsProvider.future());
    const IdSetRef hidden = co_await std::move(hiding);
    if (!current(version)) co_return;
    if (hidden && !hidden->empty() && !items.empty()) {
      // The hidden ids belong to local channels, while the server's items are matched by key, so
      // the ids are translated first.
      auto keying = hiddenTmdbKeys(channels, *hidden);
      const std::set<std::string> hiddenKeys = co_await std::move(keying);
      if (!current(version)) co_return;
      items = withoutTmdbKeys(std::move(items), hiddenKeys);
    }
    if (!items.empty()) {
      auto resolving = profileSourceIds(container);
      std::vector<std::string> sourceIds = co_await std::move(resolving);
      if (!current(version)) co_return;
      if (!sourceIds.empty()) {
        auto checking = availableTmdbKeys(browse, std::move(sourceIds), items, streamedTypes());
        const std::set<std::string> keys = co_await std::move(checking);
        if (!current(version)) co_return;
        // Keys add up over the pages. recompute filters the full server list, so it needs the keys
        // of earlier pages too.
        availableKeys_.insert(keys.begin(), keys.end());
      }
    }
    const auto more = answer.find("has_more");
    bool hasMore = static_cast<int64_t>(items.size()) >= kServerPageSize;
    // When the answer carries "has_more", it overrides the comparison with the page size. A null
    // or any other value that is not a boolean throws and fails the leg.
    if (more != answer.end()) {
      if (!more->is_boolean()) throw TypeError("search answer \"has_more\" is not a bool");
      hasMore = more->get<bool>();
    }
    takePage(serverResults_, std::move(items), offset);
    serverHasMore_ = hasMore;
  } catch (...) {
    failure = std::current_exception();
  }
  // A cancelled request is neither logged nor shown as an error.
  if (failure && !searchCancelled(failure)) {
    searchLogLegFailure("server", failure);
    if (current(version)) {
      // As with the local legs, a failed later page keeps the results already shown.
      if (offset == 0) serverResults_.clear();
      serverFailed_ = true;
      serverHasMore_ = false;
    }
  }
  if (!current(version)) co_return;
  serverDone_ = true;
  recompute(query, version);
}

// The actor search has no other legs and no paging, so it sets the final state itself and does not
// go through recompute.
QCoro::Task<void> SearchNotifier::runServerActors(std::string query, std::string trimmed,
                                                  int64_t version) {
  const auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    const CancelToken token;
    cancelToken_ = token;
    std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
    auto profiling = ref().container().read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    if (!current(version)) co_return;
    http::HttpRequest request =
        http::HttpRequest::get("/profiles/" + profile.id + "/search/actors", {{"q", trimmed}});
    request.cancelToken = token;
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(std::move(response));
    const json answer = co_await std::move(decoding);
    if (!current(version)) co_return;
    std::vector<ActorSearchResult> actors = searchAnswerActors(answer);
    setState(state().copyWith({.query = query,
                               .actors = std::move(actors),
                               .isLoading = false,
                               .isLoadingActors = false,
                               .hasMore = false,
                               .isLocalSearch = false,
                               .hasError = false}));
  } catch (...) {
    failure = std::current_exception();
  }
  // Success has already set the state. After a cancellation the state belongs to whoever
  // cancelled, so nothing is written.
  if (!failure || searchCancelled(failure)) co_return;
  searchLogLegFailure("actors server", failure);
  // Comes after the log call, so the failure of an outdated request is still logged but no longer
  // changes the state.
  if (!current(version)) co_return;
  setState(state().copyWith({.query = query,
                             .actors = std::vector<ActorSearchResult>{},
                             .isLoading = false,
                             .isLoadingActors = false,
                             .hasMore = false,
                             .isLocalSearch = false,
                             .hasError = true}));
}

// Builds the shown list anew from what every leg holds now, so the legs may finish in any order.
void SearchNotifier::recompute(const std::string& query, int64_t version) {
  if (!current(version)) return;
  std::vector<Channel> local;
  local.reserve(vod_.results.size() + live_.results.size());
  local.insert(local.end(), vod_.results.begin(), vod_.results.end());
  local.insert(local.end(), live_.results.begin(), live_.results.end());
  // The server's items are filtered at every call and not when they are stored, because the local
  // results and the add-on list may have changed since.
  const std::vector<Channel> shownServer = filterServerSearchResultsByAvailability(
      availableKeys_, streamedTypes(), local, serverResults_);
  // The local results go in first, then those of the add-ons, then the server's.
  std::vector<Channel> merged =
      mergeSearchResults(mergeSearchResults(local, stremioResults_), shownServer);
  // Once paging has begun, the new list is combined with the one shown before, and the outcome is
  // kept as the base for the next leg that reports.
  if (pagedResults_) {
    merged = appendSearchResults(merged, *pagedResults_);
    pagedResults_ = merged;
  }
  // The server is waited for only when it takes part; serverDone_ stays false for a "live" search.
  const bool done = vod_.done && live_.done && stremioDone_ && (!serverEnabled_ || serverDone_);
  // Both values are computed before the list is moved into the state. The total counts what is
  // shown, not what the backend may hold.
  const auto total = static_cast<int64_t>(merged.size());
  const bool empty = merged.empty();
  // Loading ends with the first result, even while other legs are still running; an empty list
  // keeps loading until all are done. An error can stand beside results, and the search counts as
  // local when the server failed but something else was found.
  setState(state().copyWith(
      {.query = query,
       .results = std::move(merged),
       .isLoading = empty && !done,
       .total = total,
       .hasMore = serverHasMore_ || vod_.hasMore || live_.hasMore,
       .isLocalSearch = serverEnabled_ && serverFailed_ && !empty,
       .hasError = serverFailed_ || vod_.failed || live_.failed || stremioFailed_}));
}

// ---- RecentSearchesNotifier

QCoro::Task<void> RecentSearchesNotifier::loadFor(std::string profileId) {
  const auto self = shared_from_this();
  // Calling this again for the profile already in scope does nothing, so it does not reread the
  // list.
  if (!mounted() || scope_ == profileId) co_return;
  scope_ = profileId;
  loading_ = true;
  // Marks older loads as outdated. If the profile changes from A to B before A's read has run, the
  // generation goes from 1 to 2; A's queued job compares its 1 with 2 and stops.
  const int64_t generation = ++loadGeneration_;
  // Empties the list at once, so the previous profile's terms are not visible during the read.
  setState({});
  std::weak_ptr<RecentSearchesNotifier> weak = self;
  // Queued, so the read comes after writes that were requested earlier and returns their result.
  auto loading = queue_.protect([weak, profileId, generation]() -> QCoro::Task<void> {
    auto n = weak.lock();
    if (!n || n->loadGeneration_ != generation) co_return;
    std::vector<std::string> stored;
    try {
      auto reading = TokenStorage::getRecentSearches(profileId);
      stored = co_await std::move(reading);
    } catch (const std::exception& e) {
      AppLogger::instance().warning("search", std::string("[recent] load failed: ") + e.what());
    }
    // Checked again, because the profile may have changed during the read. A failed read gets this
    // far too: loading ends with an empty list.
    if (n->loadGeneration_ != generation) co_return;
    n->loading_ = false;
    n->setState(std::move(stored));
  });
  co_await std::move(loading);
}

// Applies an edit to the list of one profile, which need not be the one shown. The edit returns
// the new list, or nothing to clear it.
QCoro::Task<void> RecentSearchesNotifier::change(std::string profileId, Edit edit) {
  const auto self = shared_from_this();
  std::weak_ptr<RecentSearchesNotifier> weak = self;
  if (showing(profileId)) {
    // The list is the profile's own: it changes at once, the write follows
    // every earlier one.
    std::optional<std::vector<std::string>> next = edit(state());
    setState(next ? *next : std::vector<std::string>{});
    // The lambda holds its own copies of the id and the list, so later changes to the state do not
    // alter what is written.
    auto storing =
        queue_.protect([profileId, next]() { return storeRecentSearches(profileId, next); });
    co_await std::move(storing);
    co_return;
  }
  // The profile's list is being read, or another profile is current: apply
  // the change to that profile's list once the earlier work is done.
  auto applying = queue_.protect([weak, profileId, edit]() -> QCoro::Task<void> {
    auto n = weak.lock();
    std::vector<std::string> base;
    // The load may have finished while this job was queued. The state then holds the current list
    // and no second read is needed.
    if (n && n->mounted() && n->showing(profileId)) {
      base = n->state();
    } else {
      auto reading = TokenStorage::getRecentSearches(profileId);
      // An exception here leaves the job before the write, so a list that could not be read is not
      // overwritten.
      base = co_await std::move(reading);
    }
    std::optional<std::vector<std::string>> next = edit(std::move(base));
    // Asked again after the read, since another profile may have come into view meanwhile; its
    // list must not be replaced.
    if (n && n->mounted() && n->showing(profileId))
      n->setState(next ? *next : std::vector<std::string>{});
    auto storing = storeRecentSearches(profileId, std::move(next));
    co_await std::move(storing);
  });
  co_await std::move(applying);
}

// Puts the term first and drops an equal earlier entry: adding "a" to "b", "a" gives "a", "b". The
// comparison is exact, so a different case makes a separate entry. Blank terms and calls before a
// profile is loaded are ignored.
QCoro::Task<void> RecentSearchesNotifier::add(std::string term) {
  const std::string trimmed = searchTrimmed(term);
  if (trimmed.empty() || !scope_) co_return;
  auto changing = change(*scope_, [trimmed](std::vector<std::string> list) {
    std::vector<std::string> next{trimmed};
    for (std::string& entry : list)
      if (entry != trimmed) next.push_back(std::move(entry));
    return std::optional(std::move(next));
  });
  co_await std::move(changing);
}

// Removes exact matches and does not trim the term. The list is saved even if nothing matched.
QCoro::Task<void> RecentSearchesNotifier::remove(std::string term) {
  if (!scope_) co_return;
  auto changing = change(*scope_, [term](std::vector<std::string> list) {
    std::erase(list, term);
    return std::optional(std::move(list));
  });
  co_await std::move(changing);
}

// Returning no list tells storeRecentSearches to clear the stored terms instead of saving an empty
// list.
QCoro::Task<void> RecentSearchesNotifier::clear() {
  if (!scope_) co_return;
  auto changing = change(*scope_, [](const std::vector<std::string>&) {
    return std::optional<std::vector<std::string>>();
  });
  co_await std::move(changing);
}

}  // namespace ombrix
