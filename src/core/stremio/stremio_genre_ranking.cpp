/*
 * Orders the titles of add-on genre pages and prepares the data that order rests on.
 * stremioRelevanceFromJson turns a backend reply into a map by TMDB id; rankStremioGenreChannels
 * takes that map together with the items' own release texts, works out a rank per channel id, then
 * filters and sorts the caller's vector in place. Both sources of dates pass through
 * parseStremioFullReleaseDate, so a partial date counts as no date in either.
 */
#include "core/stremio/stremio_genre_ranking.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include <QDate>
#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "base/text/uri_text.h"

namespace ombrix {

namespace {

// Both views point at string literals, which live as long as the program.
struct GenreAlias {
  std::string_view name;
  std::string_view canonical;
};

constexpr GenreAlias kGenreAliases[] = {
    {"Sci-Fi & Fantasy", "Sci-Fi"},   {"Science Fiction", "Sci-Fi"}, {"Science-Fiction", "Sci-Fi"},
    {"Action & Adventure", "Action"}, {"War & Politics", "War"},     {"Kids", "Family"},
    {"Children", "Family"},           {"Anime", "Animation"},
};

// The date a title sorts by: its release date, else 1 January of its year.
struct GenreRank {
  // Set only from a full date; when it is empty the filter goes by the year instead.
  std::optional<DateTime> releaseDate;
  // Empty when the title has neither a full date nor a year, which places it after the titles that
  // have one.
  std::optional<int64_t> sortMicros;
  double popularity = 0;
};

}  // namespace

std::string normalizeStremioGenre(std::string_view name) {
  const std::string_view trimmed = trimAscii(name);
  for (const GenreAlias& alias : kGenreAliases) {
    if (alias.name == trimmed) return std::string(alias.canonical);
  }
  return std::string(trimmed);
}

std::optional<DateTime> parseStremioFullReleaseDate(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // The closing group wants the end or a "T" right after the day: "2024-05-17T10:00" matches,
  // "2024-05-171" and "2024-05" do not.
  static const std::regex kFullDate(R"(^(\d{4})-(\d{2})-(\d{2})(?:$|T))");
  const std::string trimmed(trimAscii(*text));
  std::smatch match;
  if (!std::regex_search(trimmed, match, kFullDate)) return std::nullopt;
  const int year = std::stoi(match[1].str());
  const int month = std::stoi(match[2].str());
  const int day = std::stoi(match[3].str());
  // The pattern lets any digits through, so "2023-02-30" gets this far and is turned away by the
  // calendar check.
  if (!QDate(year, month, day).isValid()) return std::nullopt;
  return DateTime::local(year, month, day);
}

void rankStremioGenreChannels(std::vector<Channel>& channels,
                              const StremioReleaseInfoById& releaseInfoById,
                              const StremioRelevanceByTmdbId& relevance, DateTime today) {
  const int64_t todayMicros = today.microsecondsSinceEpoch();
  const int currentYear = today.year();
  // Keyed by id and not by position, because erasing and sorting move the channels. For a repeated
  // id, emplace keeps the first rank.
  std::map<std::string, GenreRank> ranks;
  for (const Channel& channel : channels) {
    GenreRank rank;
    const StremioRelevance* known = nullptr;
    if (channel.tmdbId) {
      if (const auto it = relevance.find(*channel.tmdbId); it != relevance.end())
        known = &it->second;
    }
    // An entry without a date still lets the item's text be tried, and its popularity counts
    // either way.
    if (known && known->releaseDate) {
      rank.releaseDate = known->releaseDate;
    } else if (const auto info = releaseInfoById.find(channel.id); info != releaseInfoById.end()) {
      rank.releaseDate = parseStremioFullReleaseDate(info->second);
    }
    if (rank.releaseDate) {
      rank.sortMicros = rank.releaseDate->microsecondsSinceEpoch();
    } else if (channel.tmdbYear) {
      rank.sortMicros =
          DateTime::local(static_cast<int>(*channel.tmdbYear), 1, 1).microsecondsSinceEpoch();
    }
    if (known && known->popularity) rank.popularity = *known->popularity;
    ranks.emplace(channel.id, rank);
  }
  // With today at 2025-06-10, a date of 2025-06-11 is dropped and 2025-06-10 stays. Without a full
  // date, year 2026 is dropped and 2025 stays; a missing year counts as 0 and stays.
  std::erase_if(channels, [&](const Channel& channel) {
    const GenreRank& rank = ranks.at(channel.id);
    if (rank.releaseDate) return rank.releaseDate->microsecondsSinceEpoch() > todayMicros;
    return channel.tmdbYear.value_or(0) > currentYear;
  });
  std::stable_sort(channels.begin(), channels.end(), [&](const Channel& a, const Channel& b) {
    const GenreRank& ra = ranks.at(a.id);
    const GenreRank& rb = ranks.at(b.id);
    // Past this line both values are set or both are empty, so the next one needs to test only one
    // of them.
    if (ra.sortMicros.has_value() != rb.sortMicros.has_value()) return ra.sortMicros.has_value();
    if (ra.sortMicros && *ra.sortMicros != *rb.sortMicros) return *ra.sortMicros > *rb.sortMicros;
    if (ra.popularity != rb.popularity) return ra.popularity > rb.popularity;
    return a.id > b.id;
  });
}

StremioRelevanceByTmdbId stremioRelevanceFromJson(const nlohmann::json& reply) {
  if (!reply.is_object()) throw TypeError("Relevance reply is not an object");
  StremioRelevanceByTmdbId out;
  const auto items = reply.find("items");
  if (items == reply.end() || items->is_null()) return out;
  if (!items->is_array()) throw TypeError("Relevance items is not a list");
  for (const nlohmann::json& item : *items) {
    if (!item.is_object()) continue;
    const auto id = item.find("tmdb_id");
    // Skipped before the other fields are looked at, so a malformed date in an element without an
    // integer id does not throw.
    if (id == item.end() || !id->is_number_integer()) continue;
    StremioRelevance relevance;
    if (const auto date = item.find("release_date"); date != item.end() && !date->is_null()) {
      if (!date->is_string()) throw TypeError("release_date is not text");
      // Text that is not a full date leaves the date empty without throwing.
      relevance.releaseDate = parseStremioFullReleaseDate(date->get<std::string>());
    }
    if (const auto pop = item.find("popularity"); pop != item.end() && !pop->is_null()) {
      if (!pop->is_number()) throw TypeError("popularity is not a number");
      relevance.popularity = pop->get<double>();
    }
    out[id->get<int64_t>()] = relevance;
  }
  return out;
}

}  // namespace ombrix
