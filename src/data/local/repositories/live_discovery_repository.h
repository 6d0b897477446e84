#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/app_database.h"
#include "data/local/tables/local_categories.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// A live channel of a generic bouquet, with what the discovery needs to
// classify it by name.
struct GenericBouquetName {
  std::vector<std::string> categoryIds;
  bool eligible = false;
  std::optional<std::string> groupKey;
  std::string id;
  std::string rawName;
  std::optional<std::string> rename;
  int64_t sourceOrder = 0;
};

// The read layer of the live discovery home. Never writes; holds the database
// only; lists of ids are bound as one JSON array text.
class LiveDiscoveryRepository {
 public:
  static constexpr int64_t kBouquetPage = 512;
  static constexpr int64_t kGuideSampleSize = 48;

  explicit LiveDiscoveryRepository(AppDatabase& db) : db_(db) {}

  // Each channel's live categories (channels without one have no key).
  QCoro::Task<std::map<std::string, std::vector<LocalCategory>>> memberships(
      std::vector<std::string> channelIds);
  // Up to 48 visible live channels with a guide id, spread over up to six
  // ranges of the source's channel order.
  QCoro::Task<std::vector<LocalChannel>> guideSample(std::string sourceId);
  // Streams the source's live channels in the categories, in pages of at most
  // 512 (keyset paging on source_order, id). The next page is read once
  // `onPage` completes; it completes with false to stop.
  using BouquetPageHandler = std::function<QCoro::Task<bool>(std::vector<GenericBouquetName>)>;
  QCoro::Task<void> genericBouquetNames(std::vector<std::string> categoryIds,
                                        std::set<std::string> excludedCategoryIds,
                                        std::string sourceId, BouquetPageHandler onPage);

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
