#pragma once

#include <optional>
#include <string>

#include "models/channel.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

// The reference of a channel's stream among its source's stored options:
// the source-local reference, else the guide id, else the stored stream URL.
std::string m3uStreamRef(const Channel& channel);

// The stored options of a channel: under "<type>:<reference>", else under
// the bare reference; none when the source stores none for it.
std::optional<M3uPlaybackOptions> channelPlaybackOptions(const Channel& channel,
                                                         const M3uPlaybackOptionsMap& options);

}  // namespace ombrix
