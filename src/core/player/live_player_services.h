#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/live_channel_overlay_services.h"
#include "core/player/playback_subtitles.h"
#include "core/sources/source.h"
#include "models/channel.h"
#include "models/quality_variant.h"
#include "models/stremio_stream.h"

namespace ombrix {

// The first playable stream an add-on gives for one of its live channels.
struct AddonLiveStream {
  std::string url;
  std::map<std::string, std::string> headers;  // the stream's proxy request headers
  std::optional<std::string> installationId;
  std::vector<StremioSubtitle> subtitles;  // the stream's own subtitles
};

// What the live facets of a player screen read and call outside it. Every
// member may be left empty: a list entry then plays its own URL, a channel
// has no other copies and nothing is told or recorded.
struct LivePlayerServices {
  // The URL a list entry plays; none or empty: nothing to open.
  std::function<QCoro::Task<std::optional<std::string>>(Channel)> resolveUrl;
  // The URL of another copy known only by its id.
  std::function<QCoro::Task<std::optional<std::string>>(std::string channelId)> resolveByChannelId;
  // The copies of a live channel on the profile's other sources, as handed
  // to the stream slot ({"source_id", "channel_id", "stream_url"}).
  std::function<QCoro::Task<std::vector<nlohmann::json>>(Channel)> alternatives;
  // The versions of a title by source priority, the playing one included.
  std::function<QCoro::Task<std::vector<QualityVariant>>(std::string channelId)>
      prioritisedVariants;
  // The add-on's first stream with a URL for an add-on live channel; none
  // when it gives none.
  std::function<QCoro::Task<std::optional<AddonLiveStream>>(Channel)> resolveAddonLiveStream;
  // Whether an add-on installation was switched off.
  std::function<bool(const std::string& installationId)> addonInstallationDisabled;
  // The channels with their programme on air now and the next one attached
  // (the guide of each live channel with a guide id).
  std::function<QCoro::Task<std::vector<Channel>>(std::vector<Channel>)> hydrateLiveEpg;
  // The live TV view learns which list entry plays.
  std::function<void(size_t index)> updateLiveIndex;
  // Records a live channel as recently watched by a profile.
  std::function<QCoro::Task<void>(std::string channelId, std::string profileId,
                                  std::string sourceId)>
      recordRecentChannel;
  // The profile's source with this id (none when it has none).
  std::function<QCoro::Task<std::optional<Source>>(std::string sourceId)> findSource;
  // The channel list overlay, the channel row and the typed numbers.
  LiveChannelOverlayServices overlays;
  // Every stream the add-on of an add-on live channel offers for it (from
  // the given installation when set), in the add-on's order.
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(
      Channel, std::optional<std::string> installationId)>
      addonLiveStreams;
};

}  // namespace ombrix
