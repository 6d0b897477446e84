/*
 * Lets a signed-in account arrange the add-ons it has installed: order them for one profile,
 * switch one on or off for a profile, or uninstall one. Each handler first proves ownership
 * against the database, then writes. Installations are named "addon-<n>" after the numeric key of
 * stremio_addons, while the order and switches live in profile_stremio_addons under that text
 * name. Both tables must exist before a request arrives, since nothing here creates them.
 */
#include <set>
#include <string>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"

namespace ombrix::standin {

using Auth = StandinBackend::Auth;

namespace {

// Binding both ids in one query makes a profile of another account look the same as one that does
// not exist, so callers answer 404 for both.
bool accountOwnsProfileForAddons(Database& db, const std::string& userId,
                                 const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

// The account's installation ids ("addon-<n>").
std::set<std::string> accountAddonInstallIds(Database& db, const std::string& userId) {
  std::set<std::string> ids;
  for (const auto& row : db.query("SELECT id FROM stremio_addons WHERE user_id = ?", {userId}))
    ids.insert("addon-" + std::to_string(row[0].integer));
  return ids;
}

}  // namespace

// The general PUT pattern further down also matches a path ending in "/reorder", so the reorder
// route is registered ahead of it. Keep that order if routes are tried in the order of
// registration.
void registerAddonManagementRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  // The profile's order of its add-ons: {"addon_ids"} with installation ids
  // of the account, each once; the n-th gets priority n.
  backend.route("PUT", "/profiles/([^/]+)/stremio-addons/reorder", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string profileId = call.param(1);
    if (!accountOwnsProfileForAddons(db, *call.userId, profileId)) {
      return Reply::error(404, "profile not found");
    }
    // A body that is not an object is mapped to end(), so that it fails the same test as a missing
    // member.
    const auto ids = call.body.is_object() ? call.body.find("addon_ids") : call.body.end();
    if (ids == call.body.end() || !ids->is_array()) {
      return Reply::error(400, "addon_ids is required");
    }
    const std::set<std::string> owned = accountAddonInstallIds(db, *call.userId);
    std::set<std::string> seen;
    for (const auto& id : *ids) {
      // The string test must come first because get<std::string>() throws on other JSON types.
      // insert().second is false for a repeat, so ["addon-3", "addon-3"] is refused at its second
      // element.
      if (!id.is_string() || owned.count(id.get<std::string>()) == 0 ||
          !seen.insert(id.get<std::string>()).second) {
        return Reply::error(400, "addon_ids must name installed add-ons once");
      }
    }
    // Writing starts after the whole list has passed, so a bad id leaves the stored order
    // untouched. Counting starts at 0: ["addon-7", "addon-2"] stores 0 for addon-7 and 1 for
    // addon-2. Add-ons left out of the list keep the priority they had.
    int64_t priority = 0;
    for (const auto& id : *ids) {
      // A first-time row is created enabled. On a conflict just the priority changes, so
      // reordering does not switch a disabled add-on back on.
      db.run(
          "INSERT INTO profile_stremio_addons (profile_id, addon_install_id, "
          "is_enabled, priority_order) VALUES (?, ?, 1, ?) ON CONFLICT "
          "(profile_id, addon_install_id) DO UPDATE SET priority_order = "
          "excluded.priority_order",
          {profileId, id.get<std::string>(), priority++});
    }
    return Reply::json({{"ok", true}});
  });

  // Switches one installation on or off for the profile: {"is_enabled"}.
  backend.route("PUT", "/profiles/([^/]+)/stremio-addons/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string profileId = call.param(1);
    const std::string installId = call.param(2);
    if (!accountOwnsProfileForAddons(db, *call.userId, profileId)) {
      return Reply::error(404, "profile not found");
    }
    if (accountAddonInstallIds(db, *call.userId).count(installId) == 0) {
      return Reply::error(404, "add-on not found");
    }
    const auto enabled = call.body.is_object() ? call.body.find("is_enabled") : call.body.end();
    if (enabled == call.body.end() || !enabled->is_boolean()) {
      return Reply::error(400, "is_enabled must be a boolean");
    }
    setStremioAddonEnabled(db, profileId, installId, enabled->get<bool>());
    return Reply::json({{"ok", true}});
  });

  // Removes an installation from the account and every profile's switch of it.
  backend.route("DELETE", "/users/me/stremio-addons/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string installId = call.param(1);
    if (accountAddonInstallIds(db, *call.userId).count(installId) == 0) {
      return Reply::error(404, "add-on not found");
    }
    // The SQL rebuilds the installation name from the numeric key, so the id from the path needs
    // no parsing.
    db.run("DELETE FROM stremio_addons WHERE user_id = ? AND 'addon-' || id = ?",
           {*call.userId, installId});
    // No account filter is needed: the name derives from a primary key shared by all accounts, and
    // ownership was checked above.
    db.run("DELETE FROM profile_stremio_addons WHERE addon_install_id = ?", {installId});
    return Reply::empty();
  });
}

}  // namespace ombrix::standin
