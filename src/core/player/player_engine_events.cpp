#include "core/player/player_engine_events.h"

#include <regex>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "core/player/unified_player.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {

bool PlayerEngineEvents::isSourceHttp520(std::string_view text) {
  static const std::regex pattern(
      R"(\b(?:HTTP(?: error)?|Response code:|status(?: code)?)[\s:=]*520\b)",
      std::regex::icase | std::regex::ECMAScript);
  return std::regex_search(text.begin(), text.end(), pattern);
}

void PlayerEngineEvents::subscribe() {
  UnifiedPlayer* player = s_.player_.get();
  if (!player) return;
  auto& subs = s_.engineSubscriptions_;
  subs.push_back(QObject::connect(player, &UnifiedPlayer::positionChanged, &s_,
                                  [this](Duration d) { onPosition(d); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::durationChanged, &s_,
                                  [this](Duration d) { onDuration(d); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::playingChanged, &s_,
                                  [this](bool playing) { onPlaying(playing); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::bufferingChanged, &s_,
                                  [this](bool buffering) { s_._onBufferingChanged(buffering); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::tracksChanged, &s_,
                                  [this](const UnifiedTracks& t) { onTracks(t); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::errorOccurred, &s_,
                                  [this](const std::string& text) { onError(text); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::subtitleStyleChanged, &s_,
                                  [this] { emit s_.subtitleViewChanged(); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::subtitleTextChanged, &s_,
                                  [this](const std::string& t) {
                                    const QString text = QString::fromStdString(t);
                                    if (text == s_.subtitleText_) return;
                                    s_.subtitleText_ = text;
                                    emit s_.subtitleTextChanged();
                                  }));
}

void PlayerEngineEvents::onPosition(Duration position) {
  if (s_._isSeeking()) return;
  s_.position_ = position;
  if (s_.screen_.isLive) {
    s_.progress_->noteLivePosition(position);
    s_._onLivePosition(position);
    s_.timeshift_->onLivePosition(position);
  }
}

void PlayerEngineEvents::onDuration(Duration duration) { s_.duration_ = duration; }

void PlayerEngineEvents::onPlaying(bool playing) {
  if (playing == s_.isPlaying_) return;
  s_.isPlaying_ = playing;
  if (!playing && !s_.isBuffering_) s_._resetAutoBufferEvidence();
  if (playing && !s_.isBuffering_) s_.hasStartedPlayback_ = true;
  if (playing) {
    s_.error520Url_.reset();
    s_.vodErrorTimer_.reset();
    if (s_.screen_.isLive && !s_.isBuffering_) {
      s_._onLivePlaybackStarted();
    } else if (s_.screen_.isLive) {
      s_._cancelLiveRecoveryTimers();
    }
  }
  s_.refresh();
  if (!s_.screen_.isLive && !playing) s_._saveProgress(false);
  if (playing && s_.controlsVisible_) s_._startHideTimer();
}

void PlayerEngineEvents::onTracks(const UnifiedTracks& tracks) {
  s_.audioTracks_ = tracks.audio;
  s_.subtitleTracks_ = tracks.subtitle;
  if (s_.controlsVisible_) s_.refresh();
  s_._applyTrackPreferences();
}

void PlayerEngineEvents::onError(const std::string& text) {
  if (s_._isReloadingEpisode()) return;
  const uint64_t generation = s_.contentGeneration_;
  s_.debug("Player error: " + redactLoggedUrls(text));
  const std::string active = s_.activeStreamUrl();
  if (isSourceHttp520(text) && s_.error520Url_ != active) {
    s_.error520Url_ = active;
    s_.message(AppLocalizations::instance().sourceHttp520(), PlayerScreenState::kError520Notice);
  }
  if (s_.screen_.isLive) {
    s_._scheduleLivePlaybackRecovery("player-error", PlayerScreenState::kLiveErrorRecoveryDelay);
    return;
  }
  if (s_.vodPlaybackFailed_) return;
  s_.vodErrorTimer_ = s_.clock().schedule(PlayerScreenState::kVodErrorGrace, [this, generation] {
    s_.vodErrorTimer_.reset();
    if (!s_.alive() || s_.vodPlaybackFailed_ || s_.isPlaying_) return;
    auto run = [](QPointer<PlayerScreenState> guard, uint64_t generation) -> QCoro::Task<void> {
      auto trying = guard->_tryFallbackToNextSource();
      const bool switched = co_await std::move(trying);
      if (!guard || !guard->alive() || guard->contentGeneration_ != generation ||
          guard->_isSwitchingEpisode()) {
        co_return;
      }
      if (switched) {
        guard->vodPlaybackFailed_ = false;
        guard->_resetSourceFallbackState();
        co_return;
      }
      if (guard->isPlaying_) co_return;
      guard->vodPlaybackFailed_ = true;
      guard->lifecycle_->showTerminalPlaybackError(terminal_error::kVodPlaybackError);
    };
    detach(run(QPointer<PlayerScreenState>(&s_), generation), "Player");
  });
}

void PlayerEngineEvents::cancelMediaInfo() {
  for (auto& c : mediaInfoSubscriptions_) QObject::disconnect(c);
  mediaInfoSubscriptions_.clear();
  QObject::disconnect(activeTrackSubscription_);
}

void PlayerEngineEvents::subscribeMediaInfo() {
  cancelMediaInfo();
  mediaInfoDebounce_.reset();
  mediaInfoComplete_ = false;
  UnifiedPlayer* player = s_.player_.get();
  if (!player) return;
  activeTrackSubscription_ = QObject::connect(player, &UnifiedPlayer::activeTrackChanged, &s_,
                                              [this](const UnifiedActiveTrack& active) {
                                                activeTrack_ = active;
                                                debouncedMediaInfo();
                                              });
  mediaInfoSubscriptions_.push_back(QObject::connect(player, &UnifiedPlayer::audioParamsChanged,
                                                     &s_, [this](const UnifiedAudioParams& params) {
                                                       audioParams_ = params;
                                                       debouncedMediaInfo();
                                                     }));
  mediaInfoSubscriptions_.push_back(
      QObject::connect(player, &UnifiedPlayer::widthChanged, &s_, [this](std::optional<int> width) {
        videoWidth_ = width;
        debouncedMediaInfo();
        s_.refresh();
      }));
  mediaInfoSubscriptions_.push_back(QObject::connect(player, &UnifiedPlayer::heightChanged, &s_,
                                                     [this](std::optional<int> height) {
                                                       videoHeight_ = height;
                                                       debouncedMediaInfo();
                                                       s_.refresh();
                                                     }));
}

void PlayerEngineEvents::debouncedMediaInfo() {
  if (mediaInfoComplete_) return;
  mediaInfoDebounce_ = s_.clock().schedule(PlayerScreenState::kMediaInfoDebounce, [this] {
    mediaInfoDebounce_.reset();
    std::vector<std::string> labels =
        buildUnifiedPlayerMediaInfo(audioParams_, videoHeight_, videoWidth_);
    if (labels != mediaInfo_) {
      mediaInfo_ = std::move(labels);
      s_.refresh();
    }
    if (videoWidth_ && videoHeight_ && *videoWidth_ >= 1 && *videoHeight_ >= 1) {
      mediaInfoComplete_ = true;
      // The active track stays followed for the track picker.
      for (auto& c : mediaInfoSubscriptions_) QObject::disconnect(c);
      mediaInfoSubscriptions_.clear();
    }
  });
}

}  // namespace ombrix
