#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "data/local/app_database.h"
#include "data/local/db/query_stream.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// One browse entry: one title, however many copies the sources carry.
struct BrowseChannelRow {
  std::optional<int64_t> tmdbId;
  std::string type;
  std::string title;  // the representative's cleaned name
  std::optional<std::string> posterUrl;
  std::optional<int64_t> year;   // highest year among the title's rows
  std::optional<double> rating;  // highest source_rating among the title's rows
  std::string id;                // the representative's id

  friend bool operator==(const BrowseChannelRow&, const BrowseChannelRow&) = default;
};

struct BrowsePage {
  std::vector<BrowseChannelRow> rows;
  int64_t total = 0;
};

struct CategoryOverview {
  std::map<std::string, std::vector<LocalChannel>> channelsByCategory;
  std::map<std::string, int64_t> countsByCategory;
};

struct IptvCollectionRows {
  std::vector<LocalChannel> channels;
  int64_t total = 0;
};

// The rows added within a window, re-read whenever the catalogue (or the
// category links, with hidden categories) change. Lives as long as its owner.
class RecentlyAddedStream {
 public:
  using OnData = std::function<void(const std::vector<LocalChannel>&)>;
  RecentlyAddedStream(std::shared_ptr<db::QueryStream> rows, std::optional<int64_t> kidsAge,
                      int64_t limit)
      : rows_(std::move(rows)), kidsAge_(kidsAge), limit_(limit) {}
  db::StreamSubscription listen(OnData onData, db::QueryStream::OnError onError = {});

 private:
  std::shared_ptr<db::QueryStream> rows_;
  std::optional<int64_t> kidsAge_;
  int64_t limit_;
};

// Film and series browsing over the local catalogue. Rows that share the title
// grouping key ("t:" + TMDB id, else "n:" + cleaned name + "|" + year) are one
// title; its representative is the copy with the best quality rank
// (`browseQualityRank`), then the lowest source_order. Paging, sorting, the kids
// rule and hidden categories are applied in SQL.
//
// Holds the database only; each call is one read job on a reader connection
// (several statements where stated) and catches nothing.
class LocalCatalogueBrowseRepository {
 public:
  static constexpr int64_t kRecentlyAddedPage = 60;
  static constexpr int64_t kLocalCataloguePage = 60;
  static constexpr int64_t kDedupedLimit = 50;

  explicit LocalCatalogueBrowseRepository(AppDatabase& db, Clock& clock = Clock::system())
      : db_(db), clock_(clock) {}

  AppDatabase& database() const { return db_; }

  // The title grouping key of a row.
  static std::string recentlyAddedGroupKey(const LocalChannel& row);

  // The titles behind TMDB ids, in input order (ids without rows skipped; an id
  // given twice gives its entry twice). Empty sources: every source counts.
  QCoro::Task<std::vector<BrowseChannelRow>> browseByTmdbIds(std::vector<std::string> sourceIds,
                                                             std::vector<int64_t> tmdbIds,
                                                             std::string type);
  QCoro::Task<std::vector<BrowseChannelRow>> browseDedupedByTmdb(std::optional<int64_t> kidsAge,
                                                                 std::vector<std::string> sourceIds,
                                                                 std::string type);
  QCoro::Task<BrowsePage> browseLocalCatalogue(std::optional<int64_t> kidsAge, int64_t offset,
                                               std::vector<std::string> sourceIds,
                                               std::string type);
  // 60 titles newest first ("added_desc"), or in another sort order.
  QCoro::Task<std::vector<BrowseChannelRow>> browseRecentlyAdded(std::optional<int64_t> kidsAge,
                                                                 int64_t offset,
                                                                 std::vector<std::string> sourceIds,
                                                                 std::string type,
                                                                 std::string sortId = "added_desc");
  QCoro::Task<int64_t> countRecentlyAdded(std::optional<int64_t> kidsAge,
                                          std::vector<std::string> sourceIds, std::string type);
  std::shared_ptr<RecentlyAddedStream> watchRecentlyAdded(
      std::optional<int64_t> kidsAge, int64_t limit, const std::vector<std::string>& sourceIds,
      const std::set<std::string>& hiddenCategoryIds = {},
      std::optional<std::string> type = std::nullopt,
      Duration window = std::chrono::hours(24 * 30));
  // One page of a category. With a kids age the rule is applied in SQL, so the
  // limit and offset count shown items (pages never repeat an item).
  QCoro::Task<std::vector<LocalChannel>> findByCategory(std::string categoryId,
                                                        std::optional<int64_t> kidsAge,
                                                        int64_t limit, std::string sortId,
                                                        std::optional<std::string> type,
                                                        int64_t offset = 0);
  // The first 15 shown items of each category of one source's items of a type
  // (with a kids age: the first 15 that pass it) and the number each shows.
  QCoro::Task<CategoryOverview> findGroupedByCategoryWithCounts(
      std::set<std::string> excludedCategoryIds, std::optional<int64_t> kidsAge,
      std::string sourceId, std::string type);
  // The same read on a connection the caller holds (a reader's job).
  static CategoryOverview findGroupedByCategoryWithCountsOn(
      db::Connection& c, const std::set<std::string>& excludedCategoryIds,
      std::optional<int64_t> kidsAge, const std::string& sourceId, const std::string& type);
  // The same answer grouped from every linked row, whatever is stored.
  QCoro::Task<CategoryOverview> findGroupedByCategoryDirectly(
      std::set<std::string> excludedCategoryIds, std::optional<int64_t> kidsAge,
      std::string sourceId, std::string type);
  // The number of items `findByCategory` pages over (same kids rule).
  QCoro::Task<int64_t> countByCategory(std::string categoryId, std::optional<int64_t> kidsAge,
                                       std::optional<std::string> type);
  // Films and series alternate; the limit is clamped to 1..120.
  QCoro::Task<IptvCollectionRows> browseIptvCollection(
      std::set<std::string> hiddenCategoryIds, std::optional<int64_t> kidsAge, int64_t limit,
      std::vector<int64_t> movieTmdbIds, int64_t offset, std::vector<int64_t> seriesTmdbIds,
      std::vector<std::string> sourceIds, std::optional<std::string> type);

 private:
  AppDatabase& db_;
  Clock& clock_;
};

}  // namespace ombrix
