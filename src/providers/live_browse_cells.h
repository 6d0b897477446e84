#pragma once

#include <optional>
#include <string>

#include "runtime/state/state.h"

namespace ombrix {

// The live tab's selection: a live category id, or one of the fixed ids
// "__live_home__" (the live home) and "__live_favorites__" (favourite
// channels); none at start. Not stored: it lives as long as the container.
struct LiveBrowseState {
  std::optional<std::string> selectedCategoryId;

  // A copy selecting `categoryId` (none included).
  LiveBrowseState copyWith(std::optional<std::string> categoryId) const {
    return LiveBrowseState{std::move(categoryId)};
  }
  friend bool operator==(const LiveBrowseState&, const LiveBrowseState&) = default;
};

class LiveBrowseNotifier : public state::Notifier<LiveBrowseState> {
 public:
  static constexpr const char* kLiveHome = "__live_home__";
  static constexpr const char* kLiveFavorites = "__live_favorites__";

  LiveBrowseState build(state::Ref&) override { return {}; }
  // Selects `categoryId` and gives the new state.
  LiveBrowseState setCategory(std::optional<std::string> categoryId) {
    LiveBrowseState next = state().copyWith(std::move(categoryId));
    setState(next);
    return next;
  }
};

extern const state::NotifierProvider<LiveBrowseNotifier> liveBrowseProvider;

}  // namespace ombrix
