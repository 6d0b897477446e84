#include "data/local/repositories/local_catalogue_browse_repository.h"

#include <algorithm>
#include <unordered_map>

#include "data/local/browse_category_previews.h"
#include "data/local/browse_title_order.h"
#include "data/local/catalogue_group_key.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/rules/browse_quality_rank.h"
#include "models/rules/kids_filter.h"

namespace ombrix {

using catalogue_sql::appendAll;
using catalogue_sql::channelsOf;
using catalogue_sql::placeholders;

namespace {

constexpr const char* kGroupKeySql = kCatalogueGroupKeySql;

std::string kidsClause(std::optional<int64_t> kidsAge, std::string_view prefix = {}) {
  const std::string kids = kidsFilterSql(kidsAge, prefix);
  return kids.empty() ? std::string() : " AND " + kids;
}

// SQL limit multiplier of the in-memory kids filter.
int64_t overFetch(std::optional<int64_t> kidsAge) {
  if (!kidsAge || *kidsAge < 1) return 1;
  return *kidsAge < 10 ? 10 : 3;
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

std::string groupKeyOf(std::optional<int64_t> tmdbId, const std::string& cleanedName,
                       std::optional<int64_t> year) {
  return catalogueGroupKey(tmdbId, cleanedName, year);
}

std::string sortHead(const std::string& sortId) {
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

std::vector<BrowseChannelRow> recentlyAddedSorted(db::Connection& c, std::optional<int64_t> kidsAge,
                                                  int64_t offset,
                                                  const std::vector<std::string>& sourceIds,
                                                  const std::string& type,
                                                  const std::string& sortId) {
  const std::string sql =
      std::string("WITH tagged AS (SELECT type, tmdb_id, ") + kGroupKeySql +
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
  db::SqlArgs args{type, LocalCatalogueBrowseRepository::kRecentlyAddedPage, offset};
  appendAll(args, sourceIds);
  return browseRowsOf(c.select(sql, args));
}

std::vector<BrowseChannelRow> recentlyAddedScan(db::Connection& c, std::optional<int64_t> kidsAge,
                                                int64_t offset,
                                                const std::vector<std::string>& sourceIds,
                                                const std::string& type) {
  const size_t target =
      static_cast<size_t>(offset + LocalCatalogueBrowseRepository::kRecentlyAddedPage);
  const int64_t batch = std::max<int64_t>(4 * static_cast<int64_t>(target), 240);
  const std::string kids = kidsClause(kidsAge);
  const std::string sourceIn = " AND source_id IN (" + placeholders(sourceIds.size()) + ")";

  // Phase 1: the page's titles, scanning newest first through the added_at index.
  struct Seen {
    std::optional<int64_t> tmdbId;
    std::string cleanedName;
    std::optional<int64_t> year;
  };
  std::vector<std::string> order;
  std::unordered_map<std::string, Seen> seen;
  const std::string scanSql =
      // Only the grouping key's columns: the page's rows are read in full below.
      "SELECT tmdb_id, cleaned_name, year FROM local_channels INDEXED BY idx_channels_added_at "
      "WHERE type = ?" +
      sourceIn + kids + " ORDER BY added_at DESC LIMIT ? OFFSET ?";
  int64_t consumed = 0;
  while (order.size() < target) {
    db::SqlArgs args{type};
    appendAll(args, sourceIds);
    args.emplace_back(batch);
    args.emplace_back(consumed);
    const auto rs = c.select(scanSql, args);
    const int tmdbCol = rs.columnIndex("tmdb_id");
    const int nameCol = rs.columnIndex("cleaned_name");
    const int yearCol = rs.columnIndex("year");
    for (size_t i = 0; i < rs.size() && order.size() < target; ++i) {
      Seen s{rs.cell(i, tmdbCol).optInt(), rs.cell(i, nameCol).asText(),
             rs.cell(i, yearCol).optInt()};
      std::string key = groupKeyOf(s.tmdbId, s.cleanedName, s.year);
      if (seen.emplace(key, std::move(s)).second) order.push_back(std::move(key));
    }
    consumed += static_cast<int64_t>(rs.size());
    if (static_cast<int64_t>(rs.size()) < batch) break;
  }
  if (order.size() <= static_cast<size_t>(offset)) return {};
  const std::vector<std::string> page(order.begin() + offset, order.end());

  // Phase 2: every row of those titles, older copies included.
  std::vector<std::string> conditions;
  db::SqlArgs args{type};
  std::vector<int64_t> tmdbIds;
  for (const auto& key : page) {
    const Seen& s = seen.at(key);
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
    const Seen& s = seen.at(key);
    if (s.tmdbId || !pairs.emplace(s.cleanedName, s.year).second) continue;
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
  appendAll(args, sourceIds);
  const auto rows = channelsOf(c.select(
      "SELECT * FROM local_channels WHERE type = ? AND (" + joined + ")" + sourceIn + kids, args));

  std::unordered_map<std::string, std::vector<const LocalChannel*>> groups;
  for (const auto& row : rows) {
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
      if (rank > repRank || (rank == repRank && row->sourceOrder < rep->sourceOrder)) rep = row;
      if (row->year && (!year || *row->year > *year)) year = row->year;
      if (row->sourceRating && (!rating || *row->sourceRating > *rating))
        rating = row->sourceRating;
    }
    out.push_back(BrowseChannelRow{rep->tmdbId, rep->type, rep->cleanedName, rep->sourcePosterUrl,
                                   year, rating, rep->id});
  }
  return out;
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

// The first 15 shown items of each category of one source and type (in
// source order; live items by their custom position first) with the number
// of items each shows, counted in one pass over the linked rows in source
// order (the source's order index gives them sorted); only the kept rows
// are read whole. With `onlyNoted`, only the categories written since their
// stored previews were regrouped.
CategoryOverview groupCategories(db::Connection& c,
                                 const std::set<std::string>& excludedCategoryIds,
                                 std::optional<int64_t> kidsAge, const std::string& sourceId,
                                 const std::string& type, bool onlyNoted = false) {
  constexpr size_t kPerCategory = 15;
  // Rows the SQL fragment admits may still fail the kids predicate below.
  const int64_t cap = kidsAge && *kidsAge >= 1 ? 45 : 15;
  std::string sql =
      "SELECT c.rowid, lcc.category_id, lcc.user_order FROM local_channels c INNER JOIN "
      "local_channel_categories lcc ON lcc.channel_id = c.id WHERE c.source_id = ? AND c.type = ?";
  db::SqlArgs args{sourceId, type};
  if (!excludedCategoryIds.empty()) {
    sql += " AND lcc.category_id NOT IN (" + placeholders(excludedCategoryIds.size()) + ")";
    for (const auto& id : excludedCategoryIds) args.emplace_back(id);
  }
  if (onlyNoted) {
    sql += std::string(" AND lcc.category_id IN (") + BrowseCategoryPreviews::kNotedCategoriesSql +
           ")";
  }
  sql += kidsClause(kidsAge, "c.") + " AND c.is_hidden = 0 ORDER BY c.source_order";

  struct KeptLink {
    int64_t rowid = 0;
    std::string categoryId;
    std::optional<int64_t> userOrder;
  };
  std::unordered_map<std::string, int64_t> totals;
  std::vector<KeptLink> kept;
  {
    db::Statement st = c.prepare(sql);
    st.bindAll(args);
    while (st.step()) {
      auto [it, fresh] = totals.try_emplace(std::string(st.columnText(1)), 0);
      if (++it->second > cap) continue;
      KeptLink& link = kept.emplace_back();
      link.rowid = st.columnInt(0);
      link.categoryId = it->first;
      if (!st.columnIsNull(2)) link.userOrder = st.columnInt(2);
    }
  }
  // Kept links are in source order; live items go by custom position first.
  if (catalogueContentTypeFromName(type) == CatalogueContentType::live) {
    std::stable_sort(kept.begin(), kept.end(), [](const KeptLink& a, const KeptLink& b) {
      if (a.userOrder.has_value() != b.userOrder.has_value()) return a.userOrder.has_value();
      return a.userOrder.value_or(0) < b.userOrder.value_or(0);
    });
  }
  CategoryOverview out;
  if (kept.empty()) return out;
  std::string rowids = "[";
  for (const KeptLink& link : kept) {
    if (rowids.size() > 1) rowids += ',';
    rowids += std::to_string(link.rowid);
  }
  rowids += ']';
  const db::ResultSet rs = c.select(
      "SELECT c.*, j.key AS _position FROM json_each(?1) AS j CROSS JOIN local_channels c ON "
      "c.rowid = j.value ORDER BY j.key",
      db::SqlArgs{std::move(rowids)});
  const std::vector<LocalChannel> rows = channelsOf(rs);
  const int positionCol = rs.columnIndex("_position");
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& cat = kept[static_cast<size_t>(rs.cell(i, positionCol).asInt())].categoryId;
    out.countsByCategory[cat] = totals.at(cat);
    const LocalChannel& r = rows[i];
    if (!passesKidsFilter(r.tmdbCertificationAge, r.tmdbGenres, r.tmdbIsKidsSafe, kidsAge,
                          catalogueContentTypeFromName(r.type))) {
      continue;
    }
    auto& list = out.channelsByCategory[cat];
    if (list.size() < kPerCategory) list.push_back(r);
  }
  return out;
}

// Whether the category's stored order answers for `type`: a large category
// of films or series, without a kids age (which filters rows one by one),
// not noted as out of date since the last regroup.
bool hasStoredCategoryOrder(db::Connection& c, const std::string& categoryId,
                            std::optional<int64_t> kidsAge,
                            const std::optional<std::string>& type) {
  if ((kidsAge && *kidsAge >= 1) || !type || (*type != "movie" && *type != "series")) return false;
  return !c.select(
               "SELECT 1 FROM local_browse_category_order o WHERE o.category_id = ?1 AND o.type = "
               "?2 AND NOT EXISTS (SELECT 1 FROM local_browse_dirty_categories d WHERE "
               "d.category_id = ?1) LIMIT 1",
               db::args(categoryId, *type))
              .empty();
}

// The stored sort that pages a large category of a type in `sortId`: the
// sort's own when stored, the source order for a sort whose key no item of
// the category carries (or that has no key); none when neither is stored.
std::optional<std::string> storedSortOf(db::Connection& c, const std::string& categoryId,
                                        const std::string& type, const std::string& sortId) {
  const auto stored = [&](const std::string& sort) {
    return !c.select(
                 "SELECT 1 FROM local_browse_category_sorts WHERE category_id = ? AND type = ? "
                 "AND sort = ? LIMIT 1",
                 db::args(categoryId, type, sort))
                .empty();
  };
  if (BrowseCategoryPreviews::sortColumnOf(sortId) && stored(sortId)) return sortId;
  if (stored(BrowseCategoryPreviews::kSourceOrderSort)) {
    return std::string(BrowseCategoryPreviews::kSourceOrderSort);
  }
  return std::nullopt;
}

// The same answer from the stored previews: one range of them for the
// source and type, their items read whole by id, and the noted categories
// grouped from their rows. A kids age filters every row, so it groups.
CategoryOverview readCategoryPreviews(db::Connection& c,
                                      const std::set<std::string>& excludedCategoryIds,
                                      std::optional<int64_t> kidsAge, const std::string& sourceId,
                                      const std::string& type) {
  if (kidsAge && *kidsAge >= 1)
    return groupCategories(c, excludedCategoryIds, kidsAge, sourceId, type);
  const bool anyNoted =
      !c.select(std::string(BrowseCategoryPreviews::kNotedCategoriesSql) + " LIMIT 1").empty();
  const bool live = catalogueContentTypeFromName(type) == CatalogueContentType::live;
  std::string sql = "SELECT c.*, p.category_id AS _cat_id, p.total AS _total_count";
  // Live items follow their custom positions, read from the links as they are.
  if (live) sql += ", lcc.user_order AS _user_order";
  sql += " FROM local_browse_category_previews p JOIN local_channels c ON c.id = p.channel_id";
  if (live) {
    sql +=
        " JOIN local_channel_categories lcc ON lcc.channel_id = p.channel_id AND lcc.category_id "
        "= p.category_id";
  }
  sql += " WHERE p.source_id = ? AND p.type = ?";
  db::SqlArgs args{sourceId, type};
  if (!excludedCategoryIds.empty()) {
    sql += " AND p.category_id NOT IN (" + placeholders(excludedCategoryIds.size()) + ")";
    for (const auto& id : excludedCategoryIds) args.emplace_back(id);
  }
  if (anyNoted) {
    sql += std::string(" AND p.category_id NOT IN (") +
           BrowseCategoryPreviews::kNotedCategoriesSql + ")";
  }
  // The key's order, without a sorter over whole rows: live items are put
  // by their custom positions below, category by category.
  sql += " ORDER BY p.category_id, p.position";
  const auto rs = c.select(sql, args);
  std::vector<LocalChannel> rows = channelsOf(rs);
  const int catCol = rs.columnIndex("_cat_id");
  const int totalCol = rs.columnIndex("_total_count");
  const int userOrderCol = live ? rs.columnIndex("_user_order") : -1;
  CategoryOverview out;
  std::vector<std::pair<std::optional<int64_t>, size_t>> places;
  for (size_t first = 0; first < rows.size();) {
    const std::string cat = rs.cell(first, catCol).asText();
    size_t end = first + 1;
    while (end < rows.size() && rs.cell(end, catCol).asText() == cat) ++end;
    out.countsByCategory[cat] = rs.cell(first, totalCol).asInt();
    places.clear();
    for (size_t i = first; i < end; ++i) {
      places.emplace_back(
          userOrderCol >= 0 ? rs.cell(i, static_cast<size_t>(userOrderCol)).optInt() : std::nullopt,
          i);
    }
    // Stable: equal positions (and none) keep the preview's order.
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
      if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
      return a.first.value_or(0) < b.first.value_or(0);
    });
    std::vector<LocalChannel>& list = out.channelsByCategory[cat];
    list.reserve(end - first);
    for (const auto& place : places) list.push_back(std::move(rows[place.second]));
    first = end;
  }
  if (anyNoted) {
    CategoryOverview noted = groupCategories(c, excludedCategoryIds, kidsAge, sourceId, type, true);
    out.channelsByCategory.merge(noted.channelsByCategory);
    out.countsByCategory.merge(noted.countsByCategory);
  }
  return out;
}

}  // namespace

std::string LocalCatalogueBrowseRepository::recentlyAddedGroupKey(const LocalChannel& row) {
  return groupKeyOf(row.tmdbId, row.cleanedName, row.year);
}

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
    std::string filter = type + '\n' + kids;
    for (const auto& id : sourceIds) filter += '\n' + id;

    // One snapshot for the order check and the page's rows.
    auto snapshot = db::ScopedTransaction::savepoint(c, "local_catalogue_page");
    // Without a kids filter, a stored order of exactly the filter's sources
    // gives the page as one range of its index.
    if (kids.empty()) {
      if (const auto range = BrowseTitleOrder::rangeFor(c, type, sourceIds)) {
        const int64_t from = std::max<int64_t>(offset, 0);
        const int64_t count = std::min(kLocalCataloguePage, range->total - from);
        BrowsePage page;
        if (count > 0) {
          // A page in the second half is read from the end, in reverse, so
          // that at most half of the order is skipped.
          const bool fromEnd = from > range->total / 2;
          page.rows = browseRowsOf(c.select(
              std::string("SELECT tmdb_id, type, title, poster_url, year, rating, id FROM "
                          "local_browse_titles INDEXED BY idx_browse_titles_order WHERE type = ?1 "
                          "AND scope = ?2 ORDER BY ") +
                  (fromEnd ? "best_rank ASC, last_added ASC, group_key DESC"
                           : "best_rank DESC, last_added DESC, group_key ASC") +
                  " LIMIT ?3 OFFSET ?4",
              db::SqlArgs{type, range->scope, count,
                          fromEnd ? range->total - from - count : from}));
          if (fromEnd) std::reverse(page.rows.begin(), page.rows.end());
        }
        page.total = page.rows.empty() ? 0 : range->total;
        snapshot.commit();
        return page;
      }
    }
    const int64_t dataVersion = c.select("PRAGMA data_version")[0].at("data_version").asInt();
    // The page order of a filter, kept in the connection's temporary schema
    // (it ends with the connection) until the connection sees a commit: one
    // row id per title, so that a page reads only its own titles.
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
    int64_t firstPos = 0;
    int64_t total = 0;
    if (!state.empty() && state[0].at("data_version").asInt() == dataVersion) {
      firstPos = state[0].at("first_pos").asInt();
      total = state[0].at("total").asInt();
    } else {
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
      const auto last =
          c.select("SELECT IFNULL(MAX(pos), 0) AS last FROM temp.catalogue_page_order");
      firstPos = last[0].at("last").asInt() + 1;
      // Every title once, best quality of its copies first, then its latest
      // addition; one insert numbers them consecutively from `firstPos`.
      db::SqlArgs args{type};
      appendAll(args, sourceIds);
      total = c.execute(
          std::string("INSERT INTO temp.catalogue_page_order (anchor) SELECT MIN(rowid) FROM "
                      "(SELECT rowid, ") +
              kGroupKeySql + " AS grp_key, " + kBrowseQualityRankSql +
              " AS quality_rank, added_at FROM local_channels WHERE type = ?1" +
              LocalLiveChannelRepository::sourceInClause(sourceIds.size(), 2) + kids +
              ") GROUP BY grp_key ORDER BY MAX(quality_rank) DESC, MAX(added_at) DESC, grp_key ASC",
          args);
      c.execute(
          "INSERT INTO temp.catalogue_page_order_state (filter, data_version, first_pos, total) "
          "VALUES (?, ?, ?, ?)",
          db::SqlArgs{filter, dataVersion, firstPos, total});
    }

    // The page's titles, then all their copies under the same filter.
    const int64_t start = std::max<int64_t>(offset, 0);
    const auto keys = c.select(
        "SELECT c.tmdb_id, c.cleaned_name, c.year FROM temp.catalogue_page_order o JOIN "
        "local_channels c ON c.rowid = o.anchor WHERE o.pos >= ? AND o.pos < ? ORDER BY o.pos",
        db::SqlArgs{firstPos + start, firstPos + std::min(start + kLocalCataloguePage, total)});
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
      order.push_back(groupKeyOf(tmdbId, keys.cell(i, nameCol).asText(), year));
      if (tmdbId) {
        tmdbIds.push_back(*tmdbId);
        continue;
      }
      conditions.emplace_back(year ? "(tmdb_id IS NULL AND cleaned_name = ? AND year = ?)"
                                   : "(tmdb_id IS NULL AND cleaned_name = ? AND year IS NULL)");
      args.emplace_back(keys.cell(i, nameCol).asText());
      if (year) args.emplace_back(*year);
    }
    if (order.empty()) {
      snapshot.commit();  // keeps the order just read
      return {};
    }
    if (!tmdbIds.empty()) {
      conditions.push_back("tmdb_id IN (" + placeholders(tmdbIds.size()) + ")");
      for (int64_t id : tmdbIds) args.emplace_back(id);
    }
    std::string joined;
    for (const auto& cond : conditions) joined += (joined.empty() ? "" : " OR ") + cond;
    const std::string where = "type = ? AND source_id IN (" + placeholders(sourceIds.size()) + ")" +
                              kids + " AND (" + joined + ")";
    std::unordered_map<std::string, BrowseChannelRow> titles;
    for (auto& row : browseRowsOf(c.select(groupedTitles(kGroupKeySql, where, "", ""), args))) {
      std::string key = groupKeyOf(row.tmdbId, row.title, row.year);
      titles.emplace(std::move(key), std::move(row));
    }
    snapshot.commit();

    BrowsePage page;
    page.rows.reserve(order.size());
    for (const auto& key : order) {
      const auto it = titles.find(key);
      if (it != titles.end()) page.rows.push_back(std::move(it->second));
    }
    page.total = total;
    return page;
  });
}

QCoro::Task<std::vector<BrowseChannelRow>> LocalCatalogueBrowseRepository::browseRecentlyAdded(
    std::optional<int64_t> kidsAge, int64_t offset, std::vector<std::string> sourceIds,
    std::string type, std::string sortId) {
  return db_.read([=, sourceIds = std::move(sourceIds), type = std::move(type),
                   sortId = std::move(sortId)](db::Connection& c) -> std::vector<BrowseChannelRow> {
    if (sourceIds.empty()) return {};
    const int64_t start = std::max<int64_t>(offset, 0);
    if (sortId != "added_desc")
      return recentlyAddedSorted(c, kidsAge, start, sourceIds, type, sortId);
    return recentlyAddedScan(c, kidsAge, start, sourceIds, type);
  });
}

QCoro::Task<int64_t> LocalCatalogueBrowseRepository::countRecentlyAdded(
    std::optional<int64_t> kidsAge, std::vector<std::string> sourceIds, std::string type) {
  return db_.read([=, sourceIds = std::move(sourceIds),
                   type = std::move(type)](db::Connection& c) -> int64_t {
    if (sourceIds.empty()) return 0;
    db::SqlArgs args{type};
    appendAll(args, sourceIds);
    const auto rs = c.select(std::string("SELECT COUNT(DISTINCT ") + kGroupKeySql +
                                 ") AS item_count FROM local_channels WHERE type = ?1" +
                                 LocalLiveChannelRepository::sourceInClause(sourceIds.size(), 2) +
                                 kidsClause(kidsAge),
                             args);
    return rs.empty() ? 0 : rs[0].at("item_count").asInt();
  });
}

db::StreamSubscription RecentlyAddedStream::listen(OnData onData,
                                                   db::QueryStream::OnError onError) {
  auto kidsAge = kidsAge_;
  auto limit = limit_;
  return rows_->listen(
      [onData = std::move(onData), kidsAge, limit](const db::ResultSet& rs) {
        auto rows = channelsOf(rs);
        if (kidsAge && *kidsAge >= 1) {
          std::erase_if(rows, [&](const LocalChannel& r) {
            return !passesKidsFilter(r.tmdbCertificationAge, r.tmdbGenres, r.tmdbIsKidsSafe,
                                     kidsAge, catalogueContentTypeFromName(r.type));
          });
          if (static_cast<int64_t>(rows.size()) > limit) rows.resize(static_cast<size_t>(limit));
        }
        onData(rows);
      },
      std::move(onError));
}

std::shared_ptr<RecentlyAddedStream> LocalCatalogueBrowseRepository::watchRecentlyAdded(
    std::optional<int64_t> kidsAge, int64_t limit, const std::vector<std::string>& sourceIds,
    const std::set<std::string>& hiddenCategoryIds, std::optional<std::string> type,
    Duration window) {
  if (sourceIds.empty()) {
    return std::make_shared<RecentlyAddedStream>(
        db_.watch("SELECT * FROM local_channels WHERE 0", {}, {}), std::nullopt, limit);
  }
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
  if (!hiddenCategoryIds.empty()) {
    sql +=
        " AND id NOT IN (SELECT channel_id FROM local_channel_categories WHERE category_id IN (" +
        placeholders(hiddenCategoryIds.size()) + "))";
    for (const auto& id : hiddenCategoryIds) args.emplace_back(id);
    tables.push_back("local_channel_categories");
  }
  if (kidsAge && *kidsAge >= 1) {
    sql +=
        " AND (tmdb_is_kids_safe IS NULL OR tmdb_is_kids_safe = 1) AND "
        "(tmdb_certification_age IS NULL OR tmdb_certification_age <= ?)";
    args.emplace_back(*kidsAge);
  }
  sql += " ORDER BY added_at DESC LIMIT ?";
  args.emplace_back(limit * overFetch(kidsAge));
  return std::make_shared<RecentlyAddedStream>(db_.watch(sql, std::move(args), std::move(tables)),
                                               kidsAge, limit);
}

QCoro::Task<std::vector<LocalChannel>> LocalCatalogueBrowseRepository::findByCategory(
    std::string categoryId, std::optional<int64_t> kidsAge, int64_t limit, std::string sortId,
    std::optional<std::string> type, int64_t offset) {
  return db_.read([=, categoryId = std::move(categoryId), sortId = std::move(sortId),
                   type = std::move(type)](db::Connection& c) {
    const int64_t from = std::max<int64_t>(offset, 0);
    if (hasStoredCategoryOrder(c, categoryId, kidsAge, type)) {
      if (sortId == BrowseCategoryPreviews::kStoredOrderSort) {
        return channelsOf(c.select(
            "SELECT c.* FROM local_browse_category_order o JOIN local_channels c ON c.id = "
            "o.channel_id WHERE o.category_id = ? AND o.type = ? AND o.position > ? AND "
            "o.position <= ? ORDER BY o.position",
            db::args(categoryId, *type, from, from + limit)));
      }
      if (const auto sort = storedSortOf(c, categoryId, *type, sortId)) {
        return channelsOf(c.select(
            "SELECT c.* FROM local_browse_category_sorts o JOIN local_channels c ON c.id = "
            "o.channel_id WHERE o.category_id = ? AND o.type = ? AND o.sort = ? AND o.position > "
            "? AND o.position <= ? ORDER BY o.position",
            db::args(categoryId, *type, *sort, from, from + limit)));
      }
    }
    // The page's ids are sorted on their keys alone and only its rows are
    // read whole: a sorter over whole rows costs several times more.
    std::string sql =
        "SELECT c.id FROM local_channels c INNER JOIN local_channel_categories lcc ON "
        "lcc.channel_id = c.id WHERE lcc.category_id = ?";
    db::SqlArgs args{categoryId};
    if (type) {
      sql += " AND c.type = ?";
      args.emplace_back(*type);
    }
    sql += " AND c.is_hidden = 0";
    const std::string kids = kidsFilterExactSql(kidsAge, "c.");
    if (!kids.empty()) sql += " AND " + kids;
    const std::string order =
        " ORDER BY " + BrowseCategoryPreviews::sortTerms(sortId) + "c.source_order ASC, c.id ASC";
    sql = "SELECT c.* FROM local_channels c JOIN (" + sql + order +
          " LIMIT ? OFFSET ?) page ON page.id = c.id" + order;
    args.emplace_back(limit);
    args.emplace_back(from);
    auto rows = channelsOf(c.select(sql, args));
    if (kidsAge && *kidsAge >= 1) {
      std::erase_if(rows, [&](const LocalChannel& r) {
        return !passesKidsFilter(r.tmdbCertificationAge, r.tmdbGenres, r.tmdbIsKidsSafe, kidsAge,
                                 catalogueContentTypeFromName(r.type));
      });
    }
    return rows;
  });
}

QCoro::Task<CategoryOverview> LocalCatalogueBrowseRepository::findGroupedByCategoryWithCounts(
    std::set<std::string> excludedCategoryIds, std::optional<int64_t> kidsAge, std::string sourceId,
    std::string type) {
  return db_.read([=, excludedCategoryIds = std::move(excludedCategoryIds),
                   sourceId = std::move(sourceId), type = std::move(type)](db::Connection& c) {
    return readCategoryPreviews(c, excludedCategoryIds, kidsAge, sourceId, type);
  });
}

CategoryOverview LocalCatalogueBrowseRepository::findGroupedByCategoryWithCountsOn(
    db::Connection& c, const std::set<std::string>& excludedCategoryIds,
    std::optional<int64_t> kidsAge, const std::string& sourceId, const std::string& type) {
  return readCategoryPreviews(c, excludedCategoryIds, kidsAge, sourceId, type);
}

QCoro::Task<CategoryOverview> LocalCatalogueBrowseRepository::findGroupedByCategoryDirectly(
    std::set<std::string> excludedCategoryIds, std::optional<int64_t> kidsAge, std::string sourceId,
    std::string type) {
  return db_.read([=, excludedCategoryIds = std::move(excludedCategoryIds),
                   sourceId = std::move(sourceId), type = std::move(type)](db::Connection& c) {
    return groupCategories(c, excludedCategoryIds, kidsAge, sourceId, type);
  });
}

QCoro::Task<int64_t> LocalCatalogueBrowseRepository::countByCategory(
    std::string categoryId, std::optional<int64_t> kidsAge, std::optional<std::string> type) {
  return db_.read([=, categoryId = std::move(categoryId),
                   type = std::move(type)](db::Connection& c) {
    if (hasStoredCategoryOrder(c, categoryId, kidsAge, type)) {
      const auto rs = c.select(
          "SELECT MAX(position) AS cnt FROM local_browse_category_order WHERE category_id = ? AND "
          "type = ?",
          db::args(categoryId, *type));
      return rs.empty() || rs[0].at("cnt").isNull() ? int64_t{0} : rs[0].at("cnt").asInt();
    }
    std::string sql =
        "SELECT COUNT(*) AS cnt FROM local_channels c INNER JOIN local_channel_categories lcc ON "
        "lcc.channel_id = c.id WHERE lcc.category_id = ?1";
    db::SqlArgs args{categoryId};
    if (type) {
      sql += " AND c.type = ?2";
      args.emplace_back(*type);
    }
    sql += " AND c.is_hidden = 0";
    const std::string kids = kidsFilterExactSql(kidsAge, "c.");
    if (!kids.empty()) sql += " AND " + kids;
    const auto rs = c.select(sql, args);
    return rs.empty() ? int64_t{0} : rs[0].at("cnt").asInt();
  });
}

}  // namespace ombrix
