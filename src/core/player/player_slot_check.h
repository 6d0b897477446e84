#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/player_session.h"

namespace ombrix {

class StreamConcurrencyService;
struct StreamStartOptions;
struct StreamStartResult;

// Before the first open: takes the account's stream slot (which the backend
// may refuse or move to another copy), asks first whether the subscription
// is used outside the application when that check is on, shows the refusal
// and external-use dialogs, and ends in the engine configuration. A refusal
// or a declined question removes the player without its exit sequence.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState. Every
// wait is followed by a check that the screen still exists.
class PlayerSlotCheck {
 public:
  explicit PlayerSlotCheck(PlayerSession& state) : s_(state) {}

  // The check and the open; runs once, at start-up.
  QCoro::Task<void> checkConcurrencyAndPlayNow();
  // For a source in use outside the application: the first copy whose own
  // source is free, registered past the external-use check; none when no
  // copy is free or its registration was refused.
  QCoro::Task<std::optional<nlohmann::json>> registerFreeExternalCopy(
      const std::vector<nlohmann::json>& alternatives, const std::optional<std::string>& profileId,
      const std::string& deviceName);

 private:
  // Who asks for the slot: the current profile and this device's name.
  struct Caller {
    std::optional<std::string> profileId;
    std::string deviceName;
  };

  QCoro::Task<void> checkLiveConcurrencyAndPlay();
  // Opens the list's channel at the URL the live resolver gives (the copy
  // chosen, else the entry's own or the one built for its source); without
  // one the player leaves silently.
  QCoro::Task<void> openLiveStream();
  // A source in use outside the application: a free copy plays instead, or
  // the user decides. False when the check ends there (played, declined or
  // gone).
  QCoro::Task<bool> settleVodExternalUse(StreamConcurrencyService& slotService,
                                         const std::string& sourceId,
                                         const std::vector<nlohmann::json>& alternatives,
                                         const std::optional<std::string>& profileId,
                                         const std::string& deviceName);
  // A live channel refused for use outside the application: a free copy on
  // another source plays without asking, else the user decides and the slot
  // is asked again (into `result`). False when the check ends there.
  QCoro::Task<bool> settleLiveExternalUse(const Channel& channel,
                                          StreamConcurrencyService& slotService,
                                          StreamStartOptions& options,
                                          const std::optional<std::string>& profileId,
                                          const std::string& deviceName, StreamStartResult& result);
  // Empty when the screen went away while they were read.
  QCoro::Task<std::optional<Caller>> readCaller();
  QCoro::Task<std::vector<nlohmann::json>> vodAlternatives(std::optional<std::string>& sourceId);
  // True when a free copy found by the external-use probe now plays.
  QCoro::Task<bool> playFreeExternalCopy(const std::vector<nlohmann::json>& alternatives,
                                         const std::optional<std::string>& profileId,
                                         const std::string& deviceName);
  QCoro::Task<void> applySwitchedResult(const StreamStartResult& result);
  QCoro::Task<void> showStreamBlockedDialogModel(const StreamStartResult& result);
  QCoro::Task<void> dismiss();

  PlayerSession& s_;
};

}  // namespace ombrix
