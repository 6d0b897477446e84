/*
 * Holds the decisions behind the catalogue's grids and chips as functions of their arguments, with
 * the localized texts as the one outside input. They turn a filter into a title, a region and a
 * sort key, genre lists into chips, and a list change into the next focus. Results that mean no
 * action are a null option or a negative index, which callers must test before use.
 */
#include "app/catalogue/catalogue_rules.h"

#include <algorithm>
#include <set>

#include "models/tmdb_genres.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

std::string browseSelectorSort(std::string_view sort) {
  if (sort == "rating") return "rating_desc";
  if (sort == "year" || sort == "recent") return "release_date_desc";
  if (sort == "name") return "title_asc";
  return std::string(sort);
}

QString browseTitle(const BrowseFilter& filter, const std::vector<PlatformProvider>* platforms,
                    std::string_view type) {
  // A genre wins over a platform. A platform missing from the list, or a list not given, falls
  // through to the title of the type.
  if (filter.genre) return QString::fromStdString(*filter.genre);
  if (filter.providerID && platforms) {
    for (const PlatformProvider& p : *platforms) {
      if (p.id == *filter.providerID) return QString::fromStdString(p.name);
    }
  }
  const AppLocalizations& l = AppLocalizations::instance();
  if (type == "movie") return l.movies();
  if (type == "series") return l.series();
  return l.browse();
}

std::string browsePlatformCountry(const BrowseFilter& filter, std::string_view languageCode) {
  if (filter.country) return *filter.country;
  return languageCode == "fr" ? "FR" : "US";
}

QString browseCountText(int64_t total) {
  if (total < 0) return {};
  if (total == 1) return AppLocalizations::instance().oneResult();
  return AppLocalizations::instance().resultsCount(total);
}

std::vector<std::string> genreChipNames(const std::vector<std::string>& catalogue,
                                        const std::vector<std::string>& addons,
                                        std::string_view type) {
  if (type != "movie" && type != "series") return {};
  // The set both drops a name found in both lists and gives the ascending order, which compares
  // bytes and so is case-sensitive.
  std::set<std::string> names;
  for (const auto* list : {&catalogue, &addons}) {
    for (const std::string& name : *list) {
      if (isTmdbGenreForType(name, type)) names.insert(name);
    }
  }
  return {names.begin(), names.end()};
}

std::optional<std::string> genreChipChoice(const std::vector<std::string>& names, int index,
                                           const std::optional<std::string>& selected) {
  // Chip 0 is "All", so chip numbers run one ahead of names: with two names, index 2 gives
  // names[1] and index 3 is refused.
  if (index <= 0 || static_cast<size_t>(index) > names.size()) return std::nullopt;
  const std::string& name = names[static_cast<size_t>(index) - 1];
  if (selected == name) return std::nullopt;
  return name;
}

int gridFocusAfterChange(const std::vector<std::string>& before, int focused,
                         const std::vector<std::string>& after) {
  if (focused < 0 || static_cast<size_t>(focused) >= before.size()) return kFocusStays;
  const std::string& id = before[static_cast<size_t>(focused)];
  // Cards are matched by id and not by position, so a card that merely moved keeps its focus.
  if (std::find(after.begin(), after.end(), id) != after.end()) return kFocusStays;
  if (after.empty()) return kFocusHeader;
  // With card 4 focused and three cards left, min(4, 2) gives the last card, 2; with ten left,
  // index 4 stands.
  return std::min(focused, static_cast<int>(after.size()) - 1);
}

std::vector<CardFocusNode> pruneCardFocusNodes(std::vector<CardFocusNode> nodes,
                                               std::string_view requested) {
  if (nodes.size() <= kCardFocusNodeLimit) return nodes;
  // The limit starts the pruning but does not cap the result: 130 entries that are all attached
  // all stay.
  std::erase_if(nodes, [&](const CardFocusNode& n) {
    return n.id != requested && !n.attached && !n.focused;
  });
  return nodes;
}

std::string catalogueRegion(std::string_view languageCode) {
  return languageCode == "fr" ? "FR" : "US";
}

}  // namespace ombrix
