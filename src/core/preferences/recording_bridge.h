#pragma once

#include <map>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// The hand-over of the account's tokens to a native recorder that calls the
// backend on its own, and the suspension of its recordings. A native
// recorder implements it; desktop Linux has none (no bridge is given).
// Failures are the caller's to ignore.
class RecordingBridge {
 public:
  virtual ~RecordingBridge() = default;
  // Hands over {"recordingAccessToken": …, "recordingRefreshToken": …}.
  virtual QCoro::Task<void> handOverTokens(std::map<std::string, std::string> tokens) = 0;
  // The recorder's current token map (it may have rotated the refresh token).
  virtual QCoro::Task<std::optional<std::map<std::string, std::string>>> recorderTokens() = 0;
  // Asks the recorder to suspend the recordings of a source or of a
  // profile (either may be absent). Without a recorder it completes at once.
  virtual QCoro::Task<void> suspend(std::optional<std::string> sourceId,
                                    std::optional<std::string> profileId) {
    (void)sourceId;
    (void)profileId;
    co_return;
  }
};

}  // namespace ombrix
