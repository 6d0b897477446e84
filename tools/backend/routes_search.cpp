// Search over the TMDB title table and the stand-in's people:
//   GET /profiles/{p}/search_v3 ("q", "type", "limit", "offset")
//   GET /profiles/{p}/search/actors ("q")
// Names match when they hold the query, without regard to ASCII case.

#include <algorithm>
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

// Requires the id and the owner in the same row, so another user's profile gives the same 404 as
// one that does not exist.
bool searchProfileOwned(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

std::string searchOrigin(const Call& call) {
  return "http://" + call.request.get_header_value("Host");
}

// Missing, empty or non-digit text gives the fallback, not the nearest bound: a limit of "-5"
// becomes 30, while "0" is clamped to 1 and "500" to 100.
int64_t numberParam(const Call& call, const char* name, int64_t fallback, int64_t low,
                    int64_t high) {
  const std::string text = call.request.get_param_value(name);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  // Keeping nine digits at most means std::stoll cannot overflow; a longer number is cut, not
  // rejected, so "12345678901" is read as 123456789.
  return std::clamp<int64_t>(std::stoll(text.substr(0, 9)), low, high);
}

// `pattern` for LIKE: the query with its wildcards escaped by '\'.
std::string likePattern(const std::string& query) {
  std::string out = "%";
  for (const char ch : query) {
    // The backslash is escaped too, since the queries name it as their ESCAPE character. A query
    // of "50%" becomes "%50\%%", which matches a literal percent sign.
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

nlohmann::json searchItem(const std::string& origin, const StandinTitle& t) {
  nlohmann::json item = {
      {"tmdb_id", t.tmdbId}, {"type", t.type}, {"title", t.title}, {"rating", t.rating}};
  // Optional fields are left out when there is no value, so clients must test for the key.
  if (!t.titleFr.empty()) item["title_fr"] = t.titleFr;
  if (!t.posterPath.empty()) item["poster_url"] = origin + t.posterPath;
  if (t.year > 0) item["year"] = t.year;
  return item;
}

nlohmann::json actorsMatching(const std::string& origin, const std::string& query, size_t limit) {
  nlohmann::json actors = nlohmann::json::array();
  const std::string lowered = asciiLower(query);
  for (const int64_t id : standinPersonIds()) {
    // Checked before each person, so the order of standinPersonIds() decides who is kept once the
    // limit is reached.
    if (actors.size() >= limit) break;
    const std::string name = standinPersonName(id);
    if (asciiLower(name).find(lowered) == std::string::npos) continue;
    actors.push_back({{"id", id},
                      {"name", name},
                      {"known_for", "Acting"},
                      {"profile_url", standinPersonPicture(origin, id)}});
  }
  return actors;
}

}  // namespace

// The handlers keep a plain pointer to the backend, which must therefore outlive them.
void registerSearchRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  backend.route("GET", "/profiles/([^/]+)/search_v3", Auth::required, [b](Call& call) {
    if (!searchProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    const std::string q = call.request.get_param_value("q");
    if (q.empty()) return Reply::error(400, "q is required");
    const std::string type = call.request.get_param_value("type");
    if (!type.empty() && type != "movie" && type != "series")
      return Reply::error(400, "type must be movie or series");
    const int64_t limit = numberParam(call, "limit", 30, 1, 100);
    const int64_t offset = numberParam(call, "offset", 0, 0, 1'000'000'000);
    // ?1 is bound once and used three times; ?2 joins the text only together with its argument, so
    // placeholders and args stay in step.
    std::string sql =
        "SELECT type, tmdb_id FROM tmdb_titles WHERE (title LIKE ?1 ESCAPE '\\' OR "
        "title_fr LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\')";
    std::vector<SqlValue> args{likePattern(q)};
    if (!type.empty()) {
      sql += " AND type = ?2";
      args.emplace_back(type);
    }
    // One row beyond the page shows whether more follow: a limit of 30 fetches up to 31, and the
    // 31st only sets has_more. The tie-breaks on tmdb_id and type keep equally popular titles in a
    // steady order between pages.
    sql += " ORDER BY COALESCE(popularity_milli, 0) DESC, tmdb_id, type LIMIT " +
           std::to_string(limit + 1) + " OFFSET " + std::to_string(offset);
    const auto rows = b->db().query(sql, args);
    const std::string origin = searchOrigin(call);
    nlohmann::json items = nlohmann::json::array();
    for (size_t i = 0; i < rows.size() && static_cast<int64_t>(i) < limit; ++i) {
      // A row without a title is skipped, so a page may hold fewer items than limit; offset still
      // counts rows, not items.
      if (auto title = findTitle(b->db(), rows[i][0].text, rows[i][1].integer))
        items.push_back(searchItem(origin, *title));
    }
    nlohmann::json answer = {{"items", std::move(items)},
                             {"has_more", static_cast<int64_t>(rows.size()) > limit}};
    // Only the first page carries actors, and the type filter does not affect them.
    if (offset == 0) answer["actors"] = actorsMatching(origin, q, 10);
    return Reply::json(std::move(answer));
  });
  backend.route("GET", "/profiles/([^/]+)/search/actors", Auth::required, [b](Call& call) {
    if (!searchProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    const std::string q = call.request.get_param_value("q");
    if (q.empty()) return Reply::error(400, "q is required");
    return Reply::json({{"actors", actorsMatching(searchOrigin(call), q, 30)}});
  });
}

}  // namespace ombrix::standin
