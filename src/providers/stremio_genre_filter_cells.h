#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/stremio/stremio_genre_ranking.h"
#include "models/channel.h"
#include "models/stremio_genre_filter.h"
#include "runtime/state/provider.h"

namespace ombrix {

// What one page asks: the previous result's channels and release infos
// (empty on the first page) and a skip advanced by each result's added count.
struct StremioGenreFilterRequest {
  std::string type;
  std::string genre;
  std::vector<Channel> channels;
  StremioReleaseInfoById releaseInfoById;
  int64_t skip = 0;
  bool useBackendRelevance = true;
  // The previous result's offsets; a catalogue without one starts at `skip`.
  StremioGenreCatalogueOffsets catalogueOffsets;
};

using StremioGenreFilter =
    std::function<QCoro::Task<StremioGenreFilterResult>(state::Ref&, StremioGenreFilterRequest)>;

// The search over the enabled add-ons' genre catalogues
// (`searchStremioCatalogByGenre`); tests replace it (overrideWithValue).
extern const state::Provider<StremioGenreFilter> stremioGenreFilterProvider;

// One page of that search, through the cell above.
QCoro::Task<StremioGenreFilterResult> filterStremioCatalogByGenre(
    state::Ref& ref, std::string type, std::string genre, std::vector<Channel> channels,
    StremioReleaseInfoById releaseInfoById, int64_t skip, bool useBackendRelevance = true,
    StremioGenreCatalogueOffsets catalogueOffsets = {});

// One page of titles of a genre from the enabled add-ons: every genre
// catalogue (a catalogue of the type declaring "genre", collections-only
// add-ons left out) asked at once from its own offset, failures counting as
// empty; on the first page (skip 0) the items of the other rails whose
// genres match too. Merged in catalogue order after the channels passed in,
// without repeats, then ranked (with the backend's cached relevance when
// asked, given 250 ms in all). `hasMore` when some catalogue answered 20
// items or more. Fails when the add-on list or the rails fail.
QCoro::Task<StremioGenreFilterResult> searchStremioCatalogByGenre(
    state::Ref& ref, StremioGenreFilterRequest request);

// The backend's cached release dates and popularity of the TMDB titles of a
// type (POST ".../tmdb/metadata?cache_only=true"); none after 250 ms or on
// any failure.
QCoro::Task<StremioRelevanceByTmdbId> cachedTmdbRelevance(state::Ref& ref, std::string type,
                                                          std::vector<int64_t> tmdbIds);

}  // namespace ombrix
