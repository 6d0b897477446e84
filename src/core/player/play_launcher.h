#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "data/local/tables/local_channels.h"
#include "models/channel.h"

namespace ombrix {

class XtreamUrlBuilder;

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
};

enum class PlaybackContentType { live, movie, series, replay };

// Readers of the playback request map passed with the player route.
PlaybackContentType playbackContentTypeForRoute(const nlohmann::json& request);
std::optional<std::string> stremioEpisodeIdForPlayback(const nlohmann::json& request);
// True for a non-empty list without repeats whose every key is watched.
bool allSeriesEpisodesWatched(const std::vector<std::string>& episodeKeys,
                              const std::set<std::string>& watchedKeys);

}  // namespace ombrix
