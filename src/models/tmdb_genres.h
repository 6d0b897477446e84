#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrix {

// The name of a TMDB film or TV genre id in "en", "fr", "es" or "tr" (any
// other language code: English); none for an id outside the built-in table.
std::optional<std::string_view> tmdbGenreName(int64_t genreId, std::string_view languageCode);

}  // namespace ombrix
