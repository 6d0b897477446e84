#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/sync/boot_sync_state.h"

namespace ombrix {

// The six stages a start-up gate's views draw, in their fixed order.
enum class SyncStageStep { connecting, downloading, analysing, storing, recommending, optimising };
inline constexpr int kSyncStageCount = 6;

enum class SyncStepStatus { pending, active, done, error };

// One stage of the ladder.
struct SyncStageStepState {
  SyncStageStep step = SyncStageStep::connecting;
  SyncStepStatus status = SyncStepStatus::pending;
  std::optional<int64_t> processed;
  std::optional<int64_t> total;
  std::optional<std::string> subLabel;     // downloading only
  std::optional<std::string> byteMessage;  // downloading only

  // processed / total limited to 0..1; none without both or with no total.
  std::optional<double> fraction() const;

  friend bool operator==(const SyncStageStepState&, const SyncStageStepState&) = default;
};

// The ladder of a running gate, computed afresh from each running state.
struct SyncStageModel {
  std::array<SyncStageStepState, kSyncStageCount> steps;
  std::optional<int> currentIndex;  // 1-based; none below two sources
  std::optional<int> totalSources;  // none below two sources
  std::string currentSourceName;
  bool canCancel = false;

  static SyncStageModel fromBootSync(const BootSyncRunning& running);

  // The first active stage, or none.
  const SyncStageStepState* activeStep() const;
  // (done stages + the active stage's fraction) / 6, limited to 0..1.
  double globalFraction() const;

  friend bool operator==(const SyncStageModel&, const SyncStageModel&) = default;
};

// The stage a phase code belongs to; codes outside the ladder (and "done",
// "error") read as connecting.
int syncStageIndexOfPhase(const std::string& phase);

}  // namespace ombrix
