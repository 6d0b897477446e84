#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/ratings/ombrix_point.h"
#include "runtime/state/state.h"

namespace ombrix {

// The community summary of a title for the current profile (GET
// "/profiles/<id>/ombrixpoint/<type>/<tmdb id>"): the reply object. Watches
// the current profile, so it recomputes when the profile changes; fails
// with the request, or with FormatException for a reply that is no object.
// Disposed with its last listener; invalidated after every change of the
// own rating or review.
QCoro::Task<nlohmann::json> loadOmbrixPointSummary(state::Ref& ref, OmbrixPointKey key);

extern const state::Family<state::FutureProvider<nlohmann::json>, OmbrixPointKey>
    ombrixPointSummaryProvider;

}  // namespace ombrix
