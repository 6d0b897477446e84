#include "core/player/stream_concurrency_service.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/player/native_player_presentation.h"
#include "core/preferences/token_storage.h"
#include "core/sources/xtream/xtream_client.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

// Releases the mutation lock when the action ends, however it ends.
struct MutationTurn {
  AsyncMutex::Release release;
  ~MutationTurn() { release(); }
};

std::optional<nlohmann::json> objectBodyIfAny(const http::HttpResponse& response) {
  try {
    nlohmann::json body = response.json();
    if (body.is_object()) return body;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

QCoro::Task<XtreamAccountInfo> askAccount(std::shared_ptr<XtreamClient> client) {
  auto task = client->getAccountInfo();
  co_return co_await std::move(task);
}

QCoro::Task<XtreamAccountInfo> fetchAccountInfoLimited(XtreamCredentials credentials,
                                                       Clock* clock) {
  auto client = std::make_shared<XtreamClient>(credentials.host, credentials.username,
                                               credentials.password, std::nullopt, *clock);
  auto request = askAccount(client);
  const Millis limit = StreamConcurrencyService::kAccountRequestLimit;
  auto limited = withTimeout(std::move(request), limit, "account request timed out", *clock);
  co_return co_await std::move(limited);
}

}  // namespace

StreamConcurrencyDependencies StreamConcurrencyDependencies::withDefaults() const {
  StreamConcurrencyDependencies d = *this;
  if (!d.clock) d.clock = &Clock::system();
  if (!d.fetchAccountInfo) {
    d.fetchAccountInfo = [clock = d.clock](XtreamCredentials credentials) {
      return fetchAccountInfoLimited(std::move(credentials), clock);
    };
  }
  if (!d.presentation) d.presentation = &NativePlayerPresentation::instance();
  if (!d.localRecordings) {
    d.localRecordings = []() -> QCoro::Task<std::vector<StreamRecordingJob>> {
      co_return std::vector<StreamRecordingJob>{};
    };
  }
  if (!d.deviceId) d.deviceId = [] { return TokenStorage::getOrCreateDeviceId(); };
  if (!d.externalUseDetection) {
    d.externalUseDetection = [] { return TokenStorage::getExternalUseDetection(); };
  }
  if (!d.autoSourceSwitch) d.autoSourceSwitch = [] { return TokenStorage::getAutoSourceSwitch(); };
  if (!d.canUseSource) d.canUseSource = [](const std::string&) { return true; };
  if (!d.updateShareLease) d.updateShareLease = [](const std::string&, const nlohmann::json&) {};
  return d;
}

std::shared_ptr<StreamConcurrencyService> StreamConcurrencyService::create(
    const StreamConcurrencyDependencies& deps) {
  return std::shared_ptr<StreamConcurrencyService>(
      new StreamConcurrencyService(deps.withDefaults()));
}

StreamConcurrencyService::StreamConcurrencyService(StreamConcurrencyDependencies deps)
    : deps_(std::move(deps)) {}

StreamConcurrencyService::~StreamConcurrencyService() = default;

bool StreamConcurrencyService::isShareDenied(const http::HttpException& error) {
  if (error.status() != 403 || !error.response()) return false;
  const auto body = objectBodyIfAny(*error.response());
  if (!body) return false;
  const auto code = textMemberIfAny(*body, "code");
  return code && (*code == "source_share_ended" || *code == "source_share_unavailable" ||
                  *code == "source_share_update_required");
}

QCoro::Task<StreamStartResult> StreamConcurrencyService::startStream(
    std::optional<std::string> channelId, std::optional<std::string> profileId,
    std::optional<std::string> sourceId, StreamStartOptions options) {
  auto self = shared_from_this();
  const int64_t generation = generation_;
  auto acquire = mutations_.acquire();
  AsyncMutex::Release release = co_await std::move(acquire);
  MutationTurn turn{std::move(release)};
  auto task = runStart(generation, std::move(channelId), std::move(profileId), std::move(sourceId),
                       std::move(options));
  co_return co_await std::move(task);
}

QCoro::Task<StreamStartResult> StreamConcurrencyService::runStart(
    int64_t generation, std::optional<std::string> channelId, std::optional<std::string> profileId,
    std::optional<std::string> sourceId, StreamStartOptions options) {
  if (stale(generation)) co_return StreamStartResult::refused();
  if (sourceId && !deps_.canUseSource(*sourceId)) co_return StreamStartResult::refused();

  const auto& credentials = options.xtreamCredentials;
  if (!options.forceExternal && sourceId) {
    auto recordingTask = isRecording(*sourceId);
    if (co_await std::move(recordingTask)) {
      if (!credentials) co_return StreamStartResult::inUseElsewhere();
      auto probe = probeExternalUse(*sourceId, *credentials);
      if (co_await std::move(probe)) co_return StreamStartResult::inUseElsewhere();
    }
  }
  // A first start (not a switch) asks the account whether it is full.
  if (!options.forceExternal && !registeredDeviceId_ && sourceId && credentials) {
    auto detectionTask = deps_.externalUseDetection();
    const bool detection = co_await std::move(detectionTask);
    if (stale(generation)) co_return StreamStartResult::refused();
    if (detection) {
      auto probe = probeExternalUse(*sourceId, *credentials);
      const bool inUse = co_await std::move(probe);
      if (stale(generation)) co_return StreamStartResult::refused();
      if (inUse) co_return StreamStartResult::inUseElsewhere();
    }
  }

  auto deviceTask = deps_.deviceId();
  std::string deviceId = co_await std::move(deviceTask);
  if (stale(generation)) co_return StreamStartResult::refused();

  nlohmann::json body = {{"device_id", deviceId}};
  if (profileId) body["profile_id"] = *profileId;
  body["device_name"] = options.deviceName.value_or("");
  if (channelId) body["channel_id"] = *channelId;
  if (sourceId) body["source_id"] = *sourceId;
  if (!options.alternatives.empty()) body["alternatives"] = options.alternatives;

  pendingDeviceId_ = deviceId;
  std::string path = "/streams/start";
  std::optional<http::HttpResponse> reply;
  std::optional<http::HttpException> failure;
  std::exception_ptr otherError;
  try {
    auto request = deps_.post(path, std::move(body));
    reply = co_await std::move(request);
  } catch (const http::HttpException& error) {
    failure = error;
  } catch (...) {
    otherError = std::current_exception();
  }
  // Handled outside the catch blocks: GCC 12 mishandles co_return inside them.
  if (otherError) {
    pendingDeviceId_.reset();
    std::rethrow_exception(otherError);
  }
  if (failure) {
    pendingDeviceId_.reset();
    if (stale(generation) || isShareDenied(*failure)) co_return StreamStartResult::refused();
    if (failure->status() != 409) {
      // The backend does not block playback it cannot judge.
      registeredSourceId_ = sourceId;
      co_return StreamStartResult::granted();
    }
    StreamStartResult noSlot;
    if (failure->response()) {
      if (auto refusal = objectBodyIfAny(*failure->response())) {
        auto free = refusal->find("no_source_free");
        noSlot.noSourceFree = free != refusal->end() && free->is_boolean() && free->get<bool>();
        noSlot.activeProfileName = textMemberIfAny(*refusal, "active_profile_name");
        noSlot.activeDeviceName = textMemberIfAny(*refusal, "active_device_name");
      }
    }
    co_return noSlot;
  }

  pendingDeviceId_.reset();
  if (stale(generation)) co_return StreamStartResult::refused();
  registeredDeviceId_ = deviceId;
  registeredSourceId_ = sourceId;
  startHeartbeat();
  const auto answer = objectBodyIfAny(*reply);
  auto switched = answer ? answer->find("switched") : nlohmann::json::const_iterator{};
  if (answer && switched != answer->end() && switched->is_boolean() && switched->get<bool>()) {
    nlohmann::json alternative = nlohmann::json::object();
    if (auto it = answer->find("alternative"); it != answer->end() && it->is_object()) {
      alternative = *it;
    }
    StreamStartResult result{.allowed = true, .switched = true};
    result.streamUrl = textMemberIfAny(alternative, "stream_url");
    result.channelId = textMemberIfAny(alternative, "channel_id");
    result.sourceId = textMemberIfAny(alternative, "source_id");
    if (result.sourceId) registeredSourceId_ = result.sourceId;
    co_return result;
  }
  co_return StreamStartResult::granted();
}

QCoro::Task<void> StreamConcurrencyService::stopStream() {
  auto self = shared_from_this();
  ++generation_;
  heartbeatTimer_.reset();
  externalUseCache_.clear();
  std::optional<std::string> device = registeredDeviceId_ ? registeredDeviceId_ : pendingDeviceId_;
  registeredDeviceId_.reset();
  if (registeredSourceId_) {
    lastStoppedSourceId_ = registeredSourceId_;
    lastStoppedAt_ = deps_.clock->monotonic();
    registeredSourceId_.reset();
  }
  if (!device) co_return;
  auto acquire = mutations_.acquire();
  AsyncMutex::Release release = co_await std::move(acquire);
  MutationTurn turn{std::move(release)};
  auto task = runRelease(*device);
  co_await std::move(task);
}

QCoro::Task<void> StreamConcurrencyService::runRelease(std::string deviceId) {
  try {
    std::string path = "/streams/stop";
    nlohmann::json body = {{"device_id", deviceId}};
    auto request = deps_.del(path, std::move(body));
    co_await std::move(request);
  } catch (const std::exception&) {
    // A slot that cannot be released expires on the backend.
  }
}

void StreamConcurrencyService::startHeartbeat() {
  heartbeatTimer_ = deps_.clock->schedule(
      std::chrono::duration_cast<Millis>(kHeartbeatInterval),
      [weak = weak_from_this()] {
        if (auto self = weak.lock()) detach(self->heartbeatTick(), "StreamConcurrency");
      },
      true);
}

QCoro::Task<void> StreamConcurrencyService::heartbeatTick() {
  auto self = shared_from_this();
  if (!registeredDeviceId_) co_return;
  nlohmann::json body = {{"device_id", *registeredDeviceId_}};
  if (registeredSourceId_) body["source_id"] = *registeredSourceId_;
  std::string path = "/streams/heartbeat";
  try {
    auto request = deps_.post(path, std::move(body));
    http::HttpResponse reply = co_await std::move(request);
    const auto answer = objectBodyIfAny(reply);
    if (answer && registeredSourceId_) {
      if (auto share = answer->find("share"); share != answer->end() && share->is_object()) {
        deps_.updateShareLease(*registeredSourceId_, *share);
      }
    }
  } catch (const http::HttpException& error) {
    if (isShareDenied(error) && registeredSourceId_) terminateShare(*registeredSourceId_);
    // Anything else: the next tick tries again.
  }
}

void StreamConcurrencyService::onShareEnded(const std::string& sourceId) {
  if (registeredSourceId_ && *registeredSourceId_ == sourceId) terminateShare(sourceId);
}

void StreamConcurrencyService::terminateShare(std::string sourceId) {
  shareEnded_.add(std::move(sourceId));
  detach(stopStream(), "StreamConcurrency");
}

void StreamConcurrencyService::dispose() {
  if (disposed_) return;
  disposed_ = true;
  shareEnded_.close();
  detach(stopStream(), "StreamConcurrency");
}

QCoro::Task<bool> StreamConcurrencyService::isRecording(std::string sourceId) {
  std::vector<StreamRecordingJob> jobs;
  try {
    auto task = deps_.localRecordings();
    jobs = co_await std::move(task);
  } catch (const std::exception&) {
    jobs.clear();  // no recordings readable: none
  }
  for (const auto& job : jobs) {
    if (job.sourceId == sourceId && (job.status == "recording" || job.status == "waiting")) {
      co_return true;
    }
  }
  co_return false;
}

QCoro::Task<bool> StreamConcurrencyService::probeExternalUse(std::string sourceId,
                                                             XtreamCredentials credentials) {
  auto self = shared_from_this();
  auto recordingTask = isRecording(sourceId);
  const bool recording = co_await std::move(recordingTask);
  std::optional<XtreamAccountInfo> info;
  std::string failure;
  try {
    const auto now = deps_.clock->monotonic();
    auto cached = externalUseCache_.find(sourceId);
    if (!recording && cached != externalUseCache_.end() &&
        now - cached->second.at < kProbeCacheAge) {
      info = cached->second.info;
    } else {
      auto request = deps_.fetchAccountInfo(credentials);
      info = co_await std::move(request);
      externalUseCache_[sourceId] = ProbeEntry{deps_.clock->monotonic(), *info};
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!info) {
    qCDebug(lcPlayer).noquote() << QString::fromStdString(
        "[StreamConcurrency] external-use probe failed: " + failure);
    co_return recording;
  }
  const int64_t limit = info->maxConnections;
  int64_t active = info->activeConnections;
  if (recording && limit < 1) co_return true;
  // Our own connections do not count: a minimized player of this source, or
  // one stopped just now whose release the panel may not have seen yet.
  const NativePlayerPresentation* p = deps_.presentation;
  const std::optional<std::string> presented =
      p ? (p->playingSourceId() ? p->playingSourceId() : p->sourceId()) : std::nullopt;
  if ((p && p->minimized() && presented == sourceId) ||
      (lastStoppedSourceId_ == sourceId && lastStoppedAt_ &&
       deps_.clock->monotonic() - *lastStoppedAt_ < kOwnReleaseGrace)) {
    active = std::max<int64_t>(0, active - 1);
  }
  if (recording && active < 1) active = 1;
  co_return limit >= 1 && active >= limit;
}

QCoro::Task<bool> StreamConcurrencyService::checkExternalUse(std::string sourceId,
                                                             XtreamCredentials credentials) {
  auto self = shared_from_this();
  auto recordingTask = isRecording(sourceId);
  const bool recording = co_await std::move(recordingTask);
  if (!recording) {
    auto detectionTask = deps_.externalUseDetection();
    const bool detection = co_await std::move(detectionTask);
    if (!detection) co_return false;
  }
  auto probe = probeExternalUse(sourceId, credentials);
  co_return co_await std::move(probe);
}

QCoro::Task<std::optional<nlohmann::json>> StreamConcurrencyService::findFreeExternalAlternative(
    std::vector<nlohmann::json> alternatives, CredentialsFor credentialsFor) {
  auto self = shared_from_this();
  if (alternatives.empty()) co_return std::nullopt;
  auto switchTask = deps_.autoSourceSwitch();
  const bool autoSwitch = co_await std::move(switchTask);
  if (!autoSwitch) co_return std::nullopt;
  for (const auto& alternative : alternatives) {
    std::optional<std::string> sourceId =
        alternative.is_object() ? textMemberIfAny(alternative, "source_id") : std::nullopt;
    if (!sourceId || sourceId->empty()) continue;
    auto credentialsTask = credentialsFor(*sourceId);
    std::optional<XtreamCredentials> credentials = co_await std::move(credentialsTask);
    if (!credentials) continue;
    auto probe = probeExternalUse(*sourceId, *credentials);
    if (!co_await std::move(probe)) {
      nlohmann::json chosen = alternative;
      co_return chosen;
    }
  }
  co_return std::nullopt;
}

}  // namespace ombrix
