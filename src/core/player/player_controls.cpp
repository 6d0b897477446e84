/*
 * Decides what the player's on-screen controls show and when they hide, and carries out the panel,
 * scaling and full-screen actions. Most getters compute their answer from the session and its
 * facets on each read, and the session's `changed` signal is passed on so that readers ask again.
 * One timer hides the controls and another the cursor; open panels, touch gestures and accessible
 * navigation hold the first one back. The session is this object's parent, so callbacks and
 * coroutines that may run later check a guard on it before they touch any member.
 */
#include "core/player/player_controls.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_overlay_guide.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_timeshift.h"
#include "core/player/player_view_rules.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"

namespace ombrix {

// Stops the build if the two enums number the 4:3 mode differently, as happens when a mode is
// inserted before it in only one of them.
static_assert(static_cast<int>(PlayerControls::ScaleMode::Force4x3) ==
              static_cast<int>(VideoScaleMode::force4x3));

PlayerControls::PlayerControls(PlayerSession& state)
    : QObject(&state),
      s_(state),
      platformSettings_(state.services().platformSettings ? state.services().platformSettings
                                                          : &PlatformSettings::instance()) {
  // Remembered so that `onPlatformSettingsChanged` can tell a change of this setting from a change
  // of another one.
  accessibleNavigation_ = platformSettings_->accessibleNavigation();
  connect(&state, &PlayerSession::changed, this, &PlayerControls::changed);
  connect(platformSettings_, &PlatformSettings::changed, this,
          &PlayerControls::onPlatformSettingsChanged);
  connect(this, &PlayerControls::changed, this, &PlayerControls::applySubtitlePosition);
}

PlayerControls::~PlayerControls() = default;

bool PlayerControls::mounted() const { return !s_.isDisposed(); }

bool PlayerControls::layerShown() const {
  // Touch help, the channel list and the channel row cover the layer without clearing `visible_`,
  // so the controls reappear when those close, unless they were hidden meanwhile.
  const PlayerChannelOverlays* overlays = s_.facets().channelOverlays;
  return visible_ && !s_.facets().input->touchHelpVisible() &&
         !(overlays && (overlays->channelListShown() || overlays->channelRowShown()));
}

bool PlayerControls::reducedMotion() const { return platformSettings_->reducedMotion(); }

QWindow* PlayerControls::window() const { return windowFullscreen_.window(); }

void PlayerControls::setWindow(QWindow* window) {
  if (window == windowFullscreen_.window()) return;
  windowFullscreen_.setWindow(window);
  emit changed();
}

void PlayerControls::onPlatformSettingsChanged() {
  const bool accessible = platformSettings_->accessibleNavigation();
  if (accessible != accessibleNavigation_) {
    accessibleNavigation_ = accessible;
    // Applies the setting at once: switching it on cancels a running countdown, switching it off
    // starts one if nothing else holds it back.
    startHideTimer();
  }
  // Sent for other settings too, since `reducedMotion` reads straight from them.
  emit changed();
}

// ---- Texts and visibility of the parts ----

QString PlayerControls::scaleModeLabel(VideoScaleMode mode) const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (mode) {
    case VideoScaleMode::fit:
      return l.scaleFit();
    case VideoScaleMode::fill:
      return l.scaleFill();
    case VideoScaleMode::zoom:
      return l.scaleZoom();
    case VideoScaleMode::fixedHeight:
      return l.scaleFixedHeight();
    case VideoScaleMode::fixedWidth:
      return l.scaleFixedWidth();
    case VideoScaleMode::force4x3:
      return l.scale4x3();
  }
  return l.scaleFit();
}

QString PlayerControls::formatTooltip() const {
  return AppLocalizations::instance().videoFormat() + " · " + scaleModeLabel(scaleMode_);
}

QString PlayerControls::fullscreenTooltip() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return fullscreen_ ? l.exitFullScreen() : l.fullScreen();
}

QString PlayerControls::effectiveTitle() const {
  if (!s_.screen().hasLiveList()) {
    const PlayerContent& c = s_.content();
    return QString::fromStdString(
        episodeTitleLine(c.episodeId, c.episodeSeason, c.episodeNumber, c.title));
  }
  // The index is held to the last channel: 12 in a list of 10 reads entry 9. The list must not be
  // empty here.
  const Channel& channel =
      s_.liveChannels()[std::min(s_.liveChannelIndex(), s_.liveChannels().size() - 1)];
  const QString channelTitle = QString::fromStdString(channel.localizedTitle(""));
  const PlayerTimeshift* timeshift = s_.facets().timeshift;
  // A title of blanks alone trims to empty, which leaves the channel name without a dangling dash.
  const QString programme =
      timeshift ? QString::fromStdString(timeshift->shownProgramTitle()).trimmed() : QString();
  return programme.isEmpty() ? channelTitle : channelTitle + " - " + programme;
}

QString PlayerControls::mediaInfoLine() const {
  return s_.facets().events->mediaInfoLabels().join(" • ");
}

bool PlayerControls::isLive() const { return s_.screen().isLive; }

bool PlayerControls::hasLiveList() const { return s_.screen().hasLiveList(); }

QString PlayerControls::playPauseLabel() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return playbackRunning() ? l.pause() : l.play();
}

bool PlayerControls::playbackRunning() const {
  const PlayerLiveRecovery* recovery = s_.facets().liveRecovery;
  // A live recovery counts as running, so the button keeps offering pause although `isPlaying` is
  // false.
  return s_.isPlaying() || (recovery && recovery->recovering());
}

bool PlayerControls::timeshiftCapable() const {
  const PlayerTimeshift* timeshift = s_.facets().timeshift;
  return timeshift && timeshift->isTimeshiftCapable();
}

bool PlayerControls::timeshiftActive() const {
  const PlayerTimeshift* timeshift = s_.facets().timeshift;
  return timeshift && timeshift->active();
}

bool PlayerControls::showSeekButtons() const { return !isLive() || timeshiftActive(); }

bool PlayerControls::showTimeText() const {
  // For live content this is true only when the timeshift facet exists, which the live branch of
  // `timeText` relies on.
  return !isLive() || (hasLiveList() && timeshiftCapable());
}

QString PlayerControls::timeText() const {
  if (isLive()) return s_.facets().timeshift->timeText();
  // During a seek drag the text shows the drag target, rounded to whole milliseconds, instead of
  // the playing position.
  const Duration position =
      s_.facets().input->seekDragMs()
          ? Duration(std::chrono::milliseconds(std::llround(*s_.facets().input->seekDragMs())))
          : s_.facets().progress->effectivePosition();
  return formatPlayerDuration(position) + " / " +
         formatPlayerDuration(s_.facets().progress->effectiveDuration());
}

bool PlayerControls::showRestartPill() const {
  // In live mode this pill and the back-to-live pill exclude each other: the first needs timeshift
  // to be inactive, the second active.
  return !isLive() || (timeshiftCapable() && !timeshiftActive());
}

bool PlayerControls::showNextEpisodePill() const {
  return !isLive() && s_.content().nextEpisode != nullptr;
}

bool PlayerControls::showBackToLivePill() const { return isLive() && timeshiftActive(); }

double PlayerControls::seekBarMaximum() const {
  return seekBarRange(s_.facets().progress->effectivePosition(),
                      s_.facets().progress->effectiveDuration())
      .maximum;
}

double PlayerControls::seekBarValue() const {
  const SeekBarRange range = seekBarRange(s_.facets().progress->effectivePosition(),
                                          s_.facets().progress->effectiveDuration());
  if (const auto& drag = s_.facets().input->seekDragMs()) {
    // The drag replaces the playing position and is held inside the bar: a drag to 130000 with a
    // maximum of 120000 gives 120000.
    return std::clamp(std::round(*drag), 0.0, range.maximum);
  }
  return range.value;
}

QString PlayerControls::seekBarLabel() const {
  const QString position =
      formatPlayerDuration(std::chrono::milliseconds(static_cast<int64_t>(seekBarValue())));
  return AppLocalizations::instance().seekBar(
      position, formatPlayerDuration(s_.facets().progress->effectiveDuration()));
}

bool PlayerControls::volumeSliderShown() const {
  const PlayerChannelOverlays* overlays = s_.facets().channelOverlays;
  // Unlike in `layerShown`, the channel row does not hide the slider; the channel list and touch
  // help do.
  return visible_ && !(overlays && overlays->channelListShown()) &&
         !s_.facets().input->touchHelpVisible();
}

// ---- Visibility and timers ----

void PlayerControls::refreshOverlayGuide() {
  // The refresh runs detached, so showing the controls does not wait for it.
  if (PlayerLiveOverlayGuide* guide = s_.facets().liveOverlayGuide) {
    detach(guide->refreshOverlayEpg(), "LiveTv");
  }
}

void PlayerControls::toggleControls() {
  hideTimer_.reset();
  if (!mounted()) return;
  visible_ = !visible_;
  if (visible_) {
    refreshOverlayGuide();
    // While playback is paused or buffering no countdown starts, and the controls stay up.
    if (s_.isPlaying() && !s_.isBuffering()) startHideTimer();
    showCursor();
  } else {
    hideCursor();
  }
  s_.refresh();
}

void PlayerControls::showControlsAndResetTimer() {
  refreshOverlayGuide();
  if (!mounted()) return;
  if (!visible_) {
    visible_ = true;
    s_.refresh();
  }
  // Each call while playing restarts the full delay, so repeated activity keeps the controls up.
  // When paused or buffering, a countdown already running is left alone and its callback checks
  // the state itself.
  if (s_.isPlaying() && !s_.isBuffering()) startHideTimer();
  showCursor();
}

void PlayerControls::startHideTimer() {
  hideTimer_.reset();
  // Any of these conditions leaves the controls without a timer. Nothing here retries, so the code
  // that ends the condition has to call again, as `endPlayerPanel` does.
  if (accessibleNavigation_ || !appActive_ || s_.facets().input->touchGestureActive() ||
      s_.facets().input->touchHelpVisible() || openPanelCount_ > 0) {
    s_.refresh();
    return;
  }
  QPointer<PlayerSession> guard(&s_);
  hideTimer_ = s_.clock().schedule(kHideDelay, [this, guard] {
    if (!guard) return;
    hideTimer_.reset();
    // Checked again because playback may have stopped during the delay.
    if (!s_.isPlaying() || !mounted()) return;
    const NextEpisodePopupModel* popup = s_.facets().nextEpisodePopup;
    // A visible next-episode popup, buffering or an open panel keeps the controls up, and this
    // callback schedules no further attempt.
    if (!(popup && popup->visible()) && !s_.isBuffering() && openPanelCount_ == 0) {
      visible_ = false;
      hideCursor();
    }
    s_.refresh();
  });
  s_.refresh();
}

void PlayerControls::showCursor() {
  // Each call restarts the cursor's own delay, which runs whether or not the controls are shown.
  cursorTimer_.reset();
  if (!cursorVisible_) {
    cursorVisible_ = true;
    s_.refresh();
  }
  QPointer<PlayerSession> guard(&s_);
  cursorTimer_ = s_.clock().schedule(kCursorDelay, [this, guard] {
    if (guard) hideCursor();
  });
}

void PlayerControls::hideCursor() {
  cursorTimer_.reset();
  if (!cursorVisible_) return;
  cursorVisible_ = false;
  s_.refresh();
}

void PlayerControls::hideControls() {
  // The cursor and its timer are left alone, unlike in `toggleControls`.
  hideTimer_.reset();
  if (!visible_) return;
  visible_ = false;
  s_.refresh();
}

void PlayerControls::showControlsQuietly() {
  if (!mounted() || visible_) return;
  // Starts no countdown, refreshes no guide and leaves the cursor as it is, so the controls stay
  // until another call hides them or starts the timer.
  visible_ = true;
  s_.refresh();
}

void PlayerControls::cancelTimers() {
  hideTimer_.reset();
  cursorTimer_.reset();
}

// ---- Panels ----

bool PlayerControls::playerRouteOnTop() const {
  PersistentPlayerPresentation* presentation = s_.services().presentation;
  // Without a presentation the player counts as being in front; with one, it must hold this very
  // session and not be minimized.
  if (!presentation) return true;
  return presentation->player() == static_cast<QObject*>(&s_) && !presentation->isMinimized();
}

void PlayerControls::beginPlayerPanel() {
  // A count rather than a flag, because panels can overlap: two begins need two ends before the
  // hide countdown may run again.
  ++openPanelCount_;
  hideTimer_.reset();
  s_.refresh();
}

void PlayerControls::endPlayerPanel() {
  if (!mounted()) return;
  // Held at zero, since a negative count would let a later open panel go unnoticed: −1 plus one
  // begin is 0.
  openPanelCount_ = std::max(0, openPanelCount_ - 1);
  s_.refresh();
  // The countdown resumes only after the last panel has closed, and not while the player is
  // minimized or replaced.
  if (openPanelCount_ == 0 && playerRouteOnTop()) startHideTimer();
}

QCoro::Task<void> PlayerControls::showPlayerOptions() {
  // The wait below can outlast the session, which takes this object with it; the guard is
  // therefore checked before `endPlayerPanel` touches any member.
  QPointer<PlayerSession> guard(&s_);
  s_.facets().input->cancelTouchGestures();
  beginPlayerPanel();
  PlayerPanels::Spec spec;
  spec.kind = PlayerPanels::Kind::Options;
  spec.title = AppLocalizations::instance().playerOptions();
  spec.width = PlayerPanels::kDefaultWidth;
  spec.showFooter = true;
  s_.facets().panels->options()->rebuild();
  auto showing = s_.facets().panels->showPlayerPanel(std::move(spec));
  co_await std::move(showing);
  if (!guard) co_return;
  endPlayerPanel();
}

void PlayerControls::openPlayerOptions() { detach(showPlayerOptions(), "Player"); }

// ---- Scale mode and full screen ----

void PlayerControls::cycleVideoScaleMode() {
  if (!mounted()) return;
  const VideoScaleMode next = nextVideoScaleMode(scaleMode_);
  setVideoScaleMode(next);
  showControlsAndResetTimer();
  s_.message(AppLocalizations::instance().videoFormat() + " · " + scaleModeLabel(next),
             kScaleMessageDuration);
}

void PlayerControls::setVideoScaleMode(VideoScaleMode mode, bool /*fromGesture*/) {
  // A gesture's selection click has no haptic device on this desktop.
  if (!mounted() || mode == scaleMode_) return;
  scaleMode_ = mode;
  s_.refresh();
}

QCoro::Task<void> PlayerControls::requestFullscreen(bool enter) {
  // A full-screen service, when given, replaces the window handling altogether. Its exceptions
  // pass through to the callers, which both catch them.
  if (s_.services().setFullscreen) {
    auto asking = s_.services().setFullscreen(enter);
    co_await std::move(asking);
    co_return;
  }
  if (enter) {
    windowFullscreen_.enter();
  } else {
    windowFullscreen_.leave();
  }
}

QCoro::Task<void> PlayerControls::toggleFullscreen() {
  QPointer<PlayerSession> guard(&s_);
  std::string failure;
  try {
    auto asking = requestFullscreen(!fullscreen_);
    co_await std::move(asking);
    if (!guard || !mounted()) co_return;
    // Flipped only after the request has succeeded, so a failure leaves the flag as it was.
    fullscreen_ = !fullscreen_;
    s_.refresh();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  // One check covers both the success and the failure path before the log and the controls are
  // touched. The controls are shown again in either case.
  if (!guard) co_return;
  if (!failure.empty()) s_.debug("[Player] fullscreen toggle failed: " + failure);
  showControlsAndResetTimer();
}

void PlayerControls::requestToggleFullscreen() { detach(toggleFullscreen(), "Player"); }

QCoro::Task<void> PlayerControls::leaveFullscreen() {
  QPointer<PlayerSession> guard(&s_);
  if (!fullscreen_) co_return;
  try {
    auto asking = requestFullscreen(false);
    co_await std::move(asking);
  } catch (const std::exception& e) {
    if (guard) s_.debug(std::string("[Player] fullscreen toggle failed: ") + e.what());
  } catch (...) {
    if (guard) s_.debug("[Player] fullscreen toggle failed: unknown error");
  }
  if (!guard) co_return;
  // Cleared even when the request failed, unlike in `toggleFullscreen`, so the player does not
  // stay marked as full screen while leaving it.
  fullscreen_ = false;
  s_.refresh();
}

void PlayerControls::leavePlayer() { detach(s_.facets().lifecycle->leavePlayer(), "Player"); }

}  // namespace ombrix
