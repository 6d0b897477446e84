#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/player/player_session.h"
#include "models/channel.h"

namespace ombrix {

// The now/next guide shown over the video of a live list: the shown entry
// with freshly attached programmes, read again when the controls appear and
// every 10 s while they are visible. A failed read keeps the old guide.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState, whose
// destruction cancels the refresh timer.
class PlayerLiveOverlayGuide {
 public:
  static constexpr Millis kRefreshInterval{10000};

  explicit PlayerLiveOverlayGuide(PlayerSession& state) : s_(state) {}

  // Refreshes now and starts the 10 s timer (live lists only).
  void start();
  QCoro::Task<void> refreshOverlayEpg();

  // The shown entry with its programmes; none before the first read.
  const std::optional<Channel>& overlayEpgChannel() const { return overlayEpgChannel_; }

 private:
  PlayerSession& s_;
  std::unique_ptr<ClockTimer> overlayEpgTimer_;
  std::optional<Channel> overlayEpgChannel_;
};

}  // namespace ombrix
