#pragma once

#include <nlohmann/json.hpp>

#include "models/channel.h"

namespace ombrix {

// A placeholder for a TMDB title that neither the local catalogue nor the
// detail cache knows: an id "tmdb:…", no TMDB title or poster, and a name
// starting "TMDB ".
bool isBareTmdbPlaceholder(const Channel& channel);

// The item `channel` becomes with a backend title-detail object: its id,
// source, stream address, type, TMDB id and creation time are kept; titles
// (the French one first as name), poster and backdrop (French first),
// overviews, year and rating come from `detail`; everything else is empty.
// Throws TypeError for a detail value of the wrong kind.
Channel enrichChannelFromDetail(const Channel& channel, const nlohmann::json& detail);

}  // namespace ombrix
