#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// The rows of the films and series tabs. The declaration order is the
// default row order; stored lists name the values ("continueWatching").
enum class CatalogueSection {
  popular,
  favorites,
  continueWatching,
  recentlyAdded,
  recommendations,
  stremioCatalogs,
};

// Every section, in declaration order.
const std::vector<CatalogueSection>& allCatalogueSections();
std::string_view catalogueSectionName(CatalogueSection section);
// "CatalogueSection." and the value name.
std::string catalogueSectionText(CatalogueSection section);
// The section a stored piece names exactly; none for any other text.
std::optional<CatalogueSection> catalogueSectionFromName(std::string_view name);

// The non-empty pieces of a stored list ("a,,b," → [a, b]); none and the
// empty text give none.
std::vector<std::string> storedListPieces(const std::optional<std::string>& text);

// The stored order: the sections it names, in stored order, then every
// section it lacks in declaration order (so every section, once each).
std::vector<CatalogueSection> parseCatalogueSectionOrder(const std::optional<std::string>& text);
// The hidden sections a stored list names, in stored order, once each.
std::vector<CatalogueSection> parseHiddenCatalogueSections(const std::optional<std::string>& text);

// The text that stores `sections`: their names, then the pieces of
// `stored` that name no section (another version's names) and are not
// already listed, joined with ",".
std::string catalogueSectionsText(const std::vector<CatalogueSection>& sections,
                                  const std::optional<std::string>& stored);

// Moves the item at `oldIndex` of a list `size` long so that `newIndex`
// counts positions before it is taken out: it lands at `newIndex` − 1
// when it moves down, else at `newIndex`. The index it lands at; none
// when either index is outside the list (`newIndex` may be `size`).
std::optional<size_t> reorderedIndex(size_t size, size_t oldIndex, size_t newIndex);

}  // namespace ombrix
