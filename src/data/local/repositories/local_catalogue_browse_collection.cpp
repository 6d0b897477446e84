// The IPTV collection page of the catalogue browse repository.
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "models/catalogue_content_type.h"
#include "models/rules/browse_quality_rank.h"
#include "models/rules/kids_filter.h"

namespace ombrix {
namespace {

constexpr const char* kGuardedGenres =
    "CASE WHEN json_valid(c.tmdb_genres) THEN c.tmdb_genres ELSE '[]' END";

// The kids conditions of a collection: the kids rule (malformed genres read as
// none), and for the youngest profiles a rating, a kids-safe mark, or a kids
// genre without horror.
std::string collectionKids(std::optional<int64_t> kidsAge) {
  const std::string rule = kidsFilterSql(kidsAge, "c.");
  if (rule.empty()) return {};
  std::string out = " AND " + rule;
  if (*kidsAge <= 6) {
    out += std::string(
               " AND (c.tmdb_certification_age IS NOT NULL OR c.tmdb_is_kids_safe = 1 OR "
               "(EXISTS (SELECT 1 FROM json_each(") +
           kGuardedGenres +
           ") WHERE value IN (16,10751,10762)) AND NOT EXISTS (SELECT 1 FROM "
           "json_each(" +
           kGuardedGenres + ") WHERE value = 27)))";
  }
  return out;
}

// The rows a collection may show, with the columns its ranking orders by:
// films and series of the sources named by the id lists, neither hidden nor
// linked to a hidden category (by id or, through another copy, by title),
// within the kids rule. The hidden rows are found from the hidden categories'
// links (by their index, so no hidden category costs nothing).
std::string eligibleRowsSql(std::optional<int64_t> kidsAge) {
  return std::string(
             "WITH hidden AS (SELECT c.id, c.type, c.tmdb_id FROM local_channel_categories l "
             "JOIN local_channels c ON c.id = l.channel_id WHERE l.category_id IN (SELECT value "
             "FROM json_each(?5)) AND c.source_id IN (SELECT value FROM json_each(?1))) "
             "SELECT c.id, c.type, c.tmdb_id, c.quality, c.source_order, c.tmdb_popularity, "
             "c.tmdb_rating, c.source_rating, c.cleaned_name FROM local_channels c WHERE "
             "c.source_id IN (SELECT value FROM json_each(?1)) AND c.type IN ('movie', 'series') "
             "AND c.is_hidden = 0 AND (?2 IS NULL OR c.type = ?2) AND ((c.type = 'movie' AND "
             "c.tmdb_id IN (SELECT value FROM json_each(?3))) OR (c.type = 'series' AND "
             "c.tmdb_id IN (SELECT value FROM json_each(?4)))) AND c.id NOT IN (SELECT id FROM "
             "hidden) AND (c.tmdb_id IS NULL OR (c.type || ':' || c.tmdb_id) NOT IN (SELECT type "
             "|| ':' || tmdb_id FROM hidden WHERE tmdb_id IS NOT NULL))") +
         collectionKids(kidsAge);
}

std::string idArray(const std::vector<int64_t>& ids) { return nlohmann::json(ids).dump(); }

// One eligible row, as the ranking reads it.
struct CollectionRow {
  std::string id;
  bool series = false;
  std::optional<int64_t> tmdbId;
  int quality = 0;
  std::optional<int64_t> sourceOrder;
  double popularity = 0;
  double rating = 0;
  std::optional<std::string> name;
};

// SQLite's NOCASE order: ASCII letters folded, other bytes as they are.
int compareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(a[i])));
    const auto y = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(b[i])));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Null first, as SQL orders ascending.
template <typename T>
int compareAscending(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// The copy that represents its title: the best quality, then the source's
// own order, then the id.
bool representsBetter(const CollectionRow& a, const CollectionRow& b) {
  if (a.quality != b.quality) return a.quality > b.quality;
  if (const int order = compareAscending(a.sourceOrder, b.sourceOrder)) return order < 0;
  return a.id < b.id;
}

// A type's titles in collection order: the most popular, then the best
// rated, then by name and id.
bool ranksBefore(const CollectionRow& a, const CollectionRow& b) {
  if (a.popularity != b.popularity) return a.popularity > b.popularity;
  if (a.rating != b.rating) return a.rating > b.rating;
  if (a.name && b.name) {
    if (const int byName = compareNoCase(*a.name, *b.name)) return byName < 0;
  } else if (a.name || b.name) {
    return !a.name;
  }
  return a.id < b.id;
}

// One row per title (its best copy), each type in collection order, then
// films and series interleaved: the first film, the first series, the
// second film...
std::vector<std::string> collectionOrder(const db::ResultSet& rs) {
  std::vector<CollectionRow> rows;
  rows.reserve(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    const db::Row r = rs[i];
    CollectionRow row;
    row.id = r[0].asText();
    row.series = r[1].asText() == "series";
    row.tmdbId = r[2].optInt();
    row.quality = browseQualityRank(r[3].optText());
    row.sourceOrder = r[4].optInt();
    row.popularity = r[5].isNull() ? 0 : r[5].asDouble();
    row.rating = !r[6].isNull() ? r[6].asDouble() : (!r[7].isNull() ? r[7].asDouble() : 0);
    row.name = r[8].optText();
    rows.push_back(std::move(row));
  }
  // Copies of one title side by side, its best copy first.
  std::sort(rows.begin(), rows.end(), [](const CollectionRow& a, const CollectionRow& b) {
    if (a.series != b.series) return !a.series;
    if (a.tmdbId != b.tmdbId) return compareAscending(a.tmdbId, b.tmdbId) < 0;
    if (!a.tmdbId) return a.id < b.id;  // a title of its own
    return representsBetter(a, b);
  });
  // Only each title's first copy is kept; a row without a TMDB id is a title
  // of its own (row ids are unique).
  std::vector<CollectionRow> films, series;
  std::optional<std::pair<bool, int64_t>> keptTitle;  // type and TMDB id
  for (CollectionRow& row : rows) {
    if (row.tmdbId) {
      const std::pair<bool, int64_t> title{row.series, *row.tmdbId};
      if (keptTitle == title) continue;
      keptTitle = title;
    }
    (row.series ? series : films).push_back(std::move(row));
  }
  std::sort(films.begin(), films.end(), ranksBefore);
  std::sort(series.begin(), series.end(), ranksBefore);
  std::vector<std::string> order;
  order.reserve(films.size() + series.size());
  for (size_t k = 0; k < std::max(films.size(), series.size()); ++k) {
    if (k < films.size()) order.push_back(std::move(films[k].id));
    if (k < series.size()) order.push_back(std::move(series[k].id));
  }
  return order;
}

}  // namespace

// The eligible rows are read with their ranking columns only and ranked
// here; the page then reads the whole rows of its own titles.
QCoro::Task<IptvCollectionRows> LocalCatalogueBrowseRepository::browseIptvCollection(
    std::set<std::string> hiddenCategoryIds, std::optional<int64_t> kidsAge, int64_t limit,
    std::vector<int64_t> movieTmdbIds, int64_t offset, std::vector<int64_t> seriesTmdbIds,
    std::vector<std::string> sourceIds, std::optional<std::string> type) {
  return db_.read([=, hiddenCategoryIds = std::move(hiddenCategoryIds),
                   movieTmdbIds = std::move(movieTmdbIds), seriesTmdbIds = std::move(seriesTmdbIds),
                   sourceIds = std::move(sourceIds),
                   type = std::move(type)](db::Connection& c) -> IptvCollectionRows {
    if (sourceIds.empty() || (type && !isMovieOrSeries(catalogueContentTypeFromName(*type))))
      return {};
    const int64_t pageLimit = std::clamp<int64_t>(limit, 1, 120);
    const int64_t pageOffset = std::max<int64_t>(offset, 0);
    db::SqlArgs args{catalogue_sql::jsonArray(sourceIds),
                     type ? db::SqlValue(*type) : db::SqlValue(), idArray(movieTmdbIds),
                     idArray(seriesTmdbIds),
                     catalogue_sql::jsonArray(std::vector<std::string>(hiddenCategoryIds.begin(),
                                                                       hiddenCategoryIds.end()))};
    const std::vector<std::string> order =
        collectionOrder(c.select(eligibleRowsSql(kidsAge), args));
    IptvCollectionRows out;
    out.total = static_cast<int64_t>(order.size());
    if (pageOffset >= out.total) return out;
    const auto first = order.begin() + pageOffset;
    const std::vector<std::string> pageIds(
        first, first + std::min<int64_t>(pageLimit, out.total - pageOffset));
    const db::SqlArgs pageArgs{catalogue_sql::jsonArray(pageIds)};
    std::vector<LocalChannel> channels = catalogue_sql::channelsOf(
        c.select("SELECT c.* FROM local_channels c WHERE c.id IN (SELECT value FROM json_each(?1))",
                 pageArgs));
    std::unordered_map<std::string, size_t> position;
    position.reserve(pageIds.size());
    for (size_t i = 0; i < pageIds.size(); ++i) position.emplace(pageIds[i], i);
    std::sort(channels.begin(), channels.end(), [&](const LocalChannel& a, const LocalChannel& b) {
      return position.at(a.id) < position.at(b.id);
    });
    out.channels = std::move(channels);
    return out;
  });
}

}  // namespace ombrix
