/*
 * Turns JSON objects that name titles by TMDB id into channels and id lists. The typed readers
 * share one lookup, which folds absent and null into none, and one thrower for values of the wrong
 * kind. The channel builder and the id reader rest on those readers, so a TypeError from a single
 * bad field ends the whole conversion.
 */
#include "core/details/related_titles.h"

#include "base/errors/errors.h"

namespace ombrix {

using nlohmann::json;

namespace {

// A JSON value that is not an object finds nothing here, so each of its fields reads as absent
// instead of throwing.
const json* relatedField(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void relatedKindError(const char* key, const char* kind) {
  throw TypeError(std::string("field ") + key + " is not " + kind);
}

}  // namespace

std::optional<std::string> relatedText(const json& object, const char* key) {
  const json* v = relatedField(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) relatedKindError(key, "a text");
  return v->get<std::string>();
}

std::optional<int64_t> relatedInteger(const json& object, const char* key) {
  const json* v = relatedField(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) relatedKindError(key, "a number");
  // Integers are read directly because a detour through double would lose digits above 2^53.
  // Fractions are cut toward zero, so 7.9 gives 7.
  if (v->is_number_integer()) return v->get<int64_t>();
  return static_cast<int64_t>(v->get<double>());
}

std::optional<double> relatedReal(const json& object, const char* key) {
  const json* v = relatedField(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) relatedKindError(key, "a number");
  return v->get<double>();
}

std::optional<bool> relatedBoolean(const json& object, const char* key) {
  const json* v = relatedField(object, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) relatedKindError(key, "a boolean");
  return v->get<bool>();
}

std::optional<int64_t> relatedTmdbId(const json& object) {
  const std::optional<int64_t> id = relatedInteger(object, "tmdb_id");
  // The cut to an integer comes first: 0.9 becomes 0 and is dropped, 1.5 becomes 1 and is kept.
  return id && *id >= 1 ? id : std::nullopt;
}

Channel relatedTitleChannel(const json& object, int64_t tmdbId, std::string type) {
  const std::optional<std::string> title = relatedText(object, "title");
  const std::optional<std::string> titleFr = relatedText(object, "title_fr");
  const std::optional<std::string> posterFr = relatedText(object, "poster_url_fr");
  // Only an absent or null French title falls through to the next name; an empty text is kept.
  // With id 42 and no titles the id is "tmdb:42" and the name "TMDB 42". "poster_url" is read only
  // without a French poster, so its kind is checked only then, whereas both titles are always
  // checked.
  return Channel{
      .id = "tmdb:" + std::to_string(tmdbId),
      .sourceId = "",
      .name = titleFr ? *titleFr
              : title ? *title
                      : "TMDB " + std::to_string(tmdbId),
      .streamUrl = "",
      .type = std::move(type),
      .tmdbId = tmdbId,
      .tmdbTitle = {.base = title, .fr = titleFr},
      .tmdbPosterUrl = {.base = posterFr ? posterFr : relatedText(object, "poster_url")},
      .tmdbRating = relatedReal(object, "rating"),
      .tmdbYear = relatedInteger(object, "year"),
      .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
  };
}

// Order and duplicates are kept, and anything but an array gives an empty list: [null, 5, 0, 7.8,
// 5] gives 5, 7, 5.
std::vector<int64_t> similarTmdbIds(const json& list) {
  std::vector<int64_t> ids;
  if (!list.is_array()) return ids;
  for (const json& entry : list) {
    if (entry.is_null()) continue;
    if (!entry.is_number()) throw TypeError("a similar title id is not a number");
    const int64_t id = entry.is_number_integer() ? entry.get<int64_t>()
                                                 : static_cast<int64_t>(entry.get<double>());
    if (id >= 1) ids.push_back(id);
  }
  return ids;
}

}  // namespace ombrix
