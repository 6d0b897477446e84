#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

namespace db {
class Connection;
}

// The stored order of the film and series grids. An order covers the rows of
// one type in a scope: every source (scope "") or one source (its id). It
// holds one row of `local_browse_titles` per title (the rows that share the
// title grouping key) with its sort keys (best quality of its copies, latest
// addition), its representative copy and its maxima, indexed in the grid's
// order (then by grouping key), so that a local browse page is one range read.
//
// `local_browse_title_state` holds each order's number of titles and the
// sources it covers. Triggers on `local_channels` note, in
// `local_browse_dirty_titles`, the titles a write could move; an order with
// noted titles is out of date. The catalogue's bulk writers regroup the noted
// titles in the transaction of their publication (`refreshStale`), so that
// readers find either a current order or a marked one, never a wrong one.
// The categories' stored previews (`BrowseCategoryPreviews`) ride on the same
// triggers and the same refresh.
class BrowseTitleOrder {
 public:
  struct Range {
    std::string scope;
    int64_t total = 0;
  };

  // The content types that have a stored order.
  static const std::vector<std::string>& types();

  // Tables, index and triggers (with those of the categories' stored
  // previews); idempotent.
  static void createSchema(db::Connection& c);
  // The triggers on `local_channels`, so that `createSchema` writes them anew.
  static void dropTriggers(db::Connection& c);
  // For a bulk write of one source's rows inside a transaction: the triggers
  // that note titles and categories go for the write, which would otherwise
  // note row by row what a full regrouping rebuilds anyway; then the orders
  // of every source and of the source are dropped (to be built anew by
  // `refreshStale`), every category is noted and the triggers are back.
  static void suspendNotes(db::Connection& c);
  // From this many rows written, and a quarter of the table, a write is bulk.
  static constexpr int64_t kBulkWriteRows = 20000;
  static bool isBulkWrite(int64_t written, int64_t tableRows) {
    return written >= kBulkWriteRows && 4 * written >= tableRows;
  }
  static void resumeNotesAfterBulkWrite(db::Connection& c, const std::string& sourceId);
  // Builds the missing orders, regroups the noted titles of the others and
  // drops the orders of sources that no longer hold rows of the type; then
  // regroups the categories' noted previews.
  static void refreshStale(db::Connection& c);
  // The same for the titles alone: the noted categories stay noted.
  static void refreshStaleTitles(db::Connection& c);

  // The current order whose titles are exactly those of the type in
  // `sourceIds`: the all-sources order when the filter names every source it
  // covers, a source's own order when the filter names only that one of them,
  // and an empty range when it names none of them.
  static std::optional<Range> rangeFor(db::Connection& c, const std::string& type,
                                       const std::vector<std::string>& sourceIds);

 private:
  static int64_t regroup(db::Connection& c, const std::string& type, const std::string& scope,
                         bool onlyNoted);
};

}  // namespace ombrix
