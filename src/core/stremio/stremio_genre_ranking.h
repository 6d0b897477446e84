#pragma once

// The genre names and the ranking of add-on genre pages.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/date_time.h"
#include "models/channel.h"
#include "models/stremio_genre_filter.h"

#include <nlohmann/json_fwd.hpp>

namespace ombrix {

// The canonical name of a genre ("Science Fiction" → "Sci-Fi", "Kids" →
// "Family"); the lookup is exact after trimming, and an unknown name is
// returned trimmed.
std::string normalizeStremioGenre(std::string_view name);

// A full date "YYYY-MM-DD", alone or followed by "T" and a time, as a local
// date at midnight; none for anything else (a bare year, a range, no text).
std::optional<DateTime> parseStremioFullReleaseDate(const std::optional<std::string>& text);

using StremioRelevanceByTmdbId = std::map<int64_t, StremioRelevance>;

// Drops the titles released after `today` (a local date at midnight; by
// release date, else by a year after today's year) and sorts the rest newest
// first (release date, else 1 January of the year), then by popularity, then
// by id descending. Release dates come from the relevance of the TMDB id,
// else from the release text of the item.
void rankStremioGenreChannels(std::vector<Channel>& channels,
                              const StremioReleaseInfoById& releaseInfoById,
                              const StremioRelevanceByTmdbId& relevance, DateTime today);

// The relevance of each element of a backend answer's "items" by its
// integer "tmdb_id" (a later one replaces an earlier one). Throws for a
// reply that is not an object, "items" that is not a list, or an element
// whose "release_date" is not text or "popularity" not a number.
StremioRelevanceByTmdbId stremioRelevanceFromJson(const nlohmann::json& reply);

}  // namespace ombrix
