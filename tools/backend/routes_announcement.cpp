// The notice shown to every user: GET /announcement (no sign-in needed).
#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

void createAnnouncementSchema(Database& db) {
  // At most one announcement, kept as the JSON text it is served as.
  db.exec(
      "CREATE TABLE IF NOT EXISTS announcement ("
      "  id INTEGER PRIMARY KEY CHECK (id = 1),"
      "  body TEXT NOT NULL);");
}

}  // namespace

void registerAnnouncementRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createAnnouncementSchema(backend.db());
  backend.route("GET", "/announcement", Auth::none, [b](Call&) {
    const auto rows = b->db().query("SELECT body FROM announcement WHERE id = 1");
    if (rows.empty()) return Reply::empty();
    return Reply::json(nlohmann::json::parse(rows[0][0].text));
  });
}

void setAnnouncement(Database& db, const std::optional<nlohmann::json>& body) {
  createAnnouncementSchema(db);
  if (!body) {
    db.run("DELETE FROM announcement");
    return;
  }
  db.run("INSERT OR REPLACE INTO announcement (id, body) VALUES (1, ?)", {body->dump()});
}

}  // namespace ombrix::standin
