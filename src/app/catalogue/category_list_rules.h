#pragma once

// The rules of a films or series tab's category list and of the sheet that
// orders and hides its rows, apart from their views: which app sections
// show and in what order, the add-on rails in the profile's order, and the
// stored category order applied to the sheet's categories.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/browse/catalogue_section.h"
#include "models/stremio_catalog_rail.h"
#include "providers/category_management_cells.h"

namespace ombrix {

// The key of a rail in the stored rail order and the hidden rails: the
// add-on's manifest id, ":" and the catalogue id.
std::string stremioRailKey(const StremioCatalogRail& rail);
// One rail of one installation: the installation id, the type and the
// catalogue id joined with ":".
std::string stremioRailIdentity(const StremioCatalogRail& rail);

// The rails a tab shows, in order: those shown in the catalogue tab whose
// key is not hidden; first, key by key of `order`, every such rail with
// that key; then the rest in the given (add-on, then manifest) order. Each
// identity once; keys of `order` without a rail are passed over.
std::vector<StremioCatalogRail> orderedRails(const std::vector<std::string>& hidden,
                                             const std::vector<std::string>& order,
                                             const std::vector<StremioCatalogRail>& rails);

// The sheet's rails: those of the stored order first (in that order, keys
// without a rail passed over), then every other rail in the given order.
// Hidden rails stay (struck through).
std::vector<StremioCatalogRail> sheetRailOrder(const std::vector<std::string>& order,
                                               const std::vector<StremioCatalogRail>& rails);

// What the tab's sections have to show, for the decision of which rows
// appear. Missing or failed inputs count as empty.
struct CatalogueSectionContent {
  bool popular = false;           // the popular list holds a title
  bool favorites = false;         // the kind's preview holds one, or the kind has more
  bool continueWatching = false;  // an item of the kind is being watched
  bool recentlyAdded = false;     // the recently added rail holds one
  bool recommendations = false;   // a recommendation exists
  bool addonsInstalled = false;   // an add-on is enabled
  size_t rails = 0;               // the rails `orderedRails` keeps
};

// One planned section row: the section, and for an add-on rail its index
// among the ordered rails.
struct CatalogueSectionRow {
  CatalogueSection section;
  std::optional<size_t> rail;
  friend bool operator==(const CatalogueSectionRow&, const CatalogueSectionRow&) = default;
};

// The section rows in the stored order: hidden sections, sections with
// nothing to show, and the add-on rails without an installed add-on are
// left out; the add-on section gives one row per rail.
std::vector<CatalogueSectionRow> catalogueSectionRows(const std::vector<CatalogueSection>& order,
                                                      const std::vector<CatalogueSection>& hidden,
                                                      const CatalogueSectionContent& content);

// A section's label in the tab and the sheet: the film text for "movie",
// the series text otherwise.
QString catalogueSectionLabel(CatalogueSection section, std::string_view contentType);
// The type's name in "Manage … Categories": "Movies", "Series", "Live TV".
QString manageCategoriesTypeLabel(std::string_view contentType);

// The add-on rail of a tab shows at most this many of the previews it takes
// (one more than shown, so that a fuller catalogue shows its see-all).
inline constexpr size_t kRailPreviewsTaken = 21;
inline constexpr size_t kRailItemsShown = 20;
// The recently added row shows at most this many.
inline constexpr size_t kRecentlyAddedShown = 10;

// The sheet's first order of its categories: those with a stored position
// (by id, else by display name, "|" and type) by that position, ascending,
// the id table winning; the others after them in the given order.
std::vector<ManageableCategory> sortManageableCategories(
    std::vector<ManageableCategory> categories, const std::map<std::string, int64_t>& byId,
    const std::map<std::string, int64_t>& byName);

// Whether a category counts as hidden: every member's id is hidden (a
// category without members never is).
bool manageableCategoryHidden(const ManageableCategory& category,
                              const std::set<std::string>& hiddenLocalIds);

// The entrance of the list's first rows: rows 0, 1 and 2 fade and slide in
// when first built, outside TV mode and without reduced motion, over
// 400 + 80 × index ms.
bool categoryListRowAnimatesIn(int index, bool tv, bool reducedMotion);
int categoryListEntranceMs(int index);

}  // namespace ombrix
