/*
 * Fills the paged browse grid of a channel type, the genre list and the recently added rail. A
 * page load takes one of three roads: live channels from the local database, the backend's
 * filtered browse when the filter narrows, or the local catalogue. The filtered road joins the
 * backend's titles to the profile's local rows, and turns to the add-on genre catalogues when the
 * backend fails or has no more for a genre. Cursor, totals and add-on offsets stay in the notifier
 * between pages, so pages must be loaded in order. A generation number, raised by each build and
 * refresh, lets a slower, older load notice that it has been overtaken.
 */
#include "providers/browse_cells.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "core/api/backend_client.h"
#include "core/epg/live_epg_hydrator.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/api_cells.h"
#include "providers/app_meta_swr.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/platform_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

void browseLog(const std::string& line) { AppLogger::instance().debug("browse", line); }

// The common fields of a grid item that stands for no source row.
Channel gridItem(std::string id, std::string name, std::string type) {
  return Channel{.id = std::move(id),
                 .sourceId = "",
                 .name = std::move(name),
                 .streamUrl = "",
                 .type = std::move(type),
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0, false)};
}

// A missing key, a null or a value of another type gives none instead of throwing, so one odd
// member does not cost the whole page.
std::optional<std::string> textMember(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<int64_t> intMember(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  // Strict about the type: 12 is taken, while 12.0 and "12" count as missing.
  if (it == item.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

std::optional<double> numberMember(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  // Takes whole numbers and fractions alike, so a rating sent as 7 reads as 7.0.
  if (it == item.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The browse requests that failed on the wire: no connection, a time-out or
// an error status. Anything else is a fault of this side and passed on.
bool isRequestError(const http::HttpException& e) {
  switch (e.kind()) {
    case http::HttpErrorKind::connectionTimeout:
    case http::HttpErrorKind::sendTimeout:
    case http::HttpErrorKind::receiveTimeout:
    case http::HttpErrorKind::badResponse:
    case http::HttpErrorKind::connectionError:
      return true;
    default:
      return false;
  }
}

// The profile's id and kids age: per-profile grids rebuild only when these change.
std::pair<std::optional<std::string>, std::optional<int64_t>> profileKeyOf(
    const state::AsyncValue<Profile>& profile) {
  const auto& value = profile.valueOrNull();
  if (!value) return {std::nullopt, std::nullopt};
  // -1 stands for a profile that is not a kids' one, which keeps it apart from a kids' profile of
  // any real age. A kids' profile with no age set has the same key as one set to the default age,
  // so writing the default down causes no rebuild.
  return {value->id, value->isKids ? value->kidsAge.value_or(kDefaultKidsAge) : -1};
}

// Turns the set into text so that the watch compares contents, not pointers: a reloaded set with
// the same ids leaves the grid alone. The set is sorted, so equal sets give equal text; no value,
// a null set and an empty set all read "[]".
std::string hiddenIdsText(const state::AsyncValue<IdSetRef>& hidden) {
  const auto& value = hidden.valueOrNull();
  if (!value || !*value) return "[]";
  return nlohmann::json(**value).dump();
}

// Only the members put in here can rebuild the grid; a change to another part of an add-on entry
// goes unnoticed. The list's order counts as well.
std::string addonsText(const state::AsyncValue<std::vector<StremioAddonEntry>>& addons) {
  nlohmann::json list = nlohmann::json::array();
  if (const auto& value = addons.valueOrNull()) {
    for (const StremioAddonEntry& a : *value) {
      list.push_back({{"id", a.id},
                      {"addonId", a.addonId},
                      {"url", a.transportUrl},
                      {"enabled", a.isEnabled},
                      {"priority", a.priorityOrder},
                      {"manifest",
                       {a.manifest.id, a.manifest.version, a.manifest.providesStream("movie"),
                        a.manifest.providesStream("series")}}});
    }
  }
  return list.dump();
}

// A filtered result: `total` when the backend gave one, else the items'.
BrowseResult countedResult(std::vector<Channel> channels, bool hasMore, int64_t total) {
  BrowseResult result;
  // The size is taken before the channels are moved away below. With 40 channels, a total of -1
  // reports 40 and a total of 900 reports 900.
  result.total = total < 0 ? int64_t(channels.size()) : total;
  result.channels = std::move(channels);
  result.hasMore = hasMore;
  return result;
}

// The add-on genre search's page as a filtered result.
BrowseResult addonResult(StremioGenreFilterResult found) {
  // The found channels are taken as the whole list: unlike on the backend's road, the earlier
  // pages' items are not put in front here.
  const bool more = found.hasMore;
  return countedResult(std::move(found.channels), more, -1);
}

std::vector<Channel> appended(std::vector<Channel> previous, std::vector<Channel> fresh) {
  previous.insert(previous.end(), std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
  return previous;
}

// The query of the filtered browse (type, page size, sort, the genre and the
// streaming provider by id, country and name when chosen) and its cursor:
// the page's own, then each next one; a cursor met again counts as none.
class FilteredQuery {
 public:
  // Builds the parameters that stay the same over all requests of one page load; only the cursor
  // changes afterwards.
  FilteredQuery(state::Ref& ref, const BrowseFilter& filter, const std::string& type,
                const std::optional<std::string>& cursor, bool unowned) {
    const std::string country = filter.country.value_or("US");
    params_ = {{"type", type},
               {"limit", std::to_string(BrowseNotifier::kPageSize)},
               {"sort", mapBrowseSortToV3(filter.sort)}};
    if (filter.genre) params_.emplace_back("genre", *filter.genre);
    if (filter.providerID) {
      params_.emplace_back("provider_id", std::to_string(*filter.providerID));
      params_.emplace_back("country", country);
      // Read without waiting: the provider's name is sent only if the platform list is already
      // loaded and holds the id. Otherwise the request goes out with id and country alone.
      const state::AsyncValue<std::vector<PlatformProvider>> platforms =
          ref.read(platformProvidersProvider(PlatformListKey{type, country}));
      if (const auto& list = platforms.valueOrNull()) {
        for (const PlatformProvider& p : *list) {
          if (p.id == *filter.providerID) {
            params_.emplace_back("provider", p.name);
            break;
          }
        }
      }
    }
    // An empty cursor is the stored sign for "no further page" and is not sent. A real one is
    // marked as used at once, so a backend that answers with the same cursor ends the listing.
    if (cursor && !cursor->empty()) {
      setCursor(*cursor);
      used_.insert(*cursor);
    }
    if (unowned) params_.emplace_back("include_unowned", "1");
  }

  const http::QueryParams& params() const { return params_; }
  // `next`, or none when it was met before.
  std::string unseen(std::string next) {
    // Guards the fetch loop against going round for ever: after the cursors "a" and "b", a second
    // "a" comes back as empty, which the callers read as the last page.
    if (!next.empty() && !used_.insert(next).second) next.clear();
    return next;
  }
  void setCursor(const std::string& cursor) {
    // The first call appends the parameter and later ones overwrite it, so a request carries one
    // cursor. The place is kept as an index because the list may still grow: with no genre or
    // provider the cursor sits at 3, behind type, limit and sort, and "include_unowned" may follow
    // it.
    if (!cursorAt_) {
      cursorAt_ = params_.size();
      params_.emplace_back("cursor", cursor);
    } else {
      params_[*cursorAt_].second = cursor;
    }
  }

 private:
  http::QueryParams params_;
  std::optional<size_t> cursorAt_;
  std::set<std::string> used_;
};

// One filtered page from the backend; none after a failure on the wire
// (logged) while the page is still wanted (`current`). Other failures, and
// any failure once the page is no longer wanted, propagate.
QCoro::Task<std::optional<nlohmann::json>> requestFilteredPage(BackendClient& client,
                                                               std::string path,
                                                               http::QueryParams query,
                                                               std::function<bool()> current) {
  try {
    auto sending = client.send(http::HttpRequest::get(path, query));
    const http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(response);
    // Awaited inside the try block, so an HTTP error raised while decoding is handled like one
    // raised while sending.
    co_return co_await std::move(decoding);
  } catch (const http::HttpException& e) {
    // Once a newer load has taken over, even a plain time-out is thrown on, which keeps the caller
    // from starting the add-on fallback for a grid nobody waits for.
    if (!isRequestError(e) || !current()) throw;
    browseLog(std::string("[browse] filtered fetch failed: ") + e.what());
  }
  co_return std::nullopt;
}

// One page of the filtered browse as the backend answered it.
struct FilteredPage {
  nlohmann::json items = nlohmann::json::array();
  std::string next;              // the next page's cursor; empty: none
  std::optional<int64_t> total;  // given and not negative
};

FilteredPage filteredPageOf(const nlohmann::json& answer) {
  FilteredPage page;
  // An answer that is not an object becomes an empty page without a cursor, which ends the
  // listing.
  if (!answer.is_object()) return page;
  if (answer.contains("items") && answer["items"].is_array()) page.items = answer["items"];
  page.next = textMember(answer, "next_cursor").value_or("");
  // Read as a number of any kind and cut to a whole one; a negative total is treated as not given.
  if (const auto total = numberMember(answer, "total"); total && *total >= 0) {
    page.total = int64_t(*total);
  }
  return page;
}

// The titles of a page that no source of the profile holds, as grid items
// of their own ("tmdb:<id>").
std::vector<Channel> unownedChannels(const nlohmann::json& items, const std::string& type) {
  std::vector<Channel> fresh;
  for (const auto& item : items) {
    const auto tmdbId = item.is_object() ? intMember(item, "tmdb_id") : std::nullopt;
    // Without a usable id there is nothing to build the grid id from, so the item is left out.
    if (!tmdbId || *tmdbId < 1) continue;
    const std::optional<std::string> title = textMember(item, "title");
    // An item with id 603 and no title becomes "tmdb:603" with the name "TMDB 603"; the title
    // member itself stays empty.
    Channel c = gridItem("tmdb:" + std::to_string(*tmdbId),
                         title.value_or("TMDB " + std::to_string(*tmdbId)), type);
    c.tmdbId = tmdbId;
    c.tmdbTitle.base = title;
    c.tmdbTitle.fr = textMember(item, "title_fr");
    c.tmdbPosterUrl.base = textMember(item, "poster_url");
    c.tmdbPosterUrl.fr = textMember(item, "poster_url_fr");
    c.tmdbYear = intMember(item, "year");
    c.tmdbRating = numberMember(item, "rating");
    c.isFromServerJson = true;
    fresh.push_back(std::move(c));
  }
  return fresh;
}

std::vector<int64_t> tmdbIdsOf(const nlohmann::json& items) {
  std::vector<int64_t> tmdbIds;
  for (const auto& item : items) {
    if (const auto id = item.is_object() ? intMember(item, "tmdb_id") : std::nullopt) {
      tmdbIds.push_back(*id);
    }
  }
  return tmdbIds;
}

void logFilteredPage(const std::string& type, int64_t page, size_t items, bool hasCursor) {
  browseLog("[browse] type=" + type + " filtered page=" + std::to_string(page) + " returned " +
            std::to_string(items) + " items hasCursor=" + (hasCursor ? "true" : "false"));
}

bool anyAddonStreams(const std::vector<StremioAddonEntry>& addons, const std::string& type) {
  return std::any_of(addons.begin(), addons.end(),
                     [&type](const auto& a) { return a.manifest.providesStream(type); });
}

// The profile's local rows of the titles `tmdbIds`, one per title.
QCoro::Task<std::vector<BrowseChannelRow>> ownedRows(state::Ref& ref,
                                                     const std::vector<std::string>& sourceIds,
                                                     std::vector<int64_t> tmdbIds,
                                                     const std::string& type) {
  // A page without ids needs no database query.
  if (tmdbIds.empty()) co_return std::vector<BrowseChannelRow>{};
  std::shared_ptr<LocalCatalogueBrowseRepository> browse =
      ref.read(localCatalogueBrowseRepositoryProvider);
  auto mapping = browse->browseByTmdbIds(sourceIds, std::move(tmdbIds), type);
  co_return co_await std::move(mapping);
}

// The titles of a page that the profile holds, each as its local row
// (`rows`, by TMDB id) with the backend's texts first; hidden rows left out.
std::vector<Channel> ownedChannels(const nlohmann::json& items,
                                   const std::vector<BrowseChannelRow>& rows,
                                   const std::set<std::string>& hiddenIds) {
  std::map<int64_t, const BrowseChannelRow*> rowByTmdb;
  for (const BrowseChannelRow& row : rows) {
    // The map points into `rows`, which must stay unchanged while it is used. If two rows share a
    // TMDB id, the first one stays.
    if (row.tmdbId) rowByTmdb.emplace(*row.tmdbId, &row);
  }
  std::vector<Channel> fresh;
  // Walking the backend's items, not the rows, keeps the backend's sort order in the grid.
  for (const auto& item : items) {
    const auto tmdbId = item.is_object() ? intMember(item, "tmdb_id") : std::nullopt;
    if (!tmdbId) continue;
    const auto found = rowByTmdb.find(*tmdbId);
    // Hidden ids are those of local rows, so the check can only be made after the title has been
    // matched to its row.
    if (found == rowByTmdb.end() || hiddenIds.count(found->second->id)) continue;
    const BrowseChannelRow& row = *found->second;
    const std::string title = textMember(item, "title").value_or(row.title);
    // The grid item takes the local row's id, unlike the "tmdb:" ids of titles without a source.
    Channel c = gridItem(row.id, title, row.type);
    c.tmdbId = tmdbId;
    c.tmdbTitle.base = title;
    c.tmdbTitle.fr = textMember(item, "title_fr");
    c.tmdbPosterUrl.base = textMember(item, "poster_url");
    // Each member falls back by itself: an item may show the backend's year beside the local
    // poster. The French texts have no local counterpart here and stay empty if the backend sends
    // none.
    if (!c.tmdbPosterUrl.base) c.tmdbPosterUrl.base = row.posterUrl;
    c.tmdbPosterUrl.fr = textMember(item, "poster_url_fr");
    c.tmdbYear = intMember(item, "year");
    if (!c.tmdbYear) c.tmdbYear = row.year;
    c.tmdbRating = numberMember(item, "rating");
    if (!c.tmdbRating) c.tmdbRating = row.rating;
    fresh.push_back(std::move(c));
  }
  return fresh;
}

}  // namespace

// Builds the grid item from the local row alone, so the French texts stay empty and the creation
// date is the filler set by `gridItem`.
Channel _browseRowToChannel(const BrowseChannelRow& row) {
  Channel c = gridItem(row.id, row.title, row.type);
  c.tmdbId = row.tmdbId;
  c.tmdbTitle.base = row.title;
  c.tmdbPosterUrl.base = row.posterUrl;
  c.tmdbRating = row.rating;
  c.tmdbYear = row.year;
  return c;
}

// Starts the grid over: resets all paging state, waits for the cells it depends on, begins to
// watch them, then loads the first page.
QCoro::Task<BrowseResult> BrowseNotifier::build(state::Ref& ref) {
  // Raised before the first wait, so that loads still under way from an earlier build or refresh
  // no longer match.
  ++generation_;
  // Only the live grid shows names that depend on this setting, so the other types are not rebuilt
  // by it.
  if (channelType_ == "live") ref.watch(separateLiveChannelsProvider);
  const std::optional<BrowseFilter> remembered = ref.watch(browseFilterCacheProvider(channelType_));
  filter_ = remembered.value_or(kDefaultBrowseFilter);
  // The grid's own type wins over whatever type the remembered filter carries.
  filter_.channelType = channelType_;
  // A cursor or offset kept from the former filter would make the new first page start in the
  // middle of the list.
  backendCursor_.reset();
  backendTotal_ = -1;
  localTotal_ = -1;
  addonOffset_ = 0;
  addonReleaseInfo_.clear();
  addonCatalogueOffsets_.clear();
  // Settled first, so that their first values do not rebuild the grid.
  try {
    // The three waits share one try block: when one fails, the ones after it are skipped and the
    // build goes on.
    auto profiling = ref.read(currentProfileProvider.future());
    co_await std::move(profiling);
    auto listingAddons = ref.read(stremioAddonsProvider.future());
    co_await std::move(listingAddons);
    auto hiding = ref.read(hiddenChannelIdsProvider.future());
    co_await std::move(hiding);
  } catch (...) {
    // The page load meets these failures again and answers for them.
  }
  // The selectors reduce each cell to the part that matters, so a reload that brings the same
  // contents does not throw the user back to page one.
  ref.watch(hiddenChannelIdsProvider.select(&hiddenIdsText));
  ref.watch(sourceSignatureProvider);
  ref.watch(stremioAddonsProvider.select(&addonsText));
  ref.watch(currentProfileProvider.select(&profileKeyOf));
  co_return co_await _fetchPage(1, {});
}

// Loads the first page again and puts the result or the failure into the state; a failed page load
// is not thrown to the caller.
QCoro::Task<void> BrowseNotifier::refresh() {
  const int64_t generation = ++generation_;
  backendCursor_.reset();
  setState(state::AsyncValue<BrowseResult>::loading());
  try {
    BrowseResult result = co_await _fetchPage(1, {});
    // A second refresh or a rebuild during the wait has raised the generation, and this result is
    // then dropped. `mounted` covers a grid closed in the meantime.
    if (mounted() && generation == generation_) setData(std::move(result));
  } catch (...) {
    if (mounted() && generation == generation_) {
      setState(state::AsyncValue<BrowseResult>::error(std::current_exception()));
    }
  }
}

// Loads the page after the last one and appends it. Calls made while one is working, before the
// first page is there, or after the last page do nothing.
QCoro::Task<void> BrowseNotifier::loadMore() {
  if (loadingMore_ || !mounted()) co_return;
  const std::optional<BrowseResult>& current = state().valueOrNull();
  if (!current || !current->hasMore) co_return;
  loadingMore_ = true;
  // Read but not raised: a refresh begun during the wait takes precedence over this page.
  const int64_t generation = generation_;
  const int64_t next = current->page + 1;
  // A copy, because the state may be replaced during the wait and `current` refers into it.
  // Nothing may use `current` after the first wait.
  std::vector<Channel> previous = current->channels;
  try {
    BrowseResult result = co_await _fetchPage(next, std::move(previous));
    // Cleared before the new state is set, so a listener that reacts by asking for the next page
    // is not turned away.
    loadingMore_ = false;
    if (mounted() && generation == generation_) setData(std::move(result));
  } catch (...) {
    loadingMore_ = false;
    if (mounted() && generation == generation_) {
      setState(state::AsyncValue<BrowseResult>::error(std::current_exception()));
    }
    // Unlike `refresh`, the failure also reaches the caller, even when the grid has moved on and
    // its state was left alone.
    throw;
  }
}

// Neither fails nor returns null, so the page loads can use the set without a check.
QCoro::Task<IdSetRef> BrowseNotifier::_hiddenChannelIds() {
  try {
    auto reading = ref().read(hiddenChannelIdsProvider.future());
    IdSetRef hidden = co_await std::move(reading);
    if (hidden) co_return hidden;
  } catch (...) {
    // Unreadable hidden ids count as none.
  }
  co_return std::make_shared<const std::set<std::string>>();
}

// Loads one page and returns the whole grid so far: `previous` followed by the new items.
QCoro::Task<BrowseResult> BrowseNotifier::_fetchPage(int64_t page, std::vector<Channel> previous) {
  const std::string type = filter_.channelType.value_or(channelType_);
  // Copied before the first wait, so the result names the filter that was set when this load
  // began.
  const BrowseFilter filter = filter_;
  IdSetRef hidden = co_await _hiddenChannelIds();
  std::vector<std::string> sourceIds = co_await profileSourceIds(ref().container());
  // Pages count from 1: page 1 starts at row 0, page 3 after two full pages.
  const int64_t offset = (page - 1) * kPageSize;
  state::Ref& r = ref();
  std::shared_ptr<AppDatabase> db = r.read(appDatabaseProvider);

  if (type == "live") {
    auto separating = r.read(separateLiveChannelsProvider.future());
    const bool rawNames = co_await std::move(separating);
    LocalLiveChannelRepository live(*db);
    auto reading = live.liveChannels(kPageSize, std::nullopt, offset, std::nullopt, sourceIds);
    const std::vector<LocalChannel> rows = co_await std::move(reading);
    browseLog("[browse] type=live page=" + std::to_string(page) + " fetched " +
              std::to_string(rows.size()) + " channels");
    std::vector<Channel> fresh;
    for (const LocalChannel& row : rows) {
      // Hidden channels are taken out after the query, so a page may add fewer items than it
      // fetched.
      if (!hidden->count(row.id)) fresh.push_back(channelFromLocal(row, rawNames));
    }
    std::shared_ptr<LocalEpgRepository> epg = ref().read(localEpgRepositoryProvider);
    // The repository is passed by reference; the local shared pointer keeps it alive through the
    // wait.
    auto hydrating = hydrateLiveEpgChannels(std::move(fresh), *epg, ref().clock());
    fresh = co_await std::move(hydrating);
    BrowseResult result;
    // Judged by the rows fetched, not by those shown, or a single hidden channel would end the
    // paging early. If the last page is exactly full, one more, empty page is fetched to find the
    // end.
    result.hasMore = int64_t(rows.size()) == kPageSize;
    result.channels = std::move(previous);
    result.channels.insert(result.channels.end(), std::make_move_iterator(fresh.begin()),
                           std::make_move_iterator(fresh.end()));
    // The number of live channels is unknown (-1) until the last page has come; then it is the
    // number of items in the grid.
    result.total = result.hasMore ? -1 : int64_t(result.channels.size());
    result.page = page;
    result.filter = filter;
    co_return result;
  }

  // Live grids have returned by now, so the filter narrows only the other types.
  if (filter.isNarrowing()) {
    BrowseResult result = co_await _fetchServerFiltered(std::move(hidden), page,
                                                        std::move(previous), sourceIds, type);
    result.page = page;
    result.filter = filter;
    co_return result;
  }

  std::shared_ptr<LocalCatalogueBrowseRepository> browse =
      r.read(localCatalogueBrowseRepositoryProvider);
  auto reading = browse->browseLocalCatalogue(currentKidsAge(r), offset, sourceIds, type);
  const BrowsePage local = co_await std::move(reading);
  // Only a positive total replaces the kept one: if page 1 reports 500 and page 2 reports 0, the
  // grid still says 500. Until a positive one has come, the items so far are counted.
  if (local.total > 0) localTotal_ = local.total;
  browseLog("[browse] type=" + type + " page=" + std::to_string(page) +
            " offset=" + std::to_string(offset) + " returned " + std::to_string(local.rows.size()) +
            " rows total=" + std::to_string(local.total));
  BrowseResult result;
  result.channels = std::move(previous);
  for (const BrowseChannelRow& row : local.rows) {
    if (!hidden->count(row.id)) result.channels.push_back(_browseRowToChannel(row));
  }
  result.total = localTotal_ >= 0 ? localTotal_ : int64_t(result.channels.size());
  result.hasMore = int64_t(local.rows.size()) == kPageSize;
  result.page = page;
  result.filter = filter;
  co_return result;
}

// Fetches the next stretch of the add-on genre search and keeps its position in the notifier.
// `previous` is taken by reference, so the caller must keep it alive until the task ends.
QCoro::Task<StremioGenreFilterResult> BrowseNotifier::addonGenrePage(
    const std::string& type, const std::string& genre, const std::vector<Channel>& previous,
    bool useBackendRelevance) {
  auto filtering =
      filterStremioCatalogByGenre(ref(), type, genre, previous, addonReleaseInfo_, addonOffset_,
                                  useBackendRelevance, addonCatalogueOffsets_);
  StremioGenreFilterResult page = co_await std::move(filtering);
  // The position moves on only after a successful search; if it throws, the next try starts from
  // the same place. From offset 0, a page that adds 20 titles leaves the offset at 20.
  addonOffset_ += page.addedCount;
  addonReleaseInfo_ = page.releaseInfoById;
  addonCatalogueOffsets_ = page.catalogueOffsets;
  co_return page;
}

// Loads one page of the filtered browse, asking the backend as often as needed until a page yields
// something to show or the listing ends. `previous` comes back in the result, even if nothing new
// is found.
QCoro::Task<BrowseResult> BrowseNotifier::_fetchServerFiltered(IdSetRef hiddenIds, int64_t page,
                                                               std::vector<Channel> previous,
                                                               std::vector<std::string> sourceIds,
                                                               std::string type) {
  const int64_t generation = generation_;
  const BrowseFilter filter = filter_;
  auto listingAddons = ref().read(stremioAddonsProvider.future());
  const std::vector<StremioAddonEntry> addons = co_await std::move(listingAddons);
  // Without a source, the add-ons that stream the type offer titles of their own.
  const bool unowned = sourceIds.empty() && anyAddonStreams(addons, type);

  // Neither sources nor streaming add-ons: the answer is an empty grid with total 0, and no
  // request is made.
  if (sourceIds.empty() && !unowned) co_return countedResult({}, false, 0);
  // Without sources a genre is served by the add-ons alone; the backend's browse is not asked.
  if (unowned && filter.genre) {
    co_return addonResult(co_await addonGenrePage(type, *filter.genre, previous, false));
  }

  auto profiling = ref().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
  // Thrown, not shown as an empty grid, so that the grid's state becomes an error.
  if (!client) throw StateError("no backend client");
  // Page 1 starts without a cursor whatever is stored; later pages go on from where the last
  // returned page stopped.
  FilteredQuery query(ref(), filter, type, page > 1 ? backendCursor_ : std::nullopt, unowned);
  const std::string path = "/profiles/" + profile.id + "/catalogue/browse_v3";

  bool lastPageEmpty = false;
  // Each turn is one backend page. A turn that yields nothing visible sets the next cursor and
  // goes round again; a newer generation ends the loop.
  while (generation == generation_) {
    const std::optional<nlohmann::json> answer = co_await requestFilteredPage(
        *client, path, query.params(), [this, generation] { return generation == generation_; });
    if (!answer) {
      // The request failed on the wire. For a genre the add-ons may still have titles; without
      // one, or if they find none, the grid keeps its items and reports no more pages.
      if (filter.genre) {
        try {
          StremioGenreFilterResult found =
              co_await addonGenrePage(type, *filter.genre, previous, true);
          if (!found.channels.empty()) co_return addonResult(std::move(found));
        } catch (...) {
          // The grid keeps what it has.
        }
      }
      break;
    }
    const FilteredPage fetched = filteredPageOf(*answer);
    // Checked after the wait and before any member is written: the total and the cursor belong to
    // the newer load once the generation has changed.
    if (generation != generation_) break;
    const std::string next = query.unseen(fetched.next);
    // A page that gives no total leaves the one from an earlier page in force.
    if (fetched.total) backendTotal_ = *fetched.total;
    lastPageEmpty = fetched.items.empty();
    logFilteredPage(type, page, fetched.items.size(), !next.empty());

    if (unowned) {
      std::vector<Channel> fresh = unownedChannels(fetched.items, type);
      // Returns when there is something to show or nothing further to ask for. An empty page with
      // a cursor is passed over, since a grid that gains no items could not be scrolled on.
      if (!fresh.empty() || next.empty()) {
        backendCursor_ = next;
        co_return countedResult(appended(std::move(previous), std::move(fresh)), !next.empty(),
                                backendTotal_);
      }
      query.setCursor(next);
      continue;
    }

    const std::vector<BrowseChannelRow> rows =
        co_await ownedRows(ref(), sourceIds, tmdbIdsOf(fetched.items), type);
    // Of 40 titles sent, a profile that holds 3 gets 3 new items. If it holds none and there is a
    // cursor, the next page is asked for below.
    std::vector<Channel> fresh = ownedChannels(fetched.items, rows, *hiddenIds);
    // The database query was another wait, so the generation is checked again before the cursor is
    // stored.
    if (generation != generation_) break;
    if (fresh.empty() && !next.empty()) {
      // A page of titles the profile does not own: the next one at once.
      query.setCursor(next);
      continue;
    }
    // Nothing fresh at this point means that there is no next cursor either. The empty string
    // still sets the member, which makes reading it just below valid.
    backendCursor_ = fresh.empty() ? std::string() : next;
    if (!fresh.empty() || !filter.genre) {
      co_return countedResult(appended(std::move(previous), std::move(fresh)),
                              !backendCursor_->empty(), backendTotal_);
    }
    // The genre ran dry on the backend: the add-on genre catalogues go on.
    StremioGenreFilterResult found = co_await addonGenrePage(type, *filter.genre, previous, true);
    if (!found.channels.empty()) co_return addonResult(std::move(found));
    // The backend's total is used only if its last page was really empty. If it sent titles of
    // which the profile shows none, its total would promise more than the grid can hold, so the
    // items are counted instead.
    const int64_t total = lastPageEmpty && backendTotal_ >= 0 ? backendTotal_ : -1;
    co_return countedResult(std::move(previous), false, total);
  }
  // Reached when the loop was left early: by a wire failure with no add-on titles, or by a newer
  // generation.
  co_return countedResult(std::move(previous), false, -1);
}

// One remembered filter for each channel type. Not disposed automatically, unlike the grid, so the
// choice can outlast a closed grid.
const state::Family<state::NotifierProvider<BrowseFilterCacheNotifier>, std::string>
    browseFilterCacheProvider =
        state::NotifierProvider<BrowseFilterCacheNotifier>::family<std::string>(
            state::ProviderOptions{}.named("browseFilterCacheProvider"));

// Belongs to the catalogue refresh group, so invalidating that group, as a sync does, rebuilds an
// open grid from page one.
const state::Family<state::AsyncNotifierProvider<BrowseNotifier>, std::string> browseProvider =
    state::AsyncNotifierProvider<BrowseNotifier>::family<std::string>(
        state::autoDispose().named("browseProvider").refreshedWith(catalogueRefreshGroup));

// Profile "p1", type "movie" and language "fr" give "cache:genres:p1:movie:fr", so no two of these
// combinations share an entry.
std::string genreListCacheKey(const std::string& profileId, const GenreListKey& key) {
  return "cache:genres:" + profileId + ":" + key.channelType + ":" + key.lang;
}

namespace {

// Reads the text form that `fetchGenres` writes, such as {"genres":["Drama"]}. Text of another
// shape throws, so both functions must change together.
std::vector<std::string> decodeGenres(const std::string& text) {
  const nlohmann::json stored = nlohmann::json::parse(text);
  std::vector<std::string> names;
  for (const auto& g : stored.at("genres")) names.push_back(g.get<std::string>());
  return names;
}

// Asks the backend for the genres and returns them as the text to be cached. The arguments are
// taken by value, so they last through the waits whatever becomes of the caller's closure.
QCoro::Task<std::optional<std::string>> fetchGenres(std::shared_ptr<BackendClient> client,
                                                    std::string profileId, GenreListKey key) {
  if (!client) co_return std::nullopt;
  auto requesting = client->send(http::HttpRequest::get(
      "/profiles/" + profileId + "/genres_v3", {{"type", key.channelType}, {"lang", key.lang}}));
  const http::HttpResponse response = co_await std::move(requesting);
  auto decoding = BackendClient::json(response);
  const nlohmann::json answer = co_await std::move(decoding);
  // For an answer that is not an object the end iterator stands in, so the one test below covers
  // that case and a missing member.
  const auto genres = answer.is_object() ? answer.find("genres") : answer.end();
  if (genres == answer.end() || !genres->is_array() || genres->empty()) co_return std::nullopt;
  nlohmann::json names = nlohmann::json::array();
  for (const auto& g : *genres) {
    // Entries that are not text are dropped: ["Drama", 5] is stored as ["Drama"]. If none is left,
    // the result is none, not an empty list.
    if (g.is_string()) names.push_back(g);
  }
  if (names.empty()) co_return std::nullopt;
  co_return nlohmann::json{{"genres", names}}.dump();
}

}  // namespace

const state::Family<state::FutureProvider<std::vector<std::string>>, GenreListKey> genresProvider =
    state::FutureProvider<std::vector<std::string>>::family<GenreListKey>(
        [](state::Ref& ref, GenreListKey key) -> QCoro::Task<std::vector<std::string>> {
          // Other types have no genre list; leaving before the watches also means that such a cell
          // depends on nothing.
          if (key.channelType != "movie" && key.channelType != "series") {
            co_return std::vector<std::string>{};
          }
          ref.watch(sourceSignatureProvider);
          // Watches the id alone, so other edits to the profile do not load the genres again.
          ref.watch(currentProfileProvider.select(&profileIdOf));
          try {
            auto profiling = ref.read(currentProfileProvider.future());
            const Profile profile = co_await std::move(profiling);
            std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
            // The closure owns copies of the client, id and key, so it can be called without
            // relying on this body's locals.
            std::function<QCoro::Task<std::optional<std::string>>()> fetch =
                [client, profileId = profile.id, key] {
                  return fetchGenres(client, profileId, key);
                };
            auto reading = appMetaSwr<std::vector<std::string>>(
                ref, genreListCacheKey(profile.id, key), &decodeGenres, fetch);
            std::optional<std::vector<std::string>> genres = co_await std::move(reading);
            // No list at all reads as an empty one.
            co_return genres.value_or(std::vector<std::string>{});
          } catch (...) {
            // The genre list never fails.
          }
          co_return std::vector<std::string>{};
        },
        state::ProviderOptions{}.named("genresProvider").refreshedWith(catalogueRefreshGroup));

// The rail of the newest titles of one type. Only unreadable hidden ids are forgiven; a failure to
// find the sources or to read the database becomes the cell's error.
const state::Family<state::FutureProvider<std::vector<ChannelRef>>, std::string>
    recentlyAddedRailProvider = state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
        [](state::Ref& ref, std::string type) -> QCoro::Task<std::vector<ChannelRef>> {
          ref.watch(hiddenChannelIdsProvider);
          ref.watch(currentProfileProvider.select(currentProfileIdKey));
          ref.watch(sourceSignatureProvider);
          const std::optional<int64_t> kidsAge = currentKidsAge(ref);
          state::ProviderContainer& container = ref.container();
          auto resolving = resolveActiveSourcesImmediately(container);
          const std::vector<Source> sources = co_await std::move(resolving);
          std::vector<std::string> sourceIds;
          sourceIds.reserve(sources.size());
          for (const Source& source : sources) sourceIds.push_back(source.id);
          IdSetRef hidden;
          try {
            auto hiding = container.read(hiddenChannelIdsProvider.future());
            hidden = co_await std::move(hiding);
          } catch (...) {
            // Null means that nothing is hidden, hence the null check in the loop below.
            hidden = nullptr;
          }
          auto repo = container.read(localCatalogueBrowseRepositoryProvider);
          // Offset 0: the rail shows the first stretch only and has no paging. Titles hidden from
          // it are not made up for by further rows.
          auto reading = repo->browseRecentlyAdded(kidsAge, 0, std::move(sourceIds), type);
          const std::vector<BrowseChannelRow> rows = co_await std::move(reading);
          std::vector<ChannelRef> out;
          out.reserve(rows.size());
          for (const BrowseChannelRow& row : rows) {
            if (hidden && hidden->contains(row.id)) continue;
            out.push_back(std::make_shared<const Channel>(_browseRowToChannel(row)));
          }
          co_return out;
        },
        state::autoDispose().named("recentlyAddedRailProvider"));

}  // namespace ombrix
