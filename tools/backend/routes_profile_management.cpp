// Managing an account's profiles (their order, removing one) and the
// add-ons installed on the account with each profile's switch for them.
#include <set>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// The ids come as a set because the handlers below test membership and size; an account without
// profiles gives an empty set, which turns every id into one it does not own.
std::set<std::string> accountProfileIds(Database& db, const std::string& userId) {
  std::set<std::string> ids;
  for (const auto& row : db.query("SELECT id FROM profiles WHERE user_id = ?", {userId}))
    ids.insert(row[0].text);
  return ids;
}

// What goes with a removed profile.
constexpr const char* kProfileData[] = {
    "DELETE FROM profile_preferences WHERE profile_id = ?",
    "DELETE FROM profile_preference_sync WHERE profile_id = ?",
    "DELETE FROM profile_source_unlinks WHERE profile_id = ?",
    "DELETE FROM profile_channel_orders WHERE profile_id = ?",
    "DELETE FROM profile_pin_failures WHERE profile_id = ?",
    "DELETE FROM profile_stremio_addons WHERE profile_id = ?",
    "DELETE FROM hidden_categories WHERE profile_id = ?",
    "DELETE FROM category_orders WHERE profile_id = ?",
    "DELETE FROM channel_states WHERE profile_id = ?",
    "DELETE FROM user_catalog WHERE profile_id = ?",
    "DELETE FROM profile_creations WHERE profile_id = ?",
};

}  // namespace

void createProfileManagementSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS profile_stremio_addons ("
      "  profile_id TEXT NOT NULL, addon_install_id TEXT NOT NULL, is_enabled INTEGER NOT NULL,"
      "  priority_order INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (profile_id, addon_install_id));");
}

std::string installStremioAddon(Database& db, const std::string& userId,
                                const nlohmann::json& manifest, const std::string& transportUrl) {
  db.run(
      "INSERT INTO stremio_addons (user_id, transport_url, manifest, created_at) "
      "VALUES (?, ?, ?, ?)",
      {userId, transportUrl, manifest.dump(), isoNow()});
  // The add-on just inserted is taken to be the account's row with the greatest id, so the lookup
  // has to follow the insert directly. Id 7 becomes "addon-7", the form that
  // profile_stremio_addons stores and the listing's join rebuilds.
  const auto rows = db.query("SELECT MAX(id) FROM stremio_addons WHERE user_id = ?", {userId});
  return "addon-" + std::to_string(rows[0][0].integer);
}

void setStremioAddonEnabled(Database& db, const std::string& profileId,
                            const std::string& installId, bool enabled) {
  // Only the switch changes on an existing row, so its priority_order survives; a new row starts
  // with the table's default of 0.
  db.run(
      "INSERT INTO profile_stremio_addons (profile_id, addon_install_id, is_enabled) "
      "VALUES (?, ?, ?) ON CONFLICT (profile_id, addon_install_id) DO UPDATE SET "
      "is_enabled = excluded.is_enabled",
      {profileId, installId, enabled ? 1 : 0});
}

void registerProfileManagementRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  // The new order of every profile of the account; each id once.
  backend.route("PUT", "/profiles/reorder", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const auto it = call.body.is_object() ? call.body.find("profile_ids") : call.body.end();
    if (it == call.body.end() || !it->is_array()) {
      return Reply::error(400, "profile_ids must be a list");
    }
    const std::set<std::string> owned = accountProfileIds(db, *call.userId);
    std::set<std::string> seen;
    for (const auto& id : *it) {
      // is_string has to come first, since get<std::string>() throws on another type.
      // insert().second is false for an id already seen, which catches repeats.
      if (!id.is_string() || owned.count(id.get<std::string>()) == 0 ||
          !seen.insert(id.get<std::string>()).second) {
        return Reply::error(400, "profile_ids must name each profile of the account once");
      }
    }
    // The ids seen are distinct and owned, so equal sizes prove that none was left out: of the
    // profiles a, b and c, the list [b, a] passes the loop but fails here with 2 against 3.
    if (seen.size() != owned.size()) {
      return Reply::error(400, "profile_ids must name each profile of the account once");
    }
    int64_t order = 0;
    for (const auto& id : *it) {
      // Positions count from 0, so [b, a, c] stores b as 0, a as 1 and c as 2. The id alone
      // suffices in the WHERE because the loop above proved ownership.
      db.run("UPDATE profiles SET sort_order = ? WHERE id = ?", {order++, id.get<std::string>()});
    }
    return Reply::json({{"ok", true}});
  });

  // Removes a profile with its preferences, links and per-profile data.
  backend.route("DELETE", "/profiles/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string id = call.param(1);
    if (accountProfileIds(db, *call.userId).count(id) == 0) {
      return Reply::error(404, "profile not found");
    }
    // Each statement binds the profile id as its one parameter, so a new per-profile table only
    // needs a line in kProfileData. The ownership test above has to precede them, as they filter
    // by profile alone.
    for (const char* statement : kProfileData) db.run(statement, {id});
    db.run("DELETE FROM profiles WHERE id = ?", {id});
    return Reply::empty();
  });

  // The account's add-ons with this profile's switch and order (an add-on
  // the profile never switched is on, priority 0).
  backend.route("GET", "/profiles/([^/]+)/stremio-addons", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string id = call.param(1);
    if (accountProfileIds(db, *call.userId).count(id) == 0) {
      return Reply::error(404, "profile not found");
    }
    nlohmann::json addons = nlohmann::json::array();
    // The profile id is tested in the join rather than in WHERE, so an add-on without a row for
    // this profile stays in the result and COALESCE fills in 1 and 0. ORDER BY 6 means the sixth
    // selected column, the priority; inserting a column before it would change the sort.
    for (const auto& row :
         db.query("SELECT a.id, a.transport_url, a.manifest, a.created_at, "
                  "COALESCE(p.is_enabled, 1), COALESCE(p.priority_order, 0) FROM stremio_addons a "
                  "LEFT JOIN profile_stremio_addons p ON p.addon_install_id = 'addon-' || a.id AND "
                  "p.profile_id = ?1 WHERE a.user_id = ?2 ORDER BY 6, a.created_at, a.id",
                  {id, *call.userId})) {
      // Parsing with exceptions off turns broken text into a discarded value, which is no object,
      // so manifestText answers with an empty text instead of throwing.
      const nlohmann::json manifest = nlohmann::json::parse(row[2].text, nullptr, false);
      const auto manifestText = [&](const char* key) {
        const auto it = manifest.is_object() ? manifest.find(key) : manifest.end();
        return it != manifest.end() && it->is_string() ? it->get<std::string>() : std::string();
      };
      addons.push_back({{"id", "addon-" + std::to_string(row[0].integer)},
                        {"transport_url", row[1].text},
                        {"addon_id", manifestText("id")},
                        {"name", manifestText("name")},
                        {"manifest", manifest},
                        {"installed_at", row[3].text},
                        {"is_enabled", row[4].integer != 0},
                        {"priority_order", row[5].integer}});
    }
    return Reply::json({{"addons", addons}});
  });
}

}  // namespace ombrix::standin
