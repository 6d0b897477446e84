/*
 * Builds the text key that identifies a discover query, and carries suggestions from reply JSON to
 * catalogue channels. DiscoverItem::fromJson reads through helpers that treat null as absent, are
 * strict about numbers and lenient about texts; toChannel then copies the result into a Channel.
 */
#include "models/discover.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"

namespace ombrix {

namespace {

std::string discoverJoined(const std::vector<int64_t>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(ids[i]);
  }
  return out;
}

// The returned pointer refers into `json` and is valid only while that value lives unchanged.
const nlohmann::json* discoverPresent(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

const nlohmann::json* discoverNumber(const nlohmann::json& json, const char* key) {
  const nlohmann::json* value = discoverPresent(json, key);
  if (value && !value->is_number())
    throw TypeError(std::string("discover item \"") + key + "\" is not a number");
  return value;
}

// Integers skip the detour through double, which would lose exactness above 2^53. Fractions are
// cut toward zero: 1999.9 gives 1999. The finite check comes before the cast because converting
// NaN or infinity to an integer is undefined.
std::optional<int64_t> discoverTruncated(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<int64_t>();
  const double d = value->get<double>();
  if (!std::isfinite(d)) throw TypeError("discover item number is not finite");
  return static_cast<int64_t>(std::trunc(d));
}

// Any value as text: a string as it is, anything else as its JSON text.
std::string discoverText(const nlohmann::json& json, const char* key) {
  const nlohmann::json* value = discoverPresent(json, key);
  if (!value) return {};
  // A number 42 becomes "42" and a flag becomes "true", so a text member of an unexpected kind
  // does not fail the item.
  return value->is_string() ? value->get<std::string>() : value->dump();
}

}  // namespace

// Equality and the hash both rest on this text, so a new query field must be added here or queries
// differing only in it would count as equal. Genre order matters: "18,35" and "35,18" are
// different keys.
std::string DiscoverQuery::cacheKey() const {
  return type + "|" + discoverJoined(genres) + "|ex" + discoverJoined(excludeGenres) + "|" +
         runtime + "|" + year + "|" + (goodOnly ? "true" : "false") + "|" + langOrigin + "|" +
         (excludeWatched ? "true" : "false") + "|" + (recoBoost ? "true" : "false") + "|" +
         std::to_string(page);
}

DiscoverItem DiscoverItem::fromJson(const nlohmann::json& json) {
  DiscoverItem item;
  item.tmdbId = discoverTruncated(discoverNumber(json, "tmdb_id")).value_or(0);
  // "media_type" is read only when "type" is absent or null; an empty "type" is kept.
  item.type =
      discoverPresent(json, "type") ? discoverText(json, "type") : discoverText(json, "media_type");
  item.title = discoverText(json, "title");
  item.titleFr = discoverText(json, "title_fr");
  item.posterUrl = discoverText(json, "poster_url");
  item.posterUrlFr = discoverText(json, "poster_url_fr");
  item.year = discoverTruncated(discoverNumber(json, "year"));
  if (const nlohmann::json* rating = discoverNumber(json, "rating"))
    item.rating = rating->get<double>();
  // Called only for its type check; the runtime is not stored.
  discoverNumber(json, "runtime");
  if (const nlohmann::json* genres = discoverPresent(json, "genres"); genres && !genres->is_array())
    throw TypeError("discover item \"genres\" is not a list");
  return item;
}

Channel DiscoverItem::toChannel() const {
  // The creation time is a fixed epoch value, not the current time, so converting the same item
  // twice gives the same date.
  Channel c{.id = "tmdb:" + std::to_string(tmdbId),
            .sourceId = "",
            .name = title,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  c.tmdbId = tmdbId;
  c.tmdbTitle.base = title;
  c.tmdbTitle.fr = titleFr;
  // An empty URL leaves the poster field unset, while the titles above are copied even when empty.
  if (!posterUrl.empty()) c.tmdbPosterUrl.base = posterUrl;
  if (!posterUrlFr.empty()) c.tmdbPosterUrl.fr = posterUrlFr;
  c.tmdbRating = rating;
  c.tmdbYear = year;
  return c;
}

}  // namespace ombrix
