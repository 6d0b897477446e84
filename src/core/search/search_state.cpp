/*
 * Offers per-type views of one result list and makes changed copies of a search state. The views
 * are filtered anew on each call, so they follow `results` without a cache to update, and every
 * call copies the matching items.
 */
#include "core/search/search_state.h"

#include <utility>

namespace ombrix {

namespace {

std::vector<Channel> searchResultsOfType(const std::vector<Channel>& results, const char* type) {
  std::vector<Channel> out;
  for (const Channel& c : results)
    if (c.type == type) out.push_back(c);
  return out;
}

}  // namespace

std::vector<Channel> SearchState::movies() const { return searchResultsOfType(results, "movie"); }
std::vector<Channel> SearchState::series() const { return searchResultsOfType(results, "series"); }
std::vector<Channel> SearchState::live() const { return searchResultsOfType(results, "live"); }

// The filter has three cases: an empty function keeps it, a function returning a text sets it, and
// one returning nothing removes it. For the flags an explicit false still replaces a true, because
// only an unset change falls back.
SearchState SearchState::copyWith(SearchStateChanges changes) const {
  SearchState out{
      .query = changes.query ? std::move(*changes.query) : std::string(query),
      .typeFilter = changes.typeFilter ? changes.typeFilter() : typeFilter,
      .results = changes.results ? std::move(*changes.results) : std::vector<Channel>(results),
      .actors =
          changes.actors ? std::move(*changes.actors) : std::vector<ActorSearchResult>(actors),
      .isLoading = changes.isLoading.value_or(isLoading),
      .isLoadingMore = changes.isLoadingMore.value_or(isLoadingMore),
      .isLoadingActors = changes.isLoadingActors.value_or(isLoadingActors),
      .total = changes.total.value_or(total),
      .hasMore = changes.hasMore.value_or(hasMore),
      .isLocalSearch = changes.isLocalSearch.value_or(isLocalSearch),
      .hasError = changes.hasError.value_or(hasError),
  };
  return out;
}

}  // namespace ombrix
