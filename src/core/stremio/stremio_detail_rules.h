#pragma once

// What the detail page of an add-on title derives from its inputs: the
// channel id it names the title by, the fields of the add-on's metadata it
// shows, its stream chips, its download button and the routes of its
// videos.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "core/downloads/download_item.h"
#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/stremio_stream.h"

namespace ombrix {

// The title's channel id: "imdb:<tt…>" when the id holds an IMDb id (with or
// without "imdb:"); else, when the page was opened from a rail of `addonId`,
// the rail's own "stremio:<addonId>:<id>" (so it reads back to the same
// page); else "stremio:<id>".
std::string stremioDetailChannelId(const std::string& id,
                                   const std::optional<std::string>& addonId);

// One video of the metadata: its id ("" when absent), its title (else the
// id), overview and thumbnail.
struct StremioDetailVideo {
  std::string id;
  std::string title;
  std::optional<std::string> overview;
  std::optional<std::string> thumbnail;
  friend bool operator==(const StremioDetailVideo&, const StremioDetailVideo&) = default;
};

// The shown fields of an add-on's metadata answer: its "meta" object when
// it has one, else the answer itself. Values of another JSON type than the
// field's read as absent; list members likewise.
struct StremioDetailMeta {
  std::string title;  // "name", else the page's id
  std::optional<std::string> poster;
  std::optional<std::string> description;
  // The release info and "IMDb <rating>", the present ones joined by " · ".
  std::string factsLine;
  std::vector<std::string> genres;
  std::vector<StremioDetailVideo> videos;
  friend bool operator==(const StremioDetailMeta&, const StremioDetailMeta&) = default;
};
StremioDetailMeta stremioDetailMetaOf(const nlohmann::json& value, const std::string& id);

// A video row's target: "/detail/imdb/<type>/<id>" for an id of "tt" and at
// least one more character, "/stremio-detail/<type>/<id>" for another id,
// none for an empty one. `type` is the page's.
std::optional<std::string> stremioVideoRoute(const std::string& videoId, const std::string& type);

// How a stream shows: playable, needing a debrid service (no address), or
// with an address the player does not open (a scheme other than http,
// https, rtmp and rtsp). Only playable chips take the focus and play.
enum class StremioStreamChipKind { playable, debrid, unsupported };
StremioStreamChipKind stremioStreamChipKind(const StremioStream& stream);

// Whether the player is handed this address: http, https, rtmp or rtsp
// (letter case aside) with a host.
bool isPlayableAddonStreamUrl(const std::string& url);

// The chip's label: the stream's name, else its title, else the add-on's
// name; " · "; then the add-on's name, or `debridText` for a debrid stream.
std::string stremioStreamChipLabel(const StremioStreamEntry& entry, const std::string& debridText);

// The player's request for one stream of the title.
PlaybackRequest stremioDetailPlaybackRequest(const StremioStreamEntry& entry,
                                             const std::string& title,
                                             const std::string& channelId);
// The title as the player's channel.
Channel stremioDetailChannel(const std::string& channelId, const std::string& title,
                             const std::string& url, const std::string& type, DateTime now);

// The streams a film may be downloaded from, in list order; none for any
// other type.
std::vector<StremioStreamEntry> stremioDownloadableStreams(
    const std::string& type, const std::vector<StremioStreamEntry>& entries);

// The download button: none without downloadable streams; else from the
// first download of the title's channel id: completed (inert), cancel while
// pending or downloading, download otherwise.
enum class StremioDownloadAction { none, download, cancel, completed };
StremioDownloadAction stremioDownloadAction(bool hasDownloadableStreams,
                                            const std::vector<DownloadItem>& downloads,
                                            const std::string& channelId);

}  // namespace ombrix
