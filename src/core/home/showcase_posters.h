#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrix {

// Where TMDB's image service is reached: the build setting
// OMBRIX_TMDB_IMAGE_BASE_URL ("https://image.tmdb.org") unless the process
// was pointed elsewhere (tests and screenshots point it at the
// stand-in backend, which serves images under the same paths).
// Thread affinity: the UI thread (set before the first reader).
class TmdbImageService {
 public:
  static std::string baseUrl();
  // An empty text restores the default.
  static void setBaseUrl(std::string url);
  // The address of a poster file at size w342 ("<base>/t/p/w342/<file>").
  static std::string posterW342(const std::string& file);
};

// The global preference that keeps the last showcase answer.
inline constexpr const char* kShowcasePostersPreference = "public_showcase_posters_v2";
// How long a kept answer is used without asking again.
inline constexpr int64_t kShowcasePostersMaxAgeMs = 86'400'000;
// The most posters a wall shows.
inline constexpr size_t kShowcasePostersLimit = 30;

// The 20 posters of the wall when no answer can be had (w342 addresses of
// the image service).
std::vector<std::string> builtInShowcasePosters();

// The poster addresses of a JSON value: its text elements that are poster
// addresses of the image service (size w342 or w500; a file name of letters,
// digits, "_" and "-" with the extension jpg, jpeg, png or webp), rewritten
// to size w342, without repeats, at most 30. Not a list: none.
std::vector<std::string> validShowcasePosters(const nlohmann::json& value);

// The posters of a kept answer ({"saved_at": ms, "posters": [...]}) when it
// was saved at most 24 hours before `nowMs` (and not after it); else empty.
std::vector<std::string> freshShowcasePosters(const std::optional<std::string>& stored,
                                              int64_t nowMs);

// The text kept for an answer saved at `nowMs`.
std::string showcasePostersRecord(const std::vector<std::string>& posters, int64_t nowMs);

// `chosen` followed by the built-in posters, without repeats, at most 30.
std::vector<std::string> toppedUpShowcasePosters(const std::vector<std::string>& chosen);

}  // namespace ombrix
