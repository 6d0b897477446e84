#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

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
#include "core/player/player_screen_services.h"
#include "core/player/player_series_services.h"
#include "core/player/player_session.h"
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

// One player screen: its core (PlayerSession) and the facets that own the
// rest, made once for the screen's content kind (PlayerFacets lists which
// facets a kind has; the others read as null). The views bind the screen's
// playback state and its facets, a missing facet showing nothing; tests
// reach a facet through its accessor.
//
// Thread affinity: the UI thread. The presentation owns it as its entry;
// its destructor is the screen's dispose.
class PlayerScreenState : public PlayerSession {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the player route")
  Q_PROPERTY(QObject* engine READ engineObject CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool hasStartedPlayback READ hasStartedPlayback NOTIFY changed)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
  Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
  // The buffering ring: once playback started, while the engine buffers or
  // a live stream is being brought back.
  Q_PROPERTY(bool bufferingShown READ bufferingShown NOTIFY changed)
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
  PlayerScreenState(PlayerScreen screen, PlayerScreenServices services, QObject* parent = nullptr);
  ~PlayerScreenState() override;

  // ---- Start-up ----
  // Registers with the presentation and the engine, then starts playback
  // (not awaited). Call once, after construction.
  void start();

  // ---- Read by views and tests ----
  QObject* engineObject() const;
  QString title() const { return QString::fromStdString(content().title); }
  QString terminalErrorTitle() const;
  QString terminalErrorMessage() const;
  QString retryLabel() const;
  QString exitLabel() const;
  QStringList mediaInfo() const;
  SubtitleViewConfiguration subtitleView() const;
  bool closeTransitionStarted() const;
  bool bufferingShown() const;
  bool vodPlaybackFailed() const;
  int videoWidth() const;
  int videoHeight() const;

  // The live item on screen; none for on-demand playback.
  QCoro::Task<std::optional<LivePlaybackIdentity>> readLivePlaybackIdentity();

  // ---- The facets ----
  PlayerOpening& opening() const { return *opening_; }
  PlayerLifecycle& lifecycle() const { return *lifecycle_; }
  PlayerEngineEvents& events() const { return *events_; }
  PlayerProgress& progress() const { return *progress_; }
  PlayerSeek& seek() const { return *seek_; }
  PlayerControls* controls() const { return facets().controls; }
  PlayerInput* input() const { return facets().input; }
  PlayerPanels* panels() const { return facets().panels; }
  PlayerSourceFallback& sourceFallback() const { return *sourceFallback_; }
  PlayerBufferSupervisor& bufferSupervisor() const { return *bufferSupervisor_; }
  PlayerVersions& versions() const { return *versions_; }
  PlayerQualitySwitch* qualitySwitch() const { return facets().qualitySwitch; }
  PlayerAddonStreams* addonStreams() const { return facets().addonStreams; }
  PlayerTracks* tracks() const { return facets().tracks; }
  PlayerSleepTimer* sleepTimer() const { return facets().sleepTimer; }
  PlayerStatistics* statistics() const { return facets().statistics; }
  PauseInfoOverlayModel* pauseInfo() const { return facets().pauseInfo; }
  StreamBlockedDialogModel* streamBlockedDialog() const { return facets().streamBlockedDialog; }
  ExternalUseDialogModel* externalUseDialog() const { return facets().externalUseDialog; }
  PlayerLiveRecovery* liveRecovery() const { return liveRecovery_.get(); }
  PlayerLiveIdentity* liveIdentity() const { return liveIdentity_.get(); }
  PlayerQualityLadder* qualityLadder() const { return qualityLadder_.get(); }
  PlayerLiveZapping* liveZapping() const { return liveZapping_.get(); }
  PlayerLiveOverlayGuide* liveOverlayGuide() const { return liveOverlayGuide_.get(); }
  PlayerChannelOverlays* channelOverlays() const { return facets().channelOverlays; }
  PlayerTimeshift* timeshift() const { return facets().timeshift; }
  PlayerEpisodeSwitch* episodeSwitch() const { return episodeSwitch_.get(); }
  PlayerEpisodeCatalog* episodeBrowser() const { return facets().episodeBrowser; }
  NextEpisodePopupModel* nextEpisodePopup() const { return facets().nextEpisodePopup; }
  PlayerSkipSegmentControl* skipSegmentControl() const { return facets().skipSegments; }
  PlayerRatingPrompt* ratingPrompt() const { return ratingPrompt_.get(); }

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
  Q_INVOKABLE void returnToLive();
  Q_INVOKABLE void openAudioAndSubtitles();
  Q_INVOKABLE void toggleSwipeChannelRow();

 private:
  // Makes a facet this screen owns.
  template <typename Facet>
  Facet* make(std::unique_ptr<Facet>& owner) {
    owner = std::make_unique<Facet>(*this);
    return owner.get();
  }
  // The stream slot check and the first open, as one playback change.
  QCoro::Task<void> checkConcurrencyAndPlayNow();

  // The facets that are not children of the screen (the others are, and
  // `facets()` holds them all).
  std::unique_ptr<PlayerOpening> opening_;
  std::unique_ptr<PlayerLifecycle> lifecycle_;
  std::unique_ptr<PlayerEngineEvents> events_;
  std::unique_ptr<PlayerProgress> progress_;
  std::unique_ptr<PlayerSeek> seek_;
  std::unique_ptr<PlayerSlotCheck> slotCheck_;
  std::unique_ptr<PlayerSourceFallback> sourceFallback_;
  std::unique_ptr<PlayerLiveRecovery> liveRecovery_;
  std::unique_ptr<PlayerBufferSupervisor> bufferSupervisor_;
  std::unique_ptr<PlayerLiveZapping> liveZapping_;
  std::unique_ptr<PlayerLiveIdentity> liveIdentity_;
  std::unique_ptr<PlayerLiveOverlayGuide> liveOverlayGuide_;
  std::unique_ptr<PlayerEpisodeSwitch> episodeSwitch_;
  std::unique_ptr<PlayerRatingPrompt> ratingPrompt_;
  std::unique_ptr<PlayerVersions> versions_;
  std::unique_ptr<PlayerQualityLadder> qualityLadder_;
};

}  // namespace ombrix
