#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/recordings/recorder_channel.h"
#include "core/recordings/recording_records.h"

namespace ombrix {

struct RecordingSaveOptions {
  std::optional<std::string> replaceId;
  std::vector<std::string> replaceIds;
  // True for saves of reconciliation and of pausing a rule; false for the
  // user's own saves.
  bool reconcile = false;
};

// The application's typed calls to the platform recorder. Every payload is a
// string-keyed map; the recorder owns the jobs and rules. Payloads carry
// tokens and stream addresses: never log one.
//
// Errors of the recorder pass on as RecorderError, except the conflict of
// `save`, which becomes RecordingConflict. Thread affinity: the UI thread.
class RecordingBridge {
 public:
  // `recorder` null means no recorder (as NullRecorder).
  explicit RecordingBridge(std::shared_ptr<RecorderChannel> recorder = nullptr);
  // A bridge over no recorder.
  static std::shared_ptr<RecordingBridge> none();

  const std::shared_ptr<RecorderChannel>& recorder() const { return recorder_; }

  // The recorder's answer to `operation`; none where there is no answer.
  QCoro::Task<std::optional<nlohmann::ordered_json>> call(
      std::string operation, nlohmann::ordered_json arguments = nullptr);

  // All jobs (rules) of all profiles; answer elements that are not maps are skipped.
  QCoro::Task<std::vector<RecordingJob>> jobs();
  QCoro::Task<std::vector<RecordingRule>> rules();

  // Stores `job`; the listed jobs are set aside (reason "replaced"). Throws
  // RecordingConflict when the recorder refuses it with "conflict" and a job map.
  QCoro::Task<void> save(RecordingJob job, RecordingSaveOptions options = {});
  // `metadataOnly` updates only the stored rule's status and candidates.
  QCoro::Task<void> saveRule(RecordingRule rule, bool metadataOnly = false);
  // Suspends the matching recordings: all of them when neither is given.
  QCoro::Task<void> suspend(std::optional<std::string> sourceId = std::nullopt,
                            std::optional<std::string> profileId = std::nullopt);

  // The "replaceIds" sent by `save`: `replaceIds` then `replaceId`, first
  // occurrence kept.
  static std::vector<std::string> replaceIdsOf(const RecordingSaveOptions& options);

 private:
  std::shared_ptr<RecorderChannel> recorder_;
};

}  // namespace ombrix
