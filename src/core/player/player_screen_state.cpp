/*
 * Builds one player screen out of its facets, starts it, and passes view actions and reads on to
 * the facet that does the work. The constructor picks the facets by content kind and records them
 * in `facets_`; one the content lacks stays null, which the forwarding methods test for. `start`
 * then connects the presentation, the live list, the engine and its streams, in that order, before
 * it launches the slot check and the first open. Work that is not awaited goes through `detach`,
 * and callbacks that may run after the screen is gone hold a QPointer and test it first.
 */
#include "core/player/player_screen_state.h"

#include <QMetaObject>
#include <QPointer>

#include "base/async/async.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/pause_info_overlay_model.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_addon_streams.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_input.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_identity.h"
#include "core/player/player_live_overlay_guide.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_opening.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_quality_switch.h"
#include "core/player/player_rating_prompt.h"
#include "core/player/player_seek.h"
#include "core/player/player_skip_segment_control.h"
#include "core/player/player_sleep_timer.h"
#include "core/player/player_slot_check.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_statistics.h"
#include "core/player/player_tracks.h"
#include "core/player/player_versions.h"
#include "core/player/unified_player.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Runs `fn` once the current event (and the frame it belongs to) is done,
// unless `owner` went away meanwhile.
void runAfterFrame(QObject* owner, std::function<void()> fn) {
  // Queued although the caller is on the same thread: a direct call would run `fn` at once, which
  // from `start` would be before the engine is made.
  QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

// Facets made with `make` belong to a unique_ptr member, those made with `new` to the screen as
// their QObject parent. For a film, `live` and `episodes` are both false: the rating prompt is
// made, while live recovery, the episode switch and timeshift stay null.
PlayerScreenState::PlayerScreenState(PlayerScreen screen, PlayerScreenServices services,
                                     QObject* parent)
    : PlayerSession(std::move(screen), std::move(services), parent) {
  // Made in this order: later facets may use the earlier ones as they are made.
  const bool live = this->screen().isLive;
  // `this->` is needed here: the parameter `screen` hides the accessor of that name and has
  // already been moved into the base.
  const bool episodes = this->screen().playsEpisodes();
  PlayerFacets& f = facets_;
  f.opening = make(opening_);
  f.lifecycle = make(lifecycle_);
  f.events = make(events_);
  f.progress = make(progress_);
  f.seek = make(seek_);
  f.slotCheck = make(slotCheck_);
  f.streamBlockedDialog = new StreamBlockedDialogModel(this);
  f.externalUseDialog = new ExternalUseDialogModel(this);
  f.controls = new PlayerControls(*this);
  f.input = new PlayerInput(*this);
  f.panels = new PlayerPanels(*this);
  f.sourceFallback = make(sourceFallback_);
  if (live) f.liveRecovery = make(liveRecovery_);
  f.bufferSupervisor = make(bufferSupervisor_);
  if (live) {
    f.liveZapping = make(liveZapping_);
    f.liveIdentity = make(liveIdentity_);
    f.liveOverlayGuide = make(liveOverlayGuide_);
  }
  if (episodes) f.episodeSwitch = make(episodeSwitch_);
  // Depends on `live` alone, so a film gets the prompt as well as an episode.
  if (!live) f.ratingPrompt = make(ratingPrompt_);
  if (episodes) {
    f.nextEpisodePopup = new NextEpisodePopupModel(*this);
    f.skipSegments = new PlayerSkipSegmentControl(*this);
    f.episodeBrowser = new PlayerEpisodeCatalog(*this);
  }
  f.pauseInfo = new PauseInfoOverlayModel(*this);
  f.tracks = new PlayerTracks(*this);
  f.sleepTimer = new PlayerSleepTimer(*this);
  f.versions = make(versions_);
  if (live) f.qualityLadder = make(qualityLadder_);
  f.qualitySwitch = new PlayerQualitySwitch(*this);
  f.addonStreams = new PlayerAddonStreams(*this);
  if (live) f.channelOverlays = new PlayerChannelOverlays(*this);
  f.statistics = new PlayerStatistics(*this);
  if (live) f.timeshift = new PlayerTimeshift(*this);
}

// The unique_ptr facets are destroyed after this body, and the child facets later still, in the
// QObject destructor. So `dispose` runs while every facet exists, and the overlay timers stop
// before the facets they might reach are gone.
PlayerScreenState::~PlayerScreenState() {
  lifecycle_->dispose();
  if (PlayerChannelOverlays* overlays = facets().channelOverlays) overlays->cancelTimers();
}

QObject* PlayerScreenState::engineObject() const { return engine(); }

// Not a coroutine: a detached task runs to its first suspension and carries on after this has
// returned. `createPlayer` is called without a test for emptiness, as a screen cannot play without
// it.
void PlayerScreenState::start() {
  // The content (set in the constructor) and the add-on entry.
  setStremioLiveInstallationId(screen().stremioLiveInstallationId);
  // The profile selection the history writes belong to.
  progress_->captureProfileEpoch();
  // The presentation's callbacks.
  if (PersistentPlayerPresentation* presentation = services().presentation) {
    // The presentation keeps these callbacks and may call them after the screen is deleted. Exit
    // then completes at once, back does nothing and the live identity reads as none.
    QPointer<PlayerScreenState> self(this);
    PersistentPlayerPresentation::Callbacks callbacks;
    callbacks.exit = [self](bool allowReviewPrompt, bool animate) -> QCoro::Task<void> {
      if (!self) co_return;
      auto exiting = self->lifecycle_->exit(allowReviewPrompt, animate);
      // Nothing may read `self` after this await: the screen may be gone, and the capture lives in
      // the lambda object, not in the coroutine frame.
      co_await std::move(exiting);
    };
    callbacks.back = [self] {
      if (self) self->lifecycle_->handlePlayerBack();
    };
    callbacks.readLiveIdentity = [self]() -> QCoro::Task<std::optional<LivePlaybackIdentity>> {
      if (!self) co_return std::nullopt;
      auto reading = self->readLivePlaybackIdentity();
      co_return co_await std::move(reading);
    };
    callbacks.restoreOrientation = [self]() -> QCoro::Task<void> {
      if (!self) co_return;
      auto restoring = self->lifecycle_->restoreOrientation();
      co_await std::move(restoring);
    };
    // Completes at once, as the screen has no work of its own to do on a restore.
    callbacks.restore = []() -> QCoro::Task<void> { co_return; };
    presentation->installCallbacks(std::move(callbacks));
    lifecycle_->followPresentation();
  }
  // Start minimised when asked and the mini player is on.
  if (screen().startMinimized) {
    QPointer<PlayerScreenState> self(this);
    runAfterFrame(this, [self] {
      if (!self) return;
      // `self` is a parameter, not a capture, so that it is copied into the coroutine frame. The
      // closure `run` ends with the enclosing lambda, while the coroutine may still be waiting for
      // the setting.
      auto run = [](QPointer<PlayerScreenState> self) -> QCoro::Task<void> {
        // Without a `miniPlayerEnabled` service the mini player counts as on.
        bool enabled = true;
        if (self->services().miniPlayerEnabled) {
          auto reading = self->services().miniPlayerEnabled();
          enabled = co_await std::move(reading);
        }
        // The screen may have been deleted while the setting was read, so `self` is tested again
        // before the services are touched.
        if (!self || !enabled || !self->services().presentation) co_return;
        auto minimizing = self->services().presentation->minimize();
        co_await std::move(minimizing);
      };
      detach(run(self), "Player");
    });
  }
  // The application learns that a player is active.
  lifecycle_->registerPlayerActivity();
  // The channel shown and the live list (an empty list plays as a
  // request without one).
  setActiveChannelId(content().channelId);
  if (screen().hasLiveList()) {
    setLiveChannels(*screen().liveChannels);
    // Signed, so that the clamp can also catch a negative index. With five channels `last` is 4: a
    // requested index of 7 gives 4, and a missing one gives 0. An empty list must not get here,
    // since `last` would be -1 and the clamp's bounds would be reversed.
    const int64_t last = static_cast<int64_t>(liveChannels().size()) - 1;
    setLiveChannelIndex(
        static_cast<size_t>(std::clamp<int64_t>(screen().liveInitialIndex.value_or(0), 0, last)));
  }
  // The overlay guide of a live list.
  if (liveOverlayGuide_) liveOverlayGuide_->start();
  // Add-on subtitles of the content; the cursor shows.
  detach(facets().tracks->loadAddonSubtitles(), "Player");
  facets().controls->showCursor();
  // The engine.
  player_ = services().createPlayer();
  // The engine's streams.
  events_->subscribe();
  events_->subscribeMediaInfo();
  // The stored preferences: next-episode trigger, arrow seek step, quality; the versions
  // of the content.
  if (NextEpisodePopupModel* popup = facets().nextEpisodePopup) popup->loadTriggerPercent();
  facets().input->loadArrowSeekSeconds();
  if (qualityLadder_) detach(qualityLadder_->loadPreference(), "Player");
  facets().qualitySwitch->loadVariants();
  // The slot check, not awaited.
  detach(checkConcurrencyAndPlayNow(), "Player");
  // Progress tracking, skip segments and the metadata of the pause overlay.
  progress_->startProgressTracking();
  if (PlayerSkipSegmentControl* skip = facets().skipSegments) skip->load();
  facets().pauseInfo->loadMetadata();
}

// The slot check goes to `withPlaybackChange` as an action instead of being called directly. If
// the screen is gone when the action runs, it ends without opening anything.
QCoro::Task<void> PlayerScreenState::checkConcurrencyAndPlayNow() {
  QPointer<PlayerScreenState> self(this);
  std::function<QCoro::Task<void>()> action = [self]() -> QCoro::Task<void> {
    if (!self) co_return;
    auto checking = self->slotCheck_->checkConcurrencyAndPlayNow();
    co_await std::move(checking);
  };
  auto running = withPlaybackChange(std::move(action));
  co_await std::move(running);
}

// `liveIdentity_` is made for live content only, so on-demand playback returns none without
// waiting.
QCoro::Task<std::optional<LivePlaybackIdentity>> PlayerScreenState::readLivePlaybackIdentity() {
  if (!liveIdentity_) co_return std::nullopt;
  auto reading = liveIdentity_->readLivePlaybackIdentity();
  co_return co_await std::move(reading);
}

bool PlayerScreenState::vodPlaybackFailed() const { return events_->vodPlaybackFailed(); }

// A terminal error hides the ring even while the engine buffers, and so does playback that has not
// started yet. `liveRecovery_` is null on demand, leaving the engine's buffering as the one cause
// there.
bool PlayerScreenState::bufferingShown() const {
  const bool recovering = liveRecovery_ && liveRecovery_->recovering();
  return hasStartedPlayback() && !terminalErrorShown() && (isBuffering() || recovering);
}

// A size the engine has not reported yet reads as 0, and the same goes for the height.
int PlayerScreenState::videoWidth() const { return events_->videoWidth().value_or(0); }

int PlayerScreenState::videoHeight() const { return events_->videoHeight().value_or(0); }

QString PlayerScreenState::terminalErrorTitle() const {
  return AppLocalizations::instance().playerPlaybackStopped();
}

// Empty without an error code. The HTTP 520 reason is given only when the address that failed that
// way is the one now active, so a failure of an earlier stream does not label this one. The code
// follows after a blank line.
QString PlayerScreenState::terminalErrorMessage() const {
  if (!terminalErrorCode()) return {};
  const AppLocalizations& l = AppLocalizations::instance();
  const QString reason = error520Url() && *error520Url() == activeStreamUrl()
                             ? l.sourceHttp520()
                             : l.playerPlaybackFailed();
  return reason + "\n\n" + l.playerErrorCode(QString::fromStdString(*terminalErrorCode()));
}

QString PlayerScreenState::retryLabel() const { return AppLocalizations::instance().retry(); }

QString PlayerScreenState::exitLabel() const {
  return AppLocalizations::instance().playerErrorExit();
}

QStringList PlayerScreenState::mediaInfo() const { return events_->mediaInfoLabels(); }

// Until `start` has made the engine, the style comes from the session; from then on the engine's
// own style counts.
SubtitleViewConfiguration PlayerScreenState::subtitleView() const {
  return SubtitleViewConfiguration::fromStyle(player_ ? player_->subtitleStyle() : subtitleStyle());
}

bool PlayerScreenState::closeTransitionStarted() const {
  return lifecycle_->closeTransitionStarted();
}

void PlayerScreenState::closeTransitionFinished() { lifecycle_->closeTransitionFinished(); }

// Does nothing for content without episodes. Whether the current episode is near its end is read
// at the moment of the press and handed to the switch.
void PlayerScreenState::playNextEpisode() {
  if (!episodeSwitch_) return;
  episodeSwitch_->startNavigation(progress_->isNearCompletion(),
                                  PlayerEpisodeSwitch::Trigger::nextControl);
}

// Timeshift exists for live content only; on demand this does nothing.
void PlayerScreenState::returnToLive() {
  if (PlayerTimeshift* timeshift = facets().timeshift) timeshift->backToLive();
}

// Needs no null test, as the tracks facet is made for every content kind.
void PlayerScreenState::openAudioAndSubtitles() {
  detach(facets().tracks->showAudioAndSubtitlePicker(), "Player");
}

void PlayerScreenState::toggleSwipeChannelRow() {
  if (PlayerChannelOverlays* overlays = facets().channelOverlays) overlays->toggleSwipeChannelRow();
}

// Takes the same path as the presentation's `back` callback, so both behave alike.
void PlayerScreenState::back() { lifecycle_->handlePlayerBack(); }

void PlayerScreenState::retry() { detach(lifecycle_->retryFromTerminalPlaybackError(), "Player"); }

void PlayerScreenState::exitPlayer() { detach(lifecycle_->exit(), "Player"); }

// Without a presentation there is nothing to close, so the screen runs its own exit, just as
// `exitPlayer` does.
void PlayerScreenState::closePlayer() {
  if (services().presentation) {
    detach(services().presentation->close(), "Player");
  } else {
    detach(lifecycle_->exit(), "Player");
  }
}

void PlayerScreenState::leave() { detach(lifecycle_->leavePlayer(), "Player"); }

}  // namespace ombrix
