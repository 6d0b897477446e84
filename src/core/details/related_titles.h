#pragma once

// Titles that a detail record or a person's filmography names by TMDB id
// (similar titles, collection parts, filmography entries), read from their
// JSON objects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/channel.h"

namespace ombrix {

// Field readers of those objects: an absent or null field is none; a field
// of another kind than the one named throws TypeError. Numbers are any
// JSON number; integers take the integer part.
std::optional<std::string> relatedText(const nlohmann::json& object, const char* key);
std::optional<int64_t> relatedInteger(const nlohmann::json& object, const char* key);
std::optional<double> relatedReal(const nlohmann::json& object, const char* key);
std::optional<bool> relatedBoolean(const nlohmann::json& object, const char* key);

// The object's "tmdb_id" when it is at least 1 (none otherwise).
std::optional<int64_t> relatedTmdbId(const nlohmann::json& object);

// A similar title or a collection part known only by TMDB: id "tmdb:" + the
// id, no source, the French title (else the title, else "TMDB <id>") as its
// name, the French poster before the other.
Channel relatedTitleChannel(const nlohmann::json& object, int64_t tmdbId, std::string type);

// The ids of a detail record's "similar" list: nulls dropped, numbers taken
// as integers and kept when at least 1. Throws TypeError for an entry of
// another kind.
std::vector<int64_t> similarTmdbIds(const nlohmann::json& list);

}  // namespace ombrix
