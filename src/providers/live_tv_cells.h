#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "models/channel.h"
#include "runtime/state/state.h"

namespace ombrix {

// The zapping list of the live view: the channels in play order and the
// category (or categories, joined by commas) they came from.
struct LiveTvState {
  std::vector<Channel> channels;
  std::optional<std::string> categoryId;
};

// Holds the live view's list; callers replace the whole state.
class LiveTvNotifier : public state::Notifier<LiveTvState> {
 public:
  LiveTvState build(state::Ref&) override { return {}; }

  void set(LiveTvState value) { setState(std::move(value)); }
  // The playing channel changed: listeners are told with the same list
  // (the index itself is not kept).
  void updateIndex(size_t index);
};

extern const state::NotifierProvider<LiveTvNotifier> liveTvStateProvider;

}  // namespace ombrix
