#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "models/catalogue_content_type.h"

namespace ombrix {

struct Channel;

// The content rule of a kids profile (maximum age), in two forms: an exact
// predicate over one item's TMDB data and an SQL condition over the columns of
// `local_channels`. Pure; no state.

// True when the item may be shown to a kids profile of `kidsAge` (null or not
// above 0: no restriction). `type` is the item's kind, none for an unknown one.
bool passesKidsFilter(std::optional<int64_t> certificationAge,
                      const std::optional<std::string>& genres, std::optional<bool> isKidsSafe,
                      std::optional<int64_t> kidsAge, std::optional<CatalogueContentType> type);

// `passesKidsFilter` for one item: its certification age, its TMDB genre
// ids as "[16,35]" (none without genres), its kids-safe flag and its type.
bool channelPassesKidsFilter(const Channel& channel, std::optional<int64_t> kidsAge);

// The genre ids of a genres text such as "[16,35]": null, empty, "null" or "[]"
// give none; a part that is not a number reads as -1.
std::set<int64_t> parseKidsGenres(const std::optional<std::string>& text);

// A parenthesised SQL condition (no bound variables) over `tmdb_certification_age`,
// `tmdb_is_kids_safe` and `tmdb_genres`, each preceded by `prefix`; empty when no
// filter applies. A genres text that is not valid JSON reads as no genres, so a
// malformed row never fails the statement. Callers append " AND " + the result.
std::string kidsFilterSql(std::optional<int64_t> kidsAge, std::string_view prefix = {});

// The SQL condition that admits exactly what `passesKidsFilter` admits (for rows
// with well-formed genres): `kidsFilterSql` plus the live channels without any
// genre, certification or kids-safe flag that the predicate lets through under
// age 10. Lets a query page and count in filtered units.
std::string kidsFilterExactSql(std::optional<int64_t> kidsAge, std::string_view prefix = {});

}  // namespace ombrix
