#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <QObject>
#include <nlohmann/json.hpp>

#include "core/player/native_method_channel.h"

namespace ombrix {

class AsyncGate;

// The application's end of the native player session channel
// "ombrix/native_player_session": whether a native player session exists,
// whether it is minimised or closing, and which live channel and source it
// plays. Desktop Linux has no native side: no session ever starts, `stop`
// completes at once and `handleTvMiniBack` answers false.
//
// Thread affinity: the UI thread. `changed` is emitted on the changes the
// message handling names.
class NativePlayerPresentation : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kChannelName = "ombrix/native_player_session";
  // Answers the native side's add-on live resolution.
  using ResolveLiveAddon =
      std::function<QCoro::Task<nlohmann::json>(std::string sourceId, std::string channelId)>;
  using RecordLivePlayed = std::function<void(std::string sourceId, std::string channelId)>;

  // Installs its message handler on `channel`.
  explicit NativePlayerPresentation(std::unique_ptr<NativeMethodChannel> channel,
                                    QObject* parent = nullptr);
  ~NativePlayerPresentation() override;

  // The process-wide presentation over the platform's channel.
  static NativePlayerPresentation& instance();

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::string>& sourceId() const { return sourceId_; }
  const std::optional<std::string>& channelId() const { return channelId_; }
  const std::optional<std::string>& playingSourceId() const { return playingSourceId_; }
  const std::optional<std::string>& liveGroupKey() const { return liveGroupKey_; }
  const std::optional<std::string>& liveAddonInstallationId() const {
    return liveAddonInstallationId_;
  }
  const std::optional<std::string>& selectionKey() const { return selectionKey_; }
  bool minimized() const { return sessionId_ && minimized_; }
  bool closing() const { return closing_; }

  // A session opened by the native side (the launcher of a platform with one).
  void beginSession(std::string sessionId, std::optional<std::string> sourceId,
                    std::optional<std::string> selectionKey, ResolveLiveAddon resolveLiveAddon,
                    RecordLivePlayed recordLivePlayed);

  // Ends the session: one "stop" message even when called again while it is
  // in flight; at once without a session. A failure leaves the session.
  QCoro::Task<void> stop();
  // Clears the state of session `id` (only when it is the current one).
  void finish(const std::string& id);
  // Whether a TV mini player consumed Back: never on this platform.
  QCoro::Task<bool> handleTvMiniBack();
  bool stopInFlight() const { return stopping_ != nullptr; }

  // Brings a minimised session back to full screen ("restore" with the
  // session id); nothing without a session or while it closes.
  QCoro::Task<void> restore();
  // Brings back the minimised session when it shows this live channel (or,
  // with a group key, another copy of it) of this source and list. A source
  // that may no longer be used is announced through `notifyBlocked`, the
  // session is stopped and the call counts as handled (true).
  QCoro::Task<bool> restoreLiveChannel(std::string channelId,
                                       std::optional<std::string> liveGroupKey,
                                       std::optional<std::string> selectionKey,
                                       std::string sourceId,
                                       std::function<bool(const std::string&)> canUse,
                                       std::function<void(const std::string&)> notifyBlocked);

  // One message from the native side; answers null unless stated.
  QCoro::Task<nlohmann::json> handleEvent(std::string method, nlohmann::json arguments);

 signals:
  void changed();

 private:
  QCoro::Task<void> runStop(std::string sessionId, std::shared_ptr<AsyncGate> gate);
  void applyPlayback(const nlohmann::json& args);

  std::unique_ptr<NativeMethodChannel> channel_;
  std::optional<std::string> sessionId_;
  std::optional<std::string> sourceId_;
  std::optional<std::string> selectionKey_;
  std::optional<std::string> channelId_;
  std::optional<std::string> playingSourceId_;
  std::optional<std::string> liveGroupKey_;
  std::optional<std::string> liveAddonInstallationId_;
  bool minimized_ = false;
  bool closing_ = false;
  // The stop in flight: its gate and its failure, shared by every caller.
  struct StopState;
  std::shared_ptr<StopState> stopping_;
  ResolveLiveAddon resolveLiveAddon_;
  RecordLivePlayed recordLivePlayed_;
};

// Tells local media locations from network ones: "/…" paths and the "file",
// "content" and "asset" schemes (any case).
struct NativePlayerLauncher {
  static bool isLocalFile(const std::string& location);
};

}  // namespace ombrix
