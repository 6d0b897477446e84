#include "data/local/repositories/local_live_channel_repository.h"

#include <algorithm>

#include <QString>

#include "core/search/search_normalize.h"
#include "data/local/repositories/catalogue_sql.h"

namespace ombrix {

using catalogue_sql::channelsOf;
using catalogue_sql::numberedPlaceholders;
using catalogue_sql::placeholders;

namespace {

constexpr const char* kVariantsOrder = " ORDER BY c.source_order ASC, c.id ASC";

std::string str(size_t n) { return std::to_string(n); }

}  // namespace

SqlPiece LocalLiveChannelRepository::sourcePriorityOrderExpr(
    const std::optional<SourcePriority>& priority, size_t firstParam) {
  if (!priority || priority->empty()) return {"source_order ASC", {}};
  std::vector<std::pair<std::string, int64_t>> entries(priority->begin(), priority->end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  SqlPiece out;
  out.sql = "CASE source_id";
  size_t n = firstParam;
  for (const auto& [id, rank] : entries) {
    out.sql += " WHEN ?" + str(n++) + " THEN " + std::to_string(rank);
    out.args.emplace_back(id);
  }
  out.sql += " ELSE 999999 END ASC, source_order ASC";
  return out;
}

std::string LocalLiveChannelRepository::sourceInClause(size_t count, size_t first) {
  return " AND source_id IN (" + numberedPlaceholders(first, count) + ")";
}

std::vector<LiveCategoryGroup> LocalLiveChannelRepository::groupsOf(const db::ResultSet& rows) {
  std::vector<LocalChannel> channels = channelsOf(rows);
  const int vcount = rows.columnIndex("_vcount");
  const int total = rows.columnIndex("_total_groups");
  std::vector<LiveCategoryGroup> out;
  out.reserve(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    LiveCategoryGroup g{std::move(channels[i]), 1, std::nullopt};
    if (vcount >= 0) g.variantCount = rows.cell(i, static_cast<size_t>(vcount)).asInt();
    if (total >= 0) g.totalGroups = rows.cell(i, static_cast<size_t>(total)).optInt();
    out.push_back(std::move(g));
  }
  return out;
}

std::optional<LocalChannel> LocalLiveChannelRepository::findByLiveGroupKeyOn(
    db::Connection& c, const std::string& key) {
  if (key.empty()) return std::nullopt;
  const db::SqlArgs args{key, key, key};
  auto rows =
      channelsOf(c.select("SELECT * FROM local_channels WHERE type = 'live' AND is_hidden = 0 AND "
                          "(live_group_key = ?1 OR search_name = ?2 OR lower(cleaned_name) = ?3) "
                          "ORDER BY source_order ASC LIMIT 1",
                          args));
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

QCoro::Task<std::optional<LocalChannel>> LocalLiveChannelRepository::findByLiveGroupKey(
    std::string key) {
  return db_.read(
      [key = std::move(key)](db::Connection& c) { return findByLiveGroupKeyOn(c, key); });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveChannels(
    int64_t limit, std::optional<std::string> categoryId, int64_t offset,
    std::optional<std::string> sourceId, std::optional<std::vector<std::string>> sourceIds) {
  return db_.read(
      [=, categoryId = std::move(categoryId), sourceId = std::move(sourceId),
       sourceIds = std::move(sourceIds)](db::Connection& c) -> std::vector<LocalChannel> {
        if (sourceIds && sourceIds->empty()) return {};
        std::string sql;
        db::SqlArgs args;
        if (categoryId) {
          sql =
              "SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc ON "
              "lcc.channel_id = c.id WHERE lcc.category_id = ? AND";
          args.emplace_back(*categoryId);
        } else {
          sql = "SELECT c.* FROM local_channels c WHERE";
        }
        sql += " c.type = 'live' AND c.is_hidden = 0";
        if (sourceId) {
          sql += " AND c.source_id = ?";
          args.emplace_back(*sourceId);
        }
        if (sourceIds) {
          sql += " AND c.source_id IN (" + placeholders(sourceIds->size()) + ")";
          catalogue_sql::appendAll(args, *sourceIds);
        }
        sql += " ORDER BY c.source_order ASC LIMIT ? OFFSET ?";
        args.emplace_back(limit);
        args.emplace_back(offset);
        return channelsOf(c.select(sql, args));
      });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveQualityVariants(
    std::string categoryId, std::string groupKey) {
  return db_.read(
      [categoryId = std::move(categoryId), groupKey = std::move(groupKey)](db::Connection& c) {
        const db::SqlArgs args{categoryId, groupKey};
        return channelsOf(c.select(
            std::string("SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc "
                        "ON lcc.channel_id = c.id WHERE lcc.category_id = ?1 AND c.type = 'live' "
                        "AND c.is_hidden = 0 AND ") +
                kLiveGroupKeySql + " = ?2" + kVariantsOrder,
            args));
      });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveQualityVariantsByGroup(
    std::string groupKey, std::string sourceId) {
  return db_.read([groupKey = std::move(groupKey),
                   sourceId = std::move(sourceId)](db::Connection& c) -> std::vector<LocalChannel> {
    if (groupKey.empty() || sourceId.empty()) return {};
    const db::SqlArgs args{sourceId, groupKey};
    return channelsOf(c.select(
        std::string("SELECT c.* FROM local_channels c WHERE c.type = 'live' AND c.source_id = ?1 "
                    "AND c.is_hidden = 0 AND ") +
            kLiveGroupKeySql + " = ?2" + kVariantsOrder,
        args));
  });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::liveQualityVariantsAcrossSources(
    std::string groupKey, std::vector<std::string> sourceIds) {
  return db_.read([groupKey = std::move(groupKey), sourceIds = std::move(sourceIds)](
                      db::Connection& c) -> std::vector<LocalChannel> {
    if (groupKey.empty() || sourceIds.empty()) return {};
    db::SqlArgs args;
    catalogue_sql::appendAll(args, sourceIds);
    args.emplace_back(groupKey);
    return channelsOf(
        c.select("SELECT c.* FROM local_channels c WHERE c.type = 'live' AND "
                 "c.source_id IN (" +
                     placeholders(sourceIds.size()) + ") AND c.is_hidden = 0 AND " +
                     kLiveGroupKeySql + " = ?" + kVariantsOrder,
                 args));
  });
}

QCoro::Task<int64_t> LocalLiveChannelRepository::countLiveCategoryGroups(std::string categoryId,
                                                                         bool groupVariants) {
  return db_.read([categoryId = std::move(categoryId), groupVariants](db::Connection& c) {
    const db::SqlArgs args{categoryId};
    auto rs = c.select(std::string("SELECT COUNT(DISTINCT ") + partitionExpression(groupVariants) +
                           ") AS cnt FROM local_channels c INNER JOIN local_channel_categories "
                           "lcc ON lcc.channel_id = c.id WHERE lcc.category_id = ?1 AND c.type = "
                           "'live' AND c.is_hidden = 0",
                       args);
    return rs.empty() ? int64_t{0} : rs[0].at("cnt").asInt();
  });
}

namespace {

// The window columns that pick each group's representative and place the group.
std::string groupWindows(const char* k, const std::string& priorityOrder,
                         const char* userOrderColumn) {
  const std::string over = std::string(" OVER (PARTITION BY ") + k + ")";
  return std::string("ROW_NUMBER() OVER (PARTITION BY ") + k + " ORDER BY " + priorityOrder + ", " +
         LocalLiveChannelRepository::kLiveQualityRankSql + ", c.id ASC) AS _rn, COUNT(*)" + over +
         " AS _vcount, MIN(" + userOrderColumn + ")" + over +
         " AS _sort_order, MIN(c.source_order)" + over + " AS _source_order";
}

constexpr const char* kGroupPlacement =
    " WHERE _rn = 1 ORDER BY _sort_order NULLS LAST, _source_order ASC, id ASC";

}  // namespace

QCoro::Task<std::vector<LiveCategoryGroup>> LocalLiveChannelRepository::findLiveCategoryGrouped(
    std::string categoryId, bool groupVariants, int64_t limit, int64_t offset,
    std::optional<SourcePriority> priority) {
  return db_.read([=, categoryId = std::move(categoryId),
                   priority = std::move(priority)](db::Connection& c) {
    SqlPiece order = sourcePriorityOrderExpr(priority, 4);
    const std::string sql =
        "SELECT * FROM (SELECT c.*, " +
        groupWindows(partitionExpression(groupVariants), order.sql, "lcc.user_order") +
        " FROM local_channels c INNER JOIN local_channel_categories lcc ON lcc.channel_id = c.id "
        "WHERE lcc.category_id = ?1 AND c.type = 'live' AND c.is_hidden = 0)" +
        kGroupPlacement + " LIMIT ?2 OFFSET ?3";
    db::SqlArgs args{categoryId, limit, offset};
    args.insert(args.end(), order.args.begin(), order.args.end());
    return groupsOf(c.select(sql, args));
  });
}

QCoro::Task<std::vector<LiveCategoryGroup>>
LocalLiveChannelRepository::findLiveGroupedAcrossCategories(std::vector<std::string> categoryIds,
                                                            bool groupVariants, int64_t limit,
                                                            std::optional<SourcePriority> priority,
                                                            int64_t offset) {
  return db_.read([=, categoryIds = std::move(categoryIds), priority = std::move(priority)](
                      db::Connection& c) -> std::vector<LiveCategoryGroup> {
    if (categoryIds.empty()) return {};
    const size_t n = categoryIds.size();
    SqlPiece order = sourcePriorityOrderExpr(priority, n + 3);
    const std::string sql =
        "SELECT *, COUNT(*) OVER () AS _total_groups FROM (SELECT c.*, " +
        groupWindows(partitionExpression(groupVariants), order.sql, "c._user_order") +
        " FROM (SELECT lc.*, MIN(lcc.user_order) AS _user_order FROM local_channels lc INNER "
        "JOIN local_channel_categories lcc ON lcc.channel_id = lc.id WHERE lcc.category_id IN (" +
        numberedPlaceholders(1, n) +
        ") AND lc.type = 'live' AND lc.is_hidden = 0 GROUP BY lc.id) c)" + kGroupPlacement +
        " LIMIT ?" + str(n + 1) + " OFFSET ?" + str(n + 2);
    db::SqlArgs args;
    catalogue_sql::appendAll(args, categoryIds);
    args.emplace_back(limit);
    args.emplace_back(offset);
    args.insert(args.end(), order.args.begin(), order.args.end());
    return groupsOf(c.select(sql, args));
  });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::browseManagedLiveChannels(
    std::vector<std::string> categoryIds, int64_t offset, std::string query) {
  return db_.read([=, categoryIds = std::move(categoryIds),
                   query = std::move(query)](db::Connection& c) -> std::vector<LocalChannel> {
    if (categoryIds.empty()) return {};
    std::string sql =
        "SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc ON "
        "lcc.channel_id = c.id WHERE lcc.category_id IN (" +
        placeholders(categoryIds.size()) + ") AND c.type = ?";
    db::SqlArgs args;
    catalogue_sql::appendAll(args, categoryIds);
    args.emplace_back("live");
    const std::string trimmedQuery = QString::fromStdString(query).trimmed().toStdString();
    const std::string folded = searchFold(trimmedQuery);
    if (!folded.empty()) {
      const std::string pattern = "%" + catalogue_sql::escapeLike(folded) + "%";
      sql +=
          " AND (COALESCE(c.search_name, LOWER(c.cleaned_name)) LIKE ? ESCAPE '\\' OR "
          "LOWER(COALESCE(c.user_rename, '')) LIKE ? ESCAPE '\\')";
      args.emplace_back(pattern);
      args.emplace_back(pattern);
    }
    sql +=
        " GROUP BY c.id ORDER BY COALESCE(MIN(lcc.user_order), c.source_order), c.source_order "
        "LIMIT ? OFFSET ?";
    args.emplace_back(int64_t{100});
    args.emplace_back(offset);
    return channelsOf(c.select(sql, args));
  });
}

QCoro::Task<std::vector<LocalChannel>>
LocalLiveChannelRepository::loadManagedLiveChannelsForReordering(
    std::vector<std::string> categoryIds) {
  return db_.read(
      [categoryIds = std::move(categoryIds)](db::Connection& c) -> std::vector<LocalChannel> {
        if (categoryIds.empty()) return {};
        db::SqlArgs args;
        catalogue_sql::appendAll(args, categoryIds);
        args.emplace_back("live");
        return channelsOf(
            c.select("SELECT c.* FROM local_channels c INNER JOIN local_channel_categories lcc ON "
                     "lcc.channel_id = c.id WHERE lcc.category_id IN (" +
                         placeholders(categoryIds.size()) +
                         ") AND c.type = ? GROUP BY c.id ORDER BY COALESCE(MIN(lcc.user_order), "
                         "c.source_order), c.source_order, c.id",
                     args));
      });
}

QCoro::Task<std::vector<LocalChannel>> LocalLiveChannelRepository::catchupChannels() {
  return db_.read([](db::Connection& c) {
    return channelsOf(c.select(
        "SELECT * FROM local_channels WHERE type = 'live' AND is_hidden = 0 AND tv_archive = 1 "
        "ORDER BY source_order ASC LIMIT 1000"));
  });
}

}  // namespace ombrix
