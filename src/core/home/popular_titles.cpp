/*
 * Turns backend popularity answers into channel items, finds the local rows that can play them,
 * and filters out what cannot be played or is hidden. popularItemToChannel builds the items,
 * resolvePopularVariants maps their list positions to local row ids, and keepResolvableAndVisible
 * reads that map by position, so it needs the same list in the same order. localPopularFallback
 * builds similar items from the local catalogue alone.
 */
#include "core/home/popular_titles.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace ombrix {

namespace {

// Values that are not strings are returned as their JSON text, so a numeric id 42 becomes "42".
// Missing and null both give none, which lets callers chain fallbacks with value_or.
std::optional<std::string> popularText(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Reads through double, so 1999 and 1999.0 both give 1999 and a fraction is cut off. A number
// written as a string gives none.
std::optional<int64_t> popularInteger(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || !it->is_number()) return std::nullopt;
  return static_cast<int64_t>(it->get<double>());
}

std::optional<double> popularNumber(const nlohmann::json& item, const char* key) {
  const auto it = item.find(key);
  if (it == item.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// A backend-made item with the fields every popular item shares.
Channel backendTitle(std::string id, std::string sourceId, std::string name, std::string streamUrl,
                     std::string type, std::optional<int64_t> tmdbId) {
  return Channel{.id = std::move(id),
                 .sourceId = std::move(sourceId),
                 .name = std::move(name),
                 .streamUrl = std::move(streamUrl),
                 .type = std::move(type),
                 .tmdbId = tmdbId,
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
                 .isFromServerJson = true};
}

}  // namespace

// A tmdb_id of 603 gives the id "tmdb:603". Without one of at least 1, the id is "channel_id",
// then "id", then empty. A missing type counts as "movie".
Channel popularItemToChannel(const nlohmann::json& item) {
  const std::optional<int64_t> tmdbId = popularInteger(item, "tmdb_id");
  std::string id;
  if (tmdbId && *tmdbId >= 1) {
    id = "tmdb:" + std::to_string(*tmdbId);
  } else {
    id = popularText(item, "channel_id").value_or(popularText(item, "id").value_or(""));
  }
  const std::optional<std::string> title = popularText(item, "title");
  Channel out = backendTitle(std::move(id), popularText(item, "source_id").value_or(""),
                             title.value_or(popularText(item, "name").value_or("")),
                             popularText(item, "stream_url").value_or(""),
                             popularText(item, "type").value_or("movie"), tmdbId);
  // Uses the title alone, without the fallback to "name", so the base title stays unset for an
  // item that has only a name.
  out.tmdbTitle = {title, popularText(item, "title_fr")};
  out.tmdbPosterUrl = {popularText(item, "poster_url"), popularText(item, "poster_url_fr")};
  out.tmdbBackdropUrl = {popularText(item, "backdrop_url"), popularText(item, "backdrop_url_fr")};
  out.tmdbLogoUrl = {popularText(item, "logo_url"), popularText(item, "logo_url_fr")};
  out.tmdbOverview.base = popularText(item, "overview");
  out.tmdbYear = popularInteger(item, "year");
  out.tmdbRating = popularNumber(item, "rating");
  return out;
}

// For "Dune" with the year 2021 this gives "Dune" and "Dune (2021)". The title is chosen by
// presence, not content: a French title that is set is used even when it is empty, and the result
// is then no names.
std::vector<std::string> popularCandidateNames(const Channel& item) {
  std::string title;
  if (item.tmdbTitle.fr) {
    title = *item.tmdbTitle.fr;
  } else if (item.tmdbTitle.base) {
    title = *item.tmdbTitle.base;
  } else {
    title = item.name;
  }
  if (title.empty()) return {};
  std::vector<std::string> names{title};
  if (item.tmdbYear) names.push_back(title + " (" + std::to_string(*item.tmdbYear) + ")");
  return names;
}

namespace {

using PopularVariants = std::map<size_t, std::vector<std::string>>;

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

// The variants of the items of one type (index → item): by TMDB id, then
// the rest by their candidate names, all looked up at once.
QCoro::Task<PopularVariants> resolvePopularTypeGroup(
    std::shared_ptr<LocalChannelRepository> channels, std::vector<std::string> sourceIds,
    std::string type, std::vector<std::pair<size_t, Channel>> group) {
  PopularVariants out;
  std::set<int64_t> ids;
  // The id is read without a check because resolvePopularVariants puts only items with a TMDB id
  // into a group.
  for (const auto& [i, item] : group) ids.insert(*item.tmdbId);
  auto byTmdb = channels->findVariantIdsByTmdbIds(sourceIds, ids, type);
  const std::map<int64_t, std::vector<std::string>> found = co_await std::move(byTmdb);
  std::set<std::string> names;
  std::map<size_t, std::vector<std::string>> candidates;
  for (const auto& [i, item] : group) {
    // A match by id settles the item, so names are gathered only for the items left over.
    if (auto it = found.find(*item.tmdbId); it != found.end()) {
      out[i] = it->second;
      continue;
    }
    candidates[i] = popularCandidateNames(item);
    names.insert(candidates[i].begin(), candidates[i].end());
  }
  // Saves the second read when every item was matched by id or has no usable name.
  if (names.empty()) co_return out;
  auto byName = channels->findVariantIdsByCleanedNames(names, sourceIds, type);
  const std::map<std::string, std::vector<std::string>> named = co_await std::move(byName);
  for (const auto& [i, list] : candidates) {
    if (list.empty()) continue;
    // Creates the entry before looking at the matches, so an item whose names find nothing ends up
    // with an empty list; keepResolvableAndVisible treats that like a missing entry. Rows found
    // under both names are appended one after the other.
    std::vector<std::string>& rows = out[i];
    for (const std::string& name : list) {
      if (auto it = named.find(name); it != named.end())
        rows.insert(rows.end(), it->second.begin(), it->second.end());
    }
  }
  co_return out;
}

}  // namespace

QCoro::Task<std::map<size_t, std::vector<std::string>>> resolvePopularVariants(
    std::shared_ptr<LocalChannelRepository> channels, std::vector<std::string> sourceIds,
    std::vector<Channel> items) {
  std::map<std::string, std::vector<std::pair<size_t, Channel>>> byType;
  for (size_t i = 0; i < items.size(); ++i) {
    // The position in the full list travels with the item, since grouping by type loses the
    // original order. Items without a TMDB id get no entry at all.
    if (items[i].tmdbId) byType[items[i].type].emplace_back(i, std::move(items[i]));
  }
  // Every type's reads start before any is awaited, so the groups run
  // together.
  std::vector<QCoro::Task<PopularVariants>> groups;
  groups.reserve(byType.size());
  for (auto& [type, group] : byType) {
    groups.push_back(resolvePopularTypeGroup(channels, sourceIds, type, std::move(group)));
  }
  // Each group is awaited to its end; the first failure is passed on after.
  PopularVariants out;
  std::exception_ptr failure;
  for (QCoro::Task<PopularVariants>& group : groups) {
    try {
      PopularVariants part = co_await std::move(group);
      // Each position belongs to exactly one type, so the parts share no keys and merge leaves
      // nothing behind.
      out.merge(part);
    } catch (...) {
      // Keeps the first error and lets the loop go on, so the remaining groups are still awaited.
      // The rethrow after the loop discards the partial result.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

std::vector<Channel> interleavePopularPreview(const std::vector<Channel>& films,
                                              const std::vector<Channel>& series) {
  std::vector<Channel> out;
  // Both lists are tested on their own at each step: with films A, B and series X, Y, Z the result
  // is A, X, B, Y, Z.
  for (size_t i = 0; i < static_cast<size_t>(kPopularPreviewLimit); ++i) {
    if (i < films.size()) out.push_back(films[i]);
    if (i < series.size()) out.push_back(series[i]);
  }
  return out;
}

std::vector<Channel> keepResolvableAndVisible(
    const std::vector<Channel>& items, const std::map<size_t, std::vector<std::string>>& variants,
    const std::set<std::string>& hiddenIds) {
  std::vector<Channel> out;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto it = variants.find(i);
    if (it == variants.end() || it->second.empty()) continue;
    // A single hidden copy removes the title, even when other copies lie in visible categories.
    const bool hidden = std::any_of(it->second.begin(), it->second.end(),
                                    [&](const std::string& id) { return hiddenIds.contains(id); });
    if (!hidden) out.push_back(items[i]);
  }
  return out;
}

std::vector<Channel> localPopularFallback(std::vector<BrowseChannelRow> rows,
                                          const std::vector<LocalChannel>& representatives,
                                          const std::set<std::string>& hiddenIds) {
  std::unordered_map<std::string, const LocalChannel*> byId;
  // The map holds pointers into representatives, which must not change while it is in use. For a
  // repeated id the first row stays.
  for (const LocalChannel& row : representatives) byId.emplace(row.id, &row);
  // The sort is stable, so titles with equal ratings keep the order in which the rows came in. An
  // unrated title ties with one rated 0.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const BrowseChannelRow& a, const BrowseChannelRow& b) {
                     return a.rating.value_or(0) > b.rating.value_or(0);
                   });
  std::vector<Channel> out;
  for (const BrowseChannelRow& row : rows) {
    // Counts titles accepted so far, not rows read, so skipped rows do not use up places in the
    // list.
    if (out.size() >= static_cast<size_t>(kPopularLimit)) break;
    const auto it = byId.find(row.id);
    if (it == byId.end() || it->second->isHidden || hiddenIds.contains(row.id) || !row.tmdbId)
      continue;
    // Source and stream are left empty, as the item stands for a title and not for one playable
    // row. The certification age and the kids flag come from the representative row, the other
    // details from the browse row.
    Channel title = backendTitle("tmdb:" + std::to_string(*row.tmdbId), "", row.title, "", row.type,
                                 row.tmdbId);
    title.tmdbTitle.base = row.title;
    title.tmdbPosterUrl.base = row.posterUrl;
    title.tmdbRating = row.rating;
    title.tmdbYear = row.year;
    title.tmdbCertificationAge = it->second->tmdbCertificationAge;
    title.tmdbIsKidsSafe = it->second->tmdbIsKidsSafe;
    out.push_back(std::move(title));
  }
  return out;
}

}  // namespace ombrix
