/*
 * Derives new browse filters from old ones and translates grid sort ids for the backend. The two
 * select functions describe their edit as `Changes` and leave applying it to `copyWith`, so the
 * filter passed in is never modified.
 */
#include "core/browse/browse_filter.h"

#include <array>
#include <utility>

namespace ombrix {

namespace {

// Several ids may share a value: "recent" and "release_date_desc" both give "year_desc".
constexpr auto kSortValues = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"year", "year_desc"},
    {"recent", "year_desc"},
    {"release_date_desc", "year_desc"},
    {"release_date_asc", "year_asc"},
    {"rating", "rating_desc"},
    {"rating_desc", "rating_desc"},
    {"rating_asc", "rating_asc"},
    {"popularity_desc", "popularity_desc"},
    {"popularity_asc", "popularity_asc"},
    {"vote_count_desc", "vote_count_desc"},
    {"vote_count_asc", "vote_count_asc"},
    {"name", "alpha"},
    {"title_asc", "alpha"},
    {"title_desc", "alpha_desc"},
});

}  // namespace

BrowseFilter BrowseFilter::copyWith(const Changes& changes) const {
  BrowseFilter next = *this;
  if (changes.channelType) next.channelType = changes.channelType;
  if (changes.genre) next.genre = changes.genre;
  if (changes.providerID) next.providerID = changes.providerID;
  if (changes.country) next.country = changes.country;
  if (changes.sort) next.sort = *changes.sort;
  // Clearing comes after the assignments, which is how a flag wins over a value passed beside it.
  if (changes.clearGenre) next.genre.reset();
  if (changes.clearProviderID) next.providerID.reset();
  if (changes.clearCountry) next.country.reset();
  return next;
}

std::string mapBrowseSortToV3(std::string_view sort) {
  for (const auto& [id, value] : kSortValues) {
    if (id == sort) return std::string(value);
  }
  return "rating_desc";
}

BrowseFilter selectBrowseProvider(const BrowseFilter& filter, const std::string& channelType,
                                  const std::string& country, int64_t providerId) {
  BrowseFilter::Changes changes;
  changes.channelType = channelType;
  changes.providerID = providerId;
  changes.country = country;
  changes.clearGenre = true;
  // Judged on the filter before the change: an unfiltered grid sorted by "rating" switches to
  // "year", while one that already has a genre and "title_asc" keeps that order.
  changes.sort = filter.isNarrowing() ? filter.sort : std::string("year");
  return filter.copyWith(changes);
}

BrowseFilter selectBrowseGenre(const BrowseFilter& filter, const std::string& channelType,
                               const std::optional<std::string>& genre) {
  BrowseFilter::Changes changes;
  changes.channelType = channelType;
  changes.genre = genre;
  // `copyWith` reads an unset genre as "keep", so removing the genre needs the flag.
  changes.clearGenre = !genre.has_value();
  changes.clearProviderID = true;
  changes.clearCountry = true;
  // Removing a genre keeps the current sort, even a "year" that came from choosing it; so does
  // moving from a platform to a genre.
  changes.sort = genre && !filter.isNarrowing() ? std::string("year") : filter.sort;
  return filter.copyWith(changes);
}

}  // namespace ombrix
