/*
 * Mirrors the state of one native player session from two directions: calls made by the
 * application and messages arriving through the channel handler. beginSession opens the state,
 * handleEvent updates it for messages carrying the current session id, and finish clears it. Since
 * a session can end or be replaced during a co_await, the code compares ids and flags again after
 * waiting. Concurrent stop calls share one StopState, so a single "stop" message serves them all.
 */
#include "core/player/native_player_presentation.h"

#include <QUrl>

#include "base/async/async.h"
#include "models/json_fields.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

namespace {

// Strict on type: a missing key, the string "true" or the number 1 all count as false.
bool isTrue(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Held by shared_ptr in the sending coroutine and in each waiting caller, so the error can still
// be read after stopping_ has been reset.
struct NativePlayerPresentation::StopState {
  std::shared_ptr<AsyncGate> gate = std::make_shared<AsyncGate>();
  std::exception_ptr error;
};

NativePlayerPresentation::NativePlayerPresentation(std::unique_ptr<NativeMethodChannel> channel,
                                                   QObject* parent)
    : QObject(parent), channel_(std::move(channel)) {
  channel_->setMethodCallHandler([this](std::string method, nlohmann::json arguments) {
    return handleEvent(std::move(method), std::move(arguments));
  });
}

// The handler captures this object, so it is removed before the members it uses are destroyed.
NativePlayerPresentation::~NativePlayerPresentation() { channel_->setMethodCallHandler(nullptr); }

NativePlayerPresentation& NativePlayerPresentation::instance() {
  // Allocated once and never deleted, so the reference stays valid until the process exits.
  static auto* presentation =
      new NativePlayerPresentation(std::make_unique<DetachedMethodChannel>(kChannelName));
  return *presentation;
}

void NativePlayerPresentation::beginSession(std::string sessionId,
                                            std::optional<std::string> sourceId,
                                            std::optional<std::string> selectionKey,
                                            ResolveLiveAddon resolveLiveAddon,
                                            RecordLivePlayed recordLivePlayed) {
  sessionId_ = std::move(sessionId);
  sourceId_ = std::move(sourceId);
  selectionKey_ = std::move(selectionKey);
  resolveLiveAddon_ = std::move(resolveLiveAddon);
  recordLivePlayed_ = std::move(recordLivePlayed);
  minimized_ = false;
  closing_ = false;
  emit changed();
}

void NativePlayerPresentation::finish(const std::string& id) {
  // A late end of an old session must not wipe a newer one: after beginSession("b"), finish("a")
  // does nothing.
  if (!sessionId_ || *sessionId_ != id) return;
  sessionId_.reset();
  sourceId_.reset();
  selectionKey_.reset();
  resolveLiveAddon_ = nullptr;
  recordLivePlayed_ = nullptr;
  liveAddonInstallationId_.reset();
  channelId_.reset();
  playingSourceId_.reset();
  liveGroupKey_.reset();
  minimized_ = false;
  closing_ = false;
  emit changed();
}

QCoro::Task<void> NativePlayerPresentation::stop() {
  // The local copy keeps the state alive across the wait, even when stopping_ is reset or replaced
  // meanwhile.
  std::shared_ptr<StopState> state = stopping_;
  if (!state) {
    if (!sessionId_) co_return;
    state = std::make_shared<StopState>();
    // Set before the coroutine starts, because QCoro tasks run eagerly: an immediate failure would
    // otherwise clear stopping_ before it was assigned.
    stopping_ = state;
    std::string id = *sessionId_;
    // The lambda takes parameters instead of captures. Parameters are kept in the coroutine frame,
    // while captures would be gone with the closure once stop moves on.
    auto run = [](NativePlayerPresentation* self, std::string sessionId,
                  std::shared_ptr<StopState> s) -> QCoro::Task<void> {
      try {
        nlohmann::json args = {{"sessionId", sessionId}};
        auto sending = self->channel_->invokeMethod("stop", std::move(args));
        co_await sending;
        self->finish(sessionId);
      } catch (...) {
        // The failure skips finish, so the session stays and stop can be called again.
        s->error = std::current_exception();
      }
      // Cleared before the gate opens, so a caller that resumes and calls stop again starts a new
      // attempt instead of joining this finished one.
      if (self->stopping_ == s) self->stopping_.reset();
      s->gate->open();
    };
    detach(run(this, std::move(id), state), "native-player-stop");
  }
  std::shared_ptr<AsyncGate> gate = state->gate;
  auto waiting = waitFor(gate);
  co_await waiting;
  // Each caller that waited on this attempt gets the same failure.
  if (state->error) std::rethrow_exception(state->error);
}

QCoro::Task<bool> NativePlayerPresentation::handleTvMiniBack() { co_return false; }

QCoro::Task<void> NativePlayerPresentation::restore() {
  if (!sessionId_ || closing_) co_return;
  nlohmann::json args = {{"sessionId", *sessionId_}};
  auto sending = channel_->invokeMethod("restore", std::move(args));
  co_await sending;
}

QCoro::Task<bool> NativePlayerPresentation::restoreLiveChannel(
    std::string channelId, std::optional<std::string> liveGroupKey,
    std::optional<std::string> selectionKey, std::string sourceId,
    std::function<bool(const std::string&)> canUse,
    std::function<void(const std::string&)> notifyBlocked) {
  // An empty or absent group key matches nothing, so two channels without a group are not taken
  // for copies of each other.
  const bool groupMatches = liveGroupKey && !liveGroupKey->empty() && liveGroupKey == liveGroupKey_;
  // The session qualifies only while minimised, with no close or stop under way. A missing
  // selection key accepts any list, but a given one must equal the session's. The source must
  // match even when the channel matches only through its group.
  const bool candidate = sessionId_ && !closing_ && !stopping_ && minimized_ &&
                         (!selectionKey || selectionKey == selectionKey_) && !sourceId.empty() &&
                         !channelId.empty() && playingSourceId_ == sourceId &&
                         (channelId_ == channelId || groupMatches);
  if (!candidate) co_return false;
  // Without a canUse callback the source counts as allowed.
  const bool blocked = canUse && !canUse(sourceId);
  if (!blocked) {
    // Copied because sessionId_ may be reset or belong to another session after the await.
    const std::string session = *sessionId_;
    auto restoring = restore();
    co_await std::move(restoring);
    if (sessionId_ != session) co_return false;
    // Permission is asked again because it may have changed during the restore. If the player has
    // moved to another source, the answer for the old one no longer matters, and the call returns
    // false without stopping anything.
    if (playingSourceId_ != sourceId || !canUse || canUse(sourceId)) {
      if (closing_ || stopping_ || playingSourceId_ != sourceId) co_return false;
      if (channelId_ == channelId) co_return true;
      // The player may have switched to another copy of the channel while restoring, so a group
      // match still counts as handled.
      co_return liveGroupKey && !liveGroupKey->empty() && liveGroupKey == liveGroupKey_;
    }
  }
  // The share no longer grants the source: announce it and end the session.
  if (notifyBlocked) notifyBlocked(sourceId);
  // Reached when the source is denied before or after the restore. A failing stop propagates to
  // the caller instead of returning true.
  auto stopping = stop();
  co_await std::move(stopping);
  co_return true;
}

// Replaces the live fields as a whole: a message without a true "isLive" clears the channel,
// playing source and group, so no stale channel can match in restoreLiveChannel.
void NativePlayerPresentation::applyPlayback(const nlohmann::json& args) {
  const bool live = isTrue(args, "isLive");
  channelId_ = live ? textMemberIfAny(args, "channelId") : std::nullopt;
  playingSourceId_ = live ? textMemberIfAny(args, "sourceId") : std::nullopt;
  liveGroupKey_ = live ? textMemberIfAny(args, "liveGroupKey") : std::nullopt;
  // sourceId_ follows the live source but is not cleared with it. Playback that is not live, or
  // that names no source, keeps the session's last known source.
  if (playingSourceId_ && !playingSourceId_->empty() && playingSourceId_ != sourceId_)
    sourceId_ = playingSourceId_;
  liveAddonInstallationId_ = textMemberIfAny(args, "liveAddonInstallationId");
}

QCoro::Task<nlohmann::json> NativePlayerPresentation::handleEvent(std::string method,
                                                                  nlohmann::json args) {
  if (!args.is_object() || !sessionId_) co_return nlohmann::json();
  const std::optional<std::string> session = textMemberIfAny(args, "sessionId");
  // Messages for an earlier session, or without a session id, are dropped here and answered with
  // null.
  if (session != sessionId_) co_return nlohmann::json();
  // Refers to the local copy in the coroutine frame, not to sessionId_, so it stays valid through
  // finish and across the await below.
  const std::string& id = *session;

  // Handled ahead of the closing_ check, because a closing session must still accept the "closed"
  // message that ends it.
  if (method == "nativePresentationChanged") {
    const auto presentation = textMemberIfAny(args, "presentation");
    if (presentation == "closed") {
      finish(id);
      co_return nlohmann::json();
    }
    if (presentation == "closing") {
      if (!closing_) {
        closing_ = true;
        emit changed();
      }
      co_return nlohmann::json();
    }
  }
  // From here on a closing session ignores playback updates, play records and resolutions.
  if (closing_) co_return nlohmann::json();

  if (method == "nativeLivePlayed") {
    const auto sourceId = textMemberIfAny(args, "sourceId");
    const auto channelId = textMemberIfAny(args, "channelId");
    // Both ids must be present and the message marked live. Plays reported while a stop is in
    // flight are not recorded.
    if (!stopping_ && isTrue(args, "isLive") && sourceId && channelId && recordLivePlayed_)
      recordLivePlayed_(*sourceId, *channelId);
    co_return nlohmann::json();
  }
  if (method == "resolveNativeLiveAddon") {
    const auto sourceId = textMemberIfAny(args, "sourceId");
    const auto channelId = textMemberIfAny(args, "channelId");
    if (!resolveLiveAddon_ || !sourceId || !channelId) co_return nlohmann::json();
    auto resolving = resolveLiveAddon_(*sourceId, *channelId);
    nlohmann::json answer = co_await resolving;
    // The session may have ended or started to close while we waited.
    if (sessionId_ != id || closing_ || stopping_) co_return nlohmann::json();
    co_return answer;
  }
  if (method == "nativePlaybackChanged") {
    const auto previousSource = sourceId_;
    const auto previousAddon = liveAddonInstallationId_;
    applyPlayback(args);
    // A change of channel or group alone updates the getters without emitting; only the source and
    // the add-on installation count here.
    if (sourceId_ != previousSource || liveAddonInstallationId_ != previousAddon) emit changed();
    co_return nlohmann::json();
  }
  if (method == "nativePresentationChanged") {
    const auto presentation = textMemberIfAny(args, "presentation");
    // Minimising also brings the playback fields up to date, which restoreLiveChannel later
    // compares. Going full screen changes only the flag.
    if (presentation == "minimized") applyPlayback(args);
    if (presentation == "minimized" || presentation == "fullScreen") {
      const bool next = presentation == "minimized";
      if (next != minimized_) {
        minimized_ = next;
        emit changed();
      }
    }
  }
  co_return nlohmann::json();
}

bool NativePlayerLauncher::isLocalFile(const std::string& location) {
  if (!location.empty() && location.front() == '/') return true;
  const QUrl url(QString::fromStdString(location), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("file") || scheme == QLatin1String("content") ||
         scheme == QLatin1String("asset");
}

}  // namespace ombrix
