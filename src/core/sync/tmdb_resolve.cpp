/*
 * Builds the rows of a TMDB resolve request and turns the answer back into typed hits, working on
 * JSON in memory without sending or storing anything. Parsing treats a row's identity and its
 * extras differently: a row without a usable reference or id is skipped, while a wrongly typed
 * extra throws and loses the whole answer, including hits already read. Genres take their own
 * route through encodeTmdbGenres, where an unusable value just becomes no value.
 */
#include "core/sync/tmdb_resolve.h"

#include <cmath>

#include "base/errors/errors.h"
#include "base/text/json_nesting.h"

namespace ombrix {

// The ordered JSON type keeps the members in the order they are set here. An absent optional
// leaves its key out instead of sending null.
nlohmann::ordered_json tmdbResolveItem(const std::string& sourceLocalRef, const std::string& name,
                                       const std::string& type,
                                       std::optional<int64_t> currentTmdbId,
                                       std::optional<int64_t> year) {
  nlohmann::ordered_json item;
  item["source_local_ref"] = sourceLocalRef;
  item["name"] = name;
  item["type"] = type;
  if (currentTmdbId) item["current_tmdb_id"] = *currentTmdbId;
  if (year) item["year"] = *year;
  return item;
}

std::optional<std::string> encodeTmdbGenres(const nlohmann::json& genres) {
  if (genres.is_string()) {
    // Text is stored only when it is JSON itself, as arrays are.
    const std::string& text = genres.get_ref<const std::string&>();
    // The nesting test comes first, so the parser never meets text that is too deep. The text
    // "[28,35]" passes unchanged, while a bare word such as Action is not JSON and gives none.
    if (exceedsJsonNesting(text) || !nlohmann::json::accept(text)) return std::nullopt;
    return text;
  }
  // Stored as JSON so that readers (the kids filter) can decode it; integer
  // arrays come out as "[28,35]" as they always did.
  if (genres.is_array() && !genres.empty()) return genres.dump();
  return std::nullopt;
}

namespace {

template <typename T>
std::optional<T> optionalMember(const nlohmann::json& hit, const char* key,
                                bool (nlohmann::json::*test)() const noexcept) {
  auto it = hit.find(key);
  if (it == hit.end() || it->is_null()) return std::nullopt;
  // Testing before get makes a mismatch surface as TypeError with the key's name instead of the
  // JSON library's own exception. Absent and null both count as no value.
  if (!((*it).*test)()) throw TypeError(std::string("\"") + key + "\" has the wrong type");
  return it->get<T>();
}

// Goes by how the number was parsed, not by its value: 603 passes, 603.0 is a floating-point
// number and does not.
bool isIntegral(const nlohmann::json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return true;
  return false;
}

}  // namespace

std::vector<std::pair<std::string, TmdbResolveHit>> parseTmdbResolveAnswer(
    const nlohmann::json& answer) {
  std::vector<std::pair<std::string, TmdbResolveHit>> out;
  if (!answer.is_object()) return out;
  auto resolved = answer.find("resolved");
  if (resolved == answer.end() || !resolved->is_array()) return out;
  for (const auto& element : *resolved) {
    if (!element.is_object()) continue;
    auto ref = element.find("source_local_ref");
    auto id = element.find("tmdb_id");
    if (ref == element.end() || !ref->is_string()) continue;
    if (id == element.end() || !isIntegral(*id)) continue;
    const int64_t tmdbId = id->get<int64_t>();
    // Also drops an unsigned id beyond the int64 range, which turns negative in the conversion
    // above.
    if (tmdbId < 1) continue;
    TmdbResolveHit hit;
    hit.tmdbId = tmdbId;
    if (auto age = element.find("certification_age"); age != element.end() && !age->is_null()) {
      if (!isIntegral(*age)) throw TypeError("\"certification_age\" is not an integer");
      hit.certificationAge = age->get<int64_t>();
    }
    hit.isKidsSafe = optionalMember<bool>(element, "is_kids_safe", &nlohmann::json::is_boolean);
    if (auto genres = element.find("genres"); genres != element.end()) {
      hit.genres = encodeTmdbGenres(*genres);
    }
    hit.popularity = optionalMember<double>(element, "popularity", &nlohmann::json::is_number);
    hit.rating = optionalMember<double>(element, "rating", &nlohmann::json::is_number);
    // Read as a double so that a count written as 1200.0 is accepted too; a fraction is cut off,
    // 1200.7 giving 1200.
    if (auto votes = optionalMember<double>(element, "vote_count", &nlohmann::json::is_number)) {
      hit.voteCount = static_cast<int64_t>(std::trunc(*votes));
    }
    hit.releaseDate =
        optionalMember<std::string>(element, "release_date", &nlohmann::json::is_string);
    hit.title = optionalMember<std::string>(element, "title", &nlohmann::json::is_string);
    // A reference that occurs twice in the answer yields two entries; merging them is left to the
    // caller.
    out.emplace_back(ref->get<std::string>(), std::move(hit));
  }
  return out;
}

}  // namespace ombrix
