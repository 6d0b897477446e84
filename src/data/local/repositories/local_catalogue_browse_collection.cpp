// The IPTV collection page of the catalogue browse repository.
#include <algorithm>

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

// The common tables up to `titles` (one row per title) and `ordered_titles`.
// The hidden rows are found from the hidden categories' links (by their
// index, so no hidden category costs nothing), and the ranking carries only
// the columns it orders by: the page reads the whole rows of its own titles.
std::string collectionTables(std::optional<int64_t> kidsAge) {
  return std::string(
             "WITH hidden AS (SELECT c.id, c.type, c.tmdb_id FROM local_channel_categories l "
             "JOIN local_channels c ON c.id = l.channel_id WHERE l.category_id IN (SELECT value "
             "FROM json_each(?5)) AND c.source_id IN (SELECT value FROM json_each(?1))), "
             "eligible AS (SELECT c.id, c.type, c.tmdb_id, c.quality, c.source_order, "
             "c.tmdb_popularity, c.tmdb_rating, c.source_rating, c.cleaned_name FROM "
             "local_channels c WHERE c.source_id IN (SELECT value "
             "FROM json_each(?1)) AND c.type IN ('movie', 'series') AND c.is_hidden = 0 AND (?2 "
             "IS NULL OR c.type = ?2) AND ((c.type = 'movie' AND c.tmdb_id IN (SELECT value FROM "
             "json_each(?3))) OR (c.type = 'series' AND c.tmdb_id IN (SELECT value FROM "
             "json_each(?4)))) AND c.id NOT IN (SELECT id FROM hidden) AND (c.tmdb_id IS NULL OR "
             "(c.type || ':' || c.tmdb_id) NOT IN (SELECT type || ':' || tmdb_id FROM hidden "
             "WHERE tmdb_id IS NOT NULL))") +
         collectionKids(kidsAge) +
         "), ranked AS (SELECT *, ROW_NUMBER() OVER (PARTITION BY type, CASE WHEN tmdb_id IS NOT "
         "NULL THEN 'tmdb:' || tmdb_id ELSE 'local:' || id END ORDER BY " +
         kBrowseQualityRankSql +
         " DESC, source_order ASC, id ASC) AS collection_rank FROM eligible), titles AS (SELECT "
         "* FROM ranked WHERE collection_rank = 1), ordered_titles AS (SELECT id, type, "
         "ROW_NUMBER() OVER (PARTITION BY type ORDER BY COALESCE(tmdb_popularity, 0) DESC, "
         "COALESCE(tmdb_rating, source_rating, 0) DESC, cleaned_name COLLATE NOCASE, id) AS "
         "type_rank FROM titles) ";
}

std::string idArray(const std::vector<int64_t>& ids) { return nlohmann::json(ids).dump(); }

}  // namespace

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
    const std::string tables = collectionTables(kidsAge);
    db::SqlArgs args{catalogue_sql::jsonArray(sourceIds),
                     type ? db::SqlValue(*type) : db::SqlValue(), idArray(movieTmdbIds),
                     idArray(seriesTmdbIds),
                     catalogue_sql::jsonArray(std::vector<std::string>(hiddenCategoryIds.begin(),
                                                                       hiddenCategoryIds.end()))};
    db::SqlArgs pageArgs = args;
    pageArgs.emplace_back(pageLimit);
    pageArgs.emplace_back(pageOffset);
    const auto rs = c.select(
        tables +
            ", page AS (SELECT id, type, type_rank, COUNT(*) OVER () AS collection_total FROM "
            "ordered_titles ORDER BY type_rank, type LIMIT ?6 OFFSET ?7) SELECT c.*, "
            "page.collection_total FROM page JOIN local_channels c ON c.id = page.id ORDER BY "
            "page.type_rank, page.type",
        pageArgs);
    IptvCollectionRows out;
    out.channels = catalogue_sql::channelsOf(rs);
    if (!rs.empty()) {
      out.total = rs[0].at("collection_total").asInt();
    } else if (pageOffset > 0) {
      const auto count = c.select(tables + "SELECT COUNT(*) AS collection_total FROM titles", args);
      out.total = count.empty() ? 0 : count[0][0].asInt();
    }
    return out;
  });
}

}  // namespace ombrix
