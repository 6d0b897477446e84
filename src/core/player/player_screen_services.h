#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "core/player/live_player_services.h"
#include "core/player/playback_subtitles.h"
#include "core/player/player_quality_services.h"
#include "core/player/player_series_services.h"
#include "core/player/vod_alternatives.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "data/local/tables/local_channels.h"
#include "models/channel_progress.h"
#include "models/m3u/m3u_playback.h"
#include "models/watch_progress_report.h"

namespace ombrix {

class OpenSubtitlesSheetModel;
struct OpenSubtitlesSheetRequest;
class PersistentPlayerPresentation;
class PlatformSettings;
class StreamConcurrencyService;
class UnifiedPlayer;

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
  // The copies of a film on the profile's other sources, as the stream slot
  // takes them (see buildVodAlternatives).
  TitleCopies vodAlternatives;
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

}  // namespace ombrix
