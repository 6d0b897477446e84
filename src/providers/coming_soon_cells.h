#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "providers/popular_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// How long the coming-soon read waits after the profile is known, so that
// the home screen's first rows load first (the container's clock).
inline constexpr std::chrono::milliseconds kComingSoonStartDelay{3000};

// The upcoming titles of the home screen's "coming soon" section: the
// backend's list (GET "/profiles/<id>/coming-soon", "limit" 20, read
// stale-while-revalidate and revalidated at most every 7 days), in its
// order, without the titles some local row (of any source, hidden or not)
// already holds by type and TMDB id; an item without a TMDB id stays. A
// kids profile gets the empty list and asks nothing. Fails with the backend
// read, an answer without a "channels" list, an element that is not an
// item, or the local read. Kept alive. The titles carry no profile scope.
QCoro::Task<ScopedTitles> loadComingSoon(state::Ref& ref);

extern const state::FutureProvider<ScopedTitles> comingSoonProvider;

}  // namespace ombrix
