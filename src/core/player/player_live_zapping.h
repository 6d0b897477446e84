#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "core/player/player_session.h"
#include "models/channel.h"

namespace ombrix {

struct StreamStartResult;

// The live facet that changes channel without leaving the player: every
// switch stops the current stream slot, registers the new channel with its
// copies on other sources, takes the copy the backend points to, resets the
// live and recovery state and opens the new stream. A switch asked for while
// another runs is queued; only the latest queued request survives.
//
// Two entry points: `switchToChannel` waits 250 ms for further presses (the
// channel keys, typed numbers, the swipe row); `switchToChannelNow` starts
// at once and drops a pending debounced request (the channel list).
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerLiveZapping {
 public:
  static constexpr Millis kSwitchDebounce{250};
  static constexpr Millis kSwitchSettle{350};
  static constexpr Millis kUnavailableNotice{3000};
  static constexpr Millis kBlockedNotice{4000};

  explicit PlayerLiveZapping(PlayerSession& state) : s_(state) {}

  void switchToChannel(size_t index);
  void switchToChannelNow(size_t index);
  QCoro::Task<void> performLiveChannelSwitch(size_t index);
  // Moves the shown index: stale work of the previous channel drops its
  // result and the video view builds a fresh surface.
  void setLiveChannelIndex(size_t index);
  // Opens the current entry's stream with fresh live state.
  QCoro::Task<void> initLiveStream();
  QCoro::Task<std::optional<std::string>> resolveLiveStreamUrl();
  // Merges each entry's stored per-stream options (catch-up template,
  // correction, headers) and its URL's pipe headers into the list. A list
  // replaced meanwhile, or any failure, leaves the list as it is.
  QCoro::Task<void> hydrateLivePlaybackOptions();
  // The copies of `channel` on other sources for the stream slot; empty on
  // any failure.
  QCoro::Task<std::vector<nlohmann::json>> buildLiveAlternatives(Channel channel);
  // The list entry becomes the catalogue copy the backend chose, keeping
  // its shown name and programmes.
  QCoro::Task<void> applyLiveSourceSwitch(std::optional<std::string> channelId);

  bool switchInFlight() const { return liveSwitchInFlight_; }
  // The live quality switch holds the mark while its stream opens.
  void markSwitchInFlight(bool inFlight) { liveSwitchInFlight_ = inFlight; }
  const std::optional<size_t>& queuedIndex() const { return queuedLiveChannelIndex_; }
  bool debouncePending() const { return liveSwitchDebounce_ != nullptr; }
  int videoSurfaceEpoch() const { return videoSurfaceEpoch_; }

 private:
  QCoro::Task<void> runSwitch(size_t index);
  QCoro::Task<bool> switchIptv(size_t index, const Channel& target);
  QCoro::Task<bool> switchAddon(size_t index, const Channel& target);
  QCoro::Task<void> completeLiveChannelSwitch(size_t index);
  void reRegisterPrevious(const Channel& previous, std::optional<std::string> profileId,
                          std::string deviceName);

  PlayerSession& s_;
  bool liveSwitchInFlight_ = false;
  std::optional<size_t> queuedLiveChannelIndex_;
  std::unique_ptr<ClockTimer> liveSwitchDebounce_;
  int videoSurfaceEpoch_ = 0;
};

}  // namespace ombrix
