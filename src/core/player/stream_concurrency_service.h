#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "base/async/clock.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "runtime/http/http_exception.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class NativePlayerPresentation;

// What a stream start gave. `allowed` false with every other flag false means
// "do not play" without a message of its own (share gone, superseded, ended).
struct StreamStartResult {
  bool allowed = false;
  bool switched = false;
  bool noSourceFree = false;
  bool externalUse = false;
  std::optional<std::string> streamUrl;
  std::optional<std::string> channelId;
  std::optional<std::string> sourceId;
  std::optional<std::string> activeProfileName;
  std::optional<std::string> activeDeviceName;

  static StreamStartResult granted() { return {.allowed = true}; }
  static StreamStartResult refused() { return {}; }
  static StreamStartResult inUseElsewhere() { return {.externalUse = true}; }
  friend bool operator==(const StreamStartResult&, const StreamStartResult&) = default;
};

// One recording job of the device, as far as the slot guard reads it.
struct StreamRecordingJob {
  std::string sourceId;
  std::string status;  // "recording", "waiting", …
};

// Everything the service talks to. Defaults (filled by `withDefaults`): the
// account probe over a temporary Xtream client limited to 5 s, the process-wide
// native presentation, no recordings (this platform has no recorder), the
// device id and the two preferences of TokenStorage, every source usable.
struct StreamConcurrencyDependencies {
  // A JSON request on the backend client (paths relative to its "/api" base).
  // Fails with http::HttpException; a refused status carries its response.
  using JsonCall = std::function<QCoro::Task<http::HttpResponse>(std::string, nlohmann::json)>;
  JsonCall post;
  JsonCall del;
  Clock* clock = nullptr;
  std::function<QCoro::Task<XtreamAccountInfo>(XtreamCredentials)> fetchAccountInfo;
  NativePlayerPresentation* presentation = nullptr;
  std::function<QCoro::Task<std::vector<StreamRecordingJob>>()> localRecordings;
  std::function<QCoro::Task<std::string>()> deviceId;
  std::function<QCoro::Task<bool>()> externalUseDetection;
  std::function<QCoro::Task<bool>()> autoSourceSwitch;
  // The shared-source access: whether a source may be used, and the share
  // lease a heartbeat hands back for the registered source.
  std::function<bool(const std::string& sourceId)> canUseSource;
  std::function<void(const std::string& sourceId, const nlohmann::json& lease)> updateShareLease;

  StreamConcurrencyDependencies withDefaults() const;
};

// The optional parts of a stream start. `forceExternal` skips the recording
// and external-use checks; the credentials are those of the source's account.
struct StreamStartOptions {
  std::vector<nlohmann::json> alternatives;  // {"source_id", "channel_id", "stream_url"}
  std::optional<std::string> deviceName;
  bool forceExternal = false;
  std::optional<XtreamCredentials> xtreamCredentials;
};

// The account's stream slot on the backend: asked before a stream opens,
// renewed every 15 s while it plays, released when it stops. Starts and stops
// reach the backend in call order; a stop makes every start still in flight
// give the refused result (its slot, if granted late, is released by the stop).
// An unreachable backend never blocks playback.
//
// Thread affinity: the UI thread. Create with `create`; the service stays
// alive while a request of its own is in flight.
class StreamConcurrencyService : public std::enable_shared_from_this<StreamConcurrencyService> {
 public:
  static constexpr std::chrono::seconds kHeartbeatInterval{15};
  static constexpr std::chrono::seconds kProbeCacheAge{60};
  static constexpr std::chrono::seconds kOwnReleaseGrace{15};
  static constexpr std::chrono::seconds kAccountRequestLimit{5};

  static std::shared_ptr<StreamConcurrencyService> create(
      const StreamConcurrencyDependencies& deps);
  ~StreamConcurrencyService();

  // Throws only for failures that are not HTTP errors (a device id that
  // cannot be read, …).
  QCoro::Task<StreamStartResult> startStream(std::optional<std::string> channelId,
                                             std::optional<std::string> profileId,
                                             std::optional<std::string> sourceId,
                                             StreamStartOptions options = {});
  // Completes when the release request has finished (at once with nothing held).
  QCoro::Task<void> stopStream();

  // Source ids whose share ended while this service held them.
  state::ValueStream<std::string> shareEnded() const { return shareEnded_.stream(); }
  // Called by the shared-source access when a share ends; acts only for the
  // registered source.
  void onShareEnded(const std::string& sourceId);

  const std::optional<std::string>& registeredSourceId() const { return registeredSourceId_; }
  bool heartbeatRunning() const { return heartbeatTimer_ != nullptr; }

  QCoro::Task<bool> checkExternalUse(std::string sourceId, XtreamCredentials credentials);
  void clearExternalUseCache() { externalUseCache_.clear(); }
  using CredentialsFor =
      std::function<QCoro::Task<std::optional<XtreamCredentials>>(std::string sourceId)>;
  QCoro::Task<std::optional<nlohmann::json>> findFreeExternalAlternative(
      std::vector<nlohmann::json> alternatives, CredentialsFor credentialsFor);

  // 403 with "code" "source_share_ended", "source_share_unavailable" or
  // "source_share_update_required".
  static bool isShareDenied(const http::HttpException& error);

  void dispose();

 private:
  explicit StreamConcurrencyService(StreamConcurrencyDependencies deps);
  struct ProbeEntry {
    std::chrono::steady_clock::time_point at;
    XtreamAccountInfo info;
  };

  QCoro::Task<StreamStartResult> runStart(int64_t generation, std::optional<std::string> channelId,
                                          std::optional<std::string> profileId,
                                          std::optional<std::string> sourceId,
                                          StreamStartOptions options);
  QCoro::Task<void> runRelease(std::string deviceId);
  bool stale(int64_t generation) const { return disposed_ || generation != generation_; }
  void startHeartbeat();
  QCoro::Task<void> heartbeatTick();
  void terminateShare(std::string sourceId);
  QCoro::Task<bool> isRecording(std::string sourceId);
  QCoro::Task<bool> probeExternalUse(std::string sourceId, XtreamCredentials credentials);

  StreamConcurrencyDependencies deps_;
  std::unique_ptr<ClockTimer> heartbeatTimer_;
  std::optional<std::string> registeredDeviceId_;
  std::optional<std::string> registeredSourceId_;
  std::optional<std::string> pendingDeviceId_;
  int64_t generation_ = 0;
  bool disposed_ = false;
  AsyncMutex mutations_;  // serialises starts and stops in call order
  state::StreamController<std::string> shareEnded_;
  std::map<std::string, ProbeEntry> externalUseCache_;
  std::optional<std::string> lastStoppedSourceId_;
  std::optional<std::chrono::steady_clock::time_point> lastStoppedAt_;
};

}  // namespace ombrix
