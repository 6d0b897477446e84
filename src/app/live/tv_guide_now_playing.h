#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/clock.h"
#include "core/epg/live_epg_hydrator.h"

namespace ombrix {

using ChannelRefList = std::shared_ptr<const std::vector<ChannelRef>>;
using EpgPreviewMapRef = std::shared_ptr<const EpgPreviewMap>;

// The TV guide's now-playing application: the shown channels with the
// guide refresh's programmes on air in place of their own current ones.
// A one-entry cache on the identity of the channel list and of the preview
// map; it recomputes when one of them is another object, or once the
// earliest applied programme has ended. A recomputation builds a new list
// only when a preview changed a channel; otherwise it gives the input
// itself. With an applied programme, a one-shot timer on the injected clock
// fires `expired` at its end (the host then applies again).
//
// Thread affinity: the UI thread.
class TvGuideNowPlaying {
 public:
  TvGuideNowPlaying(Clock& clock, std::function<void()> expired)
      : clock_(clock), expired_(std::move(expired)) {}

  ChannelRefList apply(const ChannelRefList& channels, const EpgPreviewMapRef& previews);
  const std::optional<DateTime>& expiry() const { return expiry_; }
  bool timerRunning() const { return timer_ != nullptr; }

 private:
  Clock& clock_;
  std::function<void()> expired_;
  bool called_ = false;
  ChannelRefList input_;
  EpgPreviewMapRef previews_;
  ChannelRefList output_;
  std::optional<DateTime> expiry_;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace ombrix
