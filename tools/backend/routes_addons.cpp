/*
 * Keeps the add-ons installed on an account and serves them as JSON. Installing validates the
 * body, stores the manifest as JSON text and answers with the new entry; listing parses that text
 * back into an object. Clients see the integer row key as "addon-<n>", a form built alike in both
 * handlers. createAddonSchema has to run before either route is called, because the handlers query
 * the table directly.
 */
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"

namespace ombrix::standin {

using Auth = StandinBackend::Auth;

// AUTOINCREMENT keeps SQLite from reusing the key of a deleted row, so an old "addon-<n>" cannot
// come to mean a later installation.
void createAddonSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS stremio_addons ("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  transport_url TEXT NOT NULL,"
      "  manifest TEXT NOT NULL,"
      "  created_at TEXT NOT NULL);");
}

void registerAddonRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("GET", "/users/me/stremio-addons", Auth::required, [b](Call& call) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : b->db().query(
             "SELECT id, transport_url, manifest, created_at FROM stremio_addons WHERE user_id = ? "
             "ORDER BY id",
             {*call.userId})) {
      // is_enabled is a constant here, as stremio_addons has no such column.
      list.push_back({{"id", "addon-" + std::to_string(row[0].integer)},
                      {"transport_url", row[1].text},
                      {"manifest", nlohmann::json::parse(row[2].text)},
                      {"is_enabled", true},
                      {"created_at", row[3].text}});
    }
    return Reply::json({{"addons", list}});
  });

  // Installs an add-on on the account: {"transport_url", "manifest"} with a
  // manifest object that has an id and a name. The same add-on may be
  // installed twice.
  backend.route("POST", "/users/me/stremio-addons", Auth::required, [b](Call& call) {
    const std::string url = jsonText(call.body, "transport_url");
    const auto manifest = call.body.is_object() ? call.body.find("manifest") : call.body.end();
    // The test against end() precedes the dereferences of manifest, and is_object() precedes the
    // look-ups inside it, so the order of these conditions matters.
    if (url.empty() || manifest == call.body.end() || !manifest->is_object() ||
        jsonText(*manifest, "id").empty() || jsonText(*manifest, "name").empty()) {
      return Reply::error(422, "transport_url and a manifest with id and name are required");
    }
    Database& db = b->db();
    db.run(
        "INSERT INTO stremio_addons (user_id, transport_url, manifest, created_at) "
        "VALUES (?, ?, ?, ?)",
        {*call.userId, url, manifest->dump(), isoNow()});
    // Keys only grow, so the account's highest one belongs to its newest row. The aggregate query
    // yields one row in any case, which is why rows[0][0] is read without a check.
    const auto rows =
        db.query("SELECT MAX(id) FROM stremio_addons WHERE user_id = ?", {*call.userId});
    return Reply::json({{"addon",
                         {{"id", "addon-" + std::to_string(rows[0][0].integer)},
                          {"transport_url", url},
                          {"manifest", *manifest},
                          {"is_enabled", true}}}},
                       201);
  });
}

}  // namespace ombrix::standin
