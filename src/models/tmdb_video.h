#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// One video of a title (a trailer, a teaser, a clip), opened outside the
// application at its address.
struct TmdbVideo {
  std::string id;
  std::string name;
  std::string type;  // as TMDB names it ("Trailer", "Teaser"); "" when absent
  std::string url;
  std::optional<std::string> thumbnailUrl;
  friend bool operator==(const TmdbVideo&, const TmdbVideo&) = default;

  // "id", "name" and "url" are required texts; "type" and "thumbnail_url"
  // texts or null; "site" and "key" texts or null and "official" a boolean
  // or null (checked, not kept). Throws TypeError otherwise.
  static TmdbVideo fromJson(const nlohmann::json& json);
};

}  // namespace ombrix
