#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/player/player_quality_services.h"
#include "runtime/state/state.h"

namespace ombrix {

// The quality facets' reads over the container: the versions of a title
// (playerQualityVariantsProvider), the source priority map, the add-on
// streams of a title, an episode or a live channel, and the IMDb id of a
// TMDB title.
PlayerQualityServices playerQualityServices(state::ProviderContainer& container);

// The versions of a title ordered by source priority (then list order), as
// the live source fallback walks them.
std::function<QCoro::Task<std::vector<QualityVariant>>(std::string channelId)>
prioritisedPlayerQualityVariants(state::ProviderContainer& container);

}  // namespace ombrix
