/*
 * Turns the engine's signals into session state and passes them on to the player's facets. Each
 * handler stores the new value first, then tells the facets that react to it, so they read current
 * state. Failures part ways by content: live streams go to the live recovery, while on-demand
 * content waits out an error grace or an opening deadline, which share one path that tries the
 * next copy and then shows the terminal error. That path compares content generations after its
 * wait, so a late result cannot touch newer content. The media labels have connections of their
 * own and are rebuilt after a short debounce.
 */
#include "core/player/player_engine_events.h"

#include <regex>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_controls.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_identity.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_timeshift.h"
#include "core/player/player_tracks.h"
#include "core/player/unified_player.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {

bool PlayerEngineEvents::isSourceHttp520(std::string_view text) {
  // Compiled once, on the first call. Only spaces, colons and equals signs may stand between the
  // prefix and the number: "HTTP error 520" and "status code: 520" match, "status 5201" does not
  // because of the closing word boundary.
  static const std::regex pattern(
      R"(\b(?:HTTP(?: error)?|Response code:|status(?: code)?)[\s:=]*520\b)",
      std::regex::icase | std::regex::ECMAScript);
  return std::regex_search(text.begin(), text.end(), pattern);
}

void PlayerEngineEvents::subscribe() {
  // Without an engine nothing is connected. Existing connections are not checked, so a second call
  // needs unsubscribe() first, or each signal would be handled twice.
  UnifiedPlayer* player = s_.player().get();
  if (!player) return;
  auto& subs = subscriptions_;
  // The session is the context object, so Qt drops these connections when it is destroyed. The
  // lambdas hold `this`, which must live as long as the connections do.
  subs.push_back(QObject::connect(player, &UnifiedPlayer::positionChanged, &s_,
                                  [this](Duration d) { onPosition(d); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::durationChanged, &s_,
                                  [this](Duration d) { onDuration(d); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::playingChanged, &s_,
                                  [this](bool playing) { onPlaying(playing); }));
  subs.push_back(QObject::connect(
      player, &UnifiedPlayer::bufferingChanged, &s_,
      [this](bool buffering) { s_.facets().bufferSupervisor->onBufferingChanged(buffering); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::tracksChanged, &s_,
                                  [this](const UnifiedTracks& t) { onTracks(t); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::errorOccurred, &s_,
                                  [this](const std::string& text) { onError(text); }));
  subs.push_back(
      QObject::connect(player, &UnifiedPlayer::endReached, &s_, [this] { onEndReached(); }));
  subs.push_back(QObject::connect(player, &UnifiedPlayer::subtitleStyleChanged, &s_,
                                  [this] { emit s_.subtitleViewChanged(); }));
  subs.push_back(QObject::connect(
      player, &UnifiedPlayer::subtitleTextChanged, &s_,
      [this](const std::string& t) { s_.setSubtitleText(QString::fromStdString(t)); }));
}

void PlayerEngineEvents::unsubscribe() {
  for (auto& connection : subscriptions_) QObject::disconnect(connection);
  subscriptions_.clear();
}

void PlayerEngineEvents::clearVodError() {
  // Both parts have to go: a grace still running could fail the new open, and a set flag makes
  // onError() ignore on-demand errors.
  vodErrorTimer_.reset();
  vodPlaybackFailed_ = false;
}

void PlayerEngineEvents::clearTrackLists() {
  audioTracks_.clear();
  subtitleTracks_.clear();
}

void PlayerEngineEvents::onPosition(Duration position) {
  // During a seek the engine's reports are dropped, so they cannot overwrite the position the
  // session holds for it.
  if (s_.facets().seek->isSeeking()) return;
  s_.setPosition(position);
  if (s_.screen().isLive) {
    s_.facets().progress->noteLivePosition(position);
    PlayerLiveRecovery* recovery = s_.facets().liveRecovery;
    // Recovery gets positions only from steady playback; one reported while paused or buffering is
    // not passed on as a sign of a healthy stream.
    if (recovery && !s_.isBuffering() && s_.isPlaying()) {
      recovery->observeLivePosition(position);
    }
    if (PlayerLiveIdentity* identity = s_.facets().liveIdentity) identity->onLivePosition();
    if (PlayerTimeshift* timeshift = s_.facets().timeshift) timeshift->onLivePosition(position);
  }
}

void PlayerEngineEvents::onDuration(Duration duration) { s_.setDuration(duration); }

void PlayerEngineEvents::onPlaying(bool playing) {
  // A repeated report ends here, so it neither saves progress again nor restarts the hide timer.
  if (playing == s_.isPlaying()) return;
  s_.setPlaying(playing);
  // A stop outside buffering clears the supervisor's evidence; a stop while buffering keeps it.
  if (!playing && !s_.isBuffering()) s_.facets().bufferSupervisor->resetAutoBufferEvidence();
  if (playing && !s_.isBuffering()) s_.markPlaybackStarted();
  if (playing) {
    // Playback has worked, so a later 520 on the same URL may show its notice again, and a pending
    // error grace has lost its reason.
    s_.setError520Url(std::nullopt);
    vodErrorTimer_.reset();
    // Playing while still buffering does not count as a picture, so the opening deadline runs on.
    if (!s_.isBuffering()) openingDeadline_.reset();
    if (s_.screen().isLive && !s_.isBuffering()) {
      if (PlayerLiveRecovery* recovery = s_.facets().liveRecovery)
        recovery->onLivePlaybackStarted();
    } else if (s_.screen().isLive) {
      if (PlayerLiveRecovery* recovery = s_.facets().liveRecovery) {
        // Playing but still buffering: the recovery timers stop, yet the start of live playback is
        // not reported.
        recovery->cancelLiveRecoveryTimers();
      }
    }
  }
  s_.refresh();
  // A pause of on-demand content saves the progress, detached because a signal handler cannot wait
  // for it.
  if (!s_.screen().isLive && !playing) detach(s_.facets().progress->saveProgress(false), "Player");
  if (playing && s_.facets().controls->visible()) s_.facets().controls->startHideTimer();
}

void PlayerEngineEvents::onTracks(const UnifiedTracks& tracks) {
  audioTracks_ = tracks.audio;
  subtitleTracks_ = tracks.subtitle;
  // Hidden controls need no redraw, but the preferences below are applied on every report.
  if (s_.facets().controls->visible()) s_.refresh();
  detach(s_.facets().tracks->applyTrackPreferences(), "Player");
}

void PlayerEngineEvents::onError(const std::string& text) {
  if (const PlayerEpisodeSwitch* episodes = s_.facets().episodeSwitch;
      episodes && episodes->isReloading()) {
    return;
  }
  const uint64_t generation = s_.contentGeneration();
  // The engine's text can contain stream URLs, so they are redacted before it is logged.
  s_.debug("Player error: " + redactLoggedUrls(text));
  const std::string active = s_.activeStreamUrl();
  // One notice per URL: the address is remembered, and the same error repeated on it stays quiet
  // until playback starts. The notice does not replace the handling below.
  if (isSourceHttp520(text) && s_.error520Url() != active) {
    s_.setError520Url(active);
    s_.message(AppLocalizations::instance().sourceHttp520(), kError520Notice);
  }
  if (s_.screen().isLive) {
    if (PlayerLiveRecovery* recovery = s_.facets().liveRecovery) {
      recovery->scheduleLivePlaybackRecovery("player-error", kLiveErrorRecoveryDelay);
    }
    return;
  }
  // Once playback has been given up, further errors change nothing until the flag is cleared.
  if (vodPlaybackFailed_) return;
  // A new error replaces the running timer, so the grace counts from the latest one: errors at 0 s
  // and 3 s lead to the fallback at 7 s.
  vodErrorTimer_ = s_.clock().schedule(kVodErrorGrace, [this, generation] {
    vodErrorTimer_.reset();
    // Playback that came back by itself during the grace needs no fallback.
    if (!s_.alive() || vodPlaybackFailed_ || s_.isPlaying()) return;
    fallBackOrGiveUp(generation, terminal_error::kVodPlaybackError);
  });
}

void PlayerEngineEvents::onEndReached() {
  if (!s_.screen().isLive) return;
  // While timeshift is active, reaching the end is not a lost live connection.
  if (const PlayerTimeshift* timeshift = s_.facets().timeshift; timeshift && timeshift->active()) {
    return;
  }
  PlayerLiveRecovery* recovery = s_.facets().liveRecovery;
  if (!recovery) return;
  s_.debug("[Player] Live stream ended — reconnecting");
  recovery->scheduleLivePlaybackRecovery("stream-ended", kLiveErrorRecoveryDelay);
}

void PlayerEngineEvents::armOpeningDeadline() {
  // Arming again for the same generation keeps the running deadline: an open at 0 s with a reopen
  // at 20 s still expires at 30 s. Otherwise repeated reopens could postpone it without end.
  const uint64_t generation = s_.contentGeneration();
  // The deadline of other content (an episode left before its picture) goes.
  if (s_.screen().isLive || (openingDeadline_ && openingDeadlineContent_ == generation)) return;
  openingDeadlineContent_ = generation;
  openingDeadline_ = s_.clock().schedule(kVodOpeningDeadline, [this, generation] {
    openingDeadline_.reset();
    // The state is checked again on expiry, since the content may have changed or another path may
    // have ended it. Playing while buffering still counts as no picture.
    if (!s_.alive() || (s_.isPlaying() && !s_.isBuffering()) || s_.terminalErrorShown() ||
        vodPlaybackFailed_ || s_.contentSwitching() || s_.contentGeneration() != generation) {
      return;
    }
    s_.debug("[Player] No picture " +
             std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(kVodOpeningDeadline).count()) +
             "s after the open — giving up on this copy");
    // Stops a pending error grace, which would otherwise start a second fallback for the same
    // failure.
    vodErrorTimer_.reset();
    fallBackOrGiveUp(generation, terminal_error::kVodOpenTimeout);
  });
}

void PlayerEngineEvents::fallBackOrGiveUp(uint64_t generation, const char* code) {
  // A coroutine lambda's captures die with the closure, so everything comes in as parameters,
  // which are copied into the coroutine frame. Only the pointer `code` is copied, so its text must
  // outlive the wait.
  auto run = [](QPointer<PlayerSession> guard, uint64_t generation,
                const char* code) -> QCoro::Task<void> {
    auto trying = guard->facets().sourceFallback->tryFallbackToNextSource();
    const bool switched = co_await std::move(trying);
    // The session may be gone, or on other content, after the wait; the result then no longer
    // applies.
    if (!guard || !guard->alive() || guard->contentGeneration() != generation ||
        guard->contentSwitching()) {
      co_return;
    }
    // The copies tried stay tried until a retry: one that fails in turn
    // ends in the error view rather than back at the first.
    if (switched) {
      PlayerEngineEvents& events = *guard->facets().events;
      events.vodPlaybackFailed_ = false;
      guard->facets().sourceFallback->clearStreak();
      // The copy switched to has its own time to show a picture.
      events.cancelOpeningDeadline();
      // armOpeningDeadline() returns early while a deadline of this generation exists, so the old
      // one has to be cancelled first.
      events.armOpeningDeadline();
      co_return;
    }
    // No other copy was found, but the current one started playing in the meantime, so no error is
    // shown.
    if (guard->isPlaying()) co_return;
    // Set before the error view, so that errors arriving from now on do not start another grace.
    guard->facets().events->vodPlaybackFailed_ = true;
    guard->facets().lifecycle->showTerminalPlaybackError(code);
  };
  detach(run(QPointer<PlayerSession>(&s_), generation, code), "Player");
}

QStringList PlayerEngineEvents::mediaInfoLabels() const {
  QStringList out;
  for (const auto& label : mediaInfo_) out << QString::fromStdString(label);
  return out;
}

void PlayerEngineEvents::cancelMediaInfo() {
  for (auto& c : mediaInfoSubscriptions_) QObject::disconnect(c);
  mediaInfoSubscriptions_.clear();
  // Kept apart from the list because this connection goes on after the labels are complete.
  QObject::disconnect(activeTrackSubscription_);
}

void PlayerEngineEvents::subscribeMediaInfo() {
  cancelMediaInfo();
  mediaInfoDebounce_.reset();
  // Opens debouncedMediaInfo() again, which does nothing once the labels of earlier content were
  // completed.
  mediaInfoComplete_ = false;
  UnifiedPlayer* player = s_.player().get();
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
        // Readers of the video size are redrawn at once rather than after the label debounce.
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
  // Each change restarts the delay, so a burst gives one rebuild: changes at 0, 50 and 120 ms are
  // handled together at 320 ms.
  mediaInfoDebounce_ = s_.clock().schedule(kMediaInfoDebounce, [this] {
    mediaInfoDebounce_.reset();
    std::vector<std::string> labels =
        buildUnifiedPlayerMediaInfo(audioParams_, videoHeight_, videoWidth_);
    if (labels != mediaInfo_) {
      mediaInfo_ = std::move(labels);
      s_.refresh();
    }
    // Both sizes must be known and at least 1. A width alone, or a size of 0, keeps the listeners
    // for a later report; after completion, size changes are not followed until
    // subscribeMediaInfo() runs again.
    if (videoWidth_ && videoHeight_ && *videoWidth_ >= 1 && *videoHeight_ >= 1) {
      mediaInfoComplete_ = true;
      // The active track stays followed for the track picker.
      for (auto& c : mediaInfoSubscriptions_) QObject::disconnect(c);
      mediaInfoSubscriptions_.clear();
    }
  });
}

}  // namespace ombrix
