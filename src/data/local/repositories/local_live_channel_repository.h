#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/app_database.h"
#include "data/local/db/sql_value.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// One live group of a list: its representative row, the number of the group's
// rows the query selected, and (across categories only) the number of groups of
// the whole result before paging.
struct LiveCategoryGroup {
  LocalChannel channel;
  int64_t variantCount = 1;
  std::optional<int64_t> totalGroups;
};

// Source id to priority (a lower number is preferred).
using SourcePriority = std::map<std::string, int64_t>;

// An SQL text piece and the values bound to its numbered parameters, in order.
struct SqlPiece {
  std::string sql;
  db::SqlArgs args;
};

// The live-channel reads of the local catalogue. Rows that share the live
// grouping key COALESCE(NULLIF(live_group_key, ''), id) are the quality copies
// of one channel; grouped lists show one representative per group: the row of
// the most preferred source, then the smallest source_order, then the lowest
// live quality rank (plain < HEVC < 4K), then the smallest id.
//
// Holds the database only; every call reads afresh on a reader connection and
// catches nothing. Call from the database's thread.
class LocalLiveChannelRepository {
 public:
  explicit LocalLiveChannelRepository(AppDatabase& db) : db_(db) {}
  AppDatabase& database() const { return db_; }

  // The live grouping key and the live quality rank, over the alias "c".
  static constexpr const char* kLiveGroupKeySql = "COALESCE(NULLIF(c.live_group_key, ''), c.id)";
  static constexpr const char* kLiveQualityRankSql =
      "CASE WHEN LOWER(quality) LIKE '%4k%' OR LOWER(quality) LIKE '%uhd%' OR "
      "LOWER(quality) LIKE '%2160p%' THEN 10 WHEN LOWER(quality) LIKE '%hevc%' THEN 5 ELSE 1 END";
  // The rank of kLiveQualityRankSql for a quality text already read.
  static int64_t liveQualityRank(std::string_view quality);
  static const char* partitionExpression(bool groupVariants) {
    return groupVariants ? kLiveGroupKeySql : "c.id";
  }

  // "source_order ASC" without priorities; otherwise "CASE source_id WHEN ?n THEN
  // p … ELSE 999999 END ASC, source_order ASC" with the source ids bound from
  // parameter `firstParam` on (entries by ascending priority).
  static SqlPiece sourcePriorityOrderExpr(const std::optional<SourcePriority>& priority,
                                          size_t firstParam);
  // " AND source_id IN (?s,…)" for `count` ids numbered from `first`.
  static std::string sourceInClause(size_t count, size_t first);

  // The visible live row with the lowest source_order whose live_group_key,
  // search_name or lower-cased cleaned_name equals `key` (compared unchanged).
  QCoro::Task<std::optional<LocalChannel>> findByLiveGroupKey(std::string key);
  static std::optional<LocalChannel> findByLiveGroupKeyOn(db::Connection& c,
                                                          const std::string& key);
  QCoro::Task<std::vector<LocalChannel>> liveChannels(
      int64_t limit, std::optional<std::string> categoryId = std::nullopt, int64_t offset = 0,
      std::optional<std::string> sourceId = std::nullopt,
      std::optional<std::vector<std::string>> sourceIds = std::nullopt);
  QCoro::Task<std::vector<LocalChannel>> liveQualityVariants(std::string categoryId,
                                                             std::string groupKey);
  QCoro::Task<std::vector<LocalChannel>> liveQualityVariantsByGroup(std::string groupKey,
                                                                    std::string sourceId);
  QCoro::Task<std::vector<LocalChannel>> liveQualityVariantsAcrossSources(
      std::string groupKey, std::vector<std::string> sourceIds);
  QCoro::Task<int64_t> countLiveCategoryGroups(std::string categoryId, bool groupVariants);
  // One page of a category's live groups (`limit` -1: to the end). The
  // grouping is worked out from a narrow read of the category's rows; only
  // the page's representatives are read whole, in the same snapshot.
  QCoro::Task<std::vector<LiveCategoryGroup>> findLiveCategoryGrouped(
      std::string categoryId, bool groupVariants, int64_t limit, int64_t offset,
      std::optional<SourcePriority> priority);
  static std::vector<LiveCategoryGroup> findLiveCategoryGroupedOn(
      db::Connection& c, const std::string& categoryId, bool groupVariants, int64_t limit,
      int64_t offset, const std::optional<SourcePriority>& priority);
  // The same over several categories (a channel in several counts once, at
  // its first place), with the number of groups before paging.
  QCoro::Task<std::vector<LiveCategoryGroup>> findLiveGroupedAcrossCategories(
      std::vector<std::string> categoryIds, bool groupVariants, int64_t limit,
      std::optional<SourcePriority> priority, int64_t offset = 0);
  static std::vector<LiveCategoryGroup> findLiveGroupedAcrossCategoriesOn(
      db::Connection& c, const std::vector<std::string>& categoryIds, bool groupVariants,
      int64_t limit, const std::optional<SourcePriority>& priority, int64_t offset = 0);
  // One page of 100; hidden rows included; "%" and "_" in the query match literally.
  QCoro::Task<std::vector<LocalChannel>> browseManagedLiveChannels(
      std::vector<std::string> categoryIds, int64_t offset, std::string query);
  QCoro::Task<std::vector<LocalChannel>> loadManagedLiveChannelsForReordering(
      std::vector<std::string> categoryIds);
  QCoro::Task<std::vector<LocalChannel>> catchupChannels();

  // Reads a grouped result row ("_vcount", optional "_total_groups").
  static std::vector<LiveCategoryGroup> groupsOf(const db::ResultSet& rows);

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
