/*
 * Judges an item for a kids profile in the same order in C++ and in SQL text: the age rating
 * decides first, then the kids-safe flag, and only then the genres, where horror refuses before
 * another genre can admit. The two forms share no logic, so a change to a threshold or to the
 * order has to be made in both. A stored channel reaches the predicate through
 * channelPassesKidsFilter, which writes its genre ids as text that parseKidsGenres reads back.
 */
#include "models/rules/kids_filter.h"

#include <algorithm>
#include <charconv>

#include "base/text/ascii_text.h"
#include "models/channel.h"

namespace ombrix {
namespace {

constexpr int64_t kHorror = 27;
constexpr int64_t kKidsGenres[] = {16, 10751, 10762};
constexpr int64_t kExtendedGenres[] = {35, 12, 99, 14, 10402, 10765, 10759};
// The ids of the arrays above as text for SQL IN lists; they must be kept in step by hand. The
// second list holds both groups because the SQL tests them in one clause.
constexpr const char* kKidsGenreList = "16,10751,10762";
constexpr const char* kKidsAndExtendedGenreList = "16,10751,10762,35,12,99,14,10402,10765,10759";

bool holdsAny(const std::set<int64_t>& genres, const auto& ids) {
  return std::any_of(std::begin(ids), std::end(ids),
                     [&](int64_t id) { return genres.count(id) > 0; });
}

// The genres column read as a JSON array; malformed text reads as "[]".
std::string guardedGenres(std::string_view p) {
  const std::string col = std::string(p) + "tmdb_genres";
  // json_each fails the statement on malformed text, hence the guard. A NULL column also ends in
  // the ELSE branch, as json_valid gives NULL for it.
  return "CASE WHEN json_valid(" + col + ") THEN " + col + " ELSE '[]' END";
}

}  // namespace

std::set<int64_t> parseKidsGenres(const std::optional<std::string>& text) {
  std::set<int64_t> out;
  if (!text || text->empty() || *text == "null" || text->size() < 2) return out;
  // The first and last characters are dropped without a look at them, so the text must come with
  // its brackets.
  const std::string_view rest = std::string_view(*text).substr(1, text->size() - 2);
  if (rest.empty()) return out;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t comma = rest.find(',', start);
    const size_t end = comma == std::string_view::npos ? rest.size() : comma;
    const std::string part = trimmedAscii(rest.substr(start, end - start));
    int64_t value = -1;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what turns "16x"
    // into -1. The -1 keeps the set non-empty, and a live channel with unreadable genres does not
    // pass as one without genres.
    if (ec != std::errc() || ptr != part.data() + part.size() || part.empty()) value = -1;
    out.insert(value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

bool passesKidsFilter(std::optional<int64_t> certificationAge,
                      const std::optional<std::string>& genres, std::optional<bool> isKidsSafe,
                      std::optional<int64_t> kidsAge, std::optional<CatalogueContentType> type) {
  if (!kidsAge || *kidsAge <= 0) return true;
  // A rating settles the matter alone, and an equal age passes: 10 is admitted for a profile of
  // 10.
  if (certificationAge) return *certificationAge <= *kidsAge;
  if (isKidsSafe) return *isKidsSafe;
  const std::set<int64_t> ids = parseKidsGenres(genres);
  // Comes before the kids genres and the age steps, so [27,16] is refused at every profile age.
  if (ids.count(kHorror)) return false;
  if (holdsAny(ids, kKidsGenres)) return true;
  if (*kidsAge >= 10) return true;
  if (*kidsAge >= 7 && holdsAny(ids, kExtendedGenres)) return true;
  // Under 10 with no admitting genre, only a live channel without any genre gets through.
  return type == CatalogueContentType::live && ids.empty();
}

std::string kidsFilterSql(std::optional<int64_t> kidsAge, std::string_view prefix) {
  if (!kidsAge || *kidsAge <= 0) return {};
  const std::string p(prefix);
  const std::string unrated =
      p + "tmdb_certification_age IS NULL AND " + p + "tmdb_is_kids_safe IS NULL AND ";
  const std::string genres = guardedGenres(prefix);
  // The unrated condition inside the NOT lets a row with a kids-safe flag of 1 pass whatever its
  // genres, as the predicate does.
  const std::string horror = "NOT (" + unrated + "EXISTS (SELECT 1 FROM json_each(" + genres +
                             ") WHERE value = " + std::to_string(kHorror) + "))";
  auto genreClause = [&](const char* ids) {
    return "NOT (" + unrated + "NOT EXISTS (SELECT 1 FROM json_each(" + genres +
           ") WHERE value IN (" + ids + ")))";
  };
  // IS NOT 0 keeps both NULL and 1; a plain <> would give NULL for an unset flag and lose the row.
  std::string terms = p + "tmdb_certification_age IS NULL AND " + p + "tmdb_is_kids_safe IS NOT 0";
  if (*kidsAge >= 10) {
    terms += " AND " + horror;
  } else if (*kidsAge >= 7) {
    terms += " AND " + genreClause(kKidsAndExtendedGenreList) + " AND " + horror;
  } else {
    terms += " AND " + genreClause(kKidsGenreList) + " AND " + horror;
  }
  return "((" + p + "tmdb_certification_age IS NOT NULL AND " + p +
         "tmdb_certification_age <= " + std::to_string(*kidsAge) + ") OR (" + terms + "))";
}

std::string kidsFilterExactSql(std::optional<int64_t> kidsAge, std::string_view prefix) {
  std::string base = kidsFilterSql(kidsAge, prefix);
  // From 10 up the base condition already admits live channels without genres. A non-empty base
  // also proves that `kidsAge` holds a value, which makes the dereference valid.
  if (base.empty() || *kidsAge >= 10) return base;
  const std::string p(prefix);
  return "(" + base + " OR (" + p + "type = 'live' AND " + p +
         "tmdb_certification_age IS NULL AND " + p + "tmdb_is_kids_safe IS NULL AND NOT EXISTS " +
         "(SELECT 1 FROM json_each(" + guardedGenres(prefix) + "))))";
}

bool channelPassesKidsFilter(const Channel& channel, std::optional<int64_t> kidsAge) {
  // Stays unset for a missing or empty list, which parses to the same empty set as "[]".
  std::optional<std::string> genres;
  if (channel.tmdbGenres && !channel.tmdbGenres->empty()) {
    std::string text = "[";
    for (size_t i = 0; i < channel.tmdbGenres->size(); ++i) {
      if (i > 0) text += ',';
      text += std::to_string((*channel.tmdbGenres)[i]);
    }
    genres = text + "]";
  }
  return passesKidsFilter(channel.tmdbCertificationAge, genres, channel.tmdbIsKidsSafe, kidsAge,
                          catalogueContentTypeFromName(channel.type));
}

}  // namespace ombrix
