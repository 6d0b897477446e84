#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/tmdb_resolve_hit.h"

namespace ombrix {

// One row of a TMDB resolve request: "source_local_ref", "name", "type", for
// a validation "current_tmdb_id", and "year" when the row has one.
nlohmann::ordered_json tmdbResolveItem(const std::string& sourceLocalRef, const std::string& name,
                                       const std::string& type,
                                       std::optional<int64_t> currentTmdbId,
                                       std::optional<int64_t> year);

// The hits of a resolve answer ({"resolved": [...]}), in answer order: every
// object with a text "source_local_ref" and a positive integer "tmdb_id".
// Anything else yields nothing. Throws TypeError when an optional member of a
// hit has the wrong type.
std::vector<std::pair<std::string, TmdbResolveHit>> parseTmdbResolveAnswer(
    const nlohmann::json& answer);

// The stored text of a hit's genres: a text unchanged; a non-empty array as
// a JSON array ([28,35], ["Action","Drama"]); anything else none.
std::optional<std::string> encodeTmdbGenres(const nlohmann::json& genres);

}  // namespace ombrix
