// Browsing the TMDB title table (standin_titles.h): paged titles of a type by
// genre or platform, the genre names and the streaming platforms of a
// profile's catalogue.
#include <algorithm>
#include <map>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"
#include "models/tmdb_genres.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// Page size of browse_v3 when limit is missing or not a whole number; the value below is the most
// that one page may ask for.
constexpr int64_t kDefaultLimit = 60;
constexpr int64_t kMaxLimit = 200;

// Starts from the defaults of BrowseQuirks and overrides those that have a row; unknown names are
// ignored. The handlers call it on each request, so a change by setBrowseQuirks shows without
// registering the routes again.
BrowseQuirks readQuirks(Database& db) {
  BrowseQuirks quirks;
  for (const auto& r : db.query("SELECT name, value FROM browse_quirks")) {
    if (r[0].text == "repeat_cursor") quirks.repeatCursor = r[1].integer != 0;
    if (r[0].text == "empty_lists") quirks.emptyLists = r[1].integer != 0;
  }
  return quirks;
}

// A missing parameter and an empty one both come back as an empty string, so the handlers treat
// them alike.
std::string param(const Call& call, const char* name) {
  return call.request.has_param(name) ? call.request.get_param_value(name) : std::string();
}

// Accepts a value only if the whole text is a number. For "12x" stoll reads 12 but uses two of
// three characters, so the result is nullopt. Text without digits and numbers out of range make
// stoll throw, which also ends in nullopt; callers therefore cannot tell bad input from none.
std::optional<int64_t> integerParam(const Call& call, const char* name) {
  const std::string text = param(call, name);
  if (text.empty()) return std::nullopt;
  try {
    size_t used = 0;
    const int64_t value = std::stoll(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Relies on the first capture group of the route being the profile id, as it is in the three
// patterns below.
bool ownsProfileOf(Database& db, const Call& call) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?",
                   {call.param(1), *call.userId})
              .empty();
}

// Owned titles count when the profile owns any of the type; a profile that
// owns none sees the whole table (a profile with add-ons only).
bool ownsAny(Database& db, const std::string& profileId, const std::string& type) {
  return !db.query(
                "SELECT 1 FROM user_catalog WHERE profile_id = ? AND (? = '' OR type = ?) "
                "LIMIT 1",
                {profileId, type, type})
              .empty();
}

// Builds the address from the request's Host header, so that images are fetched from wherever the
// client reached this server. An empty path stays empty instead of becoming a link to the bare
// host.
std::string hostUrl(const Call& call, const std::string& path) {
  if (path.empty()) return {};
  return "http://" + call.request.get_header_value("Host") + path;
}

nlohmann::json browseItem(const Call& call, const StandinTitle& t) {
  // The French poster's path is derived, not stored: "/p/603.jpg" becomes "/p/603-fr.jpg". A path
  // without ".jpg" is used unchanged for both languages.
  std::string posterFr = t.posterPath;
  if (const size_t dot = posterFr.rfind(".jpg"); dot != std::string::npos) {
    posterFr.insert(dot, "-fr");
  }
  return {{"tmdb_id", t.tmdbId},
          {"imdb_id", t.imdbId},
          {"type", t.type},
          {"title", t.title},
          {"title_fr", t.titleFr},
          {"poster_url", hostUrl(call, t.posterPath)},
          {"poster_url_fr", hostUrl(call, posterFr)},
          {"backdrop_url", hostUrl(call, t.backdropPath)},
          {"year", t.year},
          {"rating", t.rating},
          {"vote_count", t.voteCount},
          {"popularity", t.popularity},
          {"genre_ids", t.genres}};
}

void createBrowseSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS browse_quirks (name TEXT PRIMARY KEY, value INTEGER NOT NULL);");
}

}  // namespace

// Writes both values each time, so passing a default BrowseQuirks overwrites earlier settings. It
// creates the table itself and can therefore run before the routes are registered.
void setBrowseQuirks(Database& db, const BrowseQuirks& quirks) {
  createBrowseSchema(db);
  db.run("INSERT OR REPLACE INTO browse_quirks (name, value) VALUES ('repeat_cursor', ?)",
         {int64_t(quirks.repeatCursor)});
  db.run("INSERT OR REPLACE INTO browse_quirks (name, value) VALUES ('empty_lists', ?)",
         {int64_t(quirks.emptyLists)});
}

void registerBrowseRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  // The handlers read browse_quirks on each request, so the table has to exist from here on, even
  // when no quirk was ever set.
  createBrowseSchema(backend.db());

  backend.route("GET", "/profiles/([^/]+)/catalogue/browse_v3", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!ownsProfileOf(db, call)) return Reply::error(404, "profile not found");
    TitleQuery query;
    query.type = param(call, "type");
    if (query.type != "movie" && query.type != "series") {
      return Reply::error(400, "type must be movie or series");
    }
    // An out-of-range limit is pulled into range rather than refused: 0 becomes 1 and 500 becomes
    // 200, while "abc" gives the default of 60.
    query.limit =
        std::clamp<int64_t>(integerParam(call, "limit").value_or(kDefaultLimit), 1, kMaxLimit);
    query.sort = param(call, "sort");
    const std::string cursor = param(call, "cursor");
    if (!cursor.empty()) {
      // A cursor is the letter c followed by the offset of the next page, so "c60" continues at
      // the 61st title. The search starts at index 1 to skip the letter; a lone "c" has no bad
      // character and is caught by the length test.
      const size_t used = cursor.find_first_not_of("0123456789", 1);
      if (cursor[0] != 'c' || cursor.size() < 2 || used != std::string::npos) {
        return Reply::error(400, "invalid cursor");
      }
      query.offset = std::stoll(cursor.substr(1));
    }
    const BrowseQuirks quirks = readQuirks(db);
    const std::string genre = param(call, "genre");
    bool unknownGenre = false;
    if (!genre.empty()) {
      query.genreId = standinGenreIdByName(query.type, genre);
      // An unknown genre leaves genreId unset. The flag turns that into an empty page below,
      // instead of a query without the genre the client asked for.
      unknownGenre = !query.genreId;
    }
    // country matters only together with a provider; without a valid provider_id it is not read.
    if (auto provider = integerParam(call, "provider_id")) {
      query.platformId = *provider;
      const std::string country = param(call, "country");
      query.region = country.empty() ? "US" : country;
    }
    if (quirks.emptyLists || unknownGenre) {
      return Reply::json(
          {{"items", nlohmann::json::array()}, {"next_cursor", nullptr}, {"total", 0}});
    }
    // The profile's own titles (those its catalogue push reported), or
    // every title of the filter when unowned ones are asked for too.
    if (param(call, "include_unowned") != "1") query.ownedByProfile = call.param(1);
    nlohmann::json items = nlohmann::json::array();
    for (const StandinTitle& t : queryTitles(db, query)) items.push_back(browseItem(call, t));
    const int64_t total = countTitles(db, query);
    nlohmann::json next = nullptr;
    // With this quirk a request that carries a cursor gets the same cursor back, so paging does
    // not end. The first request has no cursor and takes the normal branch.
    if (quirks.repeatCursor && !cursor.empty()) {
      // With 130 titles and a limit of 60 the cursors run "c60", "c120", then null, since 120 + 60
      // is no longer below 130.
      next = cursor;
    } else if (query.offset + query.limit < total) {
      next = "c" + std::to_string(query.offset + query.limit);
    }
    return Reply::json({{"items", items}, {"next_cursor", next}, {"total", total}});
  });

  backend.route("GET", "/profiles/([^/]+)/genres_v3", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!ownsProfileOf(db, call)) return Reply::error(404, "profile not found");
    const std::string type = param(call, "type");
    if (type != "movie" && type != "series") {
      return Reply::error(400, "type must be movie or series");
    }
    std::string lang = param(call, "lang");
    // Keeps just the language part of a locale: "fr-CA" and "fr_CA" both become "fr".
    if (const size_t cut = lang.find_first_of("-_"); cut != std::string::npos) lang.resize(cut);
    nlohmann::json genres = nlohmann::json::array();
    if (!readQuirks(db).emptyLists) {
      std::vector<std::string> names;
      TitleQuery query;
      query.type = type;
      // Ownership is decided once for the type, before the loop; the same query is then reused
      // with a different genreId each time.
      if (ownsAny(db, call.param(1), type)) query.ownedByProfile = call.param(1);
      for (const int64_t id : standinGenreIds(type)) {
        query.genreId = id;
        // Genres without a matching title are left out, as are those for which tmdbGenreName has
        // no name in this language.
        if (countTitles(db, query) == 0) continue;
        if (auto name = tmdbGenreName(id, lang)) names.emplace_back(*name);
      }
      // Sorts by byte value, so accented capitals come after "Z".
      std::sort(names.begin(), names.end());
      genres = names;
    }
    return Reply::json({{"genres", genres}});
  });

  backend.route("GET", "/profiles/([^/]+)/providers", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!ownsProfileOf(db, call)) return Reply::error(404, "profile not found");
    const std::string type = param(call, "type");
    if (!type.empty() && type != "movie" && type != "series") {
      return Reply::error(400, "type must be movie or series");
    }
    std::string country = param(call, "country");
    if (country.empty()) country = "US";
    nlohmann::json providers = nlohmann::json::array();
    if (!readQuirks(db).emptyLists) {
      // Holds pointers into the list that standinPlatforms() returns, so that list has to outlive
      // the loop below.
      std::vector<std::pair<int64_t, const StandinPlatform*>> counted;
      for (const StandinPlatform& p : standinPlatforms()) {
        int64_t count = 0;
        // Without a type filter, films and series are added up. Ownership is looked up for each
        // type separately: a profile that owns films but no series counts its own films plus the
        // whole table's series.
        for (const char* t : {"movie", "series"}) {
          if (!type.empty() && type != t) continue;
          TitleQuery query;
          query.type = t;
          query.platformId = p.id;
          query.region = country;
          if (ownsAny(db, call.param(1), t)) query.ownedByProfile = call.param(1);
          count += countTitles(db, query);
        }
        if (count > 0) counted.emplace_back(count, &p);
      }
      // Largest count first; the stable sort leaves platforms with equal counts in the order of
      // standinPlatforms().
      std::stable_sort(counted.begin(), counted.end(),
                       [](const auto& a, const auto& c) { return a.first > c.first; });
      for (const auto& [count, p] : counted) {
        providers.push_back({{"id", p->id},
                             {"name", std::string(p->name)},
                             {"logo_path", std::string(p->logoPath)},
                             {"count", count}});
      }
    }
    return Reply::json({{"providers", providers}});
  });
}

}  // namespace ombrix::standin
