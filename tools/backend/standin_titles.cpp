/*
 * Generates a table of film and series titles and answers lookups, filtered lists and counts from
 * it. fillTitleTable walks the configured panels and then the invented names, and passes each
 * title to TitleWriter, which derives missing details from a hash of the title, so a rerun over a
 * kept file finds the same keys. Reads share kColumns and titleOfRow, whose column order must
 * agree, while whereOf gives lists and counts the same filter. createTitleSchema has to run before
 * anything else here that touches the table.
 */
#include "backend/standin_titles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "backend/routes.h"
#include "backend/standin_database.h"
#include "models/tmdb_genres.h"

namespace ombrix::standin {

namespace {

// Scrambles a 64-bit value so that its high and low bits both depend on the whole input. Callers
// cut many small choices out of one hash by shifting it, and these would look related without this
// step. Unsigned overflow wraps by definition, so results are the same everywhere.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t textHash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  // The cast matters for names such as "Retour à": where char is signed, bytes above 127 would be
  // sign-extended, and the hash would depend on the platform.
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return mix(h);
}

// TitleWriter picks from this by hash modulo the size, so adding, removing or moving an entry
// changes the genres that newly stored titles get. Rows already in a kept file keep theirs.
const std::vector<int64_t> kMovieGenres = {28, 12, 16,    35,   80,    99,  18, 10751, 14,
                                           36, 27, 10402, 9648, 10749, 878, 53, 10752, 37};
const std::vector<int64_t> kSeriesGenres = {10759, 16,    35,    80,    99,    18,    10751, 10762,
                                            9648,  10764, 10765, 10766, 10767, 10768, 37};

// The panel's category words ("Movies | Drama 2") and the genre each stands for.
struct PanelGenre {
  std::string_view word;
  int64_t movie;
  int64_t series;
};
// panelCategoryGenre takes the first word that the category starts with. No word here is the start
// of another, so the order has no effect; a new word that breaks this would need the longer one
// first.
constexpr std::array<PanelGenre, 8> kPanelGenres{{{"Action", 28, 10759},
                                                  {"Comedy", 35, 35},
                                                  {"Drama", 18, 18},
                                                  {"Thriller", 53, 9648},
                                                  {"Family", 10751, 10751},
                                                  {"Classics", 36, 18},
                                                  {"Science Fiction", 878, 10765},
                                                  {"Nature", 99, 99}}};

// "Movies | Drama 2" is cut after "| " to "Drama 2", which starts with "Drama" and gives 18. A
// name without a bar is compared whole, and an unknown word gives no genre, which leaves the
// choice to the hash.
std::optional<int64_t> panelCategoryGenre(const std::string& categoryName, bool movie) {
  const size_t bar = categoryName.find("| ");
  const std::string_view word = bar == std::string::npos
                                    ? std::string_view(categoryName)
                                    : std::string_view(categoryName).substr(bar + 2);
  for (const PanelGenre& g : kPanelGenres) {
    if (word.rfind(g.word, 0) == 0) return movie ? g.movie : g.series;
  }
  return std::nullopt;
}

// Words of the titles no source carries: none of them is a word of the
// panel's titles, so the two sets never share a name.
constexpr std::array<std::string_view, 32> kAdjectives{
    "Silent",  "Golden", "Hidden",  "Broken",   "Crimson",  "Distant", "Frozen", "Hollow",
    "Iron",    "Last",   "Lost",    "Midnight", "Northern", "Pale",    "Quiet",  "Restless",
    "Scarlet", "Secret", "Shadow",  "Silver",   "Southern", "Stolen",  "Sudden", "Velvet",
    "Wild",    "Winter", "Burning", "Fading",   "Endless",  "Falling", "Rising", "Savage"};
constexpr std::array<std::string_view, 32> kNouns{
    "Harbour", "Frontier", "Garden", "Kingdom", "Letters", "Mirror", "Orchard", "Passage",
    "River",   "Road",     "Season", "Signal",  "Summit",  "Tide",   "Tower",   "Valley",
    "Voyage",  "Witness",  "Empire", "Legacy",  "Horizon", "Island", "Canyon",  "Citadel",
    "Compass", "Desert",   "Engine", "Forest",  "Lantern", "Meadow", "Station", "Thunder"};

constexpr std::array<std::string_view, 8> kFrenchLeads{
    "Le Secret de ", "La Nuit de ",    "Retour à ",      "Les Enfants de ",
    "L'Ombre de ",   "Le Mystère de ", "La Légende de ", "Les Rivages de "};

// Unique for each index: the adjective changes fastest, then the noun, then a number. Index 0 is
// "Silent Harbour", 33 is "Golden Frontier", and 1024, after 32 * 32 pairs, is "Silent Harbour 2".
// The 32 and 1024 are written out here and have to follow the sizes of the word lists.
std::string unsourcedName(uint64_t index) {
  std::string name =
      std::string(kAdjectives[index % 32]) + " " + std::string(kNouns[(index / 32) % 32]);
  if (const uint64_t part = index / 1024; part > 0) name += " " + std::to_string(part + 1);
  return name;
}

// "Nova Atlas (1994)" as the panel names a film: the title and its year.
std::pair<std::string, int64_t> splitYear(const std::string& name) {
  // The size check guarantees a title of at least one character before the 7 characters of "
  // (1994)". For "Nova Atlas (1994)", 17 characters long, the bracket is at 11 and the digits at
  // 12 to 15. A name without this ending comes back whole with year 0, meaning unknown.
  if (name.size() > 7 && name.back() == ')' && name[name.size() - 6] == '(' &&
      name[name.size() - 7] == ' ') {
    const std::string digits = name.substr(name.size() - 5, 4);
    if (std::all_of(digits.begin(), digits.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; })) {
      return {name.substr(0, name.size() - 7), std::stoll(digits)};
    }
  }
  return {name, 0};
}

std::string imdbIdOf(int64_t tmdbId) {
  char text[32];
  // Padded to at least seven digits: 10001 gives "tt1010001". The number follows from the TMDB id,
  // so titleOfRow can rebuild it for a row that has none stored.
  std::snprintf(text, sizeof text, "tt%07lld", 1000000LL + tmdbId);
  return text;
}

// Returns zero, one or two different platforms offered in the region. The result depends on the
// hash and on the order of standinPlatforms, so the same title gets the same platforms as long as
// that list is unchanged.
std::vector<int64_t> pickPlatforms(uint64_t h, const std::string& region) {
  std::vector<int64_t> pool;
  for (const StandinPlatform& p : standinPlatforms()) {
    if (std::find(p.regions.begin(), p.regions.end(), region) != p.regions.end())
      pool.push_back(p.id);
  }
  std::vector<int64_t> picked;
  const uint64_t count = h % 3;
  for (uint64_t k = 0; k < count && !pool.empty(); ++k) {
    // Each round reads the hash from a different bit, 8 and then 16. Erasing the pick keeps it
    // from being drawn twice.
    const size_t at = (h >> (8 + 8 * k)) % pool.size();
    picked.push_back(pool[at]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return picked;
}

// A title about to be stored: its source's name of it (the key the resolver
// looks up, lower-cased) and what the generator knows of it.
struct NewTitle {
  std::string type;
  // For a film, the name with its year, such as "Nova Atlas (1994)", while title holds "Nova
  // Atlas".
  std::string sourceName;
  std::string title;
  // 0 means unknown; the writer then derives a year from the hash.
  int64_t year = 0;
  std::optional<int64_t> genre;
  // The rating its panel gives it (panels copy TMDB's), in tenths.
  std::optional<int64_t> ratingTenths;
};

std::optional<int64_t> ratingTenthsOf(const std::string& panelRating) {
  double rating = 0;
  const char* end = panelRating.data() + panelRating.size();
  // Text left over after the number, as in "7.4/10", gives no rating.
  if (std::from_chars(panelRating.data(), end, rating).ptr != end) return std::nullopt;
  // "7.4" gives 74. Rounding is needed because ten times a parsed decimal can land just below the
  // whole number, which a cast would cut down.
  return std::llround(rating * 10);
}

class TitleWriter {
 public:
  explicit TitleWriter(Database& db) : db_(db) {
    const auto rows = db_.query("SELECT COALESCE(MAX(tmdb_id), 0) FROM tmdb_titles");
    // Continues after the highest id in a kept file and starts at 10001 in an empty table. Films
    // and series draw from the same counter, so the writer never gives one id to both.
    next_ = std::max<int64_t>(rows[0][0].integer, 10000) + 1;
  }

  // Stores one title, filling the gaps from different bit ranges of a single hash. Type, title and
  // given year decide the hash, so the derived values do not depend on the order of the calls.
  // Shifting a range changes what new rows contain.
  void add(const NewTitle& t) {
    const bool movie = t.type == "movie";
    const uint64_t h = textHash(t.type + "\n" + t.title + "\n" + std::to_string(t.year));
    const std::vector<int64_t>& pool = movie ? kMovieGenres : kSeriesGenres;
    std::vector<int64_t> genres;
    if (t.genre) genres.push_back(*t.genre);
    // Draws one or two genres and skips repeats. A known genre stays in front: with 18 given and
    // 35 and 18 drawn, the list is 18, 35. It is never empty, which front() below relies on.
    for (uint64_t k = 0, n = 1 + (h >> 4) % 2; k < n; ++k) {
      const int64_t g = pool[(h >> (12 + 6 * k)) % pool.size()];
      if (std::find(genres.begin(), genres.end(), g) == genres.end()) genres.push_back(g);
    }
    // A derived year lies between 1970 and 2024. It is part of the primary key, so it has to come
    // out the same on each start, or a kept file would collect a second row for the title.
    const int64_t year = t.year > 0 ? t.year : int64_t(1970 + (h >> 20) % 55);
    // About half of the titles keep their name in French; the others get one of the eight leads in
    // front.
    const std::string titleFr =
        (h >> 28) % 2 ? t.title : std::string(kFrenchLeads[(h >> 29) % 8]) + t.title;
    nlohmann::json platforms = nlohmann::json::object();
    for (const char* region : {"US", "FR"}) {
      // Adding 1 or 2 before mixing gives each region its own draw, so a title's platforms in "US"
      // and "FR" are independent.
      platforms[region] = pickPlatforms(mix(h + (region[0] == 'U' ? 1 : 2)), region);
    }
    const auto genreName = tmdbGenreName(genres.front(), "en");
    const std::string overview = std::string(genreName ? *genreName : "Drama") +
                                 (movie ? " film" : " series") + " from " + std::to_string(year) +
                                 ": " + t.title + ".";
    const int64_t id = next_;
    const std::string artwork = t.type + "-" + std::to_string(id);
    // The key is type, name and year, so a title already stored is ignored and reported as 0
    // changes. The name goes through asciiLower here and in the update below, which would
    // otherwise miss its row. Without a panel rating the hash gives 40 to 89, that is 4.0 to 8.9.
    const int changed = db_.run(
        "INSERT OR IGNORE INTO tmdb_titles (type, name, year, tmdb_id, genres, imdb_id, title, "
        "title_fr, overview, rating_tenths, vote_count, popularity_milli, platforms, poster_path, "
        "backdrop_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {t.type, asciiLower(t.sourceName), year, id, nlohmann::json(genres).dump(), imdbIdOf(id),
         t.title, titleFr, overview, t.ratingTenths.value_or(int64_t(40 + (h >> 36) % 50)),
         int64_t(20 + (h >> 42) % 9000), int64_t(500 + (h >> 48) % 400000), platforms.dump(),
         standinArtworkPath(ArtworkKind::poster, artwork),
         standinArtworkPath(ArtworkKind::backdrop, artwork)});
    if (changed) {
      // Moves on only after a real insert, so ignored titles use up no ids.
      ++next_;
    } else if (t.ratingTenths) {
      // A file kept from an earlier start takes its panel's rating of now.
      db_.run("UPDATE tmdb_titles SET rating_tenths = ? WHERE type = ? AND name = ? AND year = ?",
              {*t.ratingTenths, t.type, asciiLower(t.sourceName), year});
    }
  }

 private:
  Database& db_;
  int64_t next_;
};

// titleOfRow reads these by position, so a change here needs the same change there. The defaults
// cover rows whose added columns are still null; a missing French title falls back to the title,
// and that to the name.
constexpr const char* kColumns =
    "type, tmdb_id, COALESCE(imdb_id, ''), COALESCE(title, name), COALESCE(title_fr, title, "
    "name), COALESCE(overview, ''), year, COALESCE(rating_tenths, 0), COALESCE(vote_count, 0), "
    "COALESCE(popularity_milli, 0), COALESCE(genres, '[]'), COALESCE(platforms, '{}'), "
    "COALESCE(poster_path, ''), COALESCE(backdrop_path, '')";

// Text that is not a JSON array gives an empty list, and elements that are not integers are left
// out; neither case throws.
std::vector<int64_t> intList(const std::string& text) {
  std::vector<int64_t> out;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& v : j) {
    if (v.is_number_integer()) out.push_back(v.get<int64_t>());
  }
  return out;
}

StandinTitle titleOfRow(const SqlRow& r) {
  StandinTitle t;
  t.type = r[0].text;
  t.tmdbId = r[1].integer;
  // The query turns a null id into empty text, which is replaced here by the computed one.
  t.imdbId = r[2].text.empty() ? imdbIdOf(t.tmdbId) : r[2].text;
  t.title = r[3].text;
  t.titleFr = r[4].text;
  t.overview = r[5].text;
  t.year = r[6].integer;
  // Stored as whole tenths, and popularity as whole thousandths, so sorting in SQL compares
  // integers: 74 is read as 7.4, and 12500 as 12.5.
  t.rating = double(r[7].integer) / 10.0;
  t.voteCount = r[8].integer;
  t.popularity = double(r[9].integer) / 1000.0;
  t.genres = intList(r[10].text);
  const nlohmann::json platforms = nlohmann::json::parse(r[11].text, nullptr, false);
  if (platforms.is_object()) {
    // The ids are turned back into text so that intList can apply its checks to each region.
    for (const auto& [region, ids] : platforms.items()) t.platforms[region] = intList(ids.dump());
  }
  t.posterPath = r[12].text;
  t.backdropPath = r[13].text;
  return t;
}

// The WHERE clause of a query and its values.
std::string whereOf(const TitleQuery& q, std::vector<SqlValue>& params) {
  std::string where = " WHERE t.type = ?";
  params.emplace_back(q.type);
  if (q.genreId) {
    where += " AND EXISTS (SELECT 1 FROM json_each(t.genres) WHERE value = ?)";
    params.emplace_back(*q.genreId);
  }
  if (q.platformId) {
    where += " AND EXISTS (SELECT 1 FROM json_each(t.platforms, '$.' || ?) WHERE value = ?)";
    // Joined to "$." this forms a JSON path, "$.US" for instance. A title without that region
    // yields no rows and is filtered out.
    params.emplace_back(q.region);
    params.emplace_back(*q.platformId);
  }
  if (q.ownedByProfile) {
    where +=
        " AND EXISTS (SELECT 1 FROM user_catalog u WHERE u.profile_id = ? AND u.type = t.type "
        "AND u.tmdb_id = t.tmdb_id)";
    params.emplace_back(*q.ownedByProfile);
  }
  return where;
}

// Column names and directions cannot be bound as parameters, so the sort word only selects one of
// these fixed texts. An unknown or empty word sorts by popularity, highest first.
std::string orderOf(const std::string& sort) {
  if (sort == "popularity_asc") return "popularity_milli ASC";
  if (sort == "rating_desc") return "rating_tenths DESC";
  if (sort == "rating_asc") return "rating_tenths ASC";
  if (sort == "vote_count_desc") return "vote_count DESC";
  if (sort == "vote_count_asc") return "vote_count ASC";
  if (sort == "year_desc") return "year DESC";
  if (sort == "year_asc") return "year ASC";
  if (sort == "alpha") return "COALESCE(title, name) COLLATE NOCASE ASC";
  if (sort == "alpha_desc") return "COALESCE(title, name) COLLATE NOCASE DESC";
  return "popularity_milli DESC";
}

}  // namespace

const std::vector<StandinPlatform>& standinPlatforms() {
  // Built once, on first use, and shared by reference afterwards. pickPlatforms filters by the
  // regions and picks by position, so editing this list changes the platforms of titles stored
  // from then on.
  static const std::vector<StandinPlatform> platforms = {
      {8, "Netflix", "/standin/netflix.png", {"US", "FR"}},
      {1796, "Netflix Standard with Ads", "/standin/netflix.png", {"US", "FR"}},
      {337, "Disney Plus", "/standin/disney-plus.png", {"US", "FR"}},
      {9, "Amazon Prime Video", "/standin/prime-video.png", {"US", "FR"}},
      {10, "Amazon Video", "/standin/prime-video.png", {"US"}},
      {15, "Hulu", "/standin/hulu.png", {"US"}},
      {1899, "Max", "/standin/max.png", {"US", "FR"}},
      {531, "Paramount Plus", "/standin/paramount-plus.png", {"US", "FR"}},
      {582, "Paramount+ Amazon Channel", "/standin/paramount-plus.png", {"US"}},
      {43, "Starz Amazon Channel", "/standin/starz.png", {"US"}},
      {350, "Apple TV Plus", "/standin/apple-tv-plus.png", {"US", "FR"}},
      {386, "Peacock Premium", "/standin/peacock.png", {"US"}},
      {381, "Canal+", "/standin/canal-plus.png", {"FR"}},
      {1967, "OCS Amazon Channel", "/standin/ocs.png", {"FR"}},
  };
  return platforms;
}

void createTitleSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS tmdb_titles ("
      "  type TEXT NOT NULL, name TEXT NOT NULL, year INTEGER NOT NULL DEFAULT 0,"
      "  tmdb_id INTEGER NOT NULL, genres TEXT, PRIMARY KEY (type, name, year));");
  // An existing table is left as it was by the statement above, and SQLite has no "IF NOT EXISTS"
  // for a column, so each one is looked up first. A new table takes the same path and gets its
  // remaining columns here.
  for (const char* column :
       {"imdb_id TEXT", "title TEXT", "title_fr TEXT", "overview TEXT", "rating_tenths INTEGER",
        "vote_count INTEGER", "popularity_milli INTEGER", "platforms TEXT", "poster_path TEXT",
        "backdrop_path TEXT"}) {
    const std::string spec(column);
    // The part before the first space is the column's name: "imdb_id TEXT" gives "imdb_id".
    const std::string name = spec.substr(0, spec.find(' '));
    if (db.query("SELECT 1 FROM pragma_table_info('tmdb_titles') WHERE name = ?", {name}).empty()) {
      db.exec("ALTER TABLE tmdb_titles ADD COLUMN " + spec);
    }
  }
  // Comes after the loop because the second index needs the imdb_id column to exist.
  db.exec(
      "CREATE INDEX IF NOT EXISTS tmdb_titles_by_id ON tmdb_titles (tmdb_id, type);"
      "CREATE INDEX IF NOT EXISTS tmdb_titles_by_imdb ON tmdb_titles (imdb_id);");
}

void fillTitleTable(Database& db, const TitleTableOptions& options) {
  if (options.panels.empty() && options.unsourcedMovies == 0 && options.unsourcedSeries == 0)
    return;
  // One transaction saves a commit for each insert and leaves the table as it was if the fill
  // fails. It spans many separate calls on one shared connection; the constructor of
  // StandinBackend runs it before any request is served, so no other statement gets mixed in.
  db.exec("BEGIN");
  try {
    TitleWriter writer(db);
    for (const tools::PanelSizes& p : options.panels) {
      const tools::PanelCatalogue panel(p.seed, 0, p.movieCount, p.seriesCount,
                                        std::max<uint64_t>(p.categoryCount, 1));
      for (uint64_t i = 0; i < panel.movieCount(); ++i) {
        const tools::PanelMovie m = panel.movie(i);
        // The full name is kept as the source's name and the bare title is stored beside it.
        // Series names are not split, and their year is left to the writer.
        auto [title, year] = splitYear(m.name);
        writer.add({"movie", m.name, title, year, panelCategoryGenre(m.category.name, true),
                    ratingTenthsOf(m.rating)});
      }
      for (uint64_t i = 0; i < panel.seriesCount(); ++i) {
        const tools::PanelSeries s = panel.series(i);
        writer.add({"series", s.name, s.name, 0, panelCategoryGenre(s.category.name, false),
                    ratingTenthsOf(s.rating)});
      }
    }
    for (uint64_t i = 0; i < options.unsourcedMovies; ++i) {
      const std::string name = unsourcedName(i);
      // No rating is given, so the writer takes one from the hash and leaves an existing row
      // untouched.
      writer.add({"movie", name, name, 0, std::nullopt});
    }
    for (uint64_t i = 0; i < options.unsourcedSeries; ++i) {
      // The prefix keeps an invented series from sharing its name with the film of the same index.
      const std::string name = "The " + unsourcedName(i);
      writer.add({"series", name, name, 0, std::nullopt});
    }
    db.exec("COMMIT");
  } catch (...) {
    db.exec("ROLLBACK");
    throw;
  }
}

// The id and the type must both match; a film's id asked for as a series finds nothing.
std::optional<StandinTitle> findTitle(Database& db, std::string_view type, int64_t tmdbId) {
  const auto rows = db.query(std::string("SELECT ") + kColumns +
                                 " FROM tmdb_titles WHERE tmdb_id = ? AND type = ? LIMIT 1",
                             {tmdbId, std::string(type)});
  if (rows.empty()) return std::nullopt;
  return titleOfRow(rows[0]);
}

std::optional<StandinTitle> findTitleByImdbId(Database& db, std::string_view imdbId) {
  const auto rows =
      db.query(std::string("SELECT ") + kColumns + " FROM tmdb_titles WHERE imdb_id = ? LIMIT 1",
               {std::string(imdbId)});
  if (rows.empty()) return std::nullopt;
  return titleOfRow(rows[0]);
}

std::vector<StandinTitle> queryTitles(Database& db, const TitleQuery& query) {
  std::vector<SqlValue> params;
  // whereOf fills params while this text is built, so the limit and the offset, whose marks come
  // last, are added after it. The id as second sort key gives equal titles a fixed order; without
  // it a title could show up on two pages, or on none.
  std::string sql = std::string("SELECT ") + kColumns + " FROM tmdb_titles t" +
                    whereOf(query, params) + " ORDER BY " + orderOf(query.sort) +
                    ", tmdb_id ASC LIMIT ? OFFSET ?";
  params.emplace_back(query.limit);
  params.emplace_back(query.offset);
  std::vector<StandinTitle> out;
  for (const SqlRow& r : db.query(sql, params)) out.push_back(titleOfRow(r));
  return out;
}

int64_t countTitles(Database& db, const TitleQuery& query) {
  std::vector<SqlValue> params;
  // Uses the same clause as queryTitles but ignores limit and offset, so it gives the total over
  // all pages. A count returns one row even when nothing matches.
  const std::string sql = "SELECT count(*) FROM tmdb_titles t" + whereOf(query, params);
  return db.query(sql, params)[0][0].integer;
}

// Returns those of the given ids that are in the profile's catalogue, each once and not
// necessarily in the order given. The ids are bound as a single JSON array, so the SQL text stays
// the same however many there are.
std::vector<int64_t> ownedTmdbIds(Database& db, const std::string& profileId, std::string_view type,
                                  const std::vector<int64_t>& tmdbIds) {
  if (tmdbIds.empty()) return {};
  const nlohmann::json ids = tmdbIds;
  std::vector<int64_t> out;
  for (const SqlRow& r :
       db.query("SELECT DISTINCT tmdb_id FROM user_catalog WHERE profile_id = ? AND type = ? AND "
                "tmdb_id IN (SELECT value FROM json_each(?))",
                {profileId, std::string(type), ids.dump()})) {
    out.push_back(r[0].integer);
  }
  return out;
}

const std::vector<int64_t>& standinGenreIds(std::string_view type) {
  // Any type other than "series" gets the film genres.
  return type == "series" ? kSeriesGenres : kMovieGenres;
}

// Tries the name in four languages against the genres of the given type and returns the first
// match in list order. A name that exists only for the other type gives nothing.
std::optional<int64_t> standinGenreIdByName(std::string_view type, std::string_view name) {
  const std::string wanted = asciiLower(std::string(name));
  for (const int64_t id : standinGenreIds(type)) {
    for (const char* lang : {"en", "fr", "es", "tr"}) {
      const auto n = tmdbGenreName(id, lang);
      if (n && asciiLower(std::string(*n)) == wanted) return id;
    }
  }
  return std::nullopt;
}

}  // namespace ombrix::standin
