#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrix {

// The name of a TMDB film or TV genre id in "en", "fr", "es" or "tr" (any
// other language code: English); none for an id outside the built-in table.
std::optional<std::string_view> tmdbGenreName(int64_t genreId, std::string_view languageCode);

// The genre id of a name of any of those languages, compared lower-cased
// (Unicode case folding of the whole text, no trimming); none for a name of
// no table. Equal names of two languages always carry the same id.
std::optional<int64_t> tmdbGenreIdForName(std::string_view name);

// Whether the genre a name stands for belongs to films ("movie") or to
// series ("series"): the genres both share, plus those of the type's own
// family. False for any other type and for an unknown name.
bool isTmdbGenreForType(std::string_view name, std::string_view type);

}  // namespace ombrix
