#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace ombrix {

namespace db {
class Connection;
}

// The stored first items of every category: for each category and each
// source and type of its linked items, the first `kPerCategory` shown items
// (not hidden) in source order and the number of shown items, so that the
// catalogue tabs read every category's preview of a source in one index
// range instead of grouping all its linked rows.
//
// Beside them, for each category of at least `kOrderedCategoryLinks` links,
// the whole order of its shown films and series in the category page's
// default sort (`local_browse_category_order`), one position per item from
// 1, so that a page anywhere in the largest category is a range of
// positions. A smaller category sorts its rows faster than it would store
// them. Once TMDB matching gave one of its items of a type a sort key, the
// other sorts of such a category are stored the same way in
// `local_browse_category_sorts`: both directions of each TMDB sort key that
// one of its items carries, and the order by source order (the ties of every
// sort), which a sort whose key no item carries follows. A category none of
// whose items carries a key (a catalogue not matched yet) stores none: its
// other sorts are its source order, sorted when read.
//
// The stored browse order's triggers on `local_channels` and the link
// triggers note, in `local_browse_dirty_categories`, the categories a write
// could change (a link added or removed, an item added, removed, hidden or
// moved in source order); a noted category's stored preview is out of date
// until the browse order's `refreshStale` regroups it. Readers take the
// current previews and group the noted categories from their rows.
class BrowseCategoryPreviews {
 public:
  static constexpr int64_t kPerCategory = 15;
  static constexpr int64_t kOrderedCategoryLinks = 1000;
  // The sort whose order is stored.
  static constexpr const char* kStoredOrderSort = "added_desc";
  // The order every sort falls back to, and a sort without a key follows.
  static constexpr const char* kSourceOrderSort = "source_order";
  static constexpr const char* kNotedCategoriesSql =
      "SELECT category_id FROM local_browse_dirty_categories";

  // The ORDER BY terms of a category page's sort over the item alias "c",
  // each followed by ", ", before the ties (source order, then id); empty
  // for the stored default order's ties alone.
  static std::string sortTerms(const std::string& sortId);
  // The sort column of `local_channels` behind a sort, when it has one.
  static std::optional<std::string> sortColumnOf(const std::string& sortId);

  // Tables, indexes and the link triggers; idempotent.
  static void createSchema(db::Connection& c);
  // The trigger statement that notes the categories of the `local_channels`
  // trigger row `row` ("new" or "old").
  static std::string noteCategoriesOfItem(const std::string& row);
  // Notes every linked category, so that the next refresh rebuilds them all.
  static void noteAll(db::Connection& c);
  // Notes the categories `ids` (those a bulk write with the link triggers
  // off changed the links of), each once.
  static void noteCategories(db::Connection& c, const std::set<std::string>& ids);
  // Drops the link triggers, for a bulk write that notes every category
  // itself; `createSchema` or `restoreLinkTriggers` writes them anew.
  static void dropLinkTriggers(db::Connection& c);
  static void restoreLinkTriggers(db::Connection& c);
  // Regroups the noted categories and clears the notes.
  static void refreshNoted(db::Connection& c);
};

}  // namespace ombrix
