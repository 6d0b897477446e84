#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/player/playback_subtitles.h"
#include "models/stremio_stream.h"

namespace ombrix {

// The maps of an add-on live channel's streams that the native presentation
// reads: one per distinct (add-on, URL) pair with a URL, in order, keyed
// "channel_id" ("stremio-quality:<index>"), "quality", "name", "source_id",
// "source_name", "stream_url", "is_current", "stremio", "stream_headers"
// (the player's User-Agent overlaid with the stream's own headers) and
// "external_subtitles". Only the first variant playing `currentUrl` is
// current; it alone carries `currentSubtitles` after its own.
std::vector<nlohmann::json> buildNativeStremioQualityVariants(
    const std::vector<StremioStreamEntry>& entries, const std::string& currentUrl,
    const std::vector<StremioSubtitle>& currentSubtitles = {});

// The subtitle maps of the native presentation: subtitles with a URL, the
// first of each URL, as "url", "id" and "lang" (when known) and "label":
// the subtitle's label, else its language, else its id (else empty),
// followed by " · " and the add-on's name when known.
std::vector<nlohmann::json> nativeAddonSubtitleExtras(
    const std::vector<StremioSubtitle>& subtitles);

}  // namespace ombrix
