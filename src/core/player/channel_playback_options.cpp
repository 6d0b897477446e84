/*
 * Finds a channel's stored options under the first reference that is present, so a later reference
 * is not tried when the first one has no options stored for it.
 */
#include "core/player/channel_playback_options.h"

#include "data/local/stores/m3u_playback_store.h"

namespace ombrix {

std::string m3uStreamRef(const Channel& channel) {
  if (channel.sourceLocalRef) return *channel.sourceLocalRef;
  if (channel.tvgId) return *channel.tvgId;
  return channel.streamUrl;
}

std::optional<M3uPlaybackOptions> channelPlaybackOptions(const Channel& channel,
                                                         const M3uPlaybackOptionsMap& options) {
  return M3uPlaybackStore::lookup(options, m3uStreamRef(channel), channel.type);
}

}  // namespace ombrix
