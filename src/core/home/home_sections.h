#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// The sections of the home feed. A section's id is its value's name, spelt
// as here ("continueWatching"); the names are stored in the per-profile
// layout preferences and never change.
enum class HomeSection {
  continueWatching,
  myLists,
  newContent,
  popularMovies,
  popularSeries,
  recommendations,
  comingSoon,
  recentMovies,
  recentSeries,
  favoriteMovies,
  favoriteSeries,
  favoriteChannels,
  recentlyWatched,
  stremioCatalogs,
  iptvGenres,
  iptvMoods,
  recentLiveChannels,
};

// Every value, in declaration order.
const std::vector<HomeSection>& allHomeSections();
// The order of a profile that stored none (16 sections: every value but
// `iptvGenres`, which never enters an order).
const std::vector<HomeSection>& defaultHomeSectionOrder();

std::string_view homeSectionName(HomeSection section);
// The value whose name equals `id`; none for a collection row id and for
// unrecognised ids.
std::optional<HomeSection> nativeHomeSection(std::string_view id);

// The prefix of a collection row's section id.
inline constexpr std::string_view kCatalogueHomeSectionPrefix = "catalogue:";
// The section id of the collection row whose catalogue section id is
// `sectionId`: the prefix and the id percent-encoded as a URI component.
std::string catalogueHomeSectionId(std::string_view sectionId);

// The display order of the home sections: the stored ids that are still
// known (the default sections but `iptvMoods`, then `collectionIds`), first
// place kept for a repeated id, followed by the known ids the stored order
// lacks, in known order; `recentLiveChannels`, when the stored order lacks
// it, comes right after `recentSeries`.
std::vector<std::string> resolveHomeSectionOrder(const std::vector<std::string>& storedIds,
                                                 const std::vector<std::string>& collectionIds);

// The card style of a home row, stored by name.
enum class HomeCardStyle { poster, wide, large };

std::string_view homeCardStyleName(HomeCardStyle style);
// The style named exactly (case-sensitive) `name`; none otherwise.
std::optional<HomeCardStyle> homeCardStyleFromName(std::string_view name);
// The given style, else `poster`.
HomeCardStyle effectiveHomeCardStyle(std::optional<HomeCardStyle> style);

// The stored preferences of the hero slider.
struct HomeFeaturedSectionPreferences {
  bool hidden = false;
  std::optional<std::string> beforeSection;
  friend bool operator==(const HomeFeaturedSectionPreferences&,
                         const HomeFeaturedSectionPreferences&) = default;
};

}  // namespace ombrix
