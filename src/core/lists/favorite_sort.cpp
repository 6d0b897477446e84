/*
 * Returns a reordered copy of a channel list, chosen by a sort id. The id selects a three-way
 * comparison of one optional field, and a stable sort over indexes applies it, so the input list
 * is never changed. The two title ids take their own path with keys computed beforehand, and an id
 * that has no comparison gives the list back as it came.
 */
#include "core/lists/favorite_sort.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>

namespace ombrix {

namespace {

// -1, 0 or 1; an absent value after every present one.
template <typename T>
int compareNullable(const std::optional<T>& a, const std::optional<T>& b, bool descending) {
  if (!a) return b ? 1 : 0;
  if (!b) return -1;
  // Descending swaps the operands, and only after the absent cases have returned, so missing
  // values stay last both ways. With a = 7 and b = 9 descending, left is 9 and right is 7, the
  // result is 1 and the 9 goes first.
  const T& left = descending ? *b : *a;
  const T& right = descending ? *a : *b;
  if (left < right) return -1;
  if (right < left) return 1;
  return 0;
}

std::optional<std::string> lowerSortTitle(const Channel& c) {
  if (!c.tmdbSortTitle) return std::nullopt;
  std::string out = *c.tmdbSortTitle;
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // the bytes of non-ASCII text can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return out;
}

using Key = std::function<int(const Channel&, const Channel&)>;

template <typename Field>
Key byField(Field field, bool descending) {
  return [field, descending](const Channel& a, const Channel& b) {
    return compareNullable(field(a), field(b), descending);
  };
}

Key comparisonOf(std::string_view sortId) {
  const auto popularity = [](const Channel& c) { return c.tmdbPopularity; };
  const auto rating = [](const Channel& c) { return c.tmdbSortRating; };
  const auto votes = [](const Channel& c) { return c.tmdbVoteCount; };
  const auto released = [](const Channel& c) { return c.tmdbReleaseDate; };
  if (sortId == "popularity_desc") return byField(popularity, true);
  if (sortId == "popularity_asc") return byField(popularity, false);
  if (sortId == "rating_desc") return byField(rating, true);
  if (sortId == "rating_asc") return byField(rating, false);
  if (sortId == "vote_count_desc") return byField(votes, true);
  if (sortId == "vote_count_asc") return byField(votes, false);
  if (sortId == "release_date_desc") return byField(released, true);
  if (sortId == "release_date_asc") return byField(released, false);
  if (sortId == "title_asc") return byField(lowerSortTitle, false);
  if (sortId == "title_desc") return byField(lowerSortTitle, true);
  // The empty function is the mark of an unknown id; sortFavoriteChannels tests for it before it
  // sorts.
  return {};
}

}  // namespace

std::vector<Channel> sortFavoriteChannels(const std::vector<Channel>& channels,
                                          std::string_view sortId) {
  if (sortId == "favorites_order") return channels;
  const Key compare = comparisonOf(sortId);
  if (!compare) return channels;
  // Title keys are lower-cased once, not per comparison.
  std::vector<size_t> order(channels.size());
  // Indexes are sorted instead of channels, which keeps the moves cheap and lets `titles` be read
  // with the same number as `channels`.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (sortId == "title_asc" || sortId == "title_desc") {
    std::vector<std::optional<std::string>> titles;
    titles.reserve(channels.size());
    for (const Channel& c : channels) titles.push_back(lowerSortTitle(c));
    const bool descending = sortId == "title_desc";
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      // Only a negative result means "before", so equal or doubly missing titles compare false
      // both ways, as the stable sort needs to keep their order.
      return compareNullable(titles[a], titles[b], descending) < 0;
    });
  } else {
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(channels[a], channels[b]) < 0; });
  }
  std::vector<Channel> out;
  out.reserve(channels.size());
  for (size_t i : order) out.push_back(channels[i]);
  return out;
}

}  // namespace ombrix
