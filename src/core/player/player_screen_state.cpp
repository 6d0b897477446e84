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
#include "core/player/player_statistics.h"
#include "core/player/player_tracks.h"
#include "core/player/unified_player.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Runs `fn` once the current event (and the frame it belongs to) is done,
// unless `owner` went away meanwhile.
void runAfterFrame(QObject* owner, std::function<void()> fn) {
  QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

PlayerScreenState::PlayerScreenState(PlayerScreen screen, PlayerScreenServices services,
                                     QObject* parent)
    : QObject(parent),
      screen_(std::move(screen)),
      services_(std::move(services)),
      content_(PlayerContent::fromScreen(screen_)),
      bufferPlan_(BufferPlan{.adaptive = false, .cacheSecs = 30}),
      opening_(std::make_unique<PlayerOpening>(*this)),
      lifecycle_(std::make_unique<PlayerLifecycle>(*this)),
      events_(std::make_unique<PlayerEngineEvents>(*this)),
      progress_(std::make_unique<PlayerProgress>(*this)),
      seek_(std::make_unique<PlayerSeek>(*this)),
      slotCheck_(std::make_unique<PlayerSlotCheck>(*this)),
      streamBlockedDialog_(new StreamBlockedDialogModel(this)),
      externalUseDialog_(new ExternalUseDialogModel(this)),
      controls_(new PlayerControls(*this)),
      input_(new PlayerInput(*this)),
      panels_(new PlayerPanels(*this)),
      liveRecovery_(std::make_unique<PlayerLiveRecovery>(*this)),
      bufferSupervisor_(std::make_unique<PlayerBufferSupervisor>(*this)),
      liveZapping_(std::make_unique<PlayerLiveZapping>(*this)),
      liveIdentity_(std::make_unique<PlayerLiveIdentity>(*this)),
      liveOverlayGuide_(std::make_unique<PlayerLiveOverlayGuide>(*this)),
      episodeSwitch_(std::make_unique<PlayerEpisodeSwitch>(*this)),
      ratingPrompt_(std::make_unique<PlayerRatingPrompt>(*this)),
      nextEpisodePopup_(new NextEpisodePopupModel(*this)),
      skipSegmentControl_(new PlayerSkipSegmentControl(*this)),
      episodeBrowser_(new PlayerEpisodeCatalog(*this)),
      pauseInfo_(new PauseInfoOverlayModel(*this)),
      tracks_(new PlayerTracks(*this)),
      sleepTimer_(new PlayerSleepTimer(*this)),
      qualityLadder_(std::make_unique<PlayerQualityLadder>(*this)),
      qualitySwitch_(new PlayerQualitySwitch(*this)),
      addonStreams_(new PlayerAddonStreams(*this)),
      channelOverlays_(new PlayerChannelOverlays(*this)),
      statistics_(new PlayerStatistics(*this)) {
  addSeriesPlayerOptions();
}

PlayerScreenState::~PlayerScreenState() {
  lifecycle_->dispose();
  channelOverlays_->cancelTimers();
}

Clock& PlayerScreenState::clock() const {
  return services_.clock ? *services_.clock : Clock::system();
}

void PlayerScreenState::debug(const std::string& line) const {
  if (services_.log) services_.log(line);
}

void PlayerScreenState::message(const QString& text, Millis duration) const {
  if (services_.showMessage) services_.showMessage(text, duration);
}

QObject* PlayerScreenState::engineObject() const { return player_.get(); }

void PlayerScreenState::start() {
  // The content (set in the constructor) and the add-on entry.
  stremioLiveInstallationId_ = screen_.stremioLiveInstallationId;
  // The profile selection the history writes belong to.
  progress_->captureProfileEpoch();
  // The presentation's callbacks.
  if (PersistentPlayerPresentation* presentation = services_.presentation) {
    QPointer<PlayerScreenState> self(this);
    PersistentPlayerPresentation::Callbacks callbacks;
    callbacks.exit = [self](bool allowReviewPrompt, bool animate) -> QCoro::Task<void> {
      if (!self) co_return;
      auto exiting = self->lifecycle_->exit(allowReviewPrompt, animate);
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
    callbacks.restore = []() -> QCoro::Task<void> { co_return; };
    presentation->installCallbacks(std::move(callbacks));
    presentationSubscription_ = connect(presentation, &PersistentPlayerPresentation::changed, this,
                                        [this] { lifecycle_->onPersistentPresentationChanged(); });
  }
  // Start minimised when asked and the mini player is on.
  if (screen_.startMinimized) {
    QPointer<PlayerScreenState> self(this);
    runAfterFrame(this, [self] {
      if (!self) return;
      auto run = [](QPointer<PlayerScreenState> self) -> QCoro::Task<void> {
        bool enabled = true;
        if (self->services_.miniPlayerEnabled) {
          auto reading = self->services_.miniPlayerEnabled();
          enabled = co_await std::move(reading);
        }
        if (!self || !enabled || !self->services_.presentation) co_return;
        auto minimizing = self->services_.presentation->minimize();
        co_await std::move(minimizing);
      };
      detach(run(self), "Player");
    });
  }
  // The application learns that a player is active.
  runAfterFrame(this, [this] {
    if (services_.setPlayerActive) services_.setPlayerActive(true);
    playerActivityRegistered_ = true;
  });
  // The channel shown and the live list (an empty list plays as a
  // request without one).
  activeChannelId_ = content_.channelId;
  if (screen_.hasLiveList()) {
    liveChannels_ = *screen_.liveChannels;
    const int64_t last = static_cast<int64_t>(liveChannels_.size()) - 1;
    liveChannelIndex_ =
        static_cast<size_t>(std::clamp<int64_t>(screen_.liveInitialIndex.value_or(0), 0, last));
  }
  // The overlay guide of a live list.
  liveOverlayGuide_->start();
  // Add-on subtitles of the content; the cursor shows.
  _loadAddonSubtitles();
  _showCursor();
  // The engine.
  player_ = services_.createPlayer();
  // The engine's streams.
  events_->subscribe();
  events_->subscribeMediaInfo();
  // The stored preferences: next-episode trigger, arrow seek step, quality; the versions
  // of the content.
  _loadNextEpisodeTriggerPercent();
  _loadArrowSeekSeconds();
  detach(qualityLadder_->loadPreference(), "Player");
  qualitySwitch_->loadVariants();
  // The slot check, not awaited.
  detach(_checkConcurrencyAndPlayNow(), "Player");
  // Progress tracking, skip segments and the metadata of the pause overlay.
  _startProgressTracking();
  _loadSkipSegments();
  pauseInfo_->loadMetadata();
}

QCoro::Task<void> PlayerScreenState::_checkConcurrencyAndPlayNow() {
  QPointer<PlayerScreenState> self(this);
  std::function<QCoro::Task<void>()> action = [self]() -> QCoro::Task<void> {
    if (!self) co_return;
    auto checking = self->slotCheck_->checkConcurrencyAndPlayNow();
    co_await std::move(checking);
  };
  auto running = opening_->withPlaybackChange(std::move(action));
  co_await std::move(running);
}

void PlayerScreenState::_saveProgress(bool force) {
  detach(progress_->saveProgress(force), "Player");
}

QCoro::Task<void> PlayerScreenState::_saveProgressAndWait(bool force) {
  auto saving = progress_->saveProgress(force);
  co_await std::move(saving);
}

bool PlayerScreenState::_hasReachedPlaybackEnd() const {
  return progress_->hasReachedPlaybackEnd();
}

Duration PlayerScreenState::_effectivePosition() const { return progress_->effectivePosition(); }

Duration PlayerScreenState::_effectiveDuration() const { return progress_->effectiveDuration(); }

bool PlayerScreenState::_isSeeking() const { return seek_->isSeeking(); }

void PlayerScreenState::_startProgressTracking() { progress_->startProgressTracking(); }

void PlayerScreenState::_startHideTimer() { controls_->startHideTimer(); }

void PlayerScreenState::_cancelHideTimer() { controls_->cancelHideTimer(); }

void PlayerScreenState::_cancelTouchGestures() { input_->cancelTouchGestures(); }

void PlayerScreenState::_cancelTvRemoteSeek() { input_->cancelTvRemoteSeek(); }

void PlayerScreenState::_showCursor() { controls_->showCursor(); }

void PlayerScreenState::_loadArrowSeekSeconds() { input_->loadArrowSeekSeconds(); }

void PlayerScreenState::_applyTrackPreferences() {
  detach(tracks_->applyTrackPreferences(), "Player");
}

void PlayerScreenState::_resetTrackPreferenceFlags() { tracks_->resetPreferenceFlags(); }

void PlayerScreenState::_loadAddonSubtitles() { detach(tracks_->loadAddonSubtitles(), "Player"); }

void PlayerScreenState::_openAudioAndSubtitles() {
  detach(tracks_->showAudioAndSubtitlePicker(), "Player");
}

void PlayerScreenState::_checkSleepTimerEndOfContent() { sleepTimer_->checkEndOfContent(); }

bool PlayerScreenState::_sleepTimerStopsAtEndOfContent() const {
  return sleepTimer_->controller().endOfContentMode();
}

bool PlayerScreenState::_statisticsOverlayShown() const { return statistics_->shown(); }

int PlayerScreenState::videoWidth() const { return events_->videoWidth().value_or(0); }

int PlayerScreenState::videoHeight() const { return events_->videoHeight().value_or(0); }

std::string PlayerScreenState::activeStreamUrl() const {
  return activePlayerStreamUrl(resolvedLiveUrl_, streamUrlOverride_, content_);
}

StreamHeaders PlayerScreenState::streamHeaders() const {
  std::optional<std::map<std::string, std::string>> item = content_.streamHeaders;
  if (screen_.hasLiveList() && liveChannelIndex_ < liveChannels_.size()) {
    const Channel& channel = liveChannels_[liveChannelIndex_];
    if (channel.sourceId.starts_with("stremio-live:")) {
      item = addonLiveHeaders_;
    } else {
      item = channel.streamHeaders;
    }
  }
  return playerBaseHeaders(activeStreamUrl(), screen_.isLive, item);
}

QString PlayerScreenState::terminalErrorTitle() const {
  return AppLocalizations::instance().playerPlaybackStopped();
}

QString PlayerScreenState::terminalErrorMessage() const {
  if (!terminalErrorCode_) return {};
  const AppLocalizations& l = AppLocalizations::instance();
  const QString reason = error520Url_ && *error520Url_ == activeStreamUrl()
                             ? l.sourceHttp520()
                             : l.playerPlaybackFailed();
  return reason + "\n\n" + l.playerErrorCode(QString::fromStdString(*terminalErrorCode_));
}

QString PlayerScreenState::retryLabel() const { return AppLocalizations::instance().retry(); }

QString PlayerScreenState::exitLabel() const {
  return AppLocalizations::instance().playerErrorExit();
}

QStringList PlayerScreenState::mediaInfo() const {
  QStringList out;
  for (const auto& label : events_->mediaInfo()) out << QString::fromStdString(label);
  return out;
}

SubtitleViewConfiguration PlayerScreenState::subtitleView() const {
  return SubtitleViewConfiguration::fromStyle(player_ ? player_->subtitleStyle() : subtitleStyle_);
}

bool PlayerScreenState::closeTransitionStarted() const {
  return lifecycle_->closeTransitionStarted();
}

void PlayerScreenState::closeTransitionFinished() { lifecycle_->closeTransitionFinished(); }

void PlayerScreenState::playNextEpisode() { _playNextEpisode(progress_->isNearCompletion()); }

void PlayerScreenState::back() { lifecycle_->handlePlayerBack(); }

void PlayerScreenState::retry() { detach(lifecycle_->retryFromTerminalPlaybackError(), "Player"); }

void PlayerScreenState::exitPlayer() { detach(lifecycle_->exit(), "Player"); }

void PlayerScreenState::closePlayer() {
  if (services_.presentation) {
    detach(services_.presentation->close(), "Player");
  } else {
    detach(lifecycle_->exit(), "Player");
  }
}

void PlayerScreenState::leave() { detach(lifecycle_->leavePlayer(), "Player"); }

}  // namespace ombrix
