#include "data/local/repositories/local_catalogue_browse_repository.h"

#include <algorithm>
#include <unordered_map>

#include "data/local/browse_title_order.h"
#include "data/local/catalogue_group_key.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/local_catalogue_browse_shared.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/rules/browse_quality_rank.h"
#include "models/rules/kids_filter.h"

namespace ombrix {

namespace catalogue_browse {

std::string kidsClause(std::optional<int64_t> kidsAge, std::string_view prefix) {
  const std::string kids = kidsFilterSql(kidsAge, prefix);
  return kids.empty() ? std::string() : " AND " + kids;
}

std::vector<BrowseChannelRow> browseRowsOf(const db::ResultSet& rs) {
  std::vector<BrowseChannelRow> out;
  out.reserve(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    const auto r = rs[i];
    out.push_back(BrowseChannelRow{r.at("tmdb_id").optInt(), r.at("type").asText(),
                                   r.at("title").asText(), r.at("poster_url").optText(),
                                   r.at("year").optInt(), r.at("rating").optDouble(),
                                   r.at("id").asText()});
  }
  return out;
}

}  // namespace catalogue_browse

using catalogue_browse::browseRowsOf;
using catalogue_browse::kidsClause;
using catalogue_sql::appendAll;
using catalogue_sql::placeholders;

namespace {

// The select of one title per grouping `partition` over the rows of `where`:
// representative by quality rank then source_order; year, rating and the
// latest addition as the title's maxima.
std::string groupedTitles(const std::string& partition, const std::string& where,
                          const std::string& extraColumns, const std::string& tail) {
  return std::string(
             "WITH tagged AS (SELECT type, tmdb_id, id, source_poster_url, cleaned_name, year, "
             "source_rating, source_order, added_at, ") +
         kBrowseQualityRankSql + " AS quality_rank, " + partition +
         " AS grp_key FROM local_channels WHERE " + where +
         "), ranked AS (SELECT *, ROW_NUMBER() OVER (PARTITION BY grp_key ORDER BY quality_rank "
         "DESC, source_order ASC) AS rn, MAX(quality_rank) OVER w AS best_quality_rank, "
         "MAX(year) OVER w AS max_year, MAX(source_rating) OVER w AS max_rating, MAX(added_at) "
         "OVER w AS last_added_at FROM tagged WINDOW w AS (PARTITION BY grp_key)) "
         "SELECT tmdb_id, type, cleaned_name AS title, source_poster_url AS poster_url, max_year "
         "AS year, max_rating AS rating, id" +
         extraColumns +
         " FROM ranked WHERE rn = 1 ORDER BY best_quality_rank DESC, last_added_at DESC" + tail;
}

// The first titles of `browseDedupedByTmdb` without grouping the whole type.
// Walks the rows newest first through the added_at index until it has seen
// enough titles holding a copy of the best possible quality rank, finishes the
// rows added at that same moment, and groups only the titles seen (every copy
// of them). A title not seen has every row added later in the walk, so it ranks
// no higher and was added before each of those titles: it sorts after them.
// None when the walk gives up (a type with few copies of the top rank); the
// caller then groups the whole type.
std::optional<std::vector<BrowseChannelRow>> dedupedNewestFirst(
    db::Connection& c, const std::string& where, const std::string& type,
    const std::vector<std::string>& sourceIds) {
  constexpr int64_t kMaxRows = 8192;
  constexpr size_t kLimit = LocalCatalogueBrowseRepository::kDedupedLimit;
  const int topRank = browseQualityRank("4K");
  const std::string walkSql =
      std::string("SELECT tmdb_id, added_at, ") + kBrowseQualityRankSql +
      " AS quality_rank FROM local_channels INDEXED BY idx_channels_added_at WHERE " + where +
      " ORDER BY added_at DESC LIMIT ?2 OFFSET ?3";
  std::vector<int64_t> seenOrder;
  std::set<int64_t> seen;
  std::set<int64_t> withTopRank;
  std::optional<int64_t> cutAt;  // when the last title needed was added
  bool settled = false;
  bool exhausted = false;
  int64_t consumed = 0;
  for (int64_t batch = 256; !settled && !exhausted && consumed < kMaxRows; batch *= 2) {
    db::SqlArgs args{type, batch, consumed};
    appendAll(args, sourceIds);
    const auto rs = c.select(walkSql, args);
    const int tmdbCol = rs.columnIndex("tmdb_id");
    const int rankCol = rs.columnIndex("quality_rank");
    const int addedCol = rs.columnIndex("added_at");
    for (size_t i = 0; i < rs.size() && !settled; ++i) {
      const int64_t added = rs.cell(i, addedCol).asInt();
      if (cutAt && added < *cutAt) {
        settled = true;
        break;
      }
      const int64_t id = rs.cell(i, tmdbCol).asInt();
      if (seen.insert(id).second) seenOrder.push_back(id);
      if (rs.cell(i, rankCol).asInt() >= topRank) withTopRank.insert(id);
      if (!cutAt && withTopRank.size() >= kLimit) cutAt = added;
    }
    consumed += static_cast<int64_t>(rs.size());
    exhausted = static_cast<int64_t>(rs.size()) < batch;
  }
  if (!settled && !exhausted) return std::nullopt;
  if (seenOrder.empty()) return std::vector<BrowseChannelRow>{};

  db::SqlArgs args{type, static_cast<int64_t>(kLimit), int64_t{0}};
  appendAll(args, sourceIds);
  for (int64_t id : seenOrder) args.emplace_back(id);
  const std::string seenIn =
      " AND tmdb_id IN (" +
      catalogue_sql::numberedPlaceholders(4 + sourceIds.size(), seenOrder.size()) + ")";
  const auto grouped =
      c.select(groupedTitles("tmdb_id", where + seenIn, ", best_quality_rank, last_added_at",
                             " LIMIT ?2 OFFSET ?3"),
               args);
  if (!settled) return browseRowsOf(grouped);  // every row was seen
  if (grouped.size() < kLimit) return std::nullopt;
  const auto last = grouped[grouped.size() - 1];
  if (last.at("best_quality_rank").asInt() < topRank || last.at("last_added_at").asInt() < *cutAt)
    return std::nullopt;
  return browseRowsOf(grouped);
}

// A page of a stored title order (`range`). A page in the second half is
// read from the end, in reverse, so that at most half of the order is
// skipped.
BrowsePage storedOrderPage(db::Connection& c, const BrowseTitleOrder::Range& range,
                           const std::string& type, int64_t offset) {
  const int64_t from = std::max<int64_t>(offset, 0);
  const int64_t count =
      std::min(LocalCatalogueBrowseRepository::kLocalCataloguePage, range.total - from);
  BrowsePage page;
  if (count > 0) {
    const bool fromEnd = from > range.total / 2;
    page.rows = browseRowsOf(c.select(
        std::string("SELECT tmdb_id, type, title, poster_url, year, rating, id FROM "
                    "local_browse_titles INDEXED BY idx_browse_titles_order WHERE type = ?1 "
                    "AND scope = ?2 ORDER BY ") +
            (fromEnd ? "best_rank ASC, last_added ASC, group_key DESC"
                     : "best_rank DESC, last_added DESC, group_key ASC") +
            " LIMIT ?3 OFFSET ?4",
        db::SqlArgs{type, range.scope, count, fromEnd ? range.total - from - count : from}));
    if (fromEnd) std::reverse(page.rows.begin(), page.rows.end());
  }
  page.total = page.rows.empty() ? 0 : range.total;
  return page;
}

// Where a filter's page order stands in the temporary order table.
struct PageOrder {
  int64_t firstPos = 0;
  int64_t total = 0;
};

// The page order of a filter (type, kids clause, sources), kept in the
// connection's temporary schema (it ends with the connection) until the
// connection sees a commit: one row id per title, so that a page reads
// only its own titles. Made when missing or out of date.
PageOrder pageOrderOf(db::Connection& c, const std::string& type,
                      const std::vector<std::string>& sourceIds, const std::string& kids) {
  std::string filter = type + '\n' + kids;
  for (const auto& id : sourceIds) filter += '\n' + id;
  const int64_t dataVersion = c.select("PRAGMA data_version")[0].at("data_version").asInt();
  c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS catalogue_page_order (pos INTEGER PRIMARY KEY, anchor "
      "INTEGER NOT NULL)");
  c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS catalogue_page_order_state (filter TEXT PRIMARY KEY, "
      "data_version INTEGER NOT NULL, first_pos INTEGER NOT NULL, total INTEGER NOT NULL)");
  const auto state = c.select(
      "SELECT data_version, first_pos, total FROM temp.catalogue_page_order_state WHERE filter "
      "= ?",
      db::SqlArgs{filter});
  if (!state.empty() && state[0].at("data_version").asInt() == dataVersion) {
    return {state[0].at("first_pos").asInt(), state[0].at("total").asInt()};
  }
  // This filter's order and every order read before the last commit seen.
  const auto stale = c.select(
      "SELECT filter, first_pos, total FROM temp.catalogue_page_order_state WHERE filter = ? "
      "OR data_version != ?",
      db::SqlArgs{filter, dataVersion});
  for (size_t i = 0; i < stale.size(); ++i) {
    const int64_t from = stale[i].at("first_pos").asInt();
    c.execute("DELETE FROM temp.catalogue_page_order WHERE pos >= ? AND pos < ?",
              db::SqlArgs{from, from + stale[i].at("total").asInt()});
    c.execute("DELETE FROM temp.catalogue_page_order_state WHERE filter = ?",
              db::SqlArgs{stale[i].at("filter").asText()});
  }
  const auto last = c.select("SELECT IFNULL(MAX(pos), 0) AS last FROM temp.catalogue_page_order");
  PageOrder order;
  order.firstPos = last[0].at("last").asInt() + 1;
  // Every title once, best quality of its copies first, then its latest
  // addition; one insert numbers them consecutively from `firstPos`.
  db::SqlArgs args{type};
  appendAll(args, sourceIds);
  order.total = c.execute(
      std::string("INSERT INTO temp.catalogue_page_order (anchor) SELECT MIN(rowid) FROM "
                  "(SELECT rowid, ") +
          kCatalogueGroupKeySql + " AS grp_key, " + kBrowseQualityRankSql +
          " AS quality_rank, added_at FROM local_channels WHERE type = ?1" +
          LocalLiveChannelRepository::sourceInClause(sourceIds.size(), 2) + kids +
          ") GROUP BY grp_key ORDER BY MAX(quality_rank) DESC, MAX(added_at) DESC, grp_key ASC",
      args);
  c.execute(
      "INSERT INTO temp.catalogue_page_order_state (filter, data_version, first_pos, total) "
      "VALUES (?, ?, ?, ?)",
      db::SqlArgs{filter, dataVersion, order.firstPos, order.total});
  return order;
}

// The page from `start` of a page order: its titles, then all their copies
// under the same filter.
BrowsePage orderedPage(db::Connection& c, const PageOrder& pageOrder, int64_t start,
                       const std::string& type, const std::vector<std::string>& sourceIds,
                       const std::string& kids) {
  const auto keys = c.select(
      "SELECT c.tmdb_id, c.cleaned_name, c.year FROM temp.catalogue_page_order o JOIN "
      "local_channels c ON c.rowid = o.anchor WHERE o.pos >= ? AND o.pos < ? ORDER BY o.pos",
      db::SqlArgs{
          pageOrder.firstPos + start,
          pageOrder.firstPos + std::min(start + LocalCatalogueBrowseRepository::kLocalCataloguePage,
                                        pageOrder.total)});
  const int tmdbCol = keys.columnIndex("tmdb_id");
  const int nameCol = keys.columnIndex("cleaned_name");
  const int yearCol = keys.columnIndex("year");
  std::vector<std::string> order;
  std::vector<std::string> conditions;
  std::vector<int64_t> tmdbIds;
  db::SqlArgs args{type};
  appendAll(args, sourceIds);
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto tmdbId = keys.cell(i, tmdbCol).optInt();
    const auto year = keys.cell(i, yearCol).optInt();
    order.push_back(catalogueGroupKey(tmdbId, keys.cell(i, nameCol).asText(), year));
    if (tmdbId) {
      tmdbIds.push_back(*tmdbId);
      continue;
    }
    conditions.emplace_back(year ? "(tmdb_id IS NULL AND cleaned_name = ? AND year = ?)"
                                 : "(tmdb_id IS NULL AND cleaned_name = ? AND year IS NULL)");
    args.emplace_back(keys.cell(i, nameCol).asText());
    if (year) args.emplace_back(*year);
  }
  if (order.empty()) return {};
  if (!tmdbIds.empty()) {
    conditions.push_back("tmdb_id IN (" + placeholders(tmdbIds.size()) + ")");
    for (int64_t id : tmdbIds) args.emplace_back(id);
  }
  std::string joined;
  for (const auto& cond : conditions) joined += (joined.empty() ? "" : " OR ") + cond;
  const std::string where = "type = ? AND source_id IN (" + placeholders(sourceIds.size()) + ")" +
                            kids + " AND (" + joined + ")";
  std::unordered_map<std::string, BrowseChannelRow> titles;
  for (auto& row :
       browseRowsOf(c.select(groupedTitles(kCatalogueGroupKeySql, where, "", ""), args))) {
    std::string key = catalogueGroupKey(row.tmdbId, row.title, row.year);
    titles.emplace(std::move(key), std::move(row));
  }
  BrowsePage page;
  page.rows.reserve(order.size());
  for (const auto& key : order) {
    const auto it = titles.find(key);
    if (it != titles.end()) page.rows.push_back(std::move(it->second));
  }
  page.total = pageOrder.total;
  return page;
}

}  // namespace

QCoro::Task<std::vector<BrowseChannelRow>> LocalCatalogueBrowseRepository::browseByTmdbIds(
    std::vector<std::string> sourceIds, std::vector<int64_t> tmdbIds, std::string type) {
  return db_.read([=, sourceIds = std::move(sourceIds), tmdbIds = std::move(tmdbIds),
                   type = std::move(type)](db::Connection& c) {
    std::unordered_map<int64_t, BrowseChannelRow> found;
    constexpr size_t kChunk = 500;
    for (size_t start = 0; start < tmdbIds.size(); start += kChunk) {
      const size_t n = std::min(kChunk, tmdbIds.size() - start);
      db::SqlArgs args{type};
      for (size_t i = 0; i < n; ++i) args.emplace_back(tmdbIds[start + i]);
      appendAll(args, sourceIds);
      const std::string pick =
          " FROM ranked r2 WHERE r2.type = r.type AND r2.tmdb_id = r.tmdb_id ORDER BY "
          "r2.quality_rank DESC, r2.source_order ASC LIMIT 1)";
      const std::string sql =
          std::string(
              "WITH ranked AS (SELECT type, tmdb_id, id, source_poster_url, "
              "cleaned_name, year, source_rating, source_order, source_id, ") +
          kBrowseQualityRankSql +
          " AS quality_rank FROM local_channels WHERE type = ?1 AND tmdb_id IN (" +
          catalogue_sql::numberedPlaceholders(2, n) + ")" +
          (sourceIds.empty()
               ? std::string()
               : LocalLiveChannelRepository::sourceInClause(sourceIds.size(), n + 2)) +
          ") SELECT r.type, r.tmdb_id, (SELECT r2.id" + pick +
          " AS id, (SELECT r2.source_poster_url" + pick +
          " AS poster_url, (SELECT r2.cleaned_name" + pick +
          " AS title, MAX(r.year) AS year, MAX(r.source_rating) AS rating FROM ranked r GROUP BY "
          "r.type, r.tmdb_id";
      for (auto& row : browseRowsOf(c.select(sql, args))) {
        if (row.tmdbId) found.insert_or_assign(*row.tmdbId, std::move(row));
      }
    }
    std::vector<BrowseChannelRow> out;
    for (int64_t id : tmdbIds) {
      const auto it = found.find(id);
      if (it != found.end()) out.push_back(it->second);
    }
    return out;
  });
}

QCoro::Task<std::vector<BrowseChannelRow>> LocalCatalogueBrowseRepository::browseDedupedByTmdb(
    std::optional<int64_t> kidsAge, std::vector<std::string> sourceIds, std::string type) {
  return db_.read([=, sourceIds = std::move(sourceIds),
                   type = std::move(type)](db::Connection& c) -> std::vector<BrowseChannelRow> {
    if (sourceIds.empty()) return {};
    const std::string where = "type = ?1 AND tmdb_id IS NOT NULL" +
                              LocalLiveChannelRepository::sourceInClause(sourceIds.size(), 4) +
                              kidsClause(kidsAge);
    if (auto rows = dedupedNewestFirst(c, where, type, sourceIds)) return std::move(*rows);
    db::SqlArgs args{type, kDedupedLimit, int64_t{0}};
    appendAll(args, sourceIds);
    return browseRowsOf(c.select(groupedTitles("tmdb_id", where, "", " LIMIT ?2 OFFSET ?3"), args));
  });
}

QCoro::Task<BrowsePage> LocalCatalogueBrowseRepository::browseLocalCatalogue(
    std::optional<int64_t> kidsAge, int64_t offset, std::vector<std::string> sourceIds,
    std::string type) {
  return db_.read([=, sourceIds = std::move(sourceIds),
                   type = std::move(type)](db::Connection& c) -> BrowsePage {
    if (sourceIds.empty()) return {};
    const std::string kids = kidsClause(kidsAge);
    // One snapshot for the order check and the page's rows.
    auto snapshot = db::ScopedTransaction::savepoint(c, "local_catalogue_page");
    // Without a kids filter, a stored order of exactly the filter's sources
    // gives the page as one range of its index.
    if (kids.empty()) {
      if (const auto range = BrowseTitleOrder::rangeFor(c, type, sourceIds)) {
        BrowsePage page = storedOrderPage(c, *range, type, offset);
        snapshot.commit();
        return page;
      }
    }
    const PageOrder order = pageOrderOf(c, type, sourceIds, kids);
    BrowsePage page = orderedPage(c, order, std::max<int64_t>(offset, 0), type, sourceIds, kids);
    snapshot.commit();  // keeps the order just read
    return page;
  });
}

}  // namespace ombrix
