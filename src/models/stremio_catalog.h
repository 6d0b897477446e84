#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "models/stremio_video.h"

namespace ombrix {

// The IMDb id of an add-on item id: "tt…" or "imdb:tt…" as a whole gives the
// "tt…" part; anything else none.
std::optional<std::string> extractStremioImdbId(std::string_view itemId);

// One item of an add-on catalogue answer.
struct StremioMetaPreview {
  std::string id;
  std::string type;
  std::string name;
  std::optional<std::string> poster;
  std::optional<std::string> background;
  std::optional<std::string> logo;
  std::optional<std::string> posterShape;
  std::optional<std::string> description;
  std::optional<std::string> releaseInfo;
  std::optional<std::string> imdbRating;
  std::optional<std::vector<std::string>> genres;  // absent stays none
  // An integer "_tmdbId", else digits in a text "_tmdbId", else an id
  // "tmdb:<n>", else the first "tmdb:<n>" in "slug".
  std::optional<int64_t> tmdbId;
  // The TMDB id the collection catalogues read: "tmdb_id", "tmdbId" or
  // "moviedb_id" (a whole number or digits), else an id "tmdb:<n>"; 0 when
  // none. Read leniently: another kind of value counts as none.
  int64_t listedTmdbId = 0;

  std::optional<std::string> imdbId() const { return extractStremioImdbId(id); }

  // Throws TypeError for a key of the wrong JSON type.
  static StremioMetaPreview fromJson(const nlohmann::json& json);
  friend bool operator==(const StremioMetaPreview&, const StremioMetaPreview&) = default;
};

// An add-on's answer to a catalogue request: "metas", every element an
// object; none when absent.
struct StremioCatalogResponse {
  std::vector<StremioMetaPreview> metas;

  static StremioCatalogResponse fromJson(const nlohmann::json& json);
};

// Reads an item's metadata: the object under "meta" when the reply has one,
// else the reply itself. "poster", "background", "description",
// "releaseInfo", "imdbRating" (text) and "genres" (list of text) are only
// type-tested.
StremioMeta stremioMetaFromJson(const nlohmann::json& json);
StremioVideo stremioVideoFromJson(const nlohmann::json& json);

}  // namespace ombrix
