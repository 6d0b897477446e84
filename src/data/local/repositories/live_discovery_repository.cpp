/*
 * Answers three read-only questions about live channels: which live categories they belong to, a
 * sample of those with a guide id spread across a source, and a paged walk through the channels of
 * chosen categories. Each method builds its SQL inside a job handed to the database's `read`. The
 * paged walk runs one such job per page and awaits the caller's handler between jobs, carrying
 * only the last row's sort key from one page to the next.
 */
#include "data/local/repositories/live_discovery_repository.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/local/repositories/catalogue_sql.h"

namespace ombrix {

QCoro::Task<std::map<std::string, std::vector<LocalCategory>>> LiveDiscoveryRepository::memberships(
    std::vector<std::string> channelIds) {
  return db_.read([channelIds = std::move(channelIds)](db::Connection& c) {
    std::map<std::string, std::vector<LocalCategory>> out;
    if (channelIds.empty()) return out;
    const db::SqlArgs args{catalogue_sql::jsonArray(channelIds)};
    const auto rs = c.select(
        "SELECT l.channel_id AS discovery_channel_id, c.* FROM local_channel_categories l JOIN "
        "local_categories c ON c.id = l.category_id WHERE l.channel_id IN (SELECT value FROM "
        "json_each(?)) AND c.type = 'live'",
        args);
    // The mapped categories and the raw rows share their indexes, so row `i` supplies the channel
    // id for category `i`. A channel linked to two live categories yields two rows, gathered under
    // one key.
    const auto categories = db::mapRows(localCategoriesTable, rs);
    const int idCol = rs.columnIndex("discovery_channel_id");
    for (size_t i = 0; i < categories.size(); ++i) {
      out[rs.cell(i, idCol).asText()].push_back(categories[i]);
    }
    return out;
  });
}

QCoro::Task<std::vector<LocalChannel>> LiveDiscoveryRepository::guideSample(std::string sourceId) {
  return db_.read([sourceId = std::move(sourceId)](db::Connection& c) -> std::vector<LocalChannel> {
    const db::SqlArgs rangeArgs{sourceId};
    // Two scalar subqueries always make one row, so `range[0]` exists even for a source without
    // live channels; both cells are then NULL and the sample is empty.
    const auto range = c.select(
        "SELECT (SELECT source_order FROM local_channels WHERE source_id = ?1 AND type = 'live' "
        "ORDER BY source_order LIMIT 1) AS first_order, (SELECT source_order FROM local_channels "
        "WHERE source_id = ?1 AND type = 'live' ORDER BY source_order DESC LIMIT 1) AS last_order",
        rangeArgs);
    const auto first = range[0].at("first_order").optInt();
    const auto last = range[0].at("last_order").optInt();
    if (!first || !last) return {};
    const int64_t span = *last - *first + 1;
    // Capping the windows at the span keeps each at least one order value wide.
    const int64_t windows = std::min<int64_t>({span, kGuideSampleSize, 6});
    std::string sql;
    db::SqlArgs args;
    for (int64_t i = 0; i < windows; ++i) {
      // Orders 10 to 109 give a span of 100 and six windows: the first covers 10 to 25, the second
      // 26 to 42, the last 93 to 109. Multiplying before dividing makes neighbouring windows meet
      // without gap or overlap.
      const int64_t lo = *first + (span * i) / windows;
      const int64_t hi = *first + (span * (i + 1)) / windows - 1;
      // The remainder goes to the first windows: a span of 5 gives quotas 10, 10, 10, 9 and 9,
      // together 48. A window with fewer matches leaves its quota unused, so the sample can be
      // smaller.
      const int64_t quota = kGuideSampleSize / windows + (i < kGuideSampleSize % windows ? 1 : 0);
      if (!sql.empty()) sql += " UNION ALL ";
      // SQLite takes ORDER BY and LIMIT in a UNION ALL member only inside a subquery, hence the
      // outer SELECT. The four parameters are bound in the order of the question marks.
      sql +=
          "SELECT * FROM (SELECT c.* FROM local_channels c WHERE c.source_id = ? AND c.type = "
          "'live' AND c.is_hidden = 0 AND c.tvg_id IS NOT NULL AND c.tvg_id != '' AND "
          "c.source_order >= ? AND c.source_order <= ? ORDER BY c.source_order, c.id LIMIT ?)";
      args.emplace_back(sourceId);
      args.emplace_back(lo);
      args.emplace_back(hi);
      args.emplace_back(quota);
    }
    return catalogue_sql::channelsOf(
        c.select("SELECT * FROM (" + sql + ") ORDER BY source_order, id", args));
  });
}

QCoro::Task<void> LiveDiscoveryRepository::genericBouquetNames(
    std::vector<std::string> categoryIds, std::set<std::string> excludedCategoryIds,
    std::string sourceId, BouquetPageHandler onPage) {
  // Without categories the handler is never called.
  if (categoryIds.empty()) co_return;
  const std::string categories = catalogue_sql::jsonArray(categoryIds);
  const std::string excluded = catalogue_sql::jsonArray(
      std::vector<std::string>(excludedCategoryIds.begin(), excludedCategoryIds.end()));
  std::optional<std::pair<int64_t, std::string>> cursor;
  while (true) {
    // The job captures copies, as the same texts and the moved-on cursor are needed again for the
    // next page.
    auto job = [sourceId, categories, excluded, cursor](db::Connection& c) {
      // An excluded, hidden or 18-rated channel is still returned, only marked as not eligible; an
      // unknown age counts as 0. The unary plus keeps SQLite from using an index on `category_id`
      // for that term, leaving the lookup to go by channel.
      std::string sql =
          "SELECT c.id, c.source_order, c.raw_name, c.user_rename, c.live_group_key, (SELECT "
          "json_group_array(l.category_id) FROM local_channel_categories l WHERE l.channel_id = "
          "c.id AND +l.category_id IN (SELECT value FROM json_each(?2))) AS discovery_categories, "
          "(c.is_hidden = 0 AND COALESCE(c.tmdb_certification_age, 0) < 18 AND (?3 = '[]' OR NOT "
          "EXISTS (SELECT 1 FROM local_channel_categories l WHERE l.channel_id = c.id AND "
          "+l.category_id IN (SELECT value FROM json_each(?3))))) AS discovery_eligible FROM "
          "local_channels c WHERE c.source_id = ?1 AND c.type = 'live'";
      db::SqlArgs args{sourceId, categories, excluded};
      if (cursor) {
        // The pair comparison must match the ORDER BY columns: channels sharing a `source_order`
        // are told apart by id, so none is skipped or repeated at a page border.
        sql += " AND (c.source_order, c.id) > (?4, ?5)";
        args.emplace_back(cursor->first);
        args.emplace_back(cursor->second);
      }
      sql +=
          " AND EXISTS (SELECT 1 FROM local_channel_categories l WHERE l.channel_id = c.id AND "
          "+l.category_id IN (SELECT value FROM json_each(?2))) ORDER BY c.source_order, c.id "
          "LIMIT " +
          std::to_string(kBouquetPage);
      const auto rs = c.select(sql, args);
      std::vector<GenericBouquetName> page;
      page.reserve(rs.size());
      for (size_t i = 0; i < rs.size(); ++i) {
        const auto r = rs[i];
        page.push_back(GenericBouquetName{
            nlohmann::json::parse(r.at("discovery_categories").asText())
                .get<std::vector<std::string>>(),
            r.at("discovery_eligible").asInt() != 0, r.at("live_group_key").optText(),
            r.at("id").asText(), r.at("raw_name").asText(), r.at("user_rename").optText(),
            r.at("source_order").asInt()});
      }
      return page;
    };
    std::vector<GenericBouquetName> page = co_await db_.read(std::move(job));
    if (page.empty()) co_return;
    // The size and the cursor are taken before the page is moved into the handler.
    const size_t count = page.size();
    cursor.emplace(page.back().sourceOrder, page.back().id);
    auto handling = onPage(std::move(page));
    if (!co_await std::move(handling)) co_return;
    // A short page is the last: 1100 matches come as 512, 512 and 76. With exactly 1024, a third
    // read finds nothing and ends the loop above without calling the handler.
    if (count < static_cast<size_t>(kBouquetPage)) co_return;
  }
}

}  // namespace ombrix
