#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/tables/local_categories.h"

namespace ombrix {

class AppDatabase;
namespace db {
class Connection;
class Transaction;
}  // namespace db

// A link of an item to a category by the ids' texts, which the link views.
struct CategoryLinkView {
  std::string_view channelId;
  std::string_view categoryId;
};

// Reads and writes of the category tables `local_categories` and
// `local_channel_categories` (links with the user's manual order).
//
// Holds the database and nothing else. Writes take an optional transaction:
// the sync engine passes its own so they commit with the catalogue; without
// one each call runs on the writer in a transaction of its own. Failures fail
// the returned task and roll back that call's work.
//
// `guardedTypes` (wipe guard): content types whose categories and links this
// sync must not remove, because the incoming catalogue held no item of them.
class LocalCategoryRepository {
 public:
  explicit LocalCategoryRepository(AppDatabase& database) : db_(database) {}

  // Inserts, or overwrites every carried column of a known category id.
  QCoro::Task<void> bulkUpsert(std::vector<LocalCategoriesRowPatch> categories,
                               db::Transaction* tx = nullptr);
  // Deletes the source's categories not in `keepIds` (all of them when it is
  // empty), except those of `guardedTypes`; returns how many were deleted.
  QCoro::Task<int64_t> deleteBySourceWhereNotIn(std::string sourceId, std::set<std::string> keepIds,
                                                std::vector<std::string> guardedTypes = {},
                                                db::Transaction* tx = nullptr);
  // Makes the links of the source's items equal to `links`; surviving links
  // keep their manual order. Items of `guardedTypes` keep all their links.
  QCoro::Task<void> replaceCategoryLinks(std::string sourceId,
                                         std::vector<LocalChannelCategoriesRowPatch> links,
                                         bool sourceWasEmpty,
                                         std::vector<std::string> guardedTypes = {},
                                         db::Transaction* tx = nullptr);
  // The same for links that view texts the caller keeps until the write ends.
  // `onLinks` hears on the writer's thread, while the write runs, how many
  // links are stored so far.
  using LinkProgress = std::function<void(int64_t stored)>;
  QCoro::Task<void> replaceCategoryLinks(std::string sourceId, std::vector<CategoryLinkView> links,
                                         bool sourceWasEmpty,
                                         std::vector<std::string> guardedTypes = {},
                                         LinkProgress onLinks = {});
  // Adds links, ignoring pairs already stored.
  QCoro::Task<void> addCategoryLinks(std::vector<LocalChannelCategoriesRowPatch> links,
                                     db::Transaction* tx = nullptr);
  QCoro::Task<void> addCategoryLinks(std::vector<CategoryLinkView> links);

  // By display order, then name.
  QCoro::Task<std::vector<LocalCategory>> listBySource(std::string sourceId,
                                                       std::set<std::string> excludeIds = {},
                                                       std::optional<std::string> type = {});
  QCoro::Task<std::optional<LocalCategory>> getById(std::string id);
  // Item id to its category names in display order, then name order.
  QCoro::Task<std::map<std::string, std::vector<std::string>>> getCategoryNamesByChannelIds(
      std::vector<std::string> channelIds);
  QCoro::Task<std::set<std::string>> getChannelIdsByCategoryIds(std::set<std::string> categoryIds);
  // In each listed category: the mapped items get their position, every
  // other link loses its manual order.
  QCoro::Task<void> setUserOrder(std::vector<std::string> categoryIds,
                                 std::vector<std::pair<std::string, int64_t>> positions);
  QCoro::Task<std::map<std::string, int64_t>> userOrderForCategory(std::string categoryId);

  // The same writes on the writer's own thread.
  static int64_t deleteBySourceWhereNotInOn(db::Connection& c, const std::string& sourceId,
                                            const std::set<std::string>& keepIds,
                                            const std::vector<std::string>& guardedTypes);
  static void replaceCategoryLinksOn(db::Connection& c, const std::string& sourceId,
                                     const std::vector<LocalChannelCategoriesRowPatch>& links,
                                     bool sourceWasEmpty,
                                     const std::vector<std::string>& guardedTypes);
  static void replaceCategoryLinksOn(db::Connection& c, const std::string& sourceId,
                                     const std::vector<CategoryLinkView>& links,
                                     bool sourceWasEmpty,
                                     const std::vector<std::string>& guardedTypes,
                                     const LinkProgress& onLinks = {});

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
