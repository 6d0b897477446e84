#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "models/stremio_catalog.h"
#include "runtime/state/state.h"

namespace ombrix {

// The TMDB title an IMDb id stands for: id 0 and an empty type when unknown.
struct TmdbFromImdbResult {
  int64_t tmdbId = 0;
  std::string type;
  bool operator==(const TmdbFromImdbResult&) const = default;
};

// GET "/addons/find" with the query "imdb_id"; any failure answers the
// unknown result. An answer (also one without an id) is kept for the
// container's life; a failed request (network, time-out, 5xx) is not, and is
// asked again on the next read.
QCoro::Task<TmdbFromImdbResult> loadTmdbFromImdb(state::Ref& ref, std::string imdbId);

extern const state::Family<state::FutureProvider<TmdbFromImdbResult>, std::string>
    tmdbFromImdbProvider;

}  // namespace ombrix
