#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "base/async/clock.h"
#include "core/recordings/recording_bridge.h"
#include "core/recordings/recording_records.h"
#include "core/sources/source.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "data/local/tables/local_channels.h"
#include "data/local/tables/local_epg_programs.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// What the recording views show: the recorder's jobs and rules (all
// profiles), its settings and flags. `available` is true once a recorder
// answered the state operation; it stays false without a recorder.
struct RecordingState {
  std::vector<RecordingJob> jobs;
  std::vector<RecordingRule> rules;
  bool allowMobile = false;
  bool setupComplete = false;
  bool available = false;
  bool loading = true;
  bool error = false;
  int64_t defaultBeforeMinutes = recording::kDefaultBeforeMinutes;
  int64_t defaultAfterMinutes = recording::kDefaultAfterMinutes;
};

// The profile a notifier acts for.
struct RecordingProfile {
  std::string id;
  std::string name;
};

// Everything the notifier reads; the state cell fills them from the container.
struct RecordingNotifierDependencies {
  std::shared_ptr<RecordingBridge> bridge;
  Clock* clock = nullptr;  // Clock::system() when null
  std::function<QCoro::Task<RecordingProfile>()> currentProfile;
  // The current profile's sources.
  std::function<QCoro::Task<std::vector<Source>>()> sources;
  std::function<QCoro::Task<std::optional<LocalChannel>>(std::string id)> findChannel;
  // The playback address of a catalogue row (Xtream rows through the URL builder).
  std::function<QCoro::Task<std::optional<std::string>>(LocalChannel row, std::string profileId)>
      playbackUrl;
  std::function<QCoro::Task<XtreamCredentials>(std::string sourceId)> xtreamCredentials;
  std::function<std::string()> sourceDnsMapJson;
  std::string apiBaseUrl;
  std::function<QCoro::Task<std::optional<std::string>>()> accessToken;
  std::function<QCoro::Task<std::optional<std::string>>()> refreshToken;
  std::function<QCoro::Task<std::string>()> deviceId;
  // The guide of one channel overlapping [from, to), in start order.
  std::function<QCoro::Task<std::vector<LocalEpgProgram>>(std::string sourceId, std::string tvgId,
                                                          DateTime from, DateTime to)>
      programmes;
  // A fresh job or rule id (version 4 UUIDs by default).
  std::function<std::string()> newId;
};

// What `schedule` is asked to record.
struct RecordingRequest {
  Channel channel;
  EpgProgram program;
  DateTime start;  // margins applied
  DateTime end;
  int64_t startOffsetMinutes = recording::kDefaultBeforeMinutes;
  int64_t endOffsetMinutes = recording::kDefaultAfterMinutes;
  bool recurring = false;
  std::vector<std::string> replaceIds;
  std::optional<std::string> playerReleasedSourceId;
  std::optional<int64_t> playerReleasedAtMs;
};

// The application's side of scheduled recording: the state of the recording
// views and every user action on the recorder's jobs and rules, and the
// reconciliation of the jobs with the local guide. Keeps no records of its own.
//
// `refresh`, the body of `schedule` and `reconcile` are serialised by one
// AsyncMutex, in call order; the other actions are bridge calls ending in
// them. Failures: ArgumentError "invalid_recording_interval", StateError
// ("source_unavailable", "source_share_restricted", "stream_unavailable",
// "profile_mismatch", unknown ids), RecordingConflict, RecorderError.
//
// Thread affinity: the UI thread. Create with `create`; `dispose` ends the
// state stream (late results are then dropped).
class RecordingNotifier : public std::enable_shared_from_this<RecordingNotifier> {
 public:
  static std::shared_ptr<RecordingNotifier> create(RecordingNotifierDependencies deps);

  const RecordingState& state() const { return state_; }
  state::ValueStream<RecordingState> changes() const { return changes_.stream(); }
  AsyncMutex& mutex() { return mutex_; }
  void dispose();

  QCoro::Task<void> refresh();
  QCoro::Task<RecordingJob> schedule(RecordingRequest request);
  QCoro::Task<void> reconcile();
  QCoro::Task<void> cancel(std::string id);
  QCoro::Task<void> updateJobOffsets(std::string id, int64_t beforeMinutes, int64_t afterMinutes);
  QCoro::Task<void> resolveConflict(std::string id, std::vector<std::string> replaceIds = {});
  QCoro::Task<void> setRulePaused(std::string ruleId, bool paused);
  QCoro::Task<void> deleteRule(std::string ruleId);
  QCoro::Task<void> addAlias(std::string ruleId, std::string alias);
  QCoro::Task<void> updateRuleOffsets(std::string ruleId, int64_t beforeMinutes,
                                      int64_t afterMinutes);
  QCoro::Task<void> updateSettings(bool allowMobile, int64_t defaultAfterMinutes,
                                   int64_t defaultBeforeMinutes);
  QCoro::Task<void> requestPermissions(bool exact = true);

  // What the recorder needs to capture `channel` on its own: stream and
  // account addresses, DNS choices, backend base and tokens. Carries
  // secrets: never log it.
  QCoro::Task<nlohmann::ordered_json> captureAccess(Channel channel, std::string profileId);

 private:
  explicit RecordingNotifier(RecordingNotifierDependencies deps);
  QCoro::Task<void> poll();
  QCoro::Task<void> refreshLocked();
  QCoro::Task<RecordingJob> scheduleLocked(std::shared_ptr<const RecordingRequest> request);
  QCoro::Task<void> reconcileLocked();
  QCoro::Task<std::vector<EpgProgram>> guide(std::string sourceId, std::string tvgId, DateTime from,
                                             DateTime to);
  QCoro::Task<void> rulePass(const RecordingRule& rule, const std::string& profileId, DateTime now,
                             std::vector<RecordingJob>& jobs);
  QCoro::Task<void> oneOffPass(const RecordingJob& job, const std::string& profileId, DateTime now,
                               std::vector<RecordingJob>& jobs);
  // None without a recorder; StateError when the recorder has no such record.
  QCoro::Task<std::optional<RecordingJob>> jobWithId(std::string id);
  QCoro::Task<std::optional<RecordingRule>> ruleWithId(std::string id);
  // Stores the rule, then plans its jobs anew and reads the state again.
  QCoro::Task<void> saveRule(RecordingRule rule);
  QCoro::Task<void> reconcileAndRefresh();
  void setState(RecordingState state);
  DateTime now() const;

  RecordingNotifierDependencies deps_;
  RecordingState state_;
  state::StreamController<RecordingState> changes_;
  AsyncMutex mutex_;
  bool disposed_ = false;
};

}  // namespace ombrix
