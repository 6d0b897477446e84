/*
 * Converts the catalogue's sections to and from the comma-separated texts in which their order and
 * the hidden ones are stored. Parsing drops unknown names and repeats, and writing takes the
 * previously stored text as well, so that names unknown here survive a save. Both directions go
 * through one name table indexed by enum value.
 */
#include "core/browse/catalogue_section.h"

#include <algorithm>
#include <array>

#include "base/text/comma_list.h"

namespace ombrix {

namespace {

// The position is the enum's numeric value, used for lookups both ways, so this list must keep the
// enum's order. The names are also the stored form: changing one makes saved texts lose that
// section.
constexpr std::array<std::string_view, 6> kCatalogueSectionNames{
    "popular",       "favorites",       "continueWatching",
    "recentlyAdded", "recommendations", "stremioCatalogs",
};

}  // namespace

const std::vector<CatalogueSection>& allCatalogueSections() {
  static const std::vector<CatalogueSection> sections{
      CatalogueSection::popular,          CatalogueSection::favorites,
      CatalogueSection::continueWatching, CatalogueSection::recentlyAdded,
      CatalogueSection::recommendations,  CatalogueSection::stremioCatalogs,
  };
  return sections;
}

std::string_view catalogueSectionName(CatalogueSection section) {
  // `at` throws std::out_of_range for a value beyond the table.
  return kCatalogueSectionNames.at(static_cast<size_t>(section));
}

std::string catalogueSectionText(CatalogueSection section) {
  return "CatalogueSection." + std::string(catalogueSectionName(section));
}

std::optional<CatalogueSection> catalogueSectionFromName(std::string_view name) {
  for (size_t i = 0; i < kCatalogueSectionNames.size(); ++i) {
    if (kCatalogueSectionNames.at(i) == name) return static_cast<CatalogueSection>(i);
  }
  return std::nullopt;
}

std::vector<std::string> storedListPieces(const std::optional<std::string>& text) {
  return text ? commaListPieces(*text) : std::vector<std::string>{};
}

std::vector<CatalogueSection> parseCatalogueSectionOrder(const std::optional<std::string>& text) {
  std::vector<CatalogueSection> out;
  for (const std::string& piece : storedListPieces(text)) {
    const auto section = catalogueSectionFromName(piece);
    if (section && std::find(out.begin(), out.end(), *section) == out.end()) {
      out.push_back(*section);
    }
  }
  // Sections the text does not mention follow in default order, so the result holds each one
  // exactly once. Pieces "favorites", "foo", "favorites" give favorites, popular,
  // continueWatching, recentlyAdded, recommendations, stremioCatalogs.
  for (CatalogueSection section : allCatalogueSections()) {
    if (std::find(out.begin(), out.end(), section) == out.end()) out.push_back(section);
  }
  return out;
}

// Unlike the order, nothing is appended here: a section that is not named is not hidden, and an
// absent text hides none.
std::vector<CatalogueSection> parseHiddenCatalogueSections(const std::optional<std::string>& text) {
  std::vector<CatalogueSection> out;
  for (const std::string& piece : storedListPieces(text)) {
    const auto section = catalogueSectionFromName(piece);
    if (section && std::find(out.begin(), out.end(), *section) == out.end()) {
      out.push_back(*section);
    }
  }
  return out;
}

std::string catalogueSectionsText(const std::vector<CatalogueSection>& sections,
                                  const std::optional<std::string>& stored) {
  std::vector<std::string> pieces;
  pieces.reserve(sections.size());
  for (CatalogueSection section : sections) pieces.emplace_back(catalogueSectionName(section));
  for (const std::string& piece : storedListPieces(stored)) {
    // Known names come only from `sections`, so one missing there is really removed. With popular
    // as the new list and "favorites", "foo" stored, the pieces are "popular", "foo".
    if (catalogueSectionFromName(piece)) continue;
    if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) pieces.push_back(piece);
  }
  return joinCommaList(pieces);
}

std::optional<size_t> reorderedIndex(size_t size, size_t oldIndex, size_t newIndex) {
  if (oldIndex >= size || newIndex > size) return std::nullopt;
  // `newIndex` counts positions before the item is taken out, and `size` means the end. In a list
  // of 4, moving 1 to 3 gives 2 and moving 0 to 4 gives 3, while moving 3 to 1 stays 1.
  return oldIndex < newIndex ? newIndex - 1 : newIndex;
}

}  // namespace ombrix
