#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "core/player/live_playback_identity.h"
#include "core/player/player_session.h"

namespace ombrix {

// The live facet that tells which live item the screen shows (read by the
// persistent player, the router and the launcher) and records the live
// channels watched recently, once per distinct channel in a row.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerLiveIdentity {
 public:
  explicit PlayerLiveIdentity(PlayerSession& state) : s_(state) {}

  // The active copy, else the current list entry, else the request's channel.
  std::optional<std::string> currentLiveIdentityId() const;
  // None while a switch runs, when the screen closes, or when the channel
  // changed during the catalogue lookup.
  QCoro::Task<std::optional<LivePlaybackIdentity>> readLivePlaybackIdentity();
  // A live open succeeded: its channel waits to be recorded once it plays.
  void noteLiveOpened();
  // A live position report (after the readiness tracker saw it).
  void onLivePosition();
  void recordLivePlayed(const std::string& sourceId, const std::string& channelId);
  // The native presentation's request for an add-on live channel of the
  // list: its current variant map with "quality_variants" and
  // "installation_id"; null when the channel is not an add-on one, the
  // add-on gives no playable stream or its installation is off.
  QCoro::Task<nlohmann::json> resolveNativeLiveAddon(std::string sourceId, std::string channelId);

  const std::optional<std::string>& pendingLiveRecordId() const { return pendingLiveRecordId_; }

 private:
  QCoro::Task<void> recordOpenedLiveChannel(uint64_t openGeneration);

  PlayerSession& s_;
  std::optional<std::string> pendingLiveRecordId_;
  std::optional<std::pair<std::string, std::string>> lastRecordedLivePlay_;
};

}  // namespace ombrix
