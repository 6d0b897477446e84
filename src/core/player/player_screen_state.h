#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "core/player/buffer_plan.h"
#include "core/player/external_use_dialog_model.h"
#include "core/player/live_playback_identity.h"
#include "core/player/live_player_services.h"
#include "core/player/playback_subtitles.h"
#include "core/player/player_config.h"
#include "core/player/player_quality_services.h"
#include "core/player/player_screen.h"
#include "core/player/player_series_services.h"
#include "core/player/player_timeshift.h"
#include "core/player/stream_blocked_dialog_model.h"
#include "core/player/subtitle_style.h"
#include "core/player/subtitle_view_configuration.h"
#include "core/player/unified_tracks.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "data/local/tables/local_channels.h"
#include "models/channel_progress.h"
#include "models/m3u/m3u_playback.h"
#include "models/watch_progress_report.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

class PersistentPlayerPresentation;
class PlayerBufferSupervisor;
class PlayerLiveIdentity;
class PlayerLiveOverlayGuide;
class PlayerLiveRecovery;
class PlayerLiveZapping;
class PlatformSettings;
class PlayerControls;
class PlayerInput;
class PlayerPanels;
class PlayerOpening;
class PlayerLifecycle;
class PlayerEngineEvents;
class PlayerProgress;
class PlayerSeek;
class PlayerSlotCheck;
class PlayerEpisodeSwitch;
class PlayerEpisodeCatalog;
class NextEpisodePopupModel;
class PlayerSkipSegmentControl;
class PlayerRatingPrompt;
class PauseInfoOverlayModel;
class StreamConcurrencyService;
class UnifiedPlayer;
class OpenSubtitlesSheetModel;
struct OpenSubtitlesSheetRequest;
class PlayerTracks;
class PlayerTracksPanel;
class PlayerSleepTimer;
class PlayerQualityLadder;
class PlayerQualitySwitch;
class PlayerAddonStreams;
class PlayerChannelOverlays;
class PlayerStatistics;

// What a player screen reads and calls outside itself. Every member but
// `createPlayer` and `presentation` may be left empty: it then reads as "no
// value" (no stored preference, no local row, no options) or does nothing.
struct PlayerScreenServices {
  Clock* clock = nullptr;  // empty: the system clock
  std::function<std::shared_ptr<UnifiedPlayer>()> createPlayer;
  PersistentPlayerPresentation* presentation = nullptr;
  // Releases the stream slot held for this device (completes at once when
  // none is held).
  std::function<QCoro::Task<void>()> releaseStreamSlot;
  // The stored buffer level name for live or on-demand playback.
  std::function<QCoro::Task<std::optional<std::string>>(bool isLive)> bufferLevel;
  std::function<QCoro::Task<std::optional<std::string>>()> subtitleStyle;
  std::function<QCoro::Task<bool>()> miniPlayerEnabled;
  std::function<QCoro::Task<std::optional<LocalChannel>>(std::string channelId)> findChannel;
  // The stored per-stream options of one source.
  std::function<QCoro::Task<M3uPlaybackOptionsMap>(std::string sourceId)> playbackOptionsForSource;
  // Shows a short message, replacing the one shown.
  std::function<void(const QString& message, Millis duration)> showMessage;
  // Tells the application whether a player is active.
  std::function<void(bool active)> setPlayerActive;
  // One debug line (already free of addresses).
  std::function<void(const std::string& line)> log;

  // ---- Controls and input ----
  // The stored arrow-key seek step in seconds (empty: 10).
  std::function<QCoro::Task<int>()> arrowSeekSeconds;
  // Enters (true) or leaves native full screen; fails when the window
  // refuses. Empty: the window the view binds (PlayerControls.window).
  std::function<QCoro::Task<void>(bool fullscreen)> setFullscreen;
  // Accessible navigation and reduced motion (none: the application's).
  PlatformSettings* platformSettings = nullptr;

  // ---- The stream slot check (none: playback opens without a slot) ----
  std::shared_ptr<StreamConcurrencyService> streamSlots;
  // The current profile's id, waiting for it to load (none without one).
  std::function<QCoro::Task<std::optional<std::string>>()> currentProfileId;
  std::function<QCoro::Task<std::string>()> deviceName;
  // Whether the external-use probe is on.
  std::function<QCoro::Task<bool>()> externalUseDetection;
  std::function<QCoro::Task<std::optional<XtreamCredentials>>(std::string sourceId)>
      xtreamCredentials;
  // The watch history's identity body of a title.
  std::function<QCoro::Task<nlohmann::json>(std::string channelId)> nativePlayerIdentity;
  // Copies of a film or episode on other sources ({"channel_id",
  // "source_id", "stream_url"}), from its history identity.
  std::function<QCoro::Task<std::vector<nlohmann::json>>(nlohmann::json identity)> vodAlternatives;
  std::function<QCoro::Task<std::optional<std::string>>(std::string sourceId)> sourceName;

  // ---- Watch history ----
  std::function<QCoro::Task<void>(WatchProgressReport report)> updateProgress;
  // The saved progress of a title (fails when it cannot be read).
  std::function<QCoro::Task<ChannelProgress>(std::string channelId)> channelProgress;
  std::function<int64_t()> profileSelectionEpoch;
  // The current profile's id as loaded now (none while it loads).
  std::function<std::optional<std::string>()> presentProfileId;
  // Makes the history views of a title reload.
  std::function<void(const std::string& channelId)> invalidateHistory;

  // ---- Live television ----
  LivePlayerServices live;
  // ---- Series: episode switch, browser, skip segments, rating, pause ----
  PlayerSeriesServices series;
  // ---- Tracks and tools ----
  // The add-on subtitles of the played item (empty: none).
  std::function<QCoro::Task<std::vector<StremioSubtitle>>(PlaybackSubtitleRequest request)>
      addonSubtitles;
  // Makes the subtitle packs sheet for a title (empty: no sheet).
  std::function<std::unique_ptr<OpenSubtitlesSheetModel>(OpenSubtitlesSheetRequest request)>
      openSubtitlesSheet;
  // A message with a glyph in front (empty: showMessage).
  std::function<void(const QString& message, Millis duration, const QString& icon)> showIconMessage;
  // Pops every route above the player.
  std::function<void()> popRoutesAbovePlayer;
  // ---- Quality and versions ----
  PlayerQualityServices quality;
};

// Why playback stopped for good.
namespace terminal_error {
inline constexpr const char* kVodPlaybackError = "vod-playback-error";
inline constexpr const char* kLiveRecoveryLoop = "live-recovery-loop";
inline constexpr const char* kManualRetryFailed = "manual-retry-failed";
}  // namespace terminal_error

// One player screen: the item it plays, its engine, and the facets that open
// playback (PlayerOpening), follow the engine (PlayerEngineEvents) and end it
// (PlayerLifecycle). The other facets (episodes, live zapping and recovery,
// quality, tracks, overlays) are reached through the hook operations near
// the end of this class.
//
// Stale work is dropped, never cancelled: every wait is followed by a check
// that the screen is alive (not disposed, not closing) and that the
// generation it captured is current.
//
// Thread affinity: the UI thread. The presentation owns it as its entry;
// its destructor is the screen's dispose.
class PlayerScreenState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the player route")
  Q_PROPERTY(QObject* engine READ engineObject CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool hasStartedPlayback READ hasStartedPlayback NOTIFY changed)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
  Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
  Q_PROPERTY(bool terminalErrorShown READ terminalErrorShown NOTIFY changed)
  Q_PROPERTY(QString terminalErrorTitle READ terminalErrorTitle NOTIFY changed)
  Q_PROPERTY(QString terminalErrorMessage READ terminalErrorMessage NOTIFY changed)
  Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
  Q_PROPERTY(QString exitLabel READ exitLabel CONSTANT)
  Q_PROPERTY(QStringList mediaInfo READ mediaInfo NOTIFY changed)
  Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
  Q_PROPERTY(
      ombrix::SubtitleViewConfiguration subtitleView READ subtitleView NOTIFY subtitleViewChanged)
  Q_PROPERTY(bool closeTransitionStarted READ closeTransitionStarted NOTIFY changed)
  Q_PROPERTY(
      ombrix::StreamBlockedDialogModel* streamBlockedDialog READ streamBlockedDialog CONSTANT)
  Q_PROPERTY(ombrix::ExternalUseDialogModel* externalUseDialog READ externalUseDialog CONSTANT)
  Q_PROPERTY(ombrix::PlayerControls* controls READ controls CONSTANT)
  Q_PROPERTY(ombrix::PlayerInput* input READ input CONSTANT)
  Q_PROPERTY(ombrix::PlayerPanels* panels READ panels CONSTANT)
  Q_MOC_INCLUDE("core/player/next_episode_popup_model.h")
  Q_MOC_INCLUDE("core/player/pause_info_overlay_model.h")
  Q_MOC_INCLUDE("core/player/player_episode_catalog.h")
  Q_MOC_INCLUDE("core/player/player_skip_segment_control.h")
  Q_PROPERTY(ombrix::NextEpisodePopupModel* nextEpisodePopup READ nextEpisodePopup CONSTANT)
  Q_PROPERTY(ombrix::PlayerSkipSegmentControl* skipSegments READ skipSegmentControl CONSTANT)
  Q_PROPERTY(ombrix::PlayerEpisodeCatalog* episodeBrowser READ episodeBrowser CONSTANT)
  Q_PROPERTY(ombrix::PauseInfoOverlayModel* pauseInfo READ pauseInfo CONSTANT)
  Q_MOC_INCLUDE("core/player/player_tracks.h")
  Q_MOC_INCLUDE("core/player/player_sleep_timer.h")
  Q_PROPERTY(ombrix::PlayerTracks* tracks READ tracks CONSTANT)
  Q_PROPERTY(ombrix::PlayerSleepTimer* sleepTimer READ sleepTimer CONSTANT)
  Q_PROPERTY(ombrix::PlayerTimeshift* timeshift READ timeshift CONSTANT)
  Q_MOC_INCLUDE("core/player/player_quality_switch.h")
  Q_MOC_INCLUDE("core/player/player_addon_streams.h")
  Q_PROPERTY(ombrix::PlayerQualitySwitch* quality READ qualitySwitch CONSTANT)
  Q_PROPERTY(ombrix::PlayerAddonStreams* addonStreams READ addonStreams CONSTANT)
  Q_MOC_INCLUDE("core/player/player_channel_overlays.h")
  Q_PROPERTY(ombrix::PlayerChannelOverlays* channelOverlays READ channelOverlays CONSTANT)
  Q_MOC_INCLUDE("core/player/player_statistics.h")
  Q_PROPERTY(ombrix::PlayerStatistics* statistics READ statistics CONSTANT)
  Q_PROPERTY(int videoWidth READ videoWidth NOTIFY changed)
  Q_PROPERTY(int videoHeight READ videoHeight NOTIFY changed)

 public:
  static constexpr Millis kVodErrorGrace{4000};
  static constexpr Millis kMediaInfoDebounce{200};
  static constexpr Millis kError520Notice{6000};
  static constexpr Millis kLiveErrorRecoveryDelay{300};

  PlayerScreenState(PlayerScreen screen, PlayerScreenServices services, QObject* parent = nullptr);
  ~PlayerScreenState() override;

  // ---- Start-up ----
  // Registers with the presentation and the engine, then starts playback
  // (not awaited). Call once, after construction.
  void start();

  // ---- Read by views and tests ----
  const PlayerScreen& screen() const { return screen_; }
  const PlayerContent& content() const { return content_; }
  UnifiedPlayer* engine() const { return player_.get(); }
  QObject* engineObject() const;
  QString title() const { return QString::fromStdString(content_.title); }
  bool hasStartedPlayback() const { return hasStartedPlayback_; }
  bool isPlaying() const { return isPlaying_; }
  bool isBuffering() const { return isBuffering_; }
  bool isClosing() const { return closing_; }
  bool isDisposed() const { return disposed_; }
  bool alive() const { return !closing_ && !disposed_; }
  bool terminalErrorShown() const { return terminalErrorCode_.has_value(); }
  const std::optional<std::string>& terminalErrorCode() const { return terminalErrorCode_; }
  QString terminalErrorTitle() const;
  QString terminalErrorMessage() const;
  QString retryLabel() const;
  QString exitLabel() const;
  QStringList mediaInfo() const;
  QString subtitleText() const { return subtitleText_; }
  SubtitleViewConfiguration subtitleView() const;
  bool closeTransitionStarted() const;
  bool vodPlaybackFailed() const { return vodPlaybackFailed_; }
  const std::optional<std::string>& error520Url() const { return error520Url_; }
  uint64_t openGeneration() const { return openGeneration_; }
  uint64_t contentGeneration() const { return contentGeneration_; }
  const BufferPlan& bufferPlan() const { return bufferPlan_; }
  const SubtitleStyle& subtitleStyle() const { return subtitleStyle_; }

  // The URL every open, save and retry uses.
  std::string activeStreamUrl() const;
  // The headers before the local row, options and pipe headers.
  StreamHeaders streamHeaders() const;
  // The live item on screen; none for on-demand playback.
  QCoro::Task<std::optional<LivePlaybackIdentity>> readLivePlaybackIdentity();

  PlayerOpening& opening() { return *opening_; }
  PlayerLifecycle& lifecycle() { return *lifecycle_; }
  PlayerEngineEvents& events() { return *events_; }
  PlayerProgress& progress() { return *progress_; }
  PlayerSeek& seek() { return *seek_; }
  PlayerControls* controls() const { return controls_; }
  PlayerInput* input() const { return input_; }
  PlayerPanels* panels() const { return panels_; }
  PlayerLiveZapping& liveZapping() { return *liveZapping_; }
  PlayerLiveRecovery& liveRecovery() { return *liveRecovery_; }
  PlayerLiveIdentity& liveIdentity() { return *liveIdentity_; }
  PlayerLiveOverlayGuide& liveOverlayGuide() { return *liveOverlayGuide_; }
  PlayerBufferSupervisor& bufferSupervisor() { return *bufferSupervisor_; }
  size_t liveChannelIndex() const { return liveChannelIndex_; }
  const std::vector<Channel>& liveChannels() const { return liveChannels_; }
  PlayerEpisodeSwitch& episodeSwitch() { return *episodeSwitch_; }
  PlayerRatingPrompt& ratingPrompt() { return *ratingPrompt_; }
  NextEpisodePopupModel* nextEpisodePopup() const { return nextEpisodePopup_; }
  PlayerSkipSegmentControl* skipSegmentControl() const { return skipSegmentControl_; }
  PlayerEpisodeCatalog* episodeBrowser() const { return episodeBrowser_; }
  PauseInfoOverlayModel* pauseInfo() const { return pauseInfo_; }
  PlayerTracks* tracks() const { return tracks_; }
  PlayerSleepTimer* sleepTimer() const { return sleepTimer_; }
  PlayerTimeshift* timeshift() const { return timeshift_; }
  PlayerQualityLadder& qualityLadder() { return *qualityLadder_; }
  PlayerQualitySwitch* qualitySwitch() const { return qualitySwitch_; }
  PlayerAddonStreams* addonStreams() const { return addonStreams_; }
  PlayerChannelOverlays* channelOverlays() const { return channelOverlays_; }
  PlayerStatistics* statistics() const { return statistics_; }
  Duration duration() const { return duration_; }
  int videoWidth() const;
  int videoHeight() const;
  StreamBlockedDialogModel* streamBlockedDialog() const { return streamBlockedDialog_; }
  ExternalUseDialogModel* externalUseDialog() const { return externalUseDialog_; }
  Duration position() const { return position_; }
  const std::optional<std::string>& activeChannelId() const { return activeChannelId_; }
  const std::optional<std::string>& activeSourceName() const { return activeSourceName_; }

  // ---- View actions ----
  Q_INVOKABLE void back();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void exitPlayer();
  Q_INVOKABLE void leave();
  // The mini player's close button: the presentation closes.
  Q_INVOKABLE void closePlayer();
  // The close animation has ended.
  Q_INVOKABLE void closeTransitionFinished();
  // The pills of the controls: next episode, back to live, audio and subtitles, channel row.
  Q_INVOKABLE void playNextEpisode();
  Q_INVOKABLE void returnToLive() { _returnToLive(); }
  Q_INVOKABLE void openAudioAndSubtitles() { _openAudioAndSubtitles(); }
  Q_INVOKABLE void toggleSwipeChannelRow() { _toggleSwipeChannelRow(); }

 signals:
  void changed();
  void subtitleTextChanged();
  void subtitleViewChanged();

 private:
  friend class PlayerOpening;
  friend class PlayerLifecycle;
  friend class PlayerEngineEvents;
  friend class PlayerProgress;
  friend class PlayerSeek;
  friend class PlayerSlotCheck;
  friend class PlayerControls;
  friend class PlayerInput;
  friend class PlayerPanels;
  friend class PlayerLiveZapping;
  friend class PlayerLiveRecovery;
  friend class PlayerLiveIdentity;
  friend class PlayerLiveOverlayGuide;
  friend class PlayerBufferSupervisor;
  friend class PlayerEpisodeSwitch;
  friend class PlayerEpisodeCatalog;
  friend class NextEpisodePopupModel;
  friend class PlayerSkipSegmentControl;
  friend class PlayerRatingPrompt;
  friend class PauseInfoOverlayModel;
  friend class PlayerTracks;
  friend class PlayerTracksPanel;
  friend class PlayerSleepTimer;
  friend class PlayerTimeshift;
  friend class PlayerQualityLadder;
  friend class PlayerQualitySwitch;
  friend class PlayerAddonStreams;
  friend class PlayerChannelOverlays;
  friend class PlayerStatistics;

  void refresh() { emit changed(); }
  void debug(const std::string& line) const;
  void message(const QString& text, Millis duration) const;
  Clock& clock() const;

  // ---- Progress, seeking and the slot check ----
  void _saveProgress(bool force);
  QCoro::Task<void> _saveProgressAndWait(bool force);
  bool _hasReachedPlaybackEnd() const;
  Duration _effectivePosition() const;
  Duration _effectiveDuration() const;
  bool _isSeeking() const;
  void _startProgressTracking();
  QCoro::Task<void> _checkConcurrencyAndPlayNow();

  // ---- Hooks into the facets (each forwards to the facet that owns it) ----
  QCoro::Task<void> _markCurrentEpisodeWatched();
  void _publishNextSeriesEpisode();
  void _cancelLiveRecoveryTimers();
  void _resetLiveRecoveryState();
  void _resetSourceFallbackState();
  void _resetQualityLadder();
  void _scheduleLivePlaybackRecovery(const std::string& reason,
                                     std::optional<Millis> delay = std::nullopt);
  bool _livePausedByUser() const;
  bool _liveRestartRunning() const;
  QCoro::Task<bool> _tryFallbackToNextSource();
  // The live open sequence and the live position and playing reports.
  void _liveOpening(const std::optional<std::string>& liveUrl);
  void _liveOpened(bool isLiveUrl);
  void _onLivePosition(Duration position);
  void _onLivePlaybackStarted();
  void _initBufferSupervision();
  void _applyTrackPreferences();
  // Another stream replaces the current one: the track choices apply again.
  void _resetTrackPreferenceFlags();
  void _startHideTimer();
  void _cancelHideTimer();
  void _cancelTouchGestures();
  void _cancelTvRemoteSeek();
  void _resetAutoBufferEvidence();
  void _onBufferingChanged(bool buffering);
  bool _isReloadingEpisode() const;
  bool _isSwitchingEpisode() const;
  bool _isEpisodeBrowserOpen() const;
  void _checkSleepTimerEndOfContent();
  bool _sleepTimerStopsAtEndOfContent() const;
  bool _statisticsOverlayShown() const;
  // The quality label of the copy that plays (none until a switch names it).
  std::optional<std::string> _activeQualityLabel() const;
  void _checkAutoPlayNext();
  void _checkSkipSegments();
  bool _closeSwipeRowOrChannelList();
  bool _dismissSkipSegmentOffer();
  QCoro::Task<void> _prepareRatingPrompt();
  void _loadAddonSubtitles();
  void _showCursor();
  void _loadSkipSegments();
  void _loadNextEpisodeTriggerPercent();
  void _loadArrowSeekSeconds();
  // The options entries of the series facets (the episode browser).
  void addSeriesPlayerOptions();
  // Controls and input (hooks of the live list, timeshift, skip segments,
  // the next episode, the overlay guide and the pickers).
  bool _showChannelList() const;
  bool _showSwipeChannelRow() const;
  void _closeSwipeChannelRow();
  void _toggleChannelList();
  void _toggleSwipeChannelRow();
  void _handleLiveNumberPadDigit(int digit);
  void _switchToChannel(size_t index);
  bool _hasActiveSkipSegment() const;
  void _skipActiveSegment();
  bool _nextEpisodePopupVisible() const;
  void _playNextEpisode(bool markCurrentEpisodeCompleted);
  void _refreshOverlayEpg();
  // Timeshift (PlayerTimeshift).
  bool _timeshiftCapable() const;
  bool _timeshiftActive() const;
  void _timeshiftSeekRelative(int seconds, bool arrowSeekDisplay);
  void _enterTimeshiftAtProgrammeStart();
  void _returnToLive();
  std::string _currentLiveProgramTitle() const;
  void _loadLiveTimeshiftCredentials();
  // The list's per-stream playback options (catch-up templates) merged in.
  QCoro::Task<void> _hydrateLivePlaybackOptions();
  // The shown channel with fresh guide data, when the overlay guide has one.
  const Channel* _overlayEpgChannel() const;
  void _setLivePausedByUser(bool paused);
  void _openAudioAndSubtitles();
  // The quality picker over a channel's versions, and the live variant
  // switch (PlayerQualitySwitch).
  QCoro::Task<std::optional<QualityVariant>> _showPlayerQualityPicker(
      QString title, std::vector<QualityVariant> variants, std::vector<std::string> priorityOrder);
  QCoro::Task<void> _switchLiveQualityVariant(QualityVariant variant);

  // ---- Core fields ----
  PlayerScreen screen_;
  PlayerScreenServices services_;
  PlayerContent content_;
  uint64_t contentGeneration_ = 0;
  uint64_t openGeneration_ = 0;
  std::set<std::shared_ptr<SharedCompletion>> pendingPlaybackChanges_;
  bool disposed_ = false;
  bool closing_ = false;
  std::shared_ptr<UnifiedPlayer> player_;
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
  std::vector<QMetaObject::Connection> engineSubscriptions_;
  Duration position_{0};
  Duration duration_{0};
  bool isPlaying_ = false;
  bool hasStartedPlayback_ = false;
  bool isBuffering_ = false;
  std::vector<UnifiedAudioTrack> audioTracks_;
  std::vector<UnifiedSubtitleTrack> subtitleTracks_;
  std::optional<std::string> terminalErrorCode_;
  std::optional<std::string> error520Url_;
  bool vodPlaybackFailed_ = false;
  std::unique_ptr<ClockTimer> vodErrorTimer_;
  bool playerActivityRegistered_ = false;
  std::map<std::string, std::shared_ptr<M3uPlaybackOptionsMap>> m3uOptionsBySource_;
  std::vector<Channel> liveChannels_;
  size_t liveChannelIndex_ = 0;
  QString subtitleText_;
  bool isFullscreen_ = false;
  bool appActive_ = true;
  bool controlsVisible_ = false;
  // The presentation was told of this screen (its callbacks are ours).
  bool presentationInstalled_ = false;
  QMetaObject::Connection presentationSubscription_;

  std::unique_ptr<PlayerOpening> opening_;
  std::unique_ptr<PlayerLifecycle> lifecycle_;
  std::unique_ptr<PlayerEngineEvents> events_;
  std::unique_ptr<PlayerProgress> progress_;
  std::unique_ptr<PlayerSeek> seek_;
  std::unique_ptr<PlayerSlotCheck> slotCheck_;
  StreamBlockedDialogModel* streamBlockedDialog_;  // child
  ExternalUseDialogModel* externalUseDialog_;      // child
  PlayerControls* controls_;                       // child
  PlayerInput* input_;                             // child
  PlayerPanels* panels_;                           // child
  std::unique_ptr<PlayerLiveRecovery> liveRecovery_;
  std::unique_ptr<PlayerBufferSupervisor> bufferSupervisor_;
  std::unique_ptr<PlayerLiveZapping> liveZapping_;
  std::unique_ptr<PlayerLiveIdentity> liveIdentity_;
  std::unique_ptr<PlayerLiveOverlayGuide> liveOverlayGuide_;
  std::unique_ptr<PlayerEpisodeSwitch> episodeSwitch_;
  std::unique_ptr<PlayerRatingPrompt> ratingPrompt_;
  NextEpisodePopupModel* nextEpisodePopup_;       // child
  PlayerSkipSegmentControl* skipSegmentControl_;  // child
  PlayerEpisodeCatalog* episodeBrowser_;          // child
  PauseInfoOverlayModel* pauseInfo_;              // child
  PlayerTracks* tracks_;                          // child
  PlayerSleepTimer* sleepTimer_;                  // child
  std::unique_ptr<PlayerQualityLadder> qualityLadder_;
  PlayerQualitySwitch* qualitySwitch_;  // child
  PlayerAddonStreams* addonStreams_;    // child

  PlayerChannelOverlays* channelOverlays_;  // child

  PlayerStatistics* statistics_;  // child

  // A child, made after every other facet.
  PlayerTimeshift* timeshift_ = new PlayerTimeshift(*this);
};

}  // namespace ombrix
