#include "core/player/player_screen.h"

#include <any>

#include "core/player/replay_playback.h"

namespace ombrix {

namespace {

std::optional<std::vector<std::string>> textListOf(const PlaybackRequest& request,
                                                   const std::string& key) {
  if (const auto* v = request.get<std::vector<std::string>>(key)) return *v;
  if (const auto* v = request.get<std::vector<std::any>>(key)) {
    std::vector<std::string> out;
    for (const auto& item : *v) {
      if (const auto* text = std::any_cast<std::string>(&item)) out.push_back(*text);
    }
    return out;
  }
  return std::nullopt;
}

EpisodeCatalog episodeCatalogOf(const PlaybackRequest& request) {
  if (auto ref = request.episodeCatalog()) return *ref;
  if (const auto* v = request.get<EpisodeCatalog>("episodeCatalog")) return *v;
  EpisodeCatalog out;
  if (const auto* v = request.get<std::vector<std::any>>("episodeCatalog")) {
    for (const auto& item : *v) {
      if (const auto* map = std::any_cast<RouteExtraMap>(&item)) {
        out.emplace_back(*map);
      } else if (const auto* entry = std::any_cast<PlaybackRequest>(&item)) {
        out.push_back(*entry);
      }
    }
  }
  return out;
}

std::optional<std::map<std::string, std::string>> headersOf(const PlaybackRequest& request) {
  if (const auto* v = request.get<std::map<std::string, std::string>>("streamHeaders")) return *v;
  if (const auto* v = request.get<RouteExtraMap>("streamHeaders")) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : *v) {
      if (const auto* text = std::any_cast<std::string>(&value)) out[name] = *text;
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::vector<StremioSubtitle> stremioSubtitlesOf(const PlaybackRequest& request) {
  if (const auto* v = request.get<std::vector<StremioSubtitle>>("stremioSubtitles")) return *v;
  std::vector<StremioSubtitle> out;
  if (const auto* v = request.get<std::vector<std::any>>("stremioSubtitles")) {
    for (const auto& item : *v) {
      if (const auto* subtitle = std::any_cast<StremioSubtitle>(&item)) out.push_back(*subtitle);
    }
  }
  return out;
}

namespace {

// What a screen and the content it plays read alike from the request.
template <typename Content>
void readContent(Content& c, const PlaybackRequest& r) {
  c.streamUrl = r.streamUrl();
  c.title = r.title();
  c.channelId = r.text("channelId");
  c.episodeId = r.text("episodeId");
  c.trackPreferenceScope = r.text("trackPreferenceScope");
  c.episodeSeason = r.integer("episodeSeason");
  c.episodeNumber = r.integer("episodeNumber");
  c.expectedDurationSeconds = r.integer("expectedDurationSeconds");
  c.seriesTotalEpisodeCount = r.integer("seriesTotalEpisodeCount");
  c.previousEpisode = r.previousEpisode();
  c.nextEpisode = r.nextEpisode();
  c.skipResumeRestore = r.isTrue("skipResumeRestore");
  c.resumeSeconds = r.integer("resumeSeconds");
  c.streamHeaders = headersOf(r);
  c.stremioStream = r.isTrue("stremioStream");
  c.stremioAddonName = r.text("stremioAddonName");
  c.stremioSubtitles = stremioSubtitlesOf(r);
  c.stremioFilename = r.text("stremioFilename");
  c.stremioVideoHash = r.text("stremioVideoHash");
  c.stremioVideoSize = r.integer("stremioVideoSize");
  c.playbackContentType = r.text("playbackContentType");
}

}  // namespace

PlayerScreen PlayerScreen::fromRequest(const PlaybackRequest& r) {
  PlayerScreen s;
  readContent(s, r);
  s.sourceId = r.text("sourceId");
  s.liveGroupKey = r.text("liveGroupKey");
  s.startMinimized = r.isTrue("startMinimized");
  s.seriesEpisodeKeys = textListOf(r, "seriesEpisodeKeys");
  s.seriesM3uEpisodeIds = textListOf(r, "seriesM3uEpisodeIds");
  s.seriesTmdbId = r.integer("seriesTmdbId");
  s.isLive = r.isLive();
  s.forceMpv = r.isTrue("forceMpv");
  s.replayStartEpochSeconds = r.integer("replayStartEpochSeconds");
  s.replayDurationSeconds = r.integer("replayDurationSeconds");
  s.catchupUrlTemplate = r.text("catchupUrlTemplate");
  s.catchupCorrectionSeconds = r.catchupCorrectionSeconds();
  if (const auto* channels = r.get<std::vector<Channel>>("liveChannels"))
    s.liveChannels = *channels;
  s.liveInitialIndex = r.integer("liveInitialIndex");
  s.liveCategoryId = r.text("liveCategoryId");
  s.stremioLiveInstallationId = r.text("stremioLiveInstallationId");
  s.episodeCatalog = episodeCatalogOf(r);
  return s;
}

bool PlayerScreen::playsEpisodes() const {
  if (isLive) return false;
  return episodeId || episodeSeason || episodeNumber || nextEpisode != nullptr ||
         previousEpisode != nullptr || !episodeCatalog.empty() ||
         playbackContentType == std::string("series");
}

PlayerContent PlayerContent::fromScreen(const PlayerScreen& s) {
  PlayerContent c;
  c.streamUrl = s.streamUrl;
  c.title = s.title;
  c.channelId = s.channelId;
  c.episodeId = s.episodeId;
  c.trackPreferenceScope = s.trackPreferenceScope;
  c.episodeSeason = s.episodeSeason;
  c.episodeNumber = s.episodeNumber;
  c.expectedDurationSeconds = s.expectedDurationSeconds;
  c.seriesTotalEpisodeCount = s.seriesTotalEpisodeCount;
  c.previousEpisode = s.previousEpisode;
  c.nextEpisode = s.nextEpisode;
  c.skipResumeRestore = s.skipResumeRestore;
  c.resumeSeconds = s.resumeSeconds;
  c.streamHeaders = s.streamHeaders;
  c.stremioStream = s.stremioStream;
  c.stremioAddonName = s.stremioAddonName;
  c.stremioSubtitles = s.stremioSubtitles;
  c.stremioFilename = s.stremioFilename;
  c.stremioVideoHash = s.stremioVideoHash;
  c.stremioVideoSize = s.stremioVideoSize;
  c.playbackContentType = s.playbackContentType;
  return c;
}

PlayerContent PlayerContent::fromExtra(const PlaybackRequest& r) {
  PlayerContent c;
  readContent(c, r);
  return c;
}

std::string activePlayerStreamUrl(const std::optional<std::string>& resolvedLiveUrl,
                                  const std::optional<std::string>& streamUrlOverride,
                                  const PlayerContent& content) {
  if (resolvedLiveUrl && !resolvedLiveUrl->empty()) return *resolvedLiveUrl;
  if (streamUrlOverride) return *streamUrlOverride;
  return content.streamUrl;
}

StreamHeaders playerBaseHeaders(const std::string& activeUrl, bool isLive,
                                const std::optional<std::map<std::string, std::string>>& item) {
  StreamHeaders headers;
  const bool replay = !isLive && isXtreamReplayUrl(activeUrl);
  headers.set("User-Agent", replay ? kReplayPlayerUserAgent : kDefaultPlayerUserAgent);
  if (item) {
    for (const auto& [name, value] : *item) headers.set(name, value);
  }
  return headers;
}

}  // namespace ombrix
