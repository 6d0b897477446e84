#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/stremio_subtitle.h"

namespace ombrix {

class StremioAddonClient;

// The add-on protocol's view of a title: "movie" or "series", an IMDb id
// (tt0944947:1:3 for an episode) and the stream's file facts.
struct StremioSubtitleRequest {
  std::string type;
  std::string id;
  std::optional<std::string> filename;
  std::optional<std::string> videoHash;
  std::optional<int64_t> videoSize;
  friend bool operator==(const StremioSubtitleRequest&, const StremioSubtitleRequest&) = default;
};

// What the player asks add-on subtitles for; compared by value.
struct PlaybackSubtitleRequest {
  std::optional<std::string> channelId;
  std::optional<std::string> episodeId;
  std::optional<int> seasonNumber;
  std::optional<int> episodeNumber;
  bool isLive = false;
  std::optional<std::string> filename;
  std::optional<std::string> videoHash;
  std::optional<int64_t> videoSize;
  friend bool operator==(const PlaybackSubtitleRequest&, const PlaybackSubtitleRequest&) = default;
};

// An installed, enabled add-on as far as subtitles go.
struct SubtitleAddon {
  std::string name;
  std::string transportUrl;  // ".../manifest.json"
  nlohmann::json manifest;

  // "subtitles" is a resource and the add-on accepts the type and id.
  bool providesSubtitles(const std::string& type, const std::string& id) const;
  // "subtitles" is among the resource names.
  bool listsSubtitles() const;
  friend bool operator==(const SubtitleAddon&, const SubtitleAddon&) = default;
};

// (item id, type hint) -> history identity map with "tmdb_id", "content_type".
using IdentityLookup = std::function<QCoro::Task<nlohmann::json>(
    const std::string& channelId, const std::optional<std::string>& typeHint)>;
// (TMDB id, type) -> IMDb id, or the empty text.
using ImdbLookup = std::function<QCoro::Task<std::string>(int64_t tmdbId, const std::string& type)>;
// One add-on's answer for a request; failures throw.
using AddonSubtitleFetch = std::function<QCoro::Task<std::vector<StremioSubtitle>>(
    const SubtitleAddon& addon, const StremioSubtitleRequest& request)>;

// The add-on protocol request of a played item, or none (live, no identity).
// (Coroutine parameters are references: the caller keeps them alive while it awaits.)
QCoro::Task<std::optional<StremioSubtitleRequest>> resolvePlaybackSubtitleRequest(
    const PlaybackSubtitleRequest& request, const IdentityLookup& identityLookup,
    const ImdbLookup& imdbLookup);

// True for an http or https address with a host.
bool _isHttpSubtitle(const std::optional<std::string>& url);

// Asks every add-on that provides subtitles for the request, all at once; a
// failing add-on contributes nothing. Joins the answers in add-on order,
// keeping web addresses only, each URL and language once.
QCoro::Task<std::vector<StremioSubtitle>> collectStremioSubtitles(
    const std::vector<SubtitleAddon>& addons, const StremioSubtitleRequest& request,
    const AddonSubtitleFetch& fetch);

// The whole road for the player: empty for live, without a subtitle add-on,
// without an identity, and on any failure.
QCoro::Task<std::vector<StremioSubtitle>> playbackSubtitles(
    const PlaybackSubtitleRequest& request, const std::vector<SubtitleAddon>& addons,
    const IdentityLookup& identityLookup, const ImdbLookup& imdbLookup,
    const AddonSubtitleFetch& fetch);

// The add-on's subtitles for the request through the add-on client (its
// "subtitles" list; none when it has none). Failures throw.
QCoro::Task<std::vector<StremioSubtitle>> fetchAddonSubtitles(
    StremioAddonClient& client, const SubtitleAddon& addon, const StremioSubtitleRequest& request);

}  // namespace ombrix

// Both requests key families of state cells: hashed over every field.
template <>
struct std::hash<ombrix::StremioSubtitleRequest> {
  size_t operator()(const ombrix::StremioSubtitleRequest& r) const noexcept;
};
template <>
struct std::hash<ombrix::PlaybackSubtitleRequest> {
  size_t operator()(const ombrix::PlaybackSubtitleRequest& r) const noexcept;
};
