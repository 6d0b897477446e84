#pragma once

// Streams of a title or an episode across the enabled add-ons, a series'
// metadata from the first add-on that gives it, and the backend lookup of a
// TMDB title's IMDb id.

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/stremio_addon_entry.h"
#include "models/stremio_requests.h"
#include "models/stremio_stream.h"
#include "models/stremio_video.h"
#include "runtime/state/provider.h"
#include "runtime/state/state.h"

namespace ombrix {

// The entries of one add-on's answer: streams with a URL, debrid-only ones,
// and (with `includeUnavailableMessages`) those that explain themselves.
std::vector<StremioStreamEntry> stremioStreamEntries(const StremioAddonEntry& entry,
                                                     const StremioStreamResponse& response,
                                                     bool includeUnavailableMessages = false);

// Drops an entry whose binge group its own add-on already gave, then orders
// by priority (stable: equal priorities keep their order).
std::vector<StremioStreamEntry> dedupedByBingeGroupInPriorityOrder(
    std::vector<StremioStreamEntry> collected);

// Every qualifying enabled add-on (the installation `addonEntryId` only,
// when given) asked at once; each answer's entries appended as they arrive,
// de-duplicated and ordered. A failing add-on contributes nothing.
extern const state::Family<state::FutureProvider<std::vector<StremioStreamEntry>>,
                           StremioStreamRequest>
    stremioStreamsProvider;

// As the title streams, for "<series>:<season>:<episode>" of type "series";
// every stream of an answer is kept.
extern const state::Family<state::FutureProvider<std::vector<StremioStreamEntry>>,
                           StremioEpisodeStreamRequest>
    stremioEpisodeStreamsProvider;

// A series' metadata from the first add-on with the "meta" resource for
// "series" and the id's prefix that answers it; none when none does.
extern const state::Family<state::FutureProvider<std::optional<StremioSeriesMeta>>,
                           StremioSeriesMetaRequest>
    stremioSeriesMetaProvider;

// The IMDb id the backend knows for a TMDB title (POST "/addons/resolve");
// the empty text when it has none. An answer is kept for the container's
// life; a failed request (network, time-out, 5xx) is not, and is asked
// again on the next read.
extern const state::Family<state::FutureProvider<std::string>, ImdbIdRequest> imdbIdProvider;

}  // namespace ombrix
