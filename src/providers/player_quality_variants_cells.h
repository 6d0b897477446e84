#pragma once

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/quality_variant.h"
#include "runtime/state/state.h"

namespace ombrix {

// The versions the player offers while a live channel plays: the same
// channel (its live group key, else its id) in the profile's active
// sources, by source order, the playing row included. Empty without a row,
// for a row of an inactive source, or when the profile keeps live channels
// of different sources apart; copies in hidden categories are left out. For
// a film or an episode: the playing row, then the title's versions
// (`mergedQualityVariantsProvider`) that it may switch to — for an M3U
// episode the same episode of the other M3U copies — and its add-on
// streams; the playing row always stays. The local copies alone when the
// title's versions or the hidden ids fail.
QCoro::Task<std::vector<QualityVariant>> loadPlayerQualityVariants(state::Ref& ref,
                                                                   std::string channelId);

extern const state::Family<state::FutureProvider<std::vector<QualityVariant>>, std::string>
    playerQualityVariantsProvider;

}  // namespace ombrix
