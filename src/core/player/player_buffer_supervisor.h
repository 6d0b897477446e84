#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "base/time/date_time.h"
#include "core/player/adaptive_video_monitor.h"
#include "core/player/auto_buffer_controller.h"
#include "core/player/player_config.h"
#include "core/player/player_session.h"
#include "core/player/quality_stall_monitor.h"

namespace ombrix {

// The no-progress detector of one buffering episode of a film: a film whose
// position stands still is reopened after 20 s unless its buffer reserve
// grows by a quarter second or more per sample, and after 60 s in any case;
// a movement of more than 1 s, a pause or a seek starts the count again.
struct VodBufferRecovery {
  static constexpr Millis kMinimumWait{20000};
  static constexpr Millis kMaximumWait{60000};

  std::optional<Millis> stalledSince;
  Duration lastPosition{0};
  std::optional<double> lastReserve;

  bool shouldRestart(Millis clock, Duration position, std::optional<double> reserve, bool active);
};

// The facet that watches the engine's buffering: it feeds the adaptive
// buffer controller, applies the plans it decides on, schedules the live
// recovery at buffering transitions, reopens films that stay buffering and
// holds the engine quality level.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerBufferSupervisor {
 public:
  static constexpr Millis kPollInterval{2000};
  static constexpr Millis kLiveBufferingSample{500};
  static constexpr Millis kVodBufferingTimeout{20000};
  static constexpr Millis kVodWatchInterval{10000};
  static constexpr Millis kVodSeekAfterReopen{500};
  static constexpr Millis kReserveReadLimit{1000};
  static constexpr Millis kDroppedFramesNotice{8000};

  explicit PlayerBufferSupervisor(PlayerSession& state);
  ~PlayerBufferSupervisor();

  // Ends the supervision of the previous open and starts that of the plan
  // in force (at every engine configuration).
  void initSupervision();
  // Time since the screen was created, for the controller and the watchers.
  Millis bufferClock() const;
  QCoro::Task<void> pollAutoBuffer();
  void observeAutoBuffer(std::optional<double> bufferedSecs = std::nullopt);
  // Applies the controller's plan after the applications queued before it.
  void applyAutoBuffer();
  void onAutoBufferStall(Millis duration);
  void resetAutoBufferEvidence();
  // "demuxer-cache-duration" in seconds, read within 1 s; none otherwise.
  QCoro::Task<std::optional<double>> readBufferReserve();
  void onBufferingChanged(bool buffering);
  // The memory-pressure handler: a shrunk adaptive plan is applied.
  void onMemoryPressure();

  void scheduleVodBufferingRecovery();
  QCoro::Task<void> restartVodPlaybackAfterBuffering();

  void onQualityDowngrade(QualityLevel level);
  void onQualityUpgrade(QualityLevel level);

  const AutoBufferController* controller() const { return controller_.get(); }
  bool vodRecoveryArmed() const { return vodBufferingTimer_ != nullptr; }
  bool vodRestartInFlight() const { return vodRestartInFlight_; }

 private:
  void watchAutoVodBuffer();
  QCoro::Task<void> restartVodPlaybackAfterBufferingNow();
  QCoro::Task<void> applyPlanAfter(std::shared_ptr<SharedCompletion> previous,
                                   std::shared_ptr<SharedCompletion> done,
                                   AutoBufferController* controller);
  void applyPreset(QualityLevel level, const char* what);

  PlayerSession& s_;
  std::chrono::steady_clock::time_point bufferClockStart_;
  std::unique_ptr<AutoBufferController> controller_;
  QualityStallMonitor stallMonitor_;
  std::unique_ptr<ClockTimer> autoBufferPollTimer_;
  std::unique_ptr<ClockTimer> bufferingSampleTimer_;
  bool autoBufferPollInFlight_ = false;
  bool stallDowngradeInFlight_ = false;
  std::shared_ptr<SharedCompletion> autoBufferApplyChain_;
  AdaptiveVideoMonitor videoMonitor_;
  std::unique_ptr<ClockTimer> vodBufferingTimer_;
  uint64_t vodWatchGeneration_ = 0;
  bool vodReserveReadPending_ = false;
  bool vodRestartInFlight_ = false;
  bool droppedFramesWarningShown_ = false;
};

}  // namespace ombrix
