#pragma once

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "providers/popular_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

using RecommendedTitles = ScopedTitles;

// The backend's recommendations for the current profile (GET
// "/profiles/<id>/recommendations", 30 titles, without a type for the home
// feed, or for "movie" or "series"), each title once, shown through its
// best local copy in the active sources, else as a TMDB-only item when an
// enabled add-on streams its type; copies in hidden categories are left
// out, and the list ends with `filterPlayableDiscoveryChannels`. Kept
// alive; rebuilt on the profile's id or kids age, on what the playable
// filter watches, after a dismissal and with the catalogue refresh group.
// Failures are logged ("[recommendations:<type or home>]") and give an empty
// list.
extern const state::FutureProvider<RecommendedTitles> recommendationsProvider;
extern const state::Family<state::FutureProvider<RecommendedTitles>, std::string>
    recommendationsForTypeProvider;

// The channels the profile can play now, in input order: a title with a
// TMDB id above 0 whose local rows of its type in an active source (by TMDB
// id, else by its title alone or with its year) lie outside hidden
// categories, or, without such rows, one an enabled add-on streams. Watches
// the sources, the TMDB cache version, the add-ons, the hidden categories
// and the current profile through `ref`, so the calling cell rebuilds when
// they change; a caller that is gone gets an empty list.
QCoro::Task<std::vector<Channel>> filterPlayableDiscoveryChannels(state::Ref& ref,
                                                                  std::vector<Channel> channels);

}  // namespace ombrix
