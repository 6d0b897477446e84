// The detail record of a TMDB title and the IMDb id of one, from the title
// table: GET /profiles/{p}/detail/{movie|series}/{tmdb id} (a title the
// profile owns or keeps as a favourite, any title with "include_unowned=1";
// else 404) and POST
// /addons/resolve ({"tmdb_id", "type"} → {"imdb_id"}, null when unknown).

#include <string>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"

namespace ombrix::standin {

namespace {

// The record in the detail shape; artwork addresses on the host asked.
nlohmann::json detailRecord(const StandinTitle& t, const std::string& host) {
  const std::string origin = "http://" + host;
  // A missing picture is sent as JSON null, with the key still present. The path is appended
  // straight to the origin, so it has to begin with a slash.
  const nlohmann::json poster =
      t.posterPath.empty() ? nlohmann::json() : nlohmann::json(origin + t.posterPath);
  const nlohmann::json backdrop =
      t.backdropPath.empty() ? nlohmann::json() : nlohmann::json(origin + t.backdropPath);
  nlohmann::json record = {
      {"tmdb_id", t.tmdbId},      {"type", t.type},         {"imdb_id", t.imdbId},
      {"title", t.title},         {"overview", t.overview}, {"poster_url", poster},
      {"backdrop_url", backdrop}, {"rating", t.rating},     {"genre_ids", t.genres}};
  // Unlike the artwork, the French title and the year are left out when unknown, so readers must
  // test for the key.
  if (!t.titleFr.empty()) record["title_fr"] = t.titleFr;
  if (t.year > 0) {
    record["year"] = t.year;
    record["release_date"] = std::to_string(t.year) + "-01-01";
  }
  // One entry in a list that addRelatedDetailFields later extends. The scale is already 10, so the
  // score and the normalized score are the same number.
  record["ratings"] = nlohmann::json::array({{{"provider", "tmdb"},
                                              {"label", "TMDB"},
                                              {"kind", "audience"},
                                              {"score", t.rating},
                                              {"scale", 10},
                                              {"normalized_score", t.rating},
                                              {"vote_count", t.voteCount}}});
  return record;
}

// A title the profile keeps as a favourite is served like an owned one.
bool isFavoriteTitle(Database& db, const std::string& profileId, const std::string& type,
                     int64_t tmdbId) {
  // The query below fails without its table, so the schema call comes first on every check.
  createFavoriteSchema(db);
  // Favourites keep their title inside a JSON body. SQLite does not convert between types here: a
  // body with the number 603 matches, one with the text "603" does not.
  return !db.query(
                "SELECT 1 FROM favorites WHERE profile_id = ? AND "
                "json_extract(body, '$.tmdb_id') = ? AND "
                "json_extract(body, '$.content_type') = ?",
                {profileId, tmdbId, type})
              .empty();
}

}  // namespace

void registerTitleDetailRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("GET", "/profiles/([^/]+)/detail/(movie|series)/([0-9]+)",
                StandinBackend::Auth::required, [b](Call& call) {
                  const std::string type = call.param(2);
                  // The route's pattern lets only digits through, so there is always a number to
                  // parse.
                  const int64_t id = std::stoll(call.param(3));
                  const std::optional<StandinTitle> title = findTitle(b->db(), type, id);
                  if (!title) return Reply::error(404, "title not found");
                  const bool unowned = call.request.get_param_value("include_unowned") == "1";
                  // With include_unowned=1 neither lookup runs. Otherwise ownership is asked first
                  // and the favourites only when it fails. The refusal uses the same text as an
                  // unknown title, so the caller cannot tell the two apart.
                  if (!unowned && ownedTmdbIds(b->db(), call.param(1), type, {id}).empty() &&
                      !isFavoriteTitle(b->db(), call.param(1), type, id)) {
                    return Reply::error(404, "title not found");
                  }
                  const std::string host = call.request.get_header_value("Host");
                  // The order matters: detailRecord assigns "ratings" and the next call appends to
                  // it. The same Host value goes to both, so all artwork addresses in the record
                  // share one origin.
                  nlohmann::json record = detailRecord(*title, host);
                  addRelatedDetailFields(b->db(), *title, host, record);
                  return Reply::json(std::move(record));
                });

  backend.route("POST", "/addons/resolve", StandinBackend::Auth::required, [b](Call& call) {
    const std::string type = jsonText(call.body, "type");
    // A body that is no object becomes a null id and ends in the 400 below instead of an exception
    // from value().
    const nlohmann::json id =
        call.body.is_object() ? call.body.value("tmdb_id", nlohmann::json()) : nlohmann::json();
    if (!id.is_number_integer()) return Reply::error(400, "tmdb_id must be an integer");
    const std::optional<StandinTitle> title = findTitle(b->db(), type, id.get<int64_t>());
    // An unknown title is a successful reply with null, not a 404.
    return Reply::json({{"imdb_id", title ? nlohmann::json(title->imdbId) : nlohmann::json()}});
  });
}

}  // namespace ombrix::standin
