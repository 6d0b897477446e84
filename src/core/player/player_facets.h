#pragma once

namespace ombrix {

class ExternalUseDialogModel;
class NextEpisodePopupModel;
class PauseInfoOverlayModel;
class PlayerAddonStreams;
class PlayerBufferSupervisor;
class PlayerChannelOverlays;
class PlayerControls;
class PlayerEngineEvents;
class PlayerEpisodeCatalog;
class PlayerEpisodeSwitch;
class PlayerInput;
class PlayerLifecycle;
class PlayerLiveIdentity;
class PlayerLiveOverlayGuide;
class PlayerLiveRecovery;
class PlayerLiveZapping;
class PlayerOpening;
class PlayerPanels;
class PlayerProgress;
class PlayerQualityLadder;
class PlayerQualitySwitch;
class PlayerRatingPrompt;
class PlayerSeek;
class PlayerSkipSegmentControl;
class PlayerSleepTimer;
class PlayerSlotCheck;
class PlayerSourceFallback;
class PlayerStatistics;
class PlayerTimeshift;
class PlayerTracks;
class PlayerVersions;
class StreamBlockedDialogModel;

// The facets of one player screen, for their calls to each other: each is
// the owner of its part of the screen and is reached only through its public
// operations. The screen makes them once, before it starts; they live as
// long as the screen.
//
// The facets of one content kind exist only for that kind and are null
// otherwise:
//   live playback (`PlayerScreen::isLive`): liveRecovery, liveIdentity,
//     qualityLadder, liveZapping, liveOverlayGuide, channelOverlays,
//     timeshift;
//   on-demand playback with episodes (`PlayerScreen::playsEpisodes`):
//     episodeSwitch, episodeBrowser, nextEpisodePopup, skipSegments;
//   on-demand playback: ratingPrompt.
// Code that runs only for one kind (that kind's facets, the path of a live
// request or of an episode) relies on that kind's facets; all other code
// checks for null: a missing facet does nothing and shows nothing.
struct PlayerFacets {
  PlayerOpening* opening = nullptr;
  PlayerLifecycle* lifecycle = nullptr;
  PlayerEngineEvents* events = nullptr;
  PlayerProgress* progress = nullptr;
  PlayerSeek* seek = nullptr;
  PlayerSlotCheck* slotCheck = nullptr;
  StreamBlockedDialogModel* streamBlockedDialog = nullptr;
  ExternalUseDialogModel* externalUseDialog = nullptr;
  PlayerControls* controls = nullptr;
  PlayerInput* input = nullptr;
  PlayerPanels* panels = nullptr;
  PlayerSourceFallback* sourceFallback = nullptr;
  PlayerBufferSupervisor* bufferSupervisor = nullptr;
  PlayerVersions* versions = nullptr;
  PlayerQualitySwitch* qualitySwitch = nullptr;
  PlayerAddonStreams* addonStreams = nullptr;
  PlayerTracks* tracks = nullptr;
  PlayerSleepTimer* sleepTimer = nullptr;
  PlayerStatistics* statistics = nullptr;
  PauseInfoOverlayModel* pauseInfo = nullptr;
  // Live playback.
  PlayerLiveRecovery* liveRecovery = nullptr;
  PlayerLiveIdentity* liveIdentity = nullptr;
  PlayerQualityLadder* qualityLadder = nullptr;
  PlayerLiveZapping* liveZapping = nullptr;
  PlayerLiveOverlayGuide* liveOverlayGuide = nullptr;
  PlayerChannelOverlays* channelOverlays = nullptr;
  PlayerTimeshift* timeshift = nullptr;
  // On-demand playback with episodes.
  PlayerEpisodeSwitch* episodeSwitch = nullptr;
  PlayerEpisodeCatalog* episodeBrowser = nullptr;
  NextEpisodePopupModel* nextEpisodePopup = nullptr;
  PlayerSkipSegmentControl* skipSegments = nullptr;
  // On-demand playback.
  PlayerRatingPrompt* ratingPrompt = nullptr;
};

}  // namespace ombrix
