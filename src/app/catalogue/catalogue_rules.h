#pragma once

// The rules of the poster grids and rows of the catalogue tabs, apart from
// their views: titles, counts, sort keys, genre chips and where focus goes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/browse/browse_filter.h"
#include "core/browse/platform_provider.h"

namespace ombrix {

// The selector's key of a stored browse sort: the older keys "rating",
// "year", "recent" and "name" mapped to their current names, anything else
// unchanged.
std::string browseSelectorSort(std::string_view sort);

// The browse header's title: the genre, else the platform's name (when the
// list holds it), else the type's title.
QString browseTitle(const BrowseFilter& filter, const std::vector<PlatformProvider>* platforms,
                    std::string_view type);
// The region of the platform list a filter reads: its own, else "FR" for a
// French interface and "US" otherwise.
std::string browsePlatformCountry(const BrowseFilter& filter, std::string_view languageCode);
// The platforms' region of an interface language: "FR" for French, else "US".
std::string catalogueRegion(std::string_view languageCode);
// "1 result", "N results"; empty while the total is not counted (negative).
QString browseCountText(int64_t total);

// The genre chips after "All": the catalogue's names then the add-ons',
// once each, those that are TMDB genres of the type, in ascending order.
// None for a type other than "movie" and "series".
std::vector<std::string> genreChipNames(const std::vector<std::string>& catalogue,
                                        const std::vector<std::string>& addons,
                                        std::string_view type);
// What activating a chip reports: none for "All" (index 0) and for the
// selected chip, else that chip's genre.
std::optional<std::string> genreChipChoice(const std::vector<std::string>& names, int index,
                                           const std::optional<std::string>& selected);

// Where focus goes when a grid's list changes under its focused card (of
// index `focused` in `before`): nowhere new (-1) while that card's id is
// still listed; else the card now at that index, clamped to the last;
// -2 (the header) when the list became empty.
inline constexpr int kFocusStays = -1;
inline constexpr int kFocusHeader = -2;
int gridFocusAfterChange(const std::vector<std::string>& before, int focused,
                         const std::vector<std::string>& after);

// The focus stops of a TV grid's cards by channel id, kept while many: above
// `kCardFocusNodeLimit` entries, a lookup first drops every entry that is
// not the one asked for, not shown and not focused.
inline constexpr size_t kCardFocusNodeLimit = 128;
struct CardFocusNode {
  std::string id;
  bool attached = false;
  bool focused = false;
};
// The entries kept before a lookup of `requested`.
std::vector<CardFocusNode> pruneCardFocusNodes(std::vector<CardFocusNode> nodes,
                                               std::string_view requested);

// A paged list asks for its next page when less than twice its viewport's
// height remains below what is shown.
inline bool pagedListWantsMore(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  const qreal remaining = std::max<qreal>(0, contentHeight - viewportHeight - contentY);
  return remaining < 2 * viewportHeight;
}

}  // namespace ombrix
