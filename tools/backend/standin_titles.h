#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xtream-panel/panel_catalogue.h"

namespace ombrix::standin {

class Database;

// What the TMDB title table holds at start: every film and series the
// stand-in panel's generator makes from each listed seed and sizes (so that
// each one resolves) and titles no source carries. Empty by default: the
// table then holds what tests put into it.
struct TitleTableOptions {
  std::vector<tools::PanelSizes> panels;
  uint64_t unsourcedMovies = 0;
  uint64_t unsourcedSeries = 0;
};

// One title of the table `tmdb_titles`: what the TMDB-backed routes answer
// about a film or a series.
struct StandinTitle {
  std::string type;  // "movie" or "series"
  int64_t tmdbId = 0;
  std::string imdbId;  // "tt" and at least 7 digits
  std::string title;
  std::string titleFr;
  std::string overview;
  int64_t year = 0;
  double rating = 0;  // 0 to 10, one decimal
  int64_t voteCount = 0;
  double popularity = 0;
  std::vector<int64_t> genres;  // TMDB genre ids
  // Region ("US", "FR") to the ids of the platforms carrying the title there
  // (standinPlatforms).
  std::map<std::string, std::vector<int64_t>> platforms;
  // Paths of the stand-in's image route ("/images/poster/movie-12.jpg").
  std::string posterPath;
  std::string backdropPath;
};

// A streaming platform as the backend's platform list names it: raw names,
// tier and channel-store suffixes included.
struct StandinPlatform {
  int64_t id = 0;
  std::string_view name;
  std::string_view logoPath;
  std::vector<std::string_view> regions;  // "US", "FR"
};
// Every platform a title of the table may name.
const std::vector<StandinPlatform>& standinPlatforms();

// Creates `tmdb_titles` (or adds the columns an older file lacks) and fills
// it as `options` asks. Titles already stored keep their ids, so a file kept
// across runs answers the same ids.
void createTitleSchema(Database& db);
void fillTitleTable(Database& db, const TitleTableOptions& options);

// The title of a TMDB id of a type; none when the table has no such title.
std::optional<StandinTitle> findTitle(Database& db, std::string_view type, int64_t tmdbId);
// The title of an IMDb id, either type.
std::optional<StandinTitle> findTitleByImdbId(Database& db, std::string_view imdbId);

// Titles of a type in an order, optionally narrowed to a genre, a platform
// of a region, or the titles a profile owns (rows of `user_catalog`).
struct TitleQuery {
  std::string type = "movie";
  std::optional<int64_t> genreId;
  std::optional<int64_t> platformId;
  std::string region = "US";
  // Only the titles this profile owns; none: every title.
  std::optional<std::string> ownedByProfile;
  // "popularity_desc" (default), "popularity_asc", "rating_desc",
  // "rating_asc", "vote_count_desc", "vote_count_asc", "year_desc",
  // "year_asc", "alpha", "alpha_desc"; any other value sorts as
  // "popularity_desc". Ties go by TMDB id.
  std::string sort = "popularity_desc";
  int64_t offset = 0;
  int64_t limit = 60;
};
std::vector<StandinTitle> queryTitles(Database& db, const TitleQuery& query);
// The number of titles the query selects, offset and limit aside.
int64_t countTitles(Database& db, const TitleQuery& query);
// The TMDB ids among `tmdbIds` that the profile owns for the type.
std::vector<int64_t> ownedTmdbIds(Database& db, const std::string& profileId, std::string_view type,
                                  const std::vector<int64_t>& tmdbIds);

// The TMDB genre ids of a type the table draws from, and the genre id a name
// stands for in any language of the genre table (none: unknown).
const std::vector<int64_t>& standinGenreIds(std::string_view type);
std::optional<int64_t> standinGenreIdByName(std::string_view type, std::string_view name);

}  // namespace ombrix::standin
