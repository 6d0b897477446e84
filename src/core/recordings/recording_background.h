#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/recordings/recording_bridge.h"

namespace ombrix {

// One profile's share of a background run, in a state container of its own
// whose current profile is that profile.
class RecordingProfileRun {
 public:
  virtual ~RecordingProfileRun() = default;
  // Refreshes one source's guide for the profile.
  virtual QCoro::Task<void> refreshGuide(std::string sourceId) = 0;
  // Reconciles the profile's recordings with the local guide.
  virtual QCoro::Task<void> reconcile() = 0;
  // Ends the container; called also after a failure.
  virtual QCoro::Task<void> dispose() = 0;
};

struct RecordingBackgroundDependencies {
  std::shared_ptr<RecordingBridge> bridge;
  // Loads the start-up hints; false when no account is signed in.
  std::function<QCoro::Task<bool>()> signedIn;
  // Installs the per-source DNS.
  std::function<void()> initializeDns;
  std::function<QCoro::Task<std::shared_ptr<RecordingProfileRun>>(std::string profileId)>
      openProfile;
};

// The profiles a background run serves, in order and without repeats: the
// owners of jobs that hold the slot or wait for the guide, then of rules
// that are not paused.
std::vector<std::string> recordingBackgroundProfiles(const std::vector<RecordingJob>& jobs,
                                                     const std::vector<RecordingRule>& rules);
// The sources whose guides are refreshed for `profileId`, in the same order.
std::vector<std::string> recordingBackgroundSources(const std::vector<RecordingJob>& jobs,
                                                    const std::vector<RecordingRule>& rules,
                                                    const std::string& profileId);

// The run the recorder starts without a window: refreshes the guides of the
// recorded channels and reconciles every profile that has planned work, one
// profile at a time, then reports {"success": …} to the recorder. Never
// throws; a failed guide refresh is ignored, any other failure ends the run
// and reports false.
QCoro::Task<void> recordingBackgroundMain(RecordingBackgroundDependencies deps);

}  // namespace ombrix
