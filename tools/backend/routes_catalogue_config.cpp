// A profile's catalogue configuration: the add-ons and collections the
// backend keeps for it.
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

void createCatalogueConfigSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS catalogue_configs ("
      "  profile_id TEXT PRIMARY KEY, config TEXT NOT NULL);");
}

}  // namespace

// Replaces the profile's stored configuration, or removes it when config is nullopt, after which
// the GET route answers 404. The table is created here too, so this may run before the routes are
// registered. The profile id is not checked against profiles.
void setCatalogueConfig(Database& db, const std::string& profileId,
                        const std::optional<nlohmann::json>& config) {
  createCatalogueConfigSchema(db);
  if (!config) {
    db.run("DELETE FROM catalogue_configs WHERE profile_id = ?", {profileId});
    return;
  }
  db.run(
      "INSERT INTO catalogue_configs (profile_id, config) VALUES (?, ?) ON CONFLICT(profile_id) "
      "DO UPDATE SET config = excluded.config",
      {profileId, config->dump()});
}

void registerCatalogueConfigRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createCatalogueConfigSchema(backend.db());

  backend.route("GET", "/profiles/([^/]+)/catalogue-config", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string profileId = call.param(1);
    // Ownership is checked before the configuration is read. Both refusals are 404, and the
    // message tells a foreign or unknown profile from one with nothing stored.
    if (db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, *call.userId})
            .empty()) {
      return Reply::error(404, "profile not found");
    }
    const auto rows =
        db.query("SELECT config FROM catalogue_configs WHERE profile_id = ?", {profileId});
    if (rows.empty()) return Reply::error(404, "no catalogue configuration");
    // The false argument turns exceptions off, so text that does not parse gives a discarded JSON
    // value instead of a throw.
    return Reply::json({{"config", nlohmann::json::parse(rows[0][0].text, nullptr, false)}});
  });
}

}  // namespace ombrix::standin
