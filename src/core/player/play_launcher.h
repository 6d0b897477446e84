#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/launch_context.h"
#include "core/player/live_playback_identity.h"
#include "core/player/playback_request.h"
#include "core/player/player_enums.h"
#include "data/local/tables/local_channels.h"
#include "models/channel.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

class XtreamUrlBuilder;
class NativePlayerPresentation;
class PersistentPlayerPresentation;

// The persistent player as the launcher sees it. Every member may be left
// empty: then no persistent player is open and nothing is restored.
struct PersistentPlayerAccess {
  std::function<bool()> isOpen;
  // Increases whenever the persistent player opens a new session.
  std::function<uint64_t()> sessionCounter;
  // The live identity reported by the player it hosts (none when no player
  // registered a reader).
  std::function<QCoro::Task<std::optional<LivePlaybackIdentity>>()> readLiveIdentity;
  std::function<QCoro::Task<void>()> close;
  // Brings back the minimised player when it shows this channel (or a copy
  // of its group) of this source and list.
  std::function<QCoro::Task<bool>(std::string channelId, std::optional<std::string> liveGroupKey,
                                  std::optional<std::string> selectionKey, std::string sourceId)>
      restoreLiveChannel;

  // The access to a presentation (which must outlive it).
  static PersistentPlayerAccess of(PersistentPlayerPresentation& presentation);
};

// What the launcher reads to turn a catalogue item into one playable URL.
// Every member must outlive the calls that use it.
struct PlayLauncherServices {
  // The local rows of many ids in one database query (missing ids absent).
  std::function<QCoro::Task<std::vector<LocalChannel>>(std::vector<std::string>)> findRowsByIds;
  // The current profile's id; may fail.
  std::function<QCoro::Task<std::string>()> currentProfileId;
  // Builds the Xtream playback URL of a row for a profile.
  XtreamUrlBuilder* urlBuilder = nullptr;
  // The live URL an add-on gives for one of its channels; may be empty (no add-on).
  std::function<QCoro::Task<std::optional<std::string>>(Channel)> resolveAddonLiveUrl;

  // ---- What a launch reads besides the URL ----
  // The stored playback options of one stream (source id, source-local
  // reference, type); empty: no options are known.
  std::function<QCoro::Task<std::optional<M3uPlaybackOptions>>(
      std::string sourceId, std::string sourceLocalRef, std::optional<std::string> type)>
      playbackOptions;
  // Starts the TMDB validation of an item; runs detached, never delays the
  // launch. Empty: nothing to validate.
  std::function<void(std::string channelId)> ensureTmdbValidated;
  // The setting that keeps live channels of different sources apart; empty:
  // read from the preference store.
  std::function<QCoro::Task<bool>()> separateLiveChannels;
  // Whether a source may still be played; empty: the share access service.
  std::function<bool(const std::string& sourceId)> canUseSource;
  // Announces a source that may no longer be played; empty: the share
  // access service's announcement.
  std::function<void(const std::string& sourceId)> notifyBlocked;
  // Empty: the process-wide native player presentation.
  NativePlayerPresentation* nativePlayer = nullptr;
  PersistentPlayerAccess persistentPlayer;
  // Keeps alive what the members above point into (the URL builder).
  std::shared_ptr<const void> owner;
};

// The resolution routines shared by the launcher, source/quality/episode
// switching, downloads and the zapping overlay. A channel resolves to its own
// URL (the part before "|"; add-on live channels keep theirs whole), else to
// the Xtream URL built from its local row, else to none. Errors of the row
// query, the profile, the add-on or the URL builder reach the caller.
// UI thread only.
class PlayLauncher {
 public:
  static constexpr const char* kAddonLivePrefix = "stremio-live:";

  static bool isAddonLive(const Channel& channel);
  // The channel's own URL as played, or none when it has none.
  static std::optional<std::string> ownUrl(const Channel& channel);

  static QCoro::Task<std::optional<std::string>> resolveUrl(PlayLauncherServices services,
                                                            Channel channel);
  // One result per channel in input order; one row query for the whole list
  // and none at all when no channel needs an Xtream URL. Add-on live channels
  // without a URL give none here.
  static QCoro::Task<std::vector<std::optional<std::string>>> resolveUrls(
      PlayLauncherServices services, std::vector<Channel> channels);
  // Another copy of a title known only by its id. `stillMounted` is asked
  // before the Xtream URL is built; false gives none.
  static QCoro::Task<std::optional<std::string>> resolveByChannelId(
      PlayLauncherServices services, std::string channelId,
      std::function<bool()> stillMounted = {});

  // ---- Launching ----
  // Every launch answers true when it pushed "/player" (without waiting for
  // it to close) or brought back a minimised live player, and false when
  // nothing was opened: a source the share no longer grants (announced), no
  // playable URL ("Playback unavailable, check your source" for 3 s) or a
  // calling view that went away (no message). Catalogue and preference read
  // failures reach the caller.

  // Turns a catalogue item into a playback request: resolves its URL and
  // headers; "title" is always `title`, "channelId" is set when absent.
  static QCoro::Task<bool> launch(LaunchContext context, PlayLauncherServices services,
                                  Channel channel, PlaybackRequest extra, std::string title);
  // The same for a caller that prepared the request (it may carry
  // "streamUrl"; add-on streams are pushed as they are).
  static QCoro::Task<bool> launchWithExtra(LaunchContext context, PlayLauncherServices services,
                                           Channel channel, PlaybackRequest extra);
  // True when handled: a minimised player showing the channel was brought
  // back, or the source is blocked. False: a new player must open.
  static QCoro::Task<bool> restoreLiveChannel(PlayLauncherServices services, Channel channel,
                                              std::optional<std::string> selectionKey);
  // True when the channel's source may no longer be played: the source is
  // announced and players showing it are stopped or closed. A channel
  // without a source id is never refused.
  static QCoro::Task<bool> blockExpiredSource(PlayLauncherServices services, Channel channel);
  // The headers to send with `url`, merged (later wins, names compared as
  // written): the channel's own headers overlaid with the request's
  // "streamHeaders" (only for the channel's own id), the stream's stored
  // options, the stored URL's pipe headers, `url`'s pipe headers. Empty for
  // add-on streams and for URLs that are not HTTP(S).
  static QCoro::Task<std::map<std::string, std::string>> streamHeaders(
      PlayLauncherServices services, Channel channel, PlaybackRequest extra, std::string url);
  // {"sourceId", "liveGroupKey"} of a live request of the channel itself;
  // empty otherwise.
  static RouteExtraMap liveIdentityExtra(const Channel& channel, const PlaybackRequest& extra);
};

// Readers of the playback request map passed with the player route.
PlaybackContentType playbackContentTypeForRoute(const nlohmann::json& request);
std::optional<std::string> stremioEpisodeIdForPlayback(const nlohmann::json& request);
// True for a non-empty list without repeats whose every key is watched.
bool allSeriesEpisodesWatched(const std::vector<std::string>& episodeKeys,
                              const std::set<std::string>& watchedKeys);

}  // namespace ombrix
