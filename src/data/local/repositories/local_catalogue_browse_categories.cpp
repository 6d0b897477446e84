// The category pages and previews of the catalogue browse repository.
#include <algorithm>
#include <unordered_map>

#include "data/local/browse_category_previews.h"
#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_catalogue_browse_shared.h"
#include "models/catalogue_content_type.h"
#include "models/rules/kids_filter.h"

namespace ombrix {

using catalogue_browse::kidsClause;
using catalogue_sql::channelsOf;
using catalogue_sql::placeholders;

namespace {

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
