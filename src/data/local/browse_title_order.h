#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

namespace db {
class Connection;
}

// The stored page order of the film and series grids. An order covers the rows
// of one type in a scope: every source (scope "") or one source (its id). It
// holds one row of `local_browse_titles` per title (the rows that share the
// title grouping key), numbered from 1 by the grid's order (best quality of
// its copies, then its latest addition, then the grouping key), with the
// title's representative copy and its maxima. A local browse page is then a
// range of positions.
//
// `local_browse_title_state` holds, per type and scope, whether the order
// still matches the catalogue rows, its number of titles and the sources it
// covers. Triggers on `local_channels` mark the orders a write could change
// out of date; the catalogue's bulk writers rebuild those in the transaction
// of their publication (`refreshStale`), so that readers find either a
// current order or a marked one, never a wrong one.
class BrowseTitleOrder {
 public:
  struct Range {
    std::string scope;
    int64_t total = 0;
  };

  // The content types that have a stored order.
  static const std::vector<std::string>& types();

  // Tables and triggers; idempotent.
  static void createSchema(db::Connection& c);
  // Rebuilds every order that is missing or out of date, and drops the orders
  // of sources that no longer hold rows of the type.
  static void refreshStale(db::Connection& c);

  // The current order whose titles are exactly those of the type in
  // `sourceIds`: the all-sources order when the filter names every source it
  // covers, a source's own order when the filter names only that one of them.
  // An empty scope with a total of 0 when the filter names none of them.
  static std::optional<Range> rangeFor(db::Connection& c, const std::string& type,
                                       const std::vector<std::string>& sourceIds);

 private:
  static void rebuild(db::Connection& c, const std::string& type, const std::string& scope);
};

}  // namespace ombrix
