/*
 * Reads add-on catalogue and metadata replies into records. Each reader wraps its object in
 * JsonFields, and eachObject runs the item or video reader over a list, so an exception from one
 * element ends the whole reply. Two separate searches look for a TMDB id: extractTmdbId for
 * `tmdbId` and listedTmdbIdOf for `listedTmdbId`, with different keys and rules, so one may find
 * an id where the other finds none.
 */
#include "models/stremio_catalog.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

using nlohmann::json;

bool isDecimalDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    // The cast is needed because isdigit is undefined for negative char values, which non-ASCII
    // bytes can give.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::optional<int64_t> digitsValue(std::string_view text) {
  // Up to 18 digits fit in int64_t, so stoll cannot throw for overflow; 19 nines would not fit.
  // Leading zeros count towards the length.
  if (!isDecimalDigits(text) || text.size() > 18) return std::nullopt;
  return std::stoll(std::string(text));
}

std::optional<int64_t> extractTmdbId(const json& meta, const JsonFields<json>& fields) {
  if (const json* tmdb = fields.find("_tmdbId")) {
    if (tmdb->is_number_integer()) return tmdb->get<int64_t>();
    // A text "_tmdbId" settles the search even when it is not digits: "12a" gives none although
    // the id may be "tmdb:5". A fraction such as 5.5 falls through to the id instead.
    if (tmdb->is_string()) return digitsValue(tmdb->get<std::string>());
  }
  if (const auto id = textMemberIfAny(meta, "id"); id && id->starts_with("tmdb:")) {
    // The rest must be digits as a whole, so "tmdb:603:1" gives nothing here and the slug is
    // tried.
    if (auto n = digitsValue(std::string_view(*id).substr(5))) return n;
  }
  const std::optional<std::string> slug = fields.optString("slug");
  if (!slug) return std::nullopt;
  static const std::regex kSlugTmdb(R"(tmdb:(\d+))");
  std::smatch match;
  if (!std::regex_search(*slug, match, kSlugTmdb)) return std::nullopt;
  return digitsValue(match[1].str());
}

int64_t lenientNumber(const json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is tested before the cast, because casting a double that does not fit int64_t is
    // undefined. 603.0 gives 603; 603.5 and 0.0 give 0.
    return d >= 1 && d < 9.0e15 && d == static_cast<double>(static_cast<int64_t>(d))
               ? static_cast<int64_t>(d)
               : 0;
  }
  if (value.is_string()) return digitsValue(value.get<std::string>()).value_or(0);
  return 0;
}

int64_t listedTmdbIdOf(const json& meta, const std::string& id) {
  for (const char* key : {"tmdb_id", "tmdbId", "moviedb_id"}) {
    if (const auto it = meta.find(key); it != meta.end()) {
      // A zero, negative or unreadable value does not stop the search: "tmdb_id" 0 with "tmdbId"
      // "603" gives 603.
      if (const int64_t n = lenientNumber(*it); n > 0) return n;
    }
  }
  if (id.starts_with("tmdb:")) return digitsValue(std::string_view(id).substr(5)).value_or(0);
  return 0;
}

// A list member whose every element is an object; throws otherwise.
template <class Fn>
void eachObject(const JsonFields<json>& fields, const char* key, Fn&& fn) {
  const json* list = fields.find(key);
  if (list == nullptr) return;
  if (!list->is_array()) {
    throw TypeError(std::string("\"") + key + "\" must be a list, got " + list->type_name());
  }
  // The kind of each element is not tested here but left to `fn`, which builds JsonFields over it.
  for (const auto& element : *list) fn(element);
}

}  // namespace

std::optional<std::string> extractStremioImdbId(std::string_view itemId) {
  if (itemId.starts_with("imdb:")) itemId.remove_prefix(5);
  if (itemId.size() < 3 || !itemId.starts_with("tt")) return std::nullopt;
  // An episode id such as "tt0111161:1:2" gives none, since ":" is not a digit.
  if (!isDecimalDigits(itemId.substr(2))) return std::nullopt;
  return std::string(itemId);
}

StremioMetaPreview StremioMetaPreview::fromJson(const json& object) {
  const JsonFields fields(object, "catalogue item");
  StremioMetaPreview p;
  p.id = fields.optString("id").value_or("");
  p.type = fields.optString("type").value_or("");
  p.name = fields.optString("name").value_or("");
  p.poster = fields.optString("poster");
  p.background = fields.optString("background");
  p.logo = fields.optString("logo");
  p.posterShape = fields.optString("posterShape");
  p.description = fields.optString("description");
  p.releaseInfo = fields.optString("releaseInfo");
  p.imdbRating = fields.optString("imdbRating");
  p.genres = fields.optStringList("genres");
  p.tmdbId = extractTmdbId(object, fields);
  // Uses `p.id`, so the id has to be read before this.
  p.listedTmdbId = listedTmdbIdOf(object, p.id);
  return p;
}

StremioCatalogResponse StremioCatalogResponse::fromJson(const json& object) {
  const JsonFields fields(object, "catalogue");
  StremioCatalogResponse out;
  eachObject(fields, "metas", [&](const nlohmann::json& m) {
    out.metas.push_back(StremioMetaPreview::fromJson(m));
  });
  return out;
}

StremioVideo stremioVideoFromJson(const json& object) {
  const JsonFields fields(object, "video");
  StremioVideo v;
  v.id = fields.optString("id").value_or("");
  v.title = fields.optString("title").value_or("");
  // A missing season or episode becomes 0, the same as a 0 that was sent.
  v.season = fields.optTruncatedInt("season").value_or(0);
  v.episode = fields.optTruncatedInt("episode").value_or(0);
  v.thumbnail = fields.optString("thumbnail");
  v.overview = fields.optString("overview");
  v.released = fields.optString("released");
  v.runtime = fields.optString("runtime");
  return v;
}

StremioMeta stremioMetaFromJson(const json& reply) {
  const JsonFields outer(reply, "metadata");
  const json* inner = outer.find("meta");
  const json& object = inner != nullptr ? *inner : reply;
  const JsonFields fields(object, "meta");
  StremioMeta meta;
  meta.id = fields.optString("id").value_or("");
  meta.type = fields.optString("type").value_or("");
  meta.name = fields.optString("name").value_or("");
  for (const char* key : {"poster", "background", "description", "releaseInfo", "imdbRating"}) {
    (void)fields.optString(key);
  }
  (void)fields.optStringList("genres");
  eachObject(fields, "videos",
             [&](const nlohmann::json& v) { meta.videos.push_back(stremioVideoFromJson(v)); });
  return meta;
}

}  // namespace ombrix
