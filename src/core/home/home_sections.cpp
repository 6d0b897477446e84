/*
 * Maps home sections and card styles to their stored names and back, and works out the order in
 * which a profile sees its sections. The name tables are indexed by enum value, so every
 * conversion depends on table and enum being in step. resolveHomeSectionOrder merges a stored
 * order with the sections known now, dropping ids that are gone and adding those that are new.
 */
#include "core/home/home_sections.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "base/text/uri_text.h"

namespace ombrix {

namespace {

using enum HomeSection;

// Entry i names the enum value i, so a new section must be added at the same place in both. A
// swapped pair would make stored layouts resolve to the wrong section.
constexpr std::array<std::string_view, 17> kHomeSectionNames{
    "continueWatching", "myLists",           "newContent",      "popularMovies",   "popularSeries",
    "recommendations",  "comingSoon",        "recentMovies",    "recentSeries",    "favoriteMovies",
    "favoriteSeries",   "favoriteChannels",  "recentlyWatched", "stremioCatalogs", "iptvGenres",
    "iptvMoods",        "recentLiveChannels"};

constexpr std::array<std::string_view, 3> kHomeCardStyleNames{"poster", "wide", "large"};

// An insertion-ordered set of ids.
class OrderedIds {
 public:
  // Only the first insertion of an id succeeds, so a repeated id keeps its earliest place.
  void add(const std::string& id) {
    if (seen_.insert(id).second) order_.push_back(id);
  }
  bool contains(const std::string& id) const { return seen_.contains(id); }
  // Hands the list over and leaves this object without a usable order, so it is called last.
  std::vector<std::string> take() { return std::move(order_); }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> order_;
};

}  // namespace

const std::vector<HomeSection>& allHomeSections() {
  static const std::vector<HomeSection> all = [] {
    std::vector<HomeSection> out;
    for (size_t i = 0; i < kHomeSectionNames.size(); ++i)
      out.push_back(static_cast<HomeSection>(i));
    return out;
  }();
  return all;
}

const std::vector<HomeSection>& defaultHomeSectionOrder() {
  static const std::vector<HomeSection> order{
      continueWatching, myLists,         popularMovies, favoriteMovies,     popularSeries,
      favoriteSeries,   recommendations, newContent,    comingSoon,         favoriteChannels,
      recentlyWatched,  recentMovies,    recentSeries,  recentLiveChannels, stremioCatalogs,
      iptvMoods};
  return order;
}

std::string_view homeSectionName(HomeSection section) {
  // An enum value outside the table throws std::out_of_range.
  return kHomeSectionNames.at(static_cast<size_t>(section));
}

std::optional<HomeSection> nativeHomeSection(std::string_view id) {
  for (size_t i = 0; i < kHomeSectionNames.size(); ++i) {
    if (kHomeSectionNames[i] == id) return static_cast<HomeSection>(i);
  }
  return std::nullopt;
}

std::string catalogueHomeSectionId(std::string_view sectionId) {
  return std::string(kCatalogueHomeSectionPrefix) + encodeUriComponent(sectionId);
}

// With "myLists" and "recentSeries" stored, the result starts with those two, then
// "recentLiveChannels", then "continueWatching", "popularMovies" and the other known ids in
// default order, with collections at the end.
std::vector<std::string> resolveHomeSectionOrder(const std::vector<std::string>& storedIds,
                                                 const std::vector<std::string>& collectionIds) {
  const std::string recentLive(homeSectionName(recentLiveChannels));
  std::vector<std::string> known;
  for (HomeSection section : defaultHomeSectionOrder()) {
    if (section != iptvMoods) known.emplace_back(homeSectionName(section));
  }
  known.insert(known.end(), collectionIds.begin(), collectionIds.end());
  const std::unordered_set<std::string> knownSet(known.begin(), known.end());

  OrderedIds result;
  for (const std::string& id : storedIds) {
    // Drops collections that are no longer passed in, and also "iptvMoods" and "iptvGenres", which
    // are not in the known list.
    if (knownSet.contains(id)) result.add(id);
  }
  for (const std::string& id : known) {
    // Held back here because it would otherwise land at its default place; it is inserted next to
    // recentSeries below.
    if (id != recentLive) result.add(id);
  }
  const bool hadRecentLive = result.contains(recentLive);
  std::vector<std::string> order = result.take();
  if (!hadRecentLive) {
    const std::string recentSeriesId(homeSectionName(recentSeries));
    auto at = std::find(order.begin(), order.end(), recentSeriesId);
    // The earlier loop has added every other known id, so recentSeries is found and the new id
    // goes directly behind it, wherever the profile has moved that section.
    order.insert(at == order.end() ? at : at + 1, recentLive);
  }
  return order;
}

std::string_view homeCardStyleName(HomeCardStyle style) {
  return kHomeCardStyleNames.at(static_cast<size_t>(style));
}

std::optional<HomeCardStyle> homeCardStyleFromName(std::string_view name) {
  for (size_t i = 0; i < kHomeCardStyleNames.size(); ++i) {
    if (kHomeCardStyleNames[i] == name) return static_cast<HomeCardStyle>(i);
  }
  return std::nullopt;
}

HomeCardStyle effectiveHomeCardStyle(std::optional<HomeCardStyle> style) {
  return style.value_or(HomeCardStyle::poster);
}

}  // namespace ombrix
