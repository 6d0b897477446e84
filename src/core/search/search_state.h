#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/actor_profile.h"
#include "models/channel.h"

namespace ombrix {

struct SearchStateChanges;

// What the search screen shows of one search: its query as typed, the type
// filter ("movie", "series", "live", "actors" or none), the merged results
// of every source in display order, the person hits and the flags of the
// legs. Immutable by convention: make changes with `copyWith`.
struct SearchState {
  std::string query;
  std::optional<std::string> typeFilter;
  std::vector<Channel> results;
  std::vector<ActorSearchResult> actors;
  // No result has arrived yet and some source is still working.
  bool isLoading = false;
  bool isLoadingMore = false;
  bool isLoadingActors = false;
  int64_t total = 0;
  // Some pageable source has a further page.
  bool hasMore = false;
  // The backend search failed; the results come from the other sources.
  bool isLocalSearch = false;
  // Some source failed during this search.
  bool hasError = false;

  // The results of type "movie", "series" and "live", in result order; an
  // entry of any other type is in none of them.
  std::vector<Channel> movies() const;
  std::vector<Channel> series() const;
  std::vector<Channel> live() const;

  SearchState copyWith(SearchStateChanges changes) const;
};

// The fields `SearchState::copyWith` replaces; an unset one keeps its value.
// The filter is given as a function so that it can also be removed.
struct SearchStateChanges {
  std::optional<std::string> query{};
  std::function<std::optional<std::string>()> typeFilter{};
  std::optional<std::vector<Channel>> results{};
  std::optional<std::vector<ActorSearchResult>> actors{};
  std::optional<bool> isLoading{};
  std::optional<bool> isLoadingMore{};
  std::optional<bool> isLoadingActors{};
  std::optional<int64_t> total{};
  std::optional<bool> hasMore{};
  std::optional<bool> isLocalSearch{};
  std::optional<bool> hasError{};
};

// The clock of one search engine: every search, clearing and rebuild
// begins a new number; an answer whose number is no longer current is
// dropped. Numbers only grow. Thread affinity: the UI thread.
class SearchRequestVersion {
 public:
  int64_t begin() { return ++current_; }
  bool isCurrent(int64_t version) const { return version == current_; }
  int64_t current() const { return current_; }

 private:
  int64_t current_ = 0;
};

}  // namespace ombrix
