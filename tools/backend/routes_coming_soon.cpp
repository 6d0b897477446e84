// The titles announced for a profile: the titles of the TMDB table whose
// year lies after 2026, as backend channels ("coming_soon_<tmdb id>").
#include <string>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

void registerComingSoonRoutes(StandinBackend& backend) {
  using Auth = StandinBackend::Auth;
  StandinBackend* b = &backend;
  backend.route("GET", "/profiles/([^/]+)/coming-soon", Auth::required, [b](Call& call) {
    int64_t limit = 20;
    // get_param_value gives an empty string for a missing parameter, which keeps the default of
    // 20.
    const std::string text = call.request.get_param_value("limit");
    if (!text.empty()) limit = std::stoll(text);
    nlohmann::json channels = nlohmann::json::array();
    // COALESCE takes the first of title and name that is not NULL, so a row needs just one of
    // them. The fixed order by tmdb_id makes a smaller limit return the beginning of the same
    // list.
    for (const SqlRow& row : b->db().query(
             "SELECT tmdb_id, type, COALESCE(title, name), year FROM tmdb_titles WHERE year > 2026 "
             "ORDER BY tmdb_id LIMIT ?",
             {limit})) {
      const int64_t id = row[0].integer;
      // The channel id is built from the TMDB id, so 603 gives "coming_soon_603". Source and
      // stream address are sent empty, and created_at is the same constant for each entry.
      channels.push_back({{"id", "coming_soon_" + std::to_string(id)},
                          {"source_id", ""},
                          {"name", row[2].text},
                          {"type", row[1].text},
                          {"stream_url", ""},
                          {"created_at", "2026-01-01T00:00:00Z"},
                          {"tmdb_id", id},
                          {"tmdb_year", row[3].integer}});
    }
    return Reply::json({{"channels", channels}});
  });
}

}  // namespace ombrix::standin
