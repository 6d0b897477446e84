/*
 * Turns backend JSON items and add-on catalogue entries into Channel items, groups local rows into
 * titles, and filters and joins result lists. The converters give an item its TMDB id where there
 * is one, and the list routines then recognise a title by that id or by a key of type, name and
 * year. Hash sets and maps serve only for lookup, while the output vectors carry the order.
 */
#include "core/search/search_results.h"

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "data/local/catalogue_group_key.h"
#include "models/rules/browse_quality_rank.h"
#include "models/stremio_live_ids.h"

namespace ombrix {

namespace {

using nlohmann::json;

// Null and absent both come back as a null pointer, so callers handle one kind of missing value.
// The pointer refers into `item` and is valid only while that lives unchanged.
const json* searchMember(const json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || it->is_null()) return nullptr;
  return &*it;
}

// A key read as text whatever its kind.
std::optional<std::string> searchAnyText(const json& item, const char* key) {
  const json* v = searchMember(item, key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // A value that is no string is given as its JSON text, so a numeric id 603 reads as "603".
  return v->dump();
}

std::optional<std::string> searchStrictText(const json& item, const char* key) {
  const json* v = searchMember(item, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw TypeError(std::string("search item \"") + key + "\" is not a text");
  return v->get<std::string>();
}

const json* searchStrictNumber(const json& item, const char* key) {
  const json* v = searchMember(item, key);
  if (v && !v->is_number())
    throw TypeError(std::string("search item \"") + key + "\" is not a number");
  return v;
}

std::optional<int64_t> searchStrictInteger(const json& item, const char* key) {
  const json* v = searchStrictNumber(item, key);
  if (!v) return std::nullopt;
  // A number with a fraction is cut toward zero: 2019.9 gives 2019.
  if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
  return v->get<int64_t>();
}

// A plain integer text ("2019"); none for anything else ("2019–2022").
std::optional<int64_t> searchIntegerText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [at, ec] = std::from_chars(text->data(), end, value);
  // from_chars stops at the first character it cannot use, so the end check is what refuses
  // trailing text. A leading blank or "+" fails as well, and a number beyond 64 bits reports an
  // error.
  if (ec != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<double> searchRealText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  // stod throws both for text that starts with no number and for a value out of range; either
  // becomes none. "7.8/10" is read up to the slash, so only 3 of its 6 characters are used and it
  // is refused.
  try {
    size_t used = 0;
    const double value = std::stod(*text, &used);
    if (used != text->size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An id of 0 or below counts as no id. A true result also means that `tmdbId` may be dereferenced.
bool searchHasTmdb(const Channel& c) { return c.tmdbId && *c.tmdbId > 0; }

std::string searchTypeAndName(const Channel& c) { return c.type + '|' + c.name; }

std::string searchYearText(const Channel& c) {
  return c.tmdbYear ? std::to_string(*c.tmdbYear) : std::string();
}

// The paging name key: type, name and year (none apart from an empty year).
std::string searchNameKey(const Channel& c) {
  std::string key = searchTypeAndName(c);
  key += '|';
  key += c.tmdbYear ? std::to_string(*c.tmdbYear) : std::string("-");
  return key;
}

// The common base of both converters. The fixed creation time makes equal input give equal items;
// callers fill in the optional fields afterwards.
Channel searchServiceItem(std::string id, std::string sourceId, std::string name,
                          std::string type) {
  return Channel{.id = std::move(id),
                 .sourceId = std::move(sourceId),
                 .name = std::move(name),
                 .streamUrl = "",
                 .type = std::move(type),
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
                 .isFromServerJson = true};
}

}  // namespace

std::vector<std::string> stremioSearchTypes(const std::optional<std::string>& typeFilter) {
  if (typeFilter == "movie") return {"movie"};
  if (typeFilter == "series") return {"series"};
  if (typeFilter == "live") return {"tv", "live", "direct"};
  // Reached without a filter, since an empty optional equals no string, and also for a filter none
  // of the tests above knows.
  return {"movie", "series", "tv", "live", "direct"};
}

Channel searchItemToChannel(const json& item) {
  // The strict fields are read before anything is built, so a field of the wrong kind throws at
  // once.
  const std::optional<int64_t> tmdbId = searchStrictInteger(item, "tmdb_id");
  const std::optional<std::string> title = searchStrictText(item, "title");
  const std::optional<std::string> titleFr = searchStrictText(item, "title_fr");
  const std::optional<std::string> poster = searchStrictText(item, "poster_url");
  const std::optional<std::string> posterFr = searchStrictText(item, "poster_url_fr");
  const std::optional<int64_t> year = searchStrictInteger(item, "year");
  const json* rating = searchStrictNumber(item, "rating");

  std::string id;
  // An id of 603 gives "tmdb:603". Otherwise "channel_id" is used, then "id", and an empty text
  // when both are missing.
  if (tmdbId && *tmdbId >= 1) {
    id = "tmdb:" + std::to_string(*tmdbId);
  } else {
    id = searchAnyText(item, "channel_id").value_or(searchAnyText(item, "id").value_or(""));
  }
  // "name" is used only when "title" is absent or null; an empty title still wins.
  std::string name = title ? *title : searchAnyText(item, "name").value_or("");
  Channel out = searchServiceItem(std::move(id), searchAnyText(item, "source_id").value_or(""),
                                  std::move(name), searchAnyText(item, "type").value_or("movie"));
  out.streamUrl = searchAnyText(item, "stream_url").value_or("");
  out.tmdbId = tmdbId;
  out.tmdbTitle = {title, titleFr};
  out.tmdbPosterUrl = {poster, posterFr};
  out.tmdbYear = year;
  if (rating) out.tmdbRating = rating->get<double>();
  return out;
}

Channel stremioSearchChannel(const StremioMetaPreview& item, const std::string& addonId,
                             const std::string& catalogueType) {
  const bool live = isStremioLiveCatalogType(catalogueType);
  std::string id;
  // A live item keeps the add-on's own id, even when it also carries a TMDB id.
  if (live) {
    id = item.id;
  } else if (item.tmdbId && *item.tmdbId >= 1) {
    id = "tmdb:" + std::to_string(*item.tmdbId);
  } else if (const std::optional<std::string> imdb = item.imdbId()) {
    id = "imdb:" + *imdb;
  } else {
    // The add-on id is part of the key, so that equal item ids from two add-ons stay apart.
    id = "stremio:" + addonId + ":" + item.id;
  }
  Channel out =
      searchServiceItem(std::move(id), live ? stremioLiveSourceId(addonId) : std::string(),
                        item.name, live ? std::string("live") : catalogueType);
  out.tmdbTitle.base = item.name;
  out.logoUrl = item.logo ? item.logo : item.poster;
  out.tmdbPosterUrl.base = item.poster;
  out.tmdbId = item.tmdbId;
  // Rating and year arrive as text; one that cannot be read in full leaves its field unset instead
  // of failing the item.
  out.tmdbRating = searchRealText(item.imdbRating);
  out.tmdbYear = searchIntegerText(item.releaseInfo);
  return out;
}

std::vector<std::pair<LocalChannel, int64_t>> groupVodSearchRows(
    const std::vector<LocalChannel>& rows) {
  struct Group {
    // Points into `rows`, which stays unchanged during the call; the row is copied only when the
    // output is built.
    const LocalChannel* best = nullptr;
    int bestRank = 0;
    int64_t count = 0;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, size_t> index;
  index.reserve(rows.size());
  for (const LocalChannel& row : rows) {
    // A new key gets the index its group is about to take, so the group must be appended right
    // after. A known key keeps its old index.
    const auto [it, fresh] = index.try_emplace(catalogueGroupKey(row), groups.size());
    if (fresh) groups.emplace_back();
    Group& g = groups[it->second];
    const int rank = searchQualityRank(row.quality);
    ++g.count;
    // With ranks 3, 3 and 1 and source orders 5, 2 and 0, the second row wins: rank decides first,
    // then the lower order. On a full tie the earlier row stays, as both comparisons are strict.
    if (!g.best || rank > g.bestRank ||
        (rank == g.bestRank && row.sourceOrder < g.best->sourceOrder)) {
      g.best = &row;
      g.bestRank = rank;
    }
  }
  std::vector<std::pair<LocalChannel, int64_t>> out;
  out.reserve(groups.size());
  for (const Group& g : groups) out.emplace_back(*g.best, g.count);
  return out;
}

std::string searchAvailabilityKey(const std::string& type, int64_t tmdbId) {
  return type + ":" + std::to_string(tmdbId);
}

std::vector<Channel> filterServerSearchResultsByAvailability(
    const std::set<std::string>& availableKeys, const std::set<std::string>& streamTypes,
    const std::vector<Channel>& local, const std::vector<Channel>& server) {
  std::unordered_set<std::string> keys(availableKeys.begin(), availableKeys.end());
  // A local result makes its own title available, type included: a local film 603 admits the
  // backend's film 603 but not a series 603.
  for (const Channel& c : local)
    if (searchHasTmdb(c)) keys.insert(searchAvailabilityKey(c.type, *c.tmdbId));
  std::vector<Channel> out;
  for (const Channel& c : server) {
    // A type that an add-on streams passes even without a TMDB id.
    if (streamTypes.contains(c.type) ||
        (c.tmdbId && keys.contains(searchAvailabilityKey(c.type, *c.tmdbId))))
      out.push_back(c);
  }
  return out;
}

// All of `base` is kept untouched and in front; the sets filled from it then decide which
// additions follow.
std::vector<Channel> mergeSearchResults(const std::vector<Channel>& additions,
                                        const std::vector<Channel>& base) {
  std::vector<Channel> out = base;
  out.reserve(base.size() + additions.size());
  std::unordered_set<int64_t> tmdbIds;
  std::unordered_map<std::string, std::optional<int64_t>> yearByName;
  std::unordered_set<std::string> liveIds;
  for (const Channel& c : base) {
    if (searchHasTmdb(c)) tmdbIds.insert(*c.tmdbId);
    yearByName[searchTypeAndName(c)] = c.tmdbYear;
    if (c.type == "live") liveIds.insert(c.id);
  }
  std::unordered_set<std::string> namesSeen;
  for (const Channel& c : additions) {
    if (c.useRawLiveName) {
      // The insert both tests and records the id, so a second addition with the same id is dropped
      // too.
      if (liveIds.insert(c.id).second) out.push_back(c);
      continue;
    }
    if (searchHasTmdb(c)) {
      if (tmdbIds.insert(*c.tmdbId).second) out.push_back(c);
      continue;
    }
    const std::string name = searchTypeAndName(c);
    // Only additions without a TMDB id get here. If the base shows a film of this name from 1995,
    // an addition from 1995 or without a year is dropped, while one from 1996 goes on to the next
    // test.
    if (const auto it = yearByName.find(name);
        it != yearByName.end() && it->second && (!c.tmdbYear || *c.tmdbYear == *it->second))
      continue;
    // This set starts empty, so it compares the additions only with each other.
    if (namesSeen.insert(name + '|' + searchYearText(c)).second) out.push_back(c);
  }
  return out;
}

// The sets describe `shown` alone and do not grow while `incoming` is walked, which is why the
// caller must pass `incoming` without duplicates.
std::vector<Channel> appendSearchResults(const std::vector<Channel>& incoming,
                                         const std::vector<Channel>& shown) {
  std::unordered_set<std::string> ids;
  std::unordered_set<int64_t> tmdbIds;
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> namesWithoutTmdb;
  ids.reserve(shown.size());
  for (const Channel& c : shown) {
    ids.insert(c.id);
    if (searchHasTmdb(c)) tmdbIds.insert(*c.tmdbId);
    std::string key = searchNameKey(c);
    if (!searchHasTmdb(c)) namesWithoutTmdb.insert(key);
    names.insert(std::move(key));
  }
  std::vector<Channel> out = shown;
  for (const Channel& c : incoming) {
    if (ids.contains(c.id)) continue;
    if (c.useRawLiveName) {
      out.push_back(c);
      continue;
    }
    if (tmdbIds.contains(c.tmdbId.value_or(0))) continue;
    const std::string key = searchNameKey(c);
    // A shown entry without a TMDB id blocks every later entry of the same name key, even one that
    // has an id, since nothing can tell the two apart.
    if (namesWithoutTmdb.contains(key)) continue;
    // Two films of one name and year with different ids are both shown. An entry without an id is
    // held back by any shown entry of its name key.
    if (searchHasTmdb(c) || !names.contains(key)) out.push_back(c);
  }
  return out;
}

}  // namespace ombrix
