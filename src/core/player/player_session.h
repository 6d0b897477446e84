#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "core/player/buffer_plan.h"
#include "core/player/player_config.h"
#include "core/player/player_facets.h"
#include "core/player/player_screen.h"
#include "core/player/player_screen_services.h"
#include "core/player/subtitle_style.h"
#include "models/channel.h"
#include "models/stream_headers.h"

namespace ombrix {

class UnifiedPlayer;

// Why playback stopped for good.
namespace terminal_error {
inline constexpr const char* kVodPlaybackError = "vod-playback-error";
inline constexpr const char* kLiveRecoveryLoop = "live-recovery-loop";
inline constexpr const char* kManualRetryFailed = "manual-retry-failed";
// A film or an episode showed no picture within its opening deadline.
inline constexpr const char* kVodOpenTimeout = "vod-open-timeout";
}  // namespace terminal_error

// The core of one player screen, the part its facets share: the screen's
// inputs and services, the content played and its generation, the live list
// and the entry shown, the stream that plays (its URL, headers, channel and
// source), the engine with its configuration and its open generation, the
// playback-change guard, and the playback state the views bind (position,
// playing, buffering, started, the terminal error, closing and disposed).
// Everything else belongs to the facet that owns it; a facet reaches the
// others through `facets()`.
//
// Stale work is dropped, never cancelled: every wait is followed by a check
// that the screen is alive (not disposed, not closing) and that the
// generation it captured is current.
//
// Thread affinity: the UI thread.
class PlayerSession : public QObject {
  Q_OBJECT

 public:
  ~PlayerSession() override;

  // ---- The screen and what it plays ----
  const PlayerScreen& screen() const { return screen_; }
  const PlayerScreenServices& services() const { return services_; }
  const PlayerContent& content() const { return content_; }
  // Replaced as a whole by an in-place switch.
  void setContent(PlayerContent content) { content_ = std::move(content); }
  // +1 whenever the played item changes in place (an episode switch, another
  // live list entry); work started for one item compares it before acting.
  uint64_t contentGeneration() const { return contentGeneration_; }
  void advanceContentGeneration() { ++contentGeneration_; }

  // ---- The live list (a live request with channels) ----
  const std::vector<Channel>& liveChannels() const { return liveChannels_; }
  void setLiveChannels(std::vector<Channel> channels) { liveChannels_ = std::move(channels); }
  void replaceLiveChannel(size_t index, Channel channel) {
    liveChannels_[index] = std::move(channel);
  }
  size_t liveChannelIndex() const { return liveChannelIndex_; }
  void setLiveChannelIndex(size_t index) { liveChannelIndex_ = index; }

  // ---- The stream that plays ----
  // The channel id of the stream playing now; a backend switch, a source
  // fallback or a version switch replaces it.
  const std::optional<std::string>& activeChannelId() const { return activeChannelId_; }
  void setActiveChannelId(std::optional<std::string> id) { activeChannelId_ = std::move(id); }
  // The URL a backend switch, a source fallback or a version switch chose.
  const std::optional<std::string>& streamUrlOverride() const { return streamUrlOverride_; }
  void setStreamUrlOverride(std::optional<std::string> url) { streamUrlOverride_ = std::move(url); }
  // The URL resolved for the live channel shown.
  const std::optional<std::string>& resolvedLiveUrl() const { return resolvedLiveUrl_; }
  void setResolvedLiveUrl(std::optional<std::string> url) { resolvedLiveUrl_ = std::move(url); }
  // The request headers of a resolved add-on live stream.
  const std::optional<std::map<std::string, std::string>>& addonLiveHeaders() const {
    return addonLiveHeaders_;
  }
  void setAddonLiveHeaders(std::optional<std::map<std::string, std::string>> headers) {
    addonLiveHeaders_ = std::move(headers);
  }
  // The add-on entry of the add-on live stream.
  const std::optional<std::string>& stremioLiveInstallationId() const {
    return stremioLiveInstallationId_;
  }
  void setStremioLiveInstallationId(std::optional<std::string> id) {
    stremioLiveInstallationId_ = std::move(id);
  }
  // The source of a copy the player switched to (none: the content's own).
  const std::optional<std::string>& activeSourceName() const { return activeSourceName_; }
  void setActiveSourceName(std::optional<std::string> name) { activeSourceName_ = std::move(name); }
  // The URL every open, save and retry uses.
  std::string activeStreamUrl() const;
  // The headers before the local row, options and pipe headers.
  StreamHeaders streamHeaders() const;

  // ---- The engine and its configuration ----
  // Made at start-up; none before.
  const std::shared_ptr<UnifiedPlayer>& player() const { return player_; }
  UnifiedPlayer* engine() const { return player_.get(); }
  DeviceType deviceType() const { return deviceType_; }
  void setDeviceType(DeviceType type) { deviceType_ = type; }
  QualityLevel qualityLevel() const { return qualityLevel_; }
  void setQualityLevel(QualityLevel level) { qualityLevel_ = level; }
  const BufferPlan& bufferPlan() const { return bufferPlan_; }
  void setBufferPlan(BufferPlan plan) { bufferPlan_ = std::move(plan); }
  const SubtitleStyle& subtitleStyle() const { return subtitleStyle_; }
  void setSubtitleStyle(SubtitleStyle style) { subtitleStyle_ = std::move(style); }
  // +1 at the start of every open (and by an in-place switch).
  uint64_t openGeneration() const { return openGeneration_; }
  uint64_t advanceOpenGeneration() { return ++openGeneration_; }

  // ---- The playback-change guard ----
  // Runs `action` unless the screen is closing or a content switch runs
  // (then answers false). A content switch waits for the changes running.
  QCoro::Task<bool> withPlaybackChange(std::function<QCoro::Task<void>()> action);
  // The playback changes running now.
  std::set<std::shared_ptr<SharedCompletion>> pendingPlaybackChanges() const {
    return pendingPlaybackChanges_;
  }
  // An in-place content switch runs: no playback change starts meanwhile.
  bool contentSwitching() const { return contentSwitching_; }
  void setContentSwitching(bool switching) { contentSwitching_ = switching; }

  // ---- Playback as the engine last reported it ----
  Duration position() const { return position_; }
  void setPosition(Duration position) { position_ = position; }
  Duration duration() const { return duration_; }
  void setDuration(Duration duration) { duration_ = duration; }
  bool isPlaying() const { return isPlaying_; }
  void setPlaying(bool playing) { isPlaying_ = playing; }
  bool isBuffering() const { return isBuffering_; }
  void setBuffering(bool buffering) { isBuffering_ = buffering; }
  // Playing was seen while not buffering.
  bool hasStartedPlayback() const { return hasStartedPlayback_; }
  void markPlaybackStarted() { hasStartedPlayback_ = true; }
  QString subtitleText() const { return subtitleText_; }
  // Emits subtitleTextChanged when the text differs.
  void setSubtitleText(const QString& text);

  // ---- Errors ----
  // The reason code of the terminal error view (none: not shown).
  const std::optional<std::string>& terminalErrorCode() const { return terminalErrorCode_; }
  void setTerminalErrorCode(std::optional<std::string> code) {
    terminalErrorCode_ = std::move(code);
  }
  bool terminalErrorShown() const { return terminalErrorCode_.has_value(); }
  // The URL for which the source-error-520 notice was shown.
  const std::optional<std::string>& error520Url() const { return error520Url_; }
  void setError520Url(std::optional<std::string> url) { error520Url_ = std::move(url); }

  // ---- Life ----
  // `closing`: the exit sequence has started, nothing new starts.
  // `disposed`: the engine has been disposed, no engine call after it.
  // Both only ever go from false to true.
  bool isClosing() const { return closing_; }
  void markClosing() { closing_ = true; }
  bool isDisposed() const { return disposed_; }
  void markDisposed() { disposed_ = true; }
  bool alive() const { return !closing_ && !disposed_; }

  // ---- The facets ----
  const PlayerFacets& facets() const { return facets_; }

  // ---- Tools ----
  Clock& clock() const;
  // One debug line (already free of addresses).
  void debug(const std::string& line) const;
  // A short message, replacing the one shown.
  void message(const QString& text, Millis duration) const;
  // The views read the screen again.
  void refresh() { emit changed(); }

 signals:
  void changed();
  void subtitleTextChanged();
  void subtitleViewChanged();

 protected:
  PlayerSession(PlayerScreen screen, PlayerScreenServices services, QObject* parent);

  std::shared_ptr<UnifiedPlayer> player_;
  PlayerFacets facets_;

 private:
  PlayerScreen screen_;
  PlayerScreenServices services_;
  PlayerContent content_;
  uint64_t contentGeneration_ = 0;
  uint64_t openGeneration_ = 0;
  std::set<std::shared_ptr<SharedCompletion>> pendingPlaybackChanges_;
  bool contentSwitching_ = false;
  bool disposed_ = false;
  bool closing_ = false;
  std::vector<Channel> liveChannels_;
  size_t liveChannelIndex_ = 0;
  std::optional<std::string> activeChannelId_;
  std::optional<std::string> streamUrlOverride_;
  std::optional<std::string> resolvedLiveUrl_;
  std::optional<std::map<std::string, std::string>> addonLiveHeaders_;
  std::optional<std::string> stremioLiveInstallationId_;
  std::optional<std::string> activeSourceName_;
  DeviceType deviceType_ = DeviceType::mobile;
  QualityLevel qualityLevel_ = QualityLevel::high;
  BufferPlan bufferPlan_;
  SubtitleStyle subtitleStyle_;
  Duration position_{0};
  Duration duration_{0};
  bool isPlaying_ = false;
  bool hasStartedPlayback_ = false;
  bool isBuffering_ = false;
  QString subtitleText_;
  std::optional<std::string> terminalErrorCode_;
  std::optional<std::string> error520Url_;
};

}  // namespace ombrix
