#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>  // callers of the JSON members include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ombrix {

// A favourite that no local catalogue row backs, as the favourites list
// returns it: known by its TMDB id, its source reference or its add-on item.
struct VirtualFavorite {
  std::string id;
  int64_t tmdbId = 0;
  std::string type{};  // "movie", "series", or another (live) type; may be empty
  std::optional<std::string> sourceId{};
  std::optional<std::string> sourceLocalRef{};
  std::optional<std::string> extensionAddonId{};
  std::optional<std::string> extensionContentId{};
  int64_t position = 0;

  // From one favourite of the backend. "tmdb_id" and "position" take any
  // number, truncated (absent or null: 0); "content_type" absent gives "".
  // "profile_id" must be text and "created_at" ISO-8601 text, though neither
  // is kept. Throws TypeError for a missing or mistyped key, FormatException
  // for a bad date.
  static VirtualFavorite fromJson(const nlohmann::json& json);

  bool hasTmdbIdentity() const;       // tmdbId >= 1 and type "movie" or "series"
  bool hasSourceRefIdentity() const;  // non-empty sourceId and sourceLocalRef
  bool hasExtensionIdentity() const;  // non-empty add-on id and content id
};

}  // namespace ombrix
