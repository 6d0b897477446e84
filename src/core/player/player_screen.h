#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/player/playback_request.h"
#include "core/player/playback_subtitles.h"
#include "models/channel.h"
#include "models/stream_headers.h"

namespace ombrix {

// The inputs of one player screen, read once from the playback request of
// "/player". A value of another type than its key expects reads as absent.
struct PlayerScreen {
  std::optional<std::string> sourceId;
  std::optional<std::string> liveGroupKey;
  bool startMinimized = false;
  std::string streamUrl;
  std::string title;
  std::optional<std::string> channelId;
  std::optional<std::string> episodeId;
  std::optional<std::string> trackPreferenceScope;
  std::optional<int64_t> episodeSeason;
  std::optional<int64_t> episodeNumber;
  std::optional<int64_t> expectedDurationSeconds;
  std::optional<int64_t> seriesTotalEpisodeCount;
  std::optional<std::vector<std::string>> seriesEpisodeKeys;
  std::optional<std::vector<std::string>> seriesM3uEpisodeIds;
  std::optional<int64_t> seriesTmdbId;
  bool isLive = false;
  PlaybackRequestLink previousEpisode;
  PlaybackRequestLink nextEpisode;
  bool skipResumeRestore = false;
  bool forceMpv = false;
  std::optional<std::string> playbackContentType;
  std::optional<int64_t> replayStartEpochSeconds;
  std::optional<int64_t> replayDurationSeconds;
  std::optional<std::string> catchupUrlTemplate;
  int64_t catchupCorrectionSeconds = 0;
  std::optional<int64_t> resumeSeconds;
  std::optional<std::vector<Channel>> liveChannels;
  std::optional<int64_t> liveInitialIndex;
  std::optional<std::string> liveCategoryId;
  std::optional<std::map<std::string, std::string>> streamHeaders;
  bool stremioStream = false;
  std::optional<std::string> stremioAddonName;
  std::optional<std::string> stremioLiveInstallationId;
  std::vector<StremioSubtitle> stremioSubtitles;
  std::optional<std::string> stremioFilename;
  std::optional<std::string> stremioVideoHash;
  std::optional<int64_t> stremioVideoSize;
  // Only the map elements of the request's list, in order.
  EpisodeCatalog episodeCatalog;

  // Reads every key with its default. The request must have passed the
  // route's check (a text "streamUrl").
  static PlayerScreen fromRequest(const PlaybackRequest& request);
  // A live request with a channel list. An empty list plays as a request
  // without one.
  bool hasLiveList() const { return isLive && liveChannels && !liveChannels->empty(); }
  // An on-demand request whose content may move to another episode in place:
  // an episode (or its season and number), a next or previous episode, an
  // episode catalogue, or a series.
  bool playsEpisodes() const;
};

// The item played now; an in-place switch replaces it as a whole.
struct PlayerContent {
  std::string streamUrl;
  std::string title;
  std::optional<std::string> channelId;
  std::optional<std::string> episodeId;
  std::optional<std::string> trackPreferenceScope;
  std::optional<int64_t> episodeSeason;
  std::optional<int64_t> episodeNumber;
  std::optional<int64_t> expectedDurationSeconds;
  std::optional<int64_t> seriesTotalEpisodeCount;
  PlaybackRequestLink previousEpisode;
  PlaybackRequestLink nextEpisode;
  bool skipResumeRestore = false;
  std::optional<int64_t> resumeSeconds;
  std::optional<std::map<std::string, std::string>> streamHeaders;
  bool stremioStream = false;
  std::optional<std::string> stremioAddonName;
  std::vector<StremioSubtitle> stremioSubtitles;
  std::optional<std::string> stremioFilename;
  std::optional<std::string> stremioVideoHash;
  std::optional<int64_t> stremioVideoSize;
  std::optional<std::string> playbackContentType;

  static PlayerContent fromScreen(const PlayerScreen& screen);
  // Reads a playback request: numbers of any kind truncate to whole ones,
  // flags count only when exactly true, absent texts are empty.
  static PlayerContent fromExtra(const PlaybackRequest& request);
};

// The User-Agent every open sends unless the item names its own.
inline constexpr const char* kDefaultPlayerUserAgent = "VLC/3.0.20";
// The User-Agent of Xtream replay addresses.
inline constexpr const char* kReplayPlayerUserAgent = "TiviMate/5.1.0";

// The URL an open uses: a non-empty resolved live URL, else an override,
// else the content's own URL.
std::string activePlayerStreamUrl(const std::optional<std::string>& resolvedLiveUrl,
                                  const std::optional<std::string>& streamUrlOverride,
                                  const PlayerContent& content);

// The headers of an open before the row, options and pipe headers: the
// default User-Agent (the replay one for a non-live Xtream replay URL),
// overlaid by the item's own headers.
StreamHeaders playerBaseHeaders(const std::string& activeUrl, bool isLive,
                                const std::optional<std::map<std::string, std::string>>& item);

// The stremio subtitles of a request value: a list of subtitles, or a list
// of values of which only the subtitles are kept.
std::vector<StremioSubtitle> stremioSubtitlesOf(const PlaybackRequest& request);

}  // namespace ombrix
