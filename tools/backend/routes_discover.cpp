// Discovery over the TMDB title table:
//   GET  /profiles/{p}/discover      one page of suggestions for the wizard
//   POST /profiles/{p}/smart-search  canned answers to a sentence, with a
//                                    daily allowance per account
// Titles come most popular first, ties by TMDB id; both answer over the
// whole table ("include_unowned" is accepted and changes nothing).

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"
#include "backend/standin_titles.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

constexpr int64_t kSmartSearchDailyLimit = 20;
constexpr size_t kSmartSearchMaxItems = 50;
// Genres a kids profile never gets: horror, thriller, crime, war.
const std::set<int64_t> kAdultGenres{27, 53, 80, 10752};

// A profile of another account counts as missing, so both routes answer 404 for it.
bool discoverProfileOwned(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

// Reads a comma-separated list and drops what isn't a plain number: "35,,abc,18" gives 35 and 18.
// Parts of ten or more digits are dropped too, which keeps std::stoll in range.
std::vector<int64_t> discoverIdList(const std::string& text) {
  std::vector<int64_t> ids;
  size_t start = 0;
  while (start < text.size()) {
    // Without a further comma, find returns npos. Cutting it to the text's size makes the next
    // start lie past the end; npos + 1 would wrap to 0 and start the list over.
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, end - start);
    if (!part.empty() && part.size() < 10 &&
        part.find_first_not_of("0123456789") == std::string::npos)
      ids.push_back(std::stoll(part));
    start = end + 1;
  }
  return ids;
}

// One shared genre is enough. An empty list on either side gives false, so callers that take an
// empty `wanted` as "no filter" must test for that first.
bool discoverHasAny(const std::vector<int64_t>& genres, const std::vector<int64_t>& wanted) {
  return std::any_of(genres.begin(), genres.end(), [&](int64_t g) {
    return std::find(wanted.begin(), wanted.end(), g) != wanted.end();
  });
}

// Every title of the types, most popular first.
std::vector<StandinTitle> discoverTitlesOf(Database& db, const std::vector<std::string>& types) {
  std::vector<StandinTitle> all;
  for (const std::string& type : types) {
    std::vector<StandinTitle> some = queryTitles(db, {.type = type, .limit = 1'000'000});
    all.insert(all.end(), some.begin(), some.end());
  }
  // Sorted again after joining, because the lists were fetched type by type. When a movie and a
  // series tie on both popularity and id, the stable sort leaves them in the order of `types`,
  // which keeps pages steady between requests.
  std::stable_sort(all.begin(), all.end(), [](const StandinTitle& a, const StandinTitle& b) {
    if (a.popularity != b.popularity) return a.popularity > b.popularity;
    return a.tmdbId < b.tmdbId;
  });
  return all;
}

// Everything but the two exact names means both types, so a caller that wants to refuse unknown
// values has to do it beforehand.
std::vector<std::string> discoverTypesOf(const std::string& type) {
  if (type == "movie" || type == "series") return {type};
  return {"movie", "series"};
}

// Both routes build their items here. French title, poster and year are left out when unknown
// rather than sent empty, and genre ids go out as strings. The runtime is a fixed figure per type,
// not read from the title.
json discoverTitleItem(const std::string& origin, const StandinTitle& t) {
  json item = {{"tmdb_id", t.tmdbId},
               {"type", t.type},
               {"title", t.title},
               {"rating", t.rating},
               {"runtime", t.type == "movie" ? 100 : 45}};
  if (!t.titleFr.empty()) item["title_fr"] = t.titleFr;
  if (!t.posterPath.empty()) item["poster_url"] = origin + t.posterPath;
  if (t.year > 0) item["year"] = t.year;
  json genres = json::array();
  for (const int64_t g : t.genres) genres.push_back(std::to_string(g));
  item["genres"] = std::move(genres);
  return item;
}

bool discoverKeeps(const StandinTitle& t, const httplib::Request& r) {
  // A missing parameter reads as an empty string, so each filter below stays off unless its
  // parameter is sent.
  const auto param = [&](const char* name) { return r.get_param_value(name); };
  if (!param("kids").empty() &&
      discoverHasAny(t.genres, {kAdultGenres.begin(), kAdultGenres.end()}))
    return false;
  // Keeps titles with at least one of the listed genres. A list without a usable number, such as
  // "abc", comes out empty and filters nothing.
  if (const auto genres = discoverIdList(param("genres"));
      !genres.empty() && !discoverHasAny(t.genres, genres))
    return false;
  if (const auto out = discoverIdList(param("exclude_genres"));
      !out.empty() && discoverHasAny(t.genres, out))
    return false;
  const std::string year = param("year");
  if (year == "recent" && t.year < 2015) return false;
  // A year of 0 means unknown. It needs its own test here because 0 is below 1990, whereas the
  // "recent" test drops it by itself. 1989 is the last classic year and 2015 the first recent one;
  // the years between are in neither.
  if (year == "classic" && (t.year == 0 || t.year >= 1990)) return false;
  if (param("good_only") == "1" && t.rating < 6) return false;
  return true;
}

// A canned reading of a sentence: the criteria, a reference and the genres
// its titles must carry.
struct SmartReading {
  // Becomes "ok", "clarify" or "unsupported"; the route looks up titles only for "ok".
  std::string status = "ok";
  std::string type = "any";
  std::vector<int64_t> genres;
  std::vector<std::string> include;
  // Inclusive lower bound; when unset, the reply shows null for it.
  std::optional<int64_t> fromYear;
  std::optional<std::string> reference;
  std::optional<std::string> clarification;
};

// Whole sentences are compared before single words are looked for, and the order matters: "recent
// romantic comedies" would otherwise match only "comed" and lose its romance genre, movie type and
// starting year. Matching ignores ASCII case.
SmartReading discoverReadSentence(const std::string& query) {
  const std::string q = asciiLower(query);
  SmartReading r;
  const auto holds = [&](const char* word) { return q.find(word) != std::string::npos; };
  if (q == "recent romantic comedies") {
    r.type = "movie";
    r.genres = {10749, 35};
    r.include = {"romance", "comedy"};
    r.fromYear = 2015;
  } else if (q == "movies trending this week") {
    r.type = "movie";
  } else if (q == "a comedy under 90 minutes i haven't seen") {
    r.type = "movie";
    r.genres = {35};
    r.include = {"comedy"};
  } else if (holds("same style as")) {
    r.type = "movie";
    r.genres = {35, 18};
    r.reference = query.substr(query.find("as") + 3);
    // An empty pair of quotes names no title, so the answer asks for the reference instead of
    // listing titles.
    if (holds("\"\"")) {
      r.status = "clarify";
      r.clarification = "reference";
    }
  } else if (holds("live") || holds("sport")) {
    r.status = "unsupported";
  } else {
    // Series words win over movie words, so "a film about a show" is read as a series.
    r.type = holds("series") || holds("show")  ? "series"
             : holds("movie") || holds("film") ? "movie"
                                               : "any";
    // Word stems, so that "comed" finds both comedy and comedies. "a crime drama series" gives the
    // genres 18 and 80, in the order of this table, and `include` receives the stems as written
    // here.
    for (const auto& [word, genre] :
         std::vector<std::pair<const char*, int64_t>>{{"comed", 35},
                                                      {"drama", 18},
                                                      {"horror", 27},
                                                      {"thrill", 53},
                                                      {"action", 28},
                                                      {"romanc", 10749},
                                                      {"crime", 80},
                                                      {"animat", 16},
                                                      {"documentar", 99}}) {
      if (holds(word)) {
        r.genres.push_back(genre);
        r.include.emplace_back(word);
      }
    }
    // A type alone is enough to search by: "a good movie" lists all movies, while "hello" has
    // neither type nor genre and needs clarifying.
    if (r.genres.empty() && r.type == "any") r.status = "clarify";
  }
  return r;
}

// Counts are held in memory only, so a restart gives each account its full allowance again. Hold
// `lock` for every access to `used`.
struct SmartAllowance {
  std::mutex lock;
  std::map<std::pair<std::string, int64_t>, int64_t> used;  // (account, UTC day) → count
};

}  // namespace

void registerDiscoverRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  backend.route("GET", "/profiles/([^/]+)/discover", Auth::required, [b](Call& call) {
    if (!discoverProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    const std::string type = call.request.get_param_value("type");
    // The type is mandatory: leaving it out gives an empty string and a 400. After this check only
    // "any" can reach the both-types case of discoverTypesOf.
    if (type != "any" && type != "movie" && type != "series")
      return Reply::error(400, "type must be any, movie or series");
    // Non-numbers and texts over six digits give the fallback, and 0 is raised to 1. That keeps
    // the page at 1 or more, so the offset below can't go negative.
    const auto number = [&](const char* name, int64_t fallback) {
      const std::string text = call.request.get_param_value(name);
      if (text.empty() || text.size() > 6 ||
          text.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
      return std::max<int64_t>(1, std::stoll(text));
    };
    const int64_t limit = std::min<int64_t>(number("limit", 20), 50);
    const int64_t page = number("page", 1);
    std::vector<StandinTitle> kept;
    // Filtering comes before paging, so `total` counts the matches on all pages and the popularity
    // order carries over.
    for (StandinTitle& t : discoverTitlesOf(b->db(), discoverTypesOf(type)))
      if (discoverKeeps(t, call.request)) kept.push_back(std::move(t));
    const std::string origin = "http://" + call.request.get_header_value("Host");
    json items = json::array();
    // Page 3 with a limit of 20 starts at index 40. A page past the end gives an empty list, not
    // an error.
    for (size_t i = static_cast<size_t>((page - 1) * limit);
         i < kept.size() && items.size() < static_cast<size_t>(limit); ++i)
      items.push_back(discoverTitleItem(origin, kept[i]));
    return Reply::json({{"items", std::move(items)},
                        {"page", page},
                        {"total", static_cast<int64_t>(kept.size())}});
  });

  // Made once per registration and shared by all requests; the handler's own copy of the pointer
  // keeps the counts alive after this function returns.
  auto allowance = std::make_shared<SmartAllowance>();
  backend.route(
      "POST", "/profiles/([^/]+)/smart-search", Auth::required, [b, allowance](Call& call) {
        if (!discoverProfileOwned(b->db(), *call.userId, call.param(1)))
          return Reply::error(404, "profile not found");
        // Comes before the allowance, so a malformed body doesn't cost a search.
        if (!call.body.is_object() || !call.body.contains("query") ||
            !call.body["query"].is_string())
          return Reply::error(400, "smart_search_invalid_query");
        const std::string query = call.body["query"].get<std::string>();
        int64_t remaining = 0;
        {
          // Check and increment happen under one lock, or two requests at once could both take the
          // last search. The scope ends before the title lookup, so searches don't wait for each
          // other's queries.
          const std::lock_guard guard(allowance->lock);
          // The division gives the UTC day number: second 86399 is day 0 and 86400 is day 1. A new
          // day or account has no entry yet and starts at 0, so nothing has to be reset at
          // midnight.
          int64_t& used = allowance->used[{*call.userId, unixNowSeconds() / 86400}];
          if (used >= kSmartSearchDailyLimit)
            return Reply::json({{"error", "smart_search_daily_limit"}}, 429);
          // The first search of the day leaves 19 and the twentieth 0; the next gets the 429.
          // Sentences that end in "clarify" or "unsupported" count as well.
          remaining = kSmartSearchDailyLimit - ++used;
        }
        const SmartReading reading = discoverReadSentence(query);
        json criteria = {
            {"status", reading.status},
            {"type", reading.type},
            {"years", {reading.fromYear ? json(*reading.fromYear) : json(nullptr), nullptr}},
            {"include", reading.include},
            {"exclude", json::array()}};
        json reply = {{"status", reading.status},
                      {"criteria", std::move(criteria)},
                      {"limit", kSmartSearchDailyLimit},
                      {"remaining", remaining}};
        if (reading.clarification) reply["clarification"] = *reading.clarification;
        json items = json::array();
        bool truncated = false;
        if (reading.status == "ok") {
          const std::string origin = "http://" + call.request.get_header_value("Host");
          for (const StandinTitle& t : discoverTitlesOf(b->db(), discoverTypesOf(reading.type))) {
            if (!reading.genres.empty() && !discoverHasAny(t.genres, reading.genres)) continue;
            // Titles of unknown year have 0 here and drop out as soon as a starting year is set.
            if (reading.fromYear && t.year < *reading.fromYear) continue;
            // Tested only once another match has turned up, so exactly 50 matches leave
            // `truncated` false and the 51st sets it.
            if (items.size() == kSmartSearchMaxItems) {
              truncated = true;
              break;
            }
            items.push_back(discoverTitleItem(origin, t));
          }
          // Pairs the wording from the sentence with the id of the first, most popular match. It
          // has to run before `items` is moved into the reply.
          if (reading.reference && !items.empty())
            reply["reference"] = {
                {"tmdb_id", items[0]["tmdb_id"]}, {"type", "movie"}, {"title", *reading.reference}};
        }
        reply["items"] = std::move(items);
        reply["truncated"] = truncated;
        return Reply::json(std::move(reply));
      });
}

}  // namespace ombrix::standin
