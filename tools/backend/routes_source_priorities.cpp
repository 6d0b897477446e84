// A profile's ranking of its sources: GET, PUT and DELETE
// /profiles/*/source-priorities.
#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// False both for a profile that does not exist and for one of another account, so callers answer
// 404 in either case.
bool callerOwnsProfile(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

}  // namespace

// The table is created here so that it exists before the first request. The handlers keep a plain
// pointer to the backend and fetch the database from it on each call.
void registerSourcePriorityRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  // The primary key allows a source once per profile, which the PUT handler uses to drop repeated
  // ids.
  backend.db().exec(
      "CREATE TABLE IF NOT EXISTS profile_source_priorities ("
      "  profile_id TEXT NOT NULL, source_id TEXT NOT NULL, priority_order INTEGER NOT NULL,"
      "  PRIMARY KEY (profile_id, source_id));");

  backend.route("GET", "/profiles/([^/]+)/source-priorities", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!callerOwnsProfile(db, *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    nlohmann::json priorities = nlohmann::json::array();
    // The LEFT JOIN keeps a ranked source that has no row in sources; its name and type are then
    // null.
    for (const auto& r :
         db.query("SELECT p.source_id, p.priority_order, s.name, s.source_type FROM "
                  "profile_source_priorities p LEFT JOIN sources s ON s.id = p.source_id WHERE "
                  "p.profile_id = ? ORDER BY p.priority_order",
                  {call.param(1)})) {
      auto text = [](const SqlValue& v) {
        return v.kind == SqlValue::Kind::null ? nlohmann::json(nullptr) : nlohmann::json(v.text);
      };
      priorities.push_back({{"source_id", r[0].text},
                            {"priority_order", r[1].integer},
                            {"source_name", text(r[2])},
                            {"source_type", text(r[3])}});
    }
    return Reply::json({{"priorities", priorities}});
  });

  // The whole ranking is replaced; the first id ranks first.
  backend.route("PUT", "/profiles/([^/]+)/source-priorities", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!callerOwnsProfile(db, *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    // For a body that is not an object the iterator is set to end(), so the next line rejects that
    // case together with a missing key.
    const auto ids = call.body.is_object() ? call.body.find("source_ids") : call.body.end();
    if (ids == call.body.end() || !ids->is_array()) return Reply::error(422, "source_ids required");
    // Every id is checked before the DELETE, so a refused request leaves the old ranking in place.
    for (const auto& id : *ids) {
      if (!id.is_string()) return Reply::error(422, "source_ids must be texts");
    }
    // The old rows must go first: INSERT OR IGNORE would otherwise keep the old order of every
    // source that stays in the ranking.
    db.run("DELETE FROM profile_source_priorities WHERE profile_id = ?", {call.param(1)});
    int64_t order = 1;
    // The number advances for ignored repeats too: a, b, a, c is stored as a=1, b=2, c=4. The
    // first mention wins, and the gap does not disturb the sorting.
    for (const auto& id : *ids) {
      db.run(
          "INSERT OR IGNORE INTO profile_source_priorities (profile_id, source_id, "
          "priority_order) VALUES (?, ?, ?)",
          {call.param(1), id.get<std::string>(), order++});
    }
    return Reply::json({{"status", "ok"}});
  });

  backend.route("DELETE", "/profiles/([^/]+)/source-priorities", Auth::required, [b](Call& call) {
    Database& db = b->db();
    if (!callerOwnsProfile(db, *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    // Without a stored ranking this removes nothing and the reply is the same.
    db.run("DELETE FROM profile_source_priorities WHERE profile_id = ?", {call.param(1)});
    return Reply::empty();
  });
}

}  // namespace ombrix::standin
