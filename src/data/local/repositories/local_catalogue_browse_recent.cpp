// The recently-added titles of the catalogue browse repository.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "data/local/catalogue_group_key.h"
#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_catalogue_browse_shared.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/catalogue_content_type.h"
#include "models/rules/browse_quality_rank.h"
#include "models/rules/kids_filter.h"

namespace ombrix {

using catalogue_browse::browseRowsOf;
using catalogue_browse::kidsClause;
using catalogue_sql::appendAll;
using catalogue_sql::channelsOf;
using catalogue_sql::placeholders;

namespace {

// SQL limit multiplier of the in-memory kids filter.
int64_t overFetch(std::optional<int64_t> kidsAge) {
  // With no age, or one below 1, the listener of the stream filters nothing, so the plain limit is
  // enough. The same test stands in RecentlyAddedStream::listen and has to stay in step with it.
  if (!kidsAge || *kidsAge < 1) return 1;
  // Rows the filter drops after the read have to be made up from extra ones: a limit of 20 reads
  // up to 200 rows at age 7 and up to 60 at age 12.
  return *kidsAge < 10 ? 10 : 3;
}

// The leading ORDER BY term for a sort id. The result is spliced into SQL as text, so only the
// fixed strings below may leave here, never the id itself.
std::string sortHead(const std::string& sortId) {
  // SQLite orders nulls first when ascending, so the nullable ascending heads start with IS NULL
  // (0 for a value, 1 for null) to put titles without a value last. Descending order already does
  // that.
  static const std::map<std::string, std::string> heads{
      {"popularity_desc", "popularity DESC"},
      {"popularity_asc", "popularity IS NULL, popularity ASC"},
      {"rating_desc", "rating DESC"},
      {"rating_asc", "rating IS NULL, rating ASC"},
      {"vote_count_desc", "votes DESC"},
      {"vote_count_asc", "votes IS NULL, votes ASC"},
      {"release_date_desc", "release_date DESC"},
      {"release_date_asc", "release_date IS NULL, release_date ASC"},
      {"title_asc", "title COLLATE NOCASE ASC"},
      {"title_desc", "title COLLATE NOCASE DESC"}};
  const auto it = heads.find(sortId);
  return it == heads.end() ? "last_added_at DESC" : it->second;
}

// Groups all rows of the type that pass the filters and then cuts out one page. The sort value is
// a maximum over a title's copies, so no page is known before every title is grouped.
std::vector<BrowseChannelRow> recentlyAddedSorted(db::Connection& c, std::optional<int64_t> kidsAge,
                                                  int64_t offset,
                                                  const std::vector<std::string>& sourceIds,
                                                  const std::string& type,
                                                  const std::string& sortId) {
  // The window w has no ORDER BY, so its maxima span the whole group, and the row with rn = 1 may
  // show a year or rating that comes from another copy. The closing group_key makes the order
  // total: titles with equal sort values keep their places from one offset to the next.
  const std::string sql =
      std::string("WITH tagged AS (SELECT type, tmdb_id, ") + kCatalogueGroupKeySql +
      " AS group_key, id, source_id, source_poster_url, cleaned_name, year, source_rating, "
      "source_order, added_at, tmdb_popularity, tmdb_rating, tmdb_vote_count, "
      "tmdb_release_date, " +
      kBrowseQualityRankSql + " AS quality_rank FROM local_channels WHERE type = ?1" +
      LocalLiveChannelRepository::sourceInClause(sourceIds.size(), 4) + kidsClause(kidsAge) +
      "), ranked AS (SELECT *, ROW_NUMBER() OVER (PARTITION BY group_key ORDER BY quality_rank "
      "DESC, source_order ASC) AS rn, MAX(year) OVER w AS max_year, MAX(source_rating) OVER w "
      "AS max_rating, MAX(added_at) OVER w AS last_added_at, MAX(tmdb_popularity) OVER w AS "
      "popularity, MAX(tmdb_rating) OVER w AS rating, MAX(tmdb_vote_count) OVER w AS votes, "
      "MAX(tmdb_release_date) OVER w AS release_date FROM tagged WINDOW w AS (PARTITION BY "
      "group_key)) SELECT tmdb_id, type, id, source_poster_url AS poster_url, cleaned_name AS "
      "title, max_year AS year, max_rating AS rating FROM ranked WHERE rn = 1 ORDER BY " +
      sortHead(sortId) + ", last_added_at DESC, group_key ASC LIMIT ?2 OFFSET ?3";
  // The order follows the numbered parameters: ?1 the type, ?2 the page size, ?3 the offset, and
  // the source ids from ?4 on.
  db::SqlArgs args{type, LocalCatalogueBrowseRepository::kRecentlyAddedPage, offset};
  appendAll(args, sourceIds);
  return browseRowsOf(c.select(sql, args));
}

// A title met by the recently-added scan: the columns of its grouping key.
struct SeenTitle {
  // When set, titleRowsCondition finds the title's copies by this id alone; otherwise by name and
  // year.
  std::optional<int64_t> tmdbId;
  std::string cleanedName;
  std::optional<int64_t> year;
};

// The first `target` titles by their newest row: their keys in order, and
// each key's columns.
struct NewestTitles {
  // Each key once, in the order its title was first met; every key here has its entry in the map
  // below.
  std::vector<std::string> order;
  std::unordered_map<std::string, SeenTitle> seen;
};

// Scans newest first through the added_at index, in batches, until `target`
// titles are met or the rows run out. `filter` follows "type = ?" and binds
// the source ids.
NewestTitles newestTitles(db::Connection& c, const std::string& type, const std::string& filter,
                          const std::vector<std::string>& sourceIds, size_t target) {
  // Reads four rows per wanted title, as copies of one title use up rows without adding a title,
  // and at least 240: a target of 50 reads 240 at a time, a target of 100 reads 400.
  const int64_t batch = std::max<int64_t>(4 * static_cast<int64_t>(target), 240);
  // INDEXED BY makes SQLite reject the statement if the index is gone or cannot be used, instead
  // of quietly sorting the whole table for each batch.
  const std::string scanSql =
      // Only the grouping key's columns: the page's rows are read in full below.
      "SELECT tmdb_id, cleaned_name, year FROM local_channels INDEXED BY idx_channels_added_at "
      "WHERE type = ?" +
      filter + " ORDER BY added_at DESC LIMIT ? OFFSET ?";
  NewestTitles out;
  int64_t consumed = 0;
  while (out.order.size() < target) {
    // Plain placeholders bind in text order, so the list is rebuilt for each batch: type, source
    // ids, then limit and offset.
    db::SqlArgs args{type};
    appendAll(args, sourceIds);
    args.emplace_back(batch);
    args.emplace_back(consumed);
    const auto rs = c.select(scanSql, args);
    const int tmdbCol = rs.columnIndex("tmdb_id");
    const int nameCol = rs.columnIndex("cleaned_name");
    const int yearCol = rs.columnIndex("year");
    for (size_t i = 0; i < rs.size() && out.order.size() < target; ++i) {
      SeenTitle s{rs.cell(i, tmdbCol).optInt(), rs.cell(i, nameCol).asText(),
                  rs.cell(i, yearCol).optInt()};
      std::string key = catalogueGroupKey(s.tmdbId, s.cleanedName, s.year);
      // Rows come newest first, so a title's first meeting is its latest addition and fixes its
      // place; older copies fail to insert and change nothing. The map takes a copy of the key,
      // which leaves the original to be moved into the order.
      if (out.seen.emplace(key, std::move(s)).second) out.order.push_back(std::move(key));
    }
    consumed += static_cast<int64_t>(rs.size());
    // A short batch means the rows have run out, even if fewer titles than wanted were met.
    if (static_cast<int64_t>(rs.size()) < batch) break;
  }
  return out;
}

// The condition matching every row of the titles of `page` (older copies
// included), its values added to `args`: their TMDB ids, and the name and
// year of those without one.
std::string titleRowsCondition(const std::vector<std::string>& page,
                               const std::unordered_map<std::string, SeenTitle>& seen,
                               db::SqlArgs& args) {
  // Values go into `args` in the order their placeholders are written: all TMDB ids first, then
  // the names and years. The page must not be empty, or the caller's parentheses would enclose
  // nothing, and each of its keys must be in `seen`, as at() throws otherwise.
  std::vector<std::string> conditions;
  std::vector<int64_t> tmdbIds;
  for (const auto& key : page) {
    const SeenTitle& s = seen.at(key);
    if (s.tmdbId && std::find(tmdbIds.begin(), tmdbIds.end(), *s.tmdbId) == tmdbIds.end()) {
      tmdbIds.push_back(*s.tmdbId);
    }
  }
  if (!tmdbIds.empty()) {
    conditions.push_back("tmdb_id IN (" + placeholders(tmdbIds.size()) + ")");
    for (int64_t id : tmdbIds) args.emplace_back(id);
  }
  std::set<std::pair<std::string, std::optional<int64_t>>> pairs;
  for (const auto& key : page) {
    const SeenTitle& s = seen.at(key);
    // A title with a TMDB id is skipped before it reaches the set, so only name and year pairs are
    // recorded, each giving one condition.
    if (s.tmdbId || !pairs.emplace(s.cleanedName, s.year).second) continue;
    // In SQL a comparison with null is never true, so a title without a year needs IS NULL and
    // binds one value instead of two.
    if (s.year) {
      conditions.push_back("(tmdb_id IS NULL AND cleaned_name = ? AND year = ?)");
      args.emplace_back(s.cleanedName);
      args.emplace_back(*s.year);
    } else {
      conditions.push_back("(tmdb_id IS NULL AND cleaned_name = ? AND year IS NULL)");
      args.emplace_back(s.cleanedName);
    }
  }
  std::string joined;
  for (const auto& cond : conditions) joined += (joined.empty() ? "" : " OR ") + cond;
  return joined;
}

// The titles of `page` in order, each from its rows: the representative by
// quality rank then source order, the latest year and the best rating.
std::vector<BrowseChannelRow> titlesFromRows(const std::vector<std::string>& page,
                                             const std::vector<LocalChannel>& rows) {
  // The groups point into `rows`, which must not change while they are in use. The output follows
  // `page`, so the rows may come in any order.
  std::unordered_map<std::string, std::vector<const LocalChannel*>> groups;
  for (const auto& row : rows) {
    // This must build the same key as the scan did, or the title would not be found under its page
    // key and would drop out.
    groups[LocalCatalogueBrowseRepository::recentlyAddedGroupKey(row)].push_back(&row);
  }
  std::vector<BrowseChannelRow> out;
  out.reserve(page.size());
  for (const auto& key : page) {
    const auto it = groups.find(key);
    if (it == groups.end()) continue;  // deleted between the two reads
    const LocalChannel* rep = it->second.front();
    std::optional<int64_t> year;
    std::optional<double> rating;
    for (const LocalChannel* row : it->second) {
      const int rank = browseQualityRank(std::string_view(row->quality));
      const int repRank = browseQualityRank(std::string_view(rep->quality));
      // With copies of rank 3 and order 5, rank 3 and order 2, and rank 1 and order 0, the second
      // represents the title. On a full tie the copy met first stays.
      if (rank > repRank || (rank == repRank && row->sourceOrder < rep->sourceOrder)) rep = row;
      // Year and rating are taken over all copies, whichever one represents the title.
      if (row->year && (!year || *row->year > *year)) year = row->year;
      if (row->sourceRating && (!rating || *row->sourceRating > *rating))
        rating = row->sourceRating;
    }
    out.push_back(BrowseChannelRow{rep->tmdbId, rep->type, rep->cleanedName, rep->sourcePosterUrl,
                                   year, rating, rep->id});
  }
  return out;
}

// A page of the newest titles: the page's titles by their newest row, then
// every row of those titles.
std::vector<BrowseChannelRow> recentlyAddedScan(db::Connection& c, std::optional<int64_t> kidsAge,
                                                int64_t offset,
                                                const std::vector<std::string>& sourceIds,
                                                const std::string& type) {
  // The scan can only pass over earlier titles by meeting them, so the target counts from the
  // first title: offset 100 with a page of 50 needs 150. The offset must not be negative here,
  // which browseRecentlyAdded ensures.
  const size_t target =
      static_cast<size_t>(offset + LocalCatalogueBrowseRepository::kRecentlyAddedPage);
  const std::string kids = kidsClause(kidsAge);
  // The placeholders are unnumbered because both reads share this clause while the source ids
  // stand at different positions in them.
  const std::string sourceIn = " AND source_id IN (" + placeholders(sourceIds.size()) + ")";
  const NewestTitles newest = newestTitles(c, type, sourceIn + kids, sourceIds, target);
  // With no title past the offset the page is empty. This also keeps the iterator below within the
  // list and an empty page away from titleRowsCondition.
  if (newest.order.size() <= static_cast<size_t>(offset)) return {};
  const std::vector<std::string> page(newest.order.begin() + offset, newest.order.end());

  // Bound in the order of the statement's text: the type, the values of the titles, then the
  // source ids.
  db::SqlArgs args{type};
  const std::string joined = titleRowsCondition(page, newest.seen, args);
  appendAll(args, sourceIds);
  const auto rows = channelsOf(c.select(
      "SELECT * FROM local_channels WHERE type = ? AND (" + joined + ")" + sourceIn + kids, args));
  return titlesFromRows(page, rows);
}

}  // namespace

// Gives a full row the key that the scan computes from its three columns, so that titlesFromRows
// can match the two reads.
std::string LocalCatalogueBrowseRepository::recentlyAddedGroupKey(const LocalChannel& row) {
  return catalogueGroupKey(row.tmdbId, row.cleanedName, row.year);
}

QCoro::Task<std::vector<BrowseChannelRow>> LocalCatalogueBrowseRepository::browseRecentlyAdded(
    std::optional<int64_t> kidsAge, int64_t offset, std::vector<std::string> sourceIds,
    std::string type, std::string sortId) {
  return db_.read([=, sourceIds = std::move(sourceIds), type = std::move(type),
                   sortId = std::move(sortId)](db::Connection& c) -> std::vector<BrowseChannelRow> {
    if (sourceIds.empty()) return {};
    const int64_t start = std::max<int64_t>(offset, 0);
    // Only the newest-first order can be read off the added_at index and stopped early. Every
    // other sort id, unknown ones included, takes the grouped query.
    if (sortId != "added_desc")
      return recentlyAddedSorted(c, kidsAge, start, sourceIds, type, sortId);
    return recentlyAddedScan(c, kidsAge, start, sourceIds, type);
  });
}

// Counts distinct grouping keys under the same type, source and kids conditions as the pages, so
// copies of a title count once.
QCoro::Task<int64_t> LocalCatalogueBrowseRepository::countRecentlyAdded(
    std::optional<int64_t> kidsAge, std::vector<std::string> sourceIds, std::string type) {
  return db_.read([=, sourceIds = std::move(sourceIds),
                   type = std::move(type)](db::Connection& c) -> int64_t {
    if (sourceIds.empty()) return 0;
    // There is no limit or offset here, so the source ids start at ?2 rather than ?4.
    db::SqlArgs args{type};
    appendAll(args, sourceIds);
    const auto rs = c.select(std::string("SELECT COUNT(DISTINCT ") + kCatalogueGroupKeySql +
                                 ") AS item_count FROM local_channels WHERE type = ?1" +
                                 LocalLiveChannelRepository::sourceInClause(sourceIds.size(), 2) +
                                 kidsClause(kidsAge),
                             args);
    return rs.empty() ? 0 : rs[0].at("item_count").asInt();
  });
}

db::StreamSubscription RecentlyAddedStream::listen(OnData onData,
                                                   db::QueryStream::OnError onError) {
  // The callback gets copies of these, not the stream object, so it does not depend on the
  // stream's lifetime.
  auto kidsAge = kidsAge_;
  auto limit = limit_;
  return rows_->listen(
      [onData = std::move(onData), kidsAge, limit](const db::ResultSet& rs) {
        auto rows = channelsOf(rs);
        if (kidsAge && *kidsAge >= 1) {
          // The query has compared only the kids-safe mark and the certification age; the full
          // rule, which also takes genres and type, is applied here.
          std::erase_if(rows, [&](const LocalChannel& r) {
            return !passesKidsFilter(r.tmdbCertificationAge, r.tmdbGenres, r.tmdbIsKidsSafe,
                                     kidsAge, catalogueContentTypeFromName(r.type));
          });
          // Trimmed only after filtering, and the newest rows stay in front: with a limit of 20,
          // if 35 of 200 rows pass, the first 20 are delivered. If fewer pass, the list is simply
          // shorter.
          if (static_cast<int64_t>(rows.size()) > limit) rows.resize(static_cast<size_t>(limit));
        }
        onData(rows);
      },
      std::move(onError));
}

// The SQL text and `args` grow side by side with plain placeholders, so each added condition must
// append its values at the same point.
std::shared_ptr<RecentlyAddedStream> LocalCatalogueBrowseRepository::watchRecentlyAdded(
    std::optional<int64_t> kidsAge, int64_t limit, const std::vector<std::string>& sourceIds,
    const std::set<std::string>& hiddenCategoryIds, std::optional<std::string> type,
    Duration window) {
  // An IN list needs at least one source, so an empty list gets a query that matches no row, and
  // the caller still receives a stream it can listen to.
  if (sourceIds.empty()) {
    return std::make_shared<RecentlyAddedStream>(
        db_.watch("SELECT * FROM local_channels WHERE 0", {}, {}), std::nullopt, limit);
  }
  // The start of the window is computed once and bound as a value, so it stays fixed for as long
  // as the query is watched.
  const DateTime bound = clock_.now().subtract(window);
  std::string sql = "SELECT * FROM local_channels WHERE added_at >= ? AND source_id IN (" +
                    placeholders(sourceIds.size()) + ")";
  db::SqlArgs args{bound};
  appendAll(args, sourceIds);
  db::TableSet tables{"local_channels"};
  if (type) {
    sql += " AND type = ? AND is_hidden = 0";
    args.emplace_back(*type);
  }
  // One hidden category is enough to drop a row, even if it is linked to others as well. The link
  // table joins the watched tables because a change there can alter the result without touching
  // local_channels.
  if (!hiddenCategoryIds.empty()) {
    sql +=
        " AND id NOT IN (SELECT channel_id FROM local_channel_categories WHERE category_id IN (" +
        placeholders(hiddenCategoryIds.size()) + "))";
    for (const auto& id : hiddenCategoryIds) args.emplace_back(id);
    tables.push_back("local_channel_categories");
  }
  // Rows with a null mark or age pass here and are left to the filter in listen.
  if (kidsAge && *kidsAge >= 1) {
    sql +=
        " AND (tmdb_is_kids_safe IS NULL OR tmdb_is_kids_safe = 1) AND "
        "(tmdb_certification_age IS NULL OR tmdb_certification_age <= ?)";
    args.emplace_back(*kidsAge);
  }
  sql += " ORDER BY added_at DESC LIMIT ?";
  args.emplace_back(limit * overFetch(kidsAge));
  // The stream gets the plain limit, not the multiplied one, since listen cuts the filtered rows
  // down to it.
  return std::make_shared<RecentlyAddedStream>(db_.watch(sql, std::move(args), std::move(tables)),
                                               kidsAge, limit);
}

}  // namespace ombrix
