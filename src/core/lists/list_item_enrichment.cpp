/*
 * Recognises channels that are mere TMDB placeholders and rebuilds a channel from a title-detail
 * object under its old identity.
 */
#include "core/lists/list_item_enrichment.h"

#include "data/local/user_state_hydration.h"

namespace ombrix {

bool isBareTmdbPlaceholder(const Channel& channel) {
  return channel.id.starts_with("tmdb:") && !channel.tmdbTitle.base &&
         !channel.tmdbPosterUrl.base && channel.name.starts_with("TMDB ");
}

Channel enrichChannelFromDetail(const Channel& channel, const nlohmann::json& detail) {
  Channel enriched =
      tmdbTitleChannel(channel.tmdbId.value_or(0), channel.type, detail, channel.createdAt);
  enriched.id = channel.id;
  enriched.sourceId = channel.sourceId;
  enriched.streamUrl = channel.streamUrl;
  // The 0 passed to the builder for a missing TMDB id must not stay: the original, possibly empty,
  // value is put back here.
  enriched.tmdbId = channel.tmdbId;
  if (!enriched.tmdbTitle.base && !enriched.tmdbTitle.fr) enriched.name = channel.name;
  return enriched;
}

}  // namespace ombrix
