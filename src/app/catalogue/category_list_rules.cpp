/*
 * Holds the ordering, visibility and naming rules of the catalogue tabs as free functions that
 * keep no state of their own. orderedRails() settles which add-on rails are shown, and
 * catalogueSectionRows() refers to them by position in that result, so both must work from the
 * same list. The category functions order and hide entries by saved positions and ids. Labels are
 * read from the current localization at each call.
 */
#include "app/catalogue/category_list_rules.h"

#include <algorithm>
#include <unordered_set>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// The form that the hidden and order lists are matched against. It leaves out installation and
// type, so one saved key can apply to several rails.
std::string stremioRailKey(const StremioCatalogRail& rail) {
  return rail.addonId + ":" + rail.catalogId;
}

// Tells apart rails that share a key: catalogue "top" of add-on "a", installed as "i1" and "i2",
// has the key "a:top" twice but the identities "i1:movie:top" and "i2:movie:top".
std::string stremioRailIdentity(const StremioCatalogRail& rail) {
  return rail.installationId + ":" + rail.type + ":" + rail.catalogId;
}

// Rails named in `order` come first, the other visible ones follow in their given order. With
// rails A, B, C, order {C} and hidden {B} the result is C, A.
std::vector<StremioCatalogRail> orderedRails(const std::vector<std::string>& hidden,
                                             const std::vector<std::string>& order,
                                             const std::vector<StremioCatalogRail>& rails) {
  const std::unordered_set<std::string> hiddenKeys(hidden.begin(), hidden.end());
  std::vector<const StremioCatalogRail*> visible;
  for (const StremioCatalogRail& rail : rails) {
    if (rail.showInCatalogue && !hiddenKeys.contains(stremioRailKey(rail))) {
      visible.push_back(&rail);
    }
  }
  std::vector<StremioCatalogRail> out;
  std::unordered_set<std::string> taken;
  const auto take = [&](const StremioCatalogRail& rail) {
    // The insert fails for an identity already taken, which lets the last pass run over all
    // visible rails without repeating any, and makes a repeated order key harmless.
    if (taken.insert(stremioRailIdentity(rail)).second) out.push_back(rail);
  };
  for (const std::string& key : order) {
    for (const StremioCatalogRail* rail : visible) {
      if (stremioRailKey(*rail) == key) take(*rail);
    }
  }
  for (const StremioCatalogRail* rail : visible) take(*rail);
  return out;
}

// Unlike orderedRails(), this keeps hidden rails and marks them by index, not identity, so every
// input rail appears exactly once.
std::vector<StremioCatalogRail> sheetRailOrder(const std::vector<std::string>& order,
                                               const std::vector<StremioCatalogRail>& rails) {
  std::vector<StremioCatalogRail> out;
  std::vector<bool> placed(rails.size(), false);
  for (const std::string& key : order) {
    for (size_t i = 0; i < rails.size(); ++i) {
      if (!placed[i] && stremioRailKey(rails[i]) == key) {
        placed[i] = true;
        out.push_back(rails[i]);
      }
    }
  }
  for (size_t i = 0; i < rails.size(); ++i) {
    if (!placed[i]) out.push_back(rails[i]);
  }
  return out;
}

// A section missing from `order` gets no row, and neither does a hidden one or one without
// content.
std::vector<CatalogueSectionRow> catalogueSectionRows(const std::vector<CatalogueSection>& order,
                                                      const std::vector<CatalogueSection>& hidden,
                                                      const CatalogueSectionContent& content) {
  std::vector<CatalogueSectionRow> out;
  for (const CatalogueSection section : order) {
    if (std::find(hidden.begin(), hidden.end(), section) != hidden.end()) continue;
    switch (section) {
      case CatalogueSection::popular:
        if (content.popular) out.push_back({section, std::nullopt});
        break;
      case CatalogueSection::favorites:
        if (content.favorites) out.push_back({section, std::nullopt});
        break;
      case CatalogueSection::continueWatching:
        if (content.continueWatching) out.push_back({section, std::nullopt});
        break;
      case CatalogueSection::recentlyAdded:
        if (content.recentlyAdded) out.push_back({section, std::nullopt});
        break;
      case CatalogueSection::recommendations:
        if (content.recommendations) out.push_back({section, std::nullopt});
        break;
      case CatalogueSection::stremioCatalogs:
        if (!content.addonsInstalled) break;
        // One row per rail, carrying its index: 2 rails give rows with indexes 0 and 1, and 0
        // rails give none.
        for (size_t i = 0; i < content.rails; ++i) out.push_back({section, i});
        break;
    }
  }
  return out;
}

std::vector<ManageableCategory> sortManageableCategories(
    std::vector<ManageableCategory> categories, const std::map<std::string, int64_t>& byId,
    const std::map<std::string, int64_t>& byName) {
  const auto positionOf = [&](const ManageableCategory& c) -> std::optional<int64_t> {
    // A position saved by id wins over one saved by name and type.
    if (const auto it = byId.find(c.id); it != byId.end()) return it->second;
    if (const auto it = byName.find(c.name + "|" + c.type); it != byName.end()) return it->second;
    return std::nullopt;
  };
  std::vector<std::pair<int64_t, ManageableCategory>> placed;
  std::vector<ManageableCategory> rest;
  for (ManageableCategory& c : categories) {
    // Tests whether a position exists, not its value, so position 0 counts as placed. With A at 5,
    // B unplaced and C at 0 the result is C, A, B.
    if (const std::optional<int64_t> at = positionOf(c)) {
      placed.emplace_back(*at, std::move(c));
    } else {
      rest.push_back(std::move(c));
    }
  }
  // Stable, so categories with equal positions keep their input order.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ManageableCategory> out;
  out.reserve(placed.size() + rest.size());
  for (auto& [at, c] : placed) out.push_back(std::move(c));
  for (ManageableCategory& c : rest) out.push_back(std::move(c));
  return out;
}

bool manageableCategoryHidden(const ManageableCategory& category,
                              const std::set<std::string>& hiddenLocalIds) {
  // std::all_of is true for an empty range, so without this a category with no members would count
  // as hidden.
  if (category.members.empty()) return false;
  return std::all_of(category.members.begin(), category.members.end(),
                     [&](const CategorySummary& m) { return hiddenLocalIds.contains(m.id); });
}

QString catalogueSectionLabel(CatalogueSection section, std::string_view contentType) {
  const AppLocalizations& l = AppLocalizations::instance();
  // Any type other than "movie" gets the series wording.
  const bool film = contentType == "movie";
  switch (section) {
    case CatalogueSection::popular:
      return l.popular();
    case CatalogueSection::favorites:
      return film ? l.favoriteMovies() : l.favoriteSeries();
    case CatalogueSection::continueWatching:
      return l.continueWatching();
    case CatalogueSection::recentlyAdded:
      return film ? l.recentlyAddedMovies() : l.recentlyAddedSeries();
    case CatalogueSection::recommendations:
      return l.recommended();
    case CatalogueSection::stremioCatalogs:
      return l.stremioAddons();
  }
  return {};
}

QString manageCategoriesTypeLabel(std::string_view contentType) {
  const AppLocalizations& l = AppLocalizations::instance();
  if (contentType == "movie") return l.movies();
  if (contentType == "series") return l.series();
  return l.liveTV();
}

bool categoryListRowAnimatesIn(int index, bool tv, bool reducedMotion) {
  // Only the first three entries qualify. The lower bound matters to callers that use the index as
  // an unsigned position.
  return !tv && !reducedMotion && index >= 0 && index < 3;
}

// Later entries take longer, which staggers the entrance: 400, 480 and 560 ms for indexes 0, 1 and
// 2.
int categoryListEntranceMs(int index) { return 400 + 80 * index; }

}  // namespace ombrix
