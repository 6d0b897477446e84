#pragma once

// The live settings of the active profile and the ids of its live sources.
//
// The three settings are per-profile preferences, rebuilt with the synced
// preferences (a profile switch, a pull that changed any), so they follow
// the active profile:
//   "live_auto_merge"              true unless the text is "false"
//   "live_show_separate_channels"  false unless the text is "true"
//   "live_display_mode"            none when absent or empty; a mode's
//                                  name gives it; any other text `epg`

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/live/live_display_mode.h"
#include "runtime/state/state.h"

namespace ombrix {

// Whether same-named live categories of several sources show as one.
class LiveAutoMergeNotifier : public state::AsyncNotifier<bool> {
 public:
  QCoro::Task<bool> build(state::Ref& ref) override;
  // Shows the value at once, then stores it (a failing write is thrown).
  QCoro::Task<void> set(bool value);
};

// Whether the copies of one live channel from different sources stay apart
// (no grouping, raw names).
class SeparateLiveChannelsNotifier : public state::AsyncNotifier<bool> {
 public:
  QCoro::Task<bool> build(state::Ref& ref) override;
  // Stores the value, then shows it; a failing write changes nothing.
  QCoro::Task<void> set(bool value);
};

// How the live tab shows channels; none until the profile chose.
class LiveDisplayModeNotifier : public state::AsyncNotifier<std::optional<LiveDisplayMode>> {
 public:
  QCoro::Task<std::optional<LiveDisplayMode>> build(state::Ref& ref) override;
  // Shows the mode at once, then stores its name.
  QCoro::Task<void> set(LiveDisplayMode mode);
};

extern const state::AsyncNotifierProvider<LiveAutoMergeNotifier> liveAutoMergeProvider;
extern const state::AsyncNotifierProvider<SeparateLiveChannelsNotifier>
    separateLiveChannelsProvider;
extern const state::AsyncNotifierProvider<LiveDisplayModeNotifier> liveDisplayModeProvider;

// The ids of the profile's active sources, in their order, computed once
// until invalidated.
extern const state::FutureProvider<std::vector<std::string>> profileLiveSourceIdsProvider;

}  // namespace ombrix
