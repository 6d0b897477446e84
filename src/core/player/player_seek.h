#pragma once

#include <cstdint>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "core/player/player_session.h"
#include "core/player/replay_seek.h"

namespace ombrix {

// The player's one seek routine. Replays seek on the server: the catch-up
// address is rebuilt to start at the target and reopened, and the replay
// offset (added to the engine position) keeps where that address starts.
// Everything else seeks inside the engine.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerSeek {
 public:
  explicit PlayerSeek(PlayerSession& state) : s_(state) {}

  // Clamps the target into [0, effective duration]; completes when the
  // engine seek or the reopen is done. Only the latest seek clears
  // `isSeeking`.
  QCoro::Task<void> seekToPosition(Duration target, bool keepPaused = false);

  bool isReplay() const;
  bool isXtreamReplay() const;
  Duration replayOffset() const { return replayOffset_; }
  void resetReplayOffset() { replayOffset_ = Duration::zero(); }
  bool isSeeking() const { return isSeeking_; }
  uint64_t seekGeneration() const { return seekGeneration_; }
  // New content: seeks of the old one are dropped.
  void advanceGeneration() {
    ++seekGeneration_;
    isSeeking_ = false;
  }
  // The replay address inputs of the address playing now.
  ReplayAddress replayAddress() const;

 private:
  PlayerSession& s_;
  Duration replayOffset_{0};
  uint64_t seekGeneration_ = 0;
  bool isSeeking_ = false;
};

}  // namespace ombrix
