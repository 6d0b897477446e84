#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "models/quality_variant.h"
#include "models/stremio_stream.h"

namespace ombrix {

// What the quality facets of a player screen (the automatic ladder, the
// pickers and the add-on streams) read outside it. Every member may be left
// empty: a title then has no versions, no source order and no add-on
// streams, and the preferences are those of TokenStorage.
struct PlayerQualityServices {
  // The versions of a title, the playing one included (fails when they
  // cannot be read).
  std::function<QCoro::Task<std::vector<QualityVariant>>(std::string channelId)> variants;
  // Source id → priority number, smaller first (fails when it cannot be read).
  std::function<QCoro::Task<std::map<std::string, int64_t>>()> sourcePriorities;
  // The streams the add-ons give for a film or series ("movie"/"series") by
  // its add-on id ("tt…"), for an episode of an item, and for an add-on or
  // catalogue live channel.
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(std::string id, std::string type)>
      addonStreams;
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(std::string itemId, int season,
                                                             int episode)>
      addonEpisodeStreams;
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(
      Channel channel, std::optional<std::string> installationId)>
      addonLiveStreams;
  // The IMDb id of a TMDB title of a type (none or empty: unknown).
  std::function<QCoro::Task<std::optional<std::string>>(int64_t tmdbId, std::string type)> imdbId;
  // The television layout is on (the first row of a sheet takes the focus).
  std::function<bool()> tvMode;
};

}  // namespace ombrix
