// The home feed's data: the titles a profile dismissed from its
// recommendations (POST and DELETE /profiles/*/recommendations/dismiss),
// GET /public/showcase-posters (no sign-in needed) and, outside "/api",
// poster images under TMDB's image paths (/t/p/{size}/{file}), generated
// from the file name.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// The files the showcase answer names; the first four also at size w500,
// as TMDB's answer mixes sizes.
constexpr std::array<const char*, 12> kShowcaseFiles{
    "standinShowcase01.jpg", "standinShowcase02.jpg", "standinShowcase03.jpg",
    "standinShowcase04.jpg", "standinShowcase05.jpg", "standinShowcase06.jpg",
    "standinShowcase07.jpg", "standinShowcase08.jpg", "standinShowcase09.jpg",
    "standinShowcase10.jpg", "standinShowcase11.jpg", "standinShowcase12.jpg"};

// "http://<the host that was asked>".
std::string askedOrigin(const Call& call) {
  return "http://" + call.request.get_header_value("Host");
}

// The artwork record of one title: backdrops and overviews in four
// languages and its genre ids.
nlohmann::json titleArtwork(const std::string& origin, const std::string& type, int64_t tmdbId) {
  const std::string name = type + "-" + std::to_string(tmdbId);
  nlohmann::json record{{"content_type", type}, {"tmdb_id", tmdbId}};
  for (const char* language : {"", "_fr", "_es", "_tr"}) {
    record[std::string("backdrop_url") + language] =
        origin + standinArtworkPath(ArtworkKind::backdrop, name + language);
    record[std::string("overview") + language] =
        "Overview" + std::string(language) + " of " + name;
  }
  record["genres"] = type == "movie" ? nlohmann::json{28, 18} : nlohmann::json{10765, 18};
  return record;
}

bool homeProfileOwned(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

bool isTitleType(const std::string& type) { return type == "movie" || type == "series"; }

void registerDismissRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  backend.route("POST", "/profiles/([^/]+)/recommendations/dismiss", Auth::required,
                [b](Call& call) {
                  if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
                    return Reply::error(404, "profile not found");
                  const nlohmann::json& body = call.body;
                  if (!body.is_object() || !body.contains("tmdb_id") ||
                      !body["tmdb_id"].is_number_integer() ||
                      !isTitleType(jsonText(body, "content_type")))
                    return Reply::error(400, "tmdb_id and content_type are required");
                  b->db().run(
                      "INSERT OR IGNORE INTO recommendation_dismissals "
                      "(profile_id, tmdb_id, content_type) VALUES (?, ?, ?)",
                      {call.param(1), body["tmdb_id"].get<int64_t>(), jsonText(body, "content_type")});
                  return Reply::json({{"dismissed", true}});
                });
  backend.route("DELETE", "/profiles/([^/]+)/recommendations/dismiss/([0-9]+)", Auth::required,
                [b](Call& call) {
                  if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
                    return Reply::error(404, "profile not found");
                  const std::string type = call.request.get_param_value("content_type");
                  if (!isTitleType(type)) return Reply::error(400, "content_type is required");
                  b->db().run(
                      "DELETE FROM recommendation_dismissals "
                      "WHERE profile_id = ? AND tmdb_id = ? AND content_type = ?",
                      {call.param(1), static_cast<int64_t>(std::stoll(call.param(2))), type});
                  return Reply::empty();
                });
}


}  // namespace

void createHomeSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS recommendation_dismissals ("
      "  profile_id TEXT NOT NULL,"
      "  tmdb_id INTEGER NOT NULL,"
      "  content_type TEXT NOT NULL,"
      "  PRIMARY KEY (profile_id, tmdb_id, content_type));");
}

std::vector<std::pair<int64_t, std::string>> dismissedTitles(Database& db,
                                                             const std::string& profileId) {
  std::vector<std::pair<int64_t, std::string>> out;
  for (const auto& row : db.query("SELECT tmdb_id, content_type FROM recommendation_dismissals "
                                  "WHERE profile_id = ? ORDER BY tmdb_id, content_type",
                                  {profileId}))
    out.emplace_back(row[0].integer, row[1].text);
  return out;
}

void registerHomeRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createHomeSchema(backend.db());
  registerDismissRoutes(backend);
  // Only what the backend's TMDB cache holds (cache_only): every film and
  // series here.
  backend.route("POST", "/profiles/([^/]+)/tmdb/metadata", Auth::required, [b](Call& call) {
    if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    const auto list = call.body.is_object() ? call.body.find("items") : call.body.end();
    if (list == call.body.end() || !list->is_array()) return Reply::error(400, "items is required");
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : *list) {
      if (!item.is_object() || !item.contains("tmdb_id") || !item["tmdb_id"].is_number_integer())
        continue;
      const std::string type = jsonText(item, "content_type");
      if (isTitleType(type)) items.push_back(titleArtwork(askedOrigin(call), type, item["tmdb_id"].get<int64_t>()));
    }
    return Reply::json({{"items", items}});
  });
  backend.route("GET", "/public/showcase-posters", Auth::none, [](Call& call) {
    const std::string origin = askedOrigin(call);
    nlohmann::json posters = nlohmann::json::array();
    for (size_t i = 0; i < kShowcaseFiles.size(); ++i)
      posters.push_back(origin + (i < 4 ? "/t/p/w500/" : "/t/p/w342/") + kShowcaseFiles[i]);
    return Reply::json({{"source", "tmdb_trending"}, {"posters", posters}});
  });
  backend.routeOutsideApi(
      "GET", "/t/p/(w92|w154|w185|w342|w500|w780|original)/([A-Za-z0-9_-]{1,64})\\.(jpg|jpeg|png|webp)",
      Auth::none, [](Call& call) {
        Reply reply = Reply::raw(generatedArtworkJpeg("tmdb:" + call.param(2), 342, 513), "image/jpeg");
        reply.headers.emplace_back("Cache-Control", "public, max-age=86400");
        return reply;
      });
}

}  // namespace ombrix::standin
