#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "runtime/state/state.h"

namespace ombrix {

// The IMDb id ("tt" and digits) of an id that is one alone or after
// "imdb:"; none otherwise.
std::optional<std::string> extractStremioImdbId(std::string_view id);

// The TMDB title an IMDb id stands for: id 0 and an empty type when unknown.
struct TmdbFromImdbResult {
  int64_t tmdbId = 0;
  std::string type;
  bool operator==(const TmdbFromImdbResult&) const = default;
};

// GET "/addons/find" with the query "imdb_id"; any failure answers the
// unknown result.
QCoro::Task<TmdbFromImdbResult> loadTmdbFromImdb(state::Ref& ref, std::string imdbId);

inline const auto tmdbFromImdbProvider =
    state::FutureProvider<TmdbFromImdbResult>::family<std::string>(
        [](state::Ref& ref, std::string imdbId) {
          return loadTmdbFromImdb(ref, std::move(imdbId));
        },
        state::ProviderOptions{}.named("tmdbFromImdbProvider"));

}  // namespace ombrix
