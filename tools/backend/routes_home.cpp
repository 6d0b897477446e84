// The home feed's data over the TMDB title table: popular titles
// (GET /profiles/*/popular_v3), recommendations without the titles the
// profile dismissed (GET, and POST and DELETE .../recommendations/dismiss),
// batched artwork (POST /profiles/*/tmdb/metadata),
// GET /public/showcase-posters (no sign-in needed) and, outside "/api",
// poster images under TMDB's image paths (/t/p/{size}/{file}), generated
// from the file name.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"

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
  // Uses the Host header as the client sent it, port included, so the image links in an answer
  // lead back to the address the client already reached.
  return "http://" + call.request.get_header_value("Host");
}

// The artwork record of a title of the table: backdrops and overviews in
// four languages and its genre ids.
nlohmann::json titleArtwork(const std::string& origin, const StandinTitle& title) {
  nlohmann::json record{{"content_type", title.type}, {"tmdb_id", title.tmdbId}};
  // For example "movie-42". Adding the language below gives "movie-42_fr", so each language asks
  // for artwork under a name of its own.
  const std::string name = title.type + "-" + std::to_string(title.tmdbId);
  record["backdrop_url"] = origin + title.backdropPath;
  record["overview"] = title.overview;
  for (const char* language : {"_fr", "_es", "_tr"}) {
    record[std::string("backdrop_url") + language] =
        origin + standinArtworkPath(ArtworkKind::backdrop, name + language);
    // language + 1 skips the underscore: "_fr" makes the key "overview_fr" and a text that ends in
    // " (fr)".
    record[std::string("overview") + language] = title.overview + " (" + (language + 1) + ")";
  }
  record["genres"] = title.genres;
  return record;
}

// The handlers under /profiles in this file call this before anything else. A profile of another
// user and one that does not exist look the same here, and both lead to a 404.
bool homeProfileOwned(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

// The match is exact and case-sensitive. An empty text fails too, which is how the callers turn
// away a missing type.
bool isTitleType(const std::string& type) { return type == "movie" || type == "series"; }

void registerDismissRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  backend.route(
      "POST", "/profiles/([^/]+)/recommendations/dismiss", Auth::required, [b](Call& call) {
        if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
          return Reply::error(404, "profile not found");
        const nlohmann::json& body = call.body;
        if (!body.is_object() || !body.contains("tmdb_id") ||
            !body["tmdb_id"].is_number_integer() || !isTitleType(jsonText(body, "content_type")))
          return Reply::error(400, "tmdb_id and content_type are required");
        // The three columns form the primary key, so dismissing a title twice keeps one row and
        // gives the same answer.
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
                  // The path carries only the number, so the type has to come as a query parameter
                  // to tell film 42 from series 42.
                  const std::string type = call.request.get_param_value("content_type");
                  if (!isTitleType(type)) return Reply::error(400, "content_type is required");
                  b->db().run(
                      "DELETE FROM recommendation_dismissals "
                      "WHERE profile_id = ? AND tmdb_id = ? AND content_type = ?",
                      {call.param(1), static_cast<int64_t>(std::stoll(call.param(2))), type});
                  // Also the answer when the title was not dismissed, so the call can be repeated.
                  return Reply::empty();
                });
}

// One title of the table as the popular and recommendation answers carry it.
nlohmann::json titleItem(const std::string& origin, const StandinTitle& title) {
  // The type is called "type" here but "content_type" in titleArtwork. The image paths of the
  // table get the origin in front to become full links.
  return {{"tmdb_id", title.tmdbId},
          {"type", title.type},
          {"title", title.title},
          {"title_fr", title.titleFr},
          {"poster_url", origin + title.posterPath},
          {"backdrop_url", origin + title.backdropPath},
          {"overview", title.overview},
          {"year", title.year},
          {"rating", title.rating}};
}

int64_t limitParam(const Call& call, int64_t fallback) {
  const std::string text = call.request.get_param_value("limit");
  // Anything but plain digits gives the fallback, so "-5" and "1.5" count as no limit given.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  // Cutting the text to six digits keeps stoll within range however long the number is. The result
  // stays within 1 to 100: "0" gives 1 and "250" gives 100.
  return std::clamp<int64_t>(std::stoll(text.substr(0, 6)), 1, 100);
}

void registerTitleListRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  // Titles by popularity; only those the profile's pushed catalogue holds
  // unless "include_unowned".
  backend.route("GET", "/profiles/([^/]+)/popular_v3", Auth::required, [b](Call& call) {
    if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    TitleQuery query;
    query.type = call.request.get_param_value("type");
    // The type is required here, while the recommendations route below also works without one.
    if (!isTitleType(query.type)) return Reply::error(400, "type is required");
    // Only the exact text "true" lifts the restriction; "1" or "TRUE" still limits the answer to
    // the profile's own titles.
    if (call.request.get_param_value("include_unowned") != "true")
      query.ownedByProfile = call.param(1);
    query.limit = limitParam(call, 20);
    nlohmann::json items = nlohmann::json::array();
    for (const StandinTitle& title : queryTitles(b->db(), query))
      items.push_back(titleItem(askedOrigin(call), title));
    return Reply::json({{"items", items}});
  });
  // The best-rated titles of a type (both types, films first, without
  // one), leaving out what the profile dismissed.
  backend.route("GET", "/profiles/([^/]+)/recommendations", Auth::required, [b](Call& call) {
    if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    const std::string type = call.request.get_param_value("type");
    // An empty type is valid and means both types; only a type that is given but unknown is
    // refused.
    if (!type.empty() && !isTitleType(type)) return Reply::error(400, "unknown type");
    const int64_t limit = limitParam(call, 30);
    const auto dismissed = dismissedTitles(b->db(), call.param(1));
    nlohmann::json channels = nlohmann::json::array();
    for (const char* t : {"movie", "series"}) {
      if (!type.empty() && type != t) continue;
      TitleQuery query;
      query.type = t;
      query.sort = "rating_desc";
      // Asks for as many extra titles as could be dropped below. With a limit of 30 and 4
      // dismissed titles it asks for 34, so 30 remain even if all 4 are among them.
      query.limit = limit + static_cast<int64_t>(dismissed.size());
      for (const StandinTitle& title : queryTitles(b->db(), query)) {
        // The limit covers both types together. Films come first, so with a limit of 30 and 20
        // films at most 10 series follow.
        if (static_cast<int64_t>(channels.size()) >= limit) break;
        // Id and type are compared as a pair, so dismissing film 42 does not hide series 42.
        if (std::find(dismissed.begin(), dismissed.end(), std::pair(title.tmdbId, title.type)) !=
            dismissed.end())
          continue;
        channels.push_back(titleItem(askedOrigin(call), title));
      }
    }
    return Reply::json({{"channels", channels}});
  });
}

}  // namespace

void createHomeSchema(Database& db) {
  // The key has no user id: dismissals belong to a profile, and the handlers check who owns it
  // before they read or write here.
  db.exec(
      "CREATE TABLE IF NOT EXISTS recommendation_dismissals ("
      "  profile_id TEXT NOT NULL,"
      "  tmdb_id INTEGER NOT NULL,"
      "  content_type TEXT NOT NULL,"
      "  PRIMARY KEY (profile_id, tmdb_id, content_type));");
}

// Gives (TMDB id, type) pairs in a fixed order, or an empty list when nothing was dismissed. It
// does not check who owns the profile; that is left to the caller.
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
  // The dismiss and recommendation handlers use this table without creating it, so it is set up
  // before they are registered.
  createHomeSchema(backend.db());
  registerDismissRoutes(backend);
  registerTitleListRoutes(backend);
  // Only what the backend's TMDB cache holds (cache_only): the titles of
  // the table.
  backend.route("POST", "/profiles/([^/]+)/tmdb/metadata", Auth::required, [b](Call& call) {
    if (!homeProfileOwned(b->db(), *call.userId, call.param(1)))
      return Reply::error(404, "profile not found");
    // For a body that is not an object, end() stands for "not found", so the next line covers both
    // cases and only then looks at the value.
    const auto list = call.body.is_object() ? call.body.find("items") : call.body.end();
    if (list == call.body.end() || !list->is_array()) return Reply::error(400, "items is required");
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : *list) {
      // An unusable entry is skipped and does not fail the whole request, as are unknown types and
      // titles missing from the table. The answer can therefore be shorter than the list sent;
      // each record carries its type and id so the client can match them.
      if (!item.is_object() || !item.contains("tmdb_id") || !item["tmdb_id"].is_number_integer())
        continue;
      const std::string type = jsonText(item, "content_type");
      if (!isTitleType(type)) continue;
      if (auto title = findTitle(b->db(), type, item["tmdb_id"].get<int64_t>()))
        items.push_back(titleArtwork(askedOrigin(call), *title));
    }
    return Reply::json({{"items", items}});
  });
  backend.route("GET", "/public/showcase-posters", Auth::none, [](Call& call) {
    const std::string origin = askedOrigin(call);
    nlohmann::json posters = nlohmann::json::array();
    // Index 3 gives "/t/p/w500/standinShowcase04.jpg" and index 4 gives
    // "/t/p/w342/standinShowcase05.jpg". Both forms fit the image route below, which serves them.
    for (size_t i = 0; i < kShowcaseFiles.size(); ++i)
      posters.push_back(origin + (i < 4 ? "/t/p/w500/" : "/t/p/w342/") + kShowcaseFiles[i]);
    return Reply::json({{"source", "tmdb_trending"}, {"posters", posters}});
  });
  backend.routeOutsideApi(
      "GET",
      "/t/p/(w92|w154|w185|w342|w500|w780|original)/([A-Za-z0-9_-]{1,64})\\.(jpg|jpeg|png|webp)",
      Auth::none, [](Call& call) {
        // Only the file name without its ending decides the picture. The size and the ending in
        // the path are matched but not used, so w342 and w500 of one file give the same image, and
        // a .png path is answered with a JPEG too.
        Reply reply =
            Reply::raw(generatedArtworkJpeg("tmdb:" + call.param(2), 342, 513), "image/jpeg");
        // 86400 seconds is one day. Caching works because nothing but the file name goes into the
        // image.
        reply.headers.emplace_back("Cache-Control", "public, max-age=86400");
        return reply;
      });
}

}  // namespace ombrix::standin
