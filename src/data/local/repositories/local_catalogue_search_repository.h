#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/app_database.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// Name search over the local catalogue of the active sources, in pages of 50.
// A one-character query is answered by an exact-name lookup alone; otherwise the
// full-text index of `search_name` (bm25 order) runs first and a LIKE scan of the
// rows without `search_name` tops the page up to 50. The two sets are disjoint,
// and the caller's offset (the number of results it already shows) continues
// the combined list: full-text results first, then LIKE results, with no
// repeats and no gaps between pages. User text only ever reaches SQL as bound
// values; the MATCH text holds only folded letters, digits and "*".
//
// Holds the database only; each call is one read job on a reader connection.
class LocalCatalogueSearchRepository {
 public:
  static constexpr int64_t kPageSize = 50;

  explicit LocalCatalogueSearchRepository(AppDatabase& db) : db_(db) {}

  // Films, series or every type (`type` null); applies the kids rule in every
  // tier; hidden rows are not filtered.
  QCoro::Task<std::vector<LocalChannel>> searchByName(std::optional<int64_t> kidsAge,
                                                      int64_t offset, std::string query,
                                                      std::vector<std::string> sourceIds,
                                                      std::optional<std::string> type);
  // Live channels grouped into live groups (representative: the matching row
  // with the smallest source_order, then id); hidden rows excluded; no kids rule.
  QCoro::Task<std::vector<LiveCategoryGroup>> searchLiveGroupedByName(
      bool groupVariants, int64_t offset, std::string query, std::vector<std::string> sourceIds);

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
