#include "core/sync/sync_stage_model.h"

#include <algorithm>

namespace ombrix {

std::optional<double> SyncStageStepState::fraction() const {
  if (!processed || !total || *total <= 0) return std::nullopt;
  return std::clamp(static_cast<double>(*processed) / static_cast<double>(*total), 0.0, 1.0);
}

int syncStageIndexOfPhase(const std::string& phase) {
  if (phase == "downloading") return 1;
  if (phase == "parsing") return 2;
  if (phase == "storing" || phase == "storing_live") return 3;
  if (phase == "pushing_user_catalog") return 4;
  if (phase == "cleanup") return 5;
  return 0;
}

SyncStageModel SyncStageModel::fromBootSync(const BootSyncRunning& running) {
  SyncStageModel model;
  const int active = syncStageIndexOfPhase(running.phase);
  for (int k = 0; k < kSyncStageCount; ++k) {
    SyncStageStepState& step = model.steps[static_cast<size_t>(k)];
    step.step = static_cast<SyncStageStep>(k);
    if (k < active) {
      step.status = SyncStepStatus::done;
      if (k == active - 1) {
        step.processed = running.processed;
        step.total = running.totalUnits;
      }
    } else if (k == active) {
      step.status = SyncStepStatus::active;
      step.processed = running.processed;
      step.total = running.totalUnits;
      if (active == 1) {
        step.subLabel = running.subLabel;
        step.byteMessage = running.byteMessage;
      }
    }
  }
  if (running.totalSources >= 2) {
    model.currentIndex = running.currentIndex;
    model.totalSources = running.totalSources;
  }
  model.currentSourceName = running.currentSourceName;
  model.canCancel = running.canCancel;
  return model;
}

const SyncStageStepState* SyncStageModel::activeStep() const {
  for (const SyncStageStepState& step : steps) {
    if (step.status == SyncStepStatus::active) return &step;
  }
  return nullptr;
}

double SyncStageModel::globalFraction() const {
  double sum = 0;
  for (const SyncStageStepState& step : steps) {
    if (step.status == SyncStepStatus::done) sum += 1;
  }
  if (const SyncStageStepState* active = activeStep()) sum += active->fraction().value_or(0);
  return std::clamp(sum / kSyncStageCount, 0.0, 1.0);
}

}  // namespace ombrix
