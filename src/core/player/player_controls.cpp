#include "core/player/player_controls.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_view_rules.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"

namespace ombrix {

PlayerControls::PlayerControls(PlayerScreenState& state)
    : QObject(&state),
      s_(state),
      platformSettings_(state.services_.platformSettings ? state.services_.platformSettings
                                                         : &PlatformSettings::instance()) {
  accessibleNavigation_ = platformSettings_->accessibleNavigation();
  connect(&state, &PlayerScreenState::changed, this, &PlayerControls::changed);
  connect(platformSettings_, &PlatformSettings::changed, this,
          &PlayerControls::onPlatformSettingsChanged);
  connect(this, &PlayerControls::changed, this, &PlayerControls::applySubtitlePosition);
}

PlayerControls::~PlayerControls() = default;

bool PlayerControls::mounted() const { return !s_.disposed_; }

bool PlayerControls::visible() const { return s_.controlsVisible_; }

bool PlayerControls::layerShown() const {
  return s_.controlsVisible_ && !s_.input_->touchHelpVisible() && !s_._showChannelList() &&
         !s_._showSwipeChannelRow();
}

bool PlayerControls::fullscreen() const { return s_.isFullscreen_; }

bool PlayerControls::appActive() const { return s_.appActive_; }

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
    startHideTimer();
  }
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
  return s_.isFullscreen_ ? l.exitFullScreen() : l.fullScreen();
}

QString PlayerControls::effectiveTitle() const {
  if (!s_.screen_.hasLiveList()) {
    const PlayerContent& c = s_.content_;
    return QString::fromStdString(
        episodeTitleLine(c.episodeId, c.episodeSeason, c.episodeNumber, c.title));
  }
  const Channel& channel =
      s_.liveChannels_[std::min(s_.liveChannelIndex_, s_.liveChannels_.size() - 1)];
  const QString channelTitle = QString::fromStdString(channel.localizedTitle(""));
  const QString programme = QString::fromStdString(s_._currentLiveProgramTitle()).trimmed();
  return programme.isEmpty() ? channelTitle : channelTitle + " - " + programme;
}

QString PlayerControls::mediaInfoLine() const { return s_.mediaInfo().join(" • "); }

bool PlayerControls::isLive() const { return s_.screen_.isLive; }

bool PlayerControls::hasLiveList() const { return s_.screen_.hasLiveList(); }

QString PlayerControls::playPauseLabel() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return s_.isPlaying_ ? l.pause() : l.play();
}

bool PlayerControls::showSeekButtons() const { return !isLive() || s_._timeshiftActive(); }

bool PlayerControls::showTimeText() const {
  return !isLive() || (hasLiveList() && s_._timeshiftCapable());
}

QString PlayerControls::timeText() const {
  if (isLive()) return s_.timeshift_->timeText();
  const Duration position =
      s_.input_->seekDragMs()
          ? Duration(std::chrono::milliseconds(std::llround(*s_.input_->seekDragMs())))
          : s_.progress_->effectivePosition();
  return formatPlayerDuration(position) + " / " +
         formatPlayerDuration(s_.progress_->effectiveDuration());
}

bool PlayerControls::showRestartPill() const {
  return !isLive() || (s_._timeshiftCapable() && !s_._timeshiftActive());
}

bool PlayerControls::showNextEpisodePill() const {
  return !isLive() && s_.content_.nextEpisode != nullptr;
}

bool PlayerControls::showBackToLivePill() const { return isLive() && s_._timeshiftActive(); }

double PlayerControls::seekBarMaximum() const {
  return seekBarRange(s_.progress_->effectivePosition(), s_.progress_->effectiveDuration()).maximum;
}

double PlayerControls::seekBarValue() const {
  const SeekBarRange range =
      seekBarRange(s_.progress_->effectivePosition(), s_.progress_->effectiveDuration());
  if (const auto& drag = s_.input_->seekDragMs()) {
    return std::clamp(std::round(*drag), 0.0, range.maximum);
  }
  return range.value;
}

QString PlayerControls::seekBarLabel() const {
  const QString position =
      formatPlayerDuration(std::chrono::milliseconds(static_cast<int64_t>(seekBarValue())));
  return AppLocalizations::instance().seekBar(
      position, formatPlayerDuration(s_.progress_->effectiveDuration()));
}

bool PlayerControls::volumeSliderShown() const {
  return s_.controlsVisible_ && !s_._showChannelList() && !s_.input_->touchHelpVisible();
}

// ---- Visibility and timers ----

void PlayerControls::toggleControls() {
  hideTimer_.reset();
  if (!mounted()) return;
  s_.controlsVisible_ = !s_.controlsVisible_;
  if (s_.controlsVisible_) {
    s_._refreshOverlayEpg();
    if (s_.isPlaying_ && !s_.isBuffering_) startHideTimer();
    showCursor();
  } else {
    hideCursor();
  }
  s_.refresh();
}

void PlayerControls::showControlsAndResetTimer() {
  s_._refreshOverlayEpg();
  if (!mounted()) return;
  if (!s_.controlsVisible_) {
    s_.controlsVisible_ = true;
    s_.refresh();
  }
  if (s_.isPlaying_ && !s_.isBuffering_) startHideTimer();
  showCursor();
}

void PlayerControls::startHideTimer() {
  hideTimer_.reset();
  if (accessibleNavigation_ || !s_.appActive_ || s_.input_->touchGestureActive() ||
      s_.input_->touchHelpVisible() || openPanelCount_ > 0) {
    s_.refresh();
    return;
  }
  QPointer<PlayerScreenState> guard(&s_);
  hideTimer_ = s_.clock().schedule(kHideDelay, [this, guard] {
    if (!guard) return;
    hideTimer_.reset();
    if (!s_.isPlaying_ || !mounted()) return;
    if (!s_._nextEpisodePopupVisible() && !s_.isBuffering_ && openPanelCount_ == 0) {
      s_.controlsVisible_ = false;
      hideCursor();
    }
    s_.refresh();
  });
  s_.refresh();
}

void PlayerControls::showCursor() {
  cursorTimer_.reset();
  if (!cursorVisible_) {
    cursorVisible_ = true;
    s_.refresh();
  }
  QPointer<PlayerScreenState> guard(&s_);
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
  hideTimer_.reset();
  if (!s_.controlsVisible_) return;
  s_.controlsVisible_ = false;
  s_.refresh();
}

void PlayerControls::showControlsQuietly() {
  if (!mounted() || s_.controlsVisible_) return;
  s_.controlsVisible_ = true;
  s_.refresh();
}

void PlayerControls::cancelTimers() {
  hideTimer_.reset();
  cursorTimer_.reset();
}

// ---- Panels ----

bool PlayerControls::playerRouteOnTop() const {
  PersistentPlayerPresentation* presentation = s_.services_.presentation;
  if (!presentation) return true;
  return presentation->player() == static_cast<QObject*>(&s_) && !presentation->isMinimized();
}

void PlayerControls::beginPlayerPanel() {
  ++openPanelCount_;
  hideTimer_.reset();
  s_.refresh();
}

void PlayerControls::endPlayerPanel() {
  if (!mounted()) return;
  openPanelCount_ = std::max(0, openPanelCount_ - 1);
  s_.refresh();
  if (openPanelCount_ == 0 && playerRouteOnTop()) startHideTimer();
}

QCoro::Task<void> PlayerControls::showPlayerOptions() {
  QPointer<PlayerScreenState> guard(&s_);
  s_._cancelTouchGestures();
  beginPlayerPanel();
  PlayerPanels::Spec spec;
  spec.kind = QStringLiteral("options");
  spec.title = AppLocalizations::instance().playerOptions();
  spec.width = PlayerPanels::kDefaultWidth;
  spec.showFooter = true;
  s_.panels_->options()->rebuild();
  auto showing = s_.panels_->showPlayerPanel(std::move(spec));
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
  if (s_.services_.setFullscreen) {
    auto asking = s_.services_.setFullscreen(enter);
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
  QPointer<PlayerScreenState> guard(&s_);
  std::string failure;
  try {
    auto asking = requestFullscreen(!s_.isFullscreen_);
    co_await std::move(asking);
    if (!guard || !mounted()) co_return;
    s_.isFullscreen_ = !s_.isFullscreen_;
    s_.refresh();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  if (!guard) co_return;
  if (!failure.empty()) s_.debug("[Player] fullscreen toggle failed: " + failure);
  showControlsAndResetTimer();
}

void PlayerControls::requestToggleFullscreen() { detach(toggleFullscreen(), "Player"); }

QCoro::Task<void> PlayerControls::leaveFullscreen() {
  QPointer<PlayerScreenState> guard(&s_);
  if (!s_.isFullscreen_) co_return;
  try {
    auto asking = requestFullscreen(false);
    co_await std::move(asking);
  } catch (const std::exception& e) {
    if (guard) s_.debug(std::string("[Player] fullscreen toggle failed: ") + e.what());
  } catch (...) {
    if (guard) s_.debug("[Player] fullscreen toggle failed: unknown error");
  }
  if (!guard) co_return;
  s_.isFullscreen_ = false;
  s_.refresh();
}

void PlayerControls::leavePlayer() { detach(s_.lifecycle_->leavePlayer(), "Player"); }

}  // namespace ombrix
