#pragma once

#include <cstdint>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// The one writer of the version last watched of a title, shared by the title
// page and the player's quality switch. Device-wide (not per profile): the
// "last_variant_" key receives the channel id, then the "last_quality_" key
// the enriched label ("1080p · VF") unless it is empty, which leaves the
// stored label as it was. Nothing is stored without a TMDB id above 0 or a
// content type. Storage failures reach the caller.
QCoro::Task<void> rememberWatchedVersion(int64_t tmdbId, std::string contentType,
                                         std::string channelId, std::string enrichedLabel);

}  // namespace ombrix
