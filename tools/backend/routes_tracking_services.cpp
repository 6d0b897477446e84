// The outside tracking services of a profile: Trakt under
// "/profiles/<id>/trakt/", SIMKL and Seenr under "/profiles/<id>/simkl/" and
// ".../seenr/". Links, device codes and sync jobs are kept in the database;
// a device code is settled by a test call or on the small page at
// "/activate/<user code>".
#include <cctype>
#include <string>
#include <vector>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

constexpr int kDefaultJobReads = 2;
constexpr const char* kDefaultUsername = "ombrix-viewer";

int64_t switchValue(Database& db, const std::string& name, int64_t fallback) {
  createTrackingServiceSchema(db);
  const auto rows = db.query("SELECT value FROM tracking_switches WHERE name = ?", {name});
  return rows.empty() ? fallback : rows[0][0].integer;
}

void setSwitch(Database& db, const std::string& name, int64_t value) {
  createTrackingServiceSchema(db);
  db.run("INSERT OR REPLACE INTO tracking_switches (name, value) VALUES (?, ?)", {name, value});
}

bool ownsProfile(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

std::string freshToken(Database& db, int bytes) {
  return db.query("SELECT lower(hex(randomblob(?)))", {bytes}).front()[0].text;
}

// Eight letters and digits people can type: no 0, O, 1 or I.
std::string freshUserCode(Database& db) {
  static constexpr const char* kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  const std::string hex = freshToken(db, 8);
  std::string code;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    code.push_back(kAlphabet[std::stoi(hex.substr(i, 2), nullptr, 16) % 32]);
  }
  return code;
}

std::string originOf(const Call& call) { return "http://" + call.request.get_header_value("Host"); }

std::string nowText(Database& db) {
  return db.query("SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 'now')").front()[0].text;
}

json linkStatus(Database& db, const std::string& service, const std::string& userId,
                const std::string& profileId) {
  const bool configured = switchValue(db, service + ".configured", 1) != 0;
  json status = {{"configured", configured}, {"connected", false},   {"username", nullptr},
                 {"auto_sync", false},       {"client_id", nullptr}, {"auth_invalid", false}};
  if (service != "trakt") status["last_synced_at"] = nullptr;
  const auto rows = db.query(
      "SELECT username, auto_sync, auth_invalid, last_synced_at FROM tracking_links"
      " WHERE service = ? AND user_id = ? AND profile_id = ?",
      {service, userId, profileId});
  if (rows.empty() || !configured) return status;
  const SqlRow& row = rows[0];
  status["connected"] = true;
  if (row[0].kind == SqlValue::Kind::text) status["username"] = row[0].text;
  status["auto_sync"] = row[1].integer != 0;
  status["auth_invalid"] = row[2].integer != 0;
  if (service != "trakt" && row[3].kind == SqlValue::Kind::text) {
    status["last_synced_at"] = row[3].text;
  }
  return status;
}

bool linked(Database& db, const std::string& service, const std::string& userId,
            const std::string& profileId) {
  return !db.query(
                "SELECT 1 FROM tracking_links WHERE service = ? AND user_id = ? AND"
                " profile_id = ?",
                {service, userId, profileId})
              .empty();
}

void markSynced(Database& db, const std::string& service, const std::string& userId,
                const std::string& profileId) {
  db.run(
      "UPDATE tracking_links SET last_synced_at = ? WHERE service = ? AND user_id = ? AND"
      " profile_id = ?",
      {nowText(db), service, userId, profileId});
}

int64_t favoriteCount(Database& db, const std::string& userId, const std::string& profileId) {
  createFavoriteSchema(db);
  return db
      .query("SELECT COUNT(*) FROM favorites WHERE user_id = ? AND profile_id = ?",
             {userId, profileId})
      .front()[0]
      .integer;
}

json deviceCodeReply(Database& db, const Call& call, const std::string& service,
                     const std::string& profileId) {
  const std::string secret = freshToken(db, 16);
  const std::string userCode = freshUserCode(db);
  db.run(
      "INSERT INTO tracking_devices (secret, user_code, service, user_id, profile_id, state)"
      " VALUES (?, ?, ?, ?, ?, 'pending')",
      {secret, userCode, service, *call.userId, profileId});
  const std::string page = originOf(call) + "/activate";
  if (service == "trakt") {
    return {{"device_code", secret},
            {"user_code", userCode},
            {"verification_url", page},
            {"expires_in", 600},
            {"interval", 5}};
  }
  return {{"auth_session_id", secret}, {"user_code", userCode},
          {"verification_uri", page},  {"verification_uri_complete", page + "/" + userCode},
          {"expires_in", 600},         {"interval", 5}};
}

// The answer to a poll of `secret`; an approved code links the profile.
Reply pollReply(Database& db, const Call& call, const std::string& service,
                const std::string& profileId, const std::string& secret) {
  const auto rows = db.query(
      "SELECT state, username FROM tracking_devices WHERE secret = ? AND service = ? AND"
      " user_id = ? AND profile_id = ?",
      {secret, service, *call.userId, profileId});
  if (rows.empty()) return Reply::error(404, "unknown device code");
  const std::string state = rows[0][0].text;
  if (state == "denied") return Reply::error(403, "denied");
  if (state == "expired") return Reply::error(410, "expired");
  if (state != "approved") return Reply::json({{"status", "pending"}}, 202);
  const std::string username = rows[0][1].text;
  db.run(
      "INSERT OR REPLACE INTO tracking_links (service, user_id, profile_id, username,"
      " auto_sync, auth_invalid) VALUES (?, ?, ?, ?, 1, 0)",
      {service, *call.userId, profileId, username});
  return Reply::json({{"username", username}});
}

std::string activationPage(const std::string& userCode, const std::string& state) {
  std::string page =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Activate</title></head>"
      "<body><h1>Activate a device</h1>";
  if (userCode.empty()) {
    page +=
        "<form method=\"get\" action=\"/activate\"><input name=\"code\">"
        "<button>Continue</button></form>";
  } else if (state.empty()) {
    page += "<p>Unknown code.</p>";
  } else {
    page += "<p>Code <strong>" + userCode + "</strong>: " + state + "</p>";
    if (state == "pending") {
      for (const char* action : {"approve", "deny"}) {
        page += std::string("<form method=\"post\" action=\"/activate/") + userCode + "/" + action +
                "\"><button>" + action + "</button></form>";
      }
    }
  }
  return page + "</body></html>";
}

std::string deviceState(Database& db, const std::string& userCode) {
  createTrackingServiceSchema(db);
  const auto rows = db.query("SELECT state FROM tracking_devices WHERE user_code = ?", {userCode});
  return rows.empty() ? std::string() : rows[0][0].text;
}

// A user code as typed: upper case, letters and digits only.
std::string typedCode(std::string text) {
  std::string code;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
  }
  return code;
}

void registerTraktRoutes(StandinBackend& backend) {
  const std::string base = "/profiles/([^/]+)/trakt/";
  // Every route of a profile of the caller's account; 404 for another's.
  auto guarded = [&backend](auto handler) {
    return [&backend, handler](Call& call) {
      Database& db = backend.db();
      createTrackingServiceSchema(db);
      const std::string profileId = call.param(1);
      if (!ownsProfile(db, *call.userId, profileId)) {
        return Reply::error(404, "profile not found");
      }
      return handler(call, db, profileId);
    };
  };
  backend.route("GET", base + "status", Auth::required,
                guarded([](Call& call, Database& db, const std::string& profileId) {
                  return Reply::json(linkStatus(db, "trakt", *call.userId, profileId));
                }));
  backend.route("POST", base + "device-code", Auth::required,
                guarded([](Call& call, Database& db, const std::string& profileId) {
                  if (switchValue(db, "trakt.configured", 1) == 0) {
                    return Reply::error(409, "trakt is not configured");
                  }
                  return Reply::json(deviceCodeReply(db, call, "trakt", profileId));
                }));
  backend.route("POST", base + "device/poll", Auth::required,
                guarded([](Call& call, Database& db, const std::string& profileId) {
                  if (!call.body.is_object() || !call.body.contains("device_code") ||
                      !call.body["device_code"].is_string()) {
                    return Reply::error(400, "device_code is required");
                  }
                  return pollReply(db, call, "trakt", profileId,
                                   call.body["device_code"].get<std::string>());
                }));
  backend.route("PUT", base + "auto-sync", Auth::required,
                guarded([](Call& call, Database& db, const std::string& profileId) {
                  if (!call.body.is_object() || !call.body.contains("auto_sync") ||
                      !call.body["auto_sync"].is_boolean()) {
                    return Reply::error(400, "auto_sync is required");
                  }
                  if (!linked(db, "trakt", *call.userId, profileId)) {
                    return Reply::error(409, "not connected");
                  }
                  db.run(
                      "UPDATE tracking_links SET auto_sync = ? WHERE service = 'trakt' AND"
                      " user_id = ? AND profile_id = ?",
                      {call.body["auto_sync"].get<bool>() ? 1 : 0, *call.userId, profileId});
                  return Reply::empty();
                }));
  backend.route("DELETE", base + "disconnect", Auth::required,
                guarded([](Call& call, Database& db, const std::string& profileId) {
                  db.run(
                      "DELETE FROM tracking_links WHERE service = 'trakt' AND user_id = ? AND"
                      " profile_id = ?",
                      {*call.userId, profileId});
                  return Reply::empty();
                }));
  // The synchronisations answer at once with what the profile holds.
  backend.route("POST", base + "sync", Auth::required,
                guarded([&backend](Call& call, Database& db, const std::string& profileId) {
                  if (!linked(db, "trakt", *call.userId, profileId)) {
                    return Reply::error(409, "not connected");
                  }
                  markSynced(db, "trakt", *call.userId, profileId);
                  const auto history =
                      static_cast<int64_t>(standinHistoryCount(backend, *call.userId, profileId));
                  return Reply::json({{"synced", history}, {"pulled", 0}});
                }));
  backend.route(
      "POST", base + "sync-watchlist", Auth::required,
      guarded([](Call& call, Database& db, const std::string& profileId) {
        if (!linked(db, "trakt", *call.userId, profileId)) {
          return Reply::error(409, "not connected");
        }
        return Reply::json({{"pushed", favoriteCount(db, *call.userId, profileId)}, {"pulled", 0}});
      }));
  backend.route(
      "POST", base + "sync-lists", Auth::required,
      guarded([](Call& call, Database& db, const std::string& profileId) {
        if (!linked(db, "trakt", *call.userId, profileId)) {
          return Reply::error(409, "not connected");
        }
        return Reply::json(
            {{"owned", json::object()}, {"liked", json::object()}, {"smart", json::object()}});
      }));
}

void registerJobServiceRoutes(StandinBackend& backend) {
  const std::string base = "/profiles/([^/]+)/(simkl|seenr)/";
  // Every route of a profile of the caller's account; 404 for another's and
  // for Seenr while it is switched off.
  auto guarded = [&backend](auto handler) {
    return [&backend, handler](Call& call) {
      Database& db = backend.db();
      createTrackingServiceSchema(db);
      const std::string profileId = call.param(1);
      const std::string service = call.param(2);
      if (service == "seenr" && switchValue(db, "seenr.missing", 0) != 0) {
        return Reply::error(404, "not found");
      }
      if (!ownsProfile(db, *call.userId, profileId)) {
        return Reply::error(404, "profile not found");
      }
      return handler(call, db, service, profileId);
    };
  };
  backend.route(
      "GET", base + "status", Auth::required,
      guarded([](Call& call, Database& db, const std::string& service, const std::string& id) {
        return Reply::json(linkStatus(db, service, *call.userId, id));
      }));
  backend.route(
      "POST", base + "device-code", Auth::required,
      guarded([](Call& call, Database& db, const std::string& service, const std::string& id) {
        if (switchValue(db, service + ".configured", 1) == 0) {
          return Reply::error(409, service + " is not configured");
        }
        return Reply::json(deviceCodeReply(db, call, service, id));
      }));
  backend.route(
      "POST", base + "device/poll", Auth::required,
      guarded([](Call& call, Database& db, const std::string& service, const std::string& id) {
        if (!call.body.is_object() || !call.body.contains("auth_session_id") ||
            !call.body["auth_session_id"].is_string()) {
          return Reply::error(400, "auth_session_id is required");
        }
        return pollReply(db, call, service, id, call.body["auth_session_id"].get<std::string>());
      }));
  backend.route(
      "PUT", base + "auto-sync", Auth::required,
      guarded([](Call& call, Database& db, const std::string& service, const std::string& id) {
        if (!call.body.is_object() || !call.body.contains("auto_sync") ||
            !call.body["auto_sync"].is_boolean()) {
          return Reply::error(400, "auto_sync is required");
        }
        if (!linked(db, service, *call.userId, id)) return Reply::error(409, "not connected");
        db.run(
            "UPDATE tracking_links SET auto_sync = ? WHERE service = ? AND user_id = ? AND"
            " profile_id = ?",
            {call.body["auto_sync"].get<bool>() ? 1 : 0, service, *call.userId, id});
        return Reply::empty();
      }));
  backend.route(
      "DELETE", base + "disconnect", Auth::required,
      guarded([](Call& call, Database& db, const std::string& service, const std::string& id) {
        db.run("DELETE FROM tracking_links WHERE service = ? AND user_id = ? AND profile_id = ?",
               {service, *call.userId, id});
        return Reply::empty();
      }));
  // A job counts the profile's history and favourites when it starts and
  // completes after the set number of result reads.
  backend.route(
      "POST", base + "sync", Auth::required,
      guarded(
          [&backend](Call& call, Database& db, const std::string& service, const std::string& id) {
            if (!linked(db, service, *call.userId, id)) {
              return Reply::error(409, "not connected");
            }
            const json result = {
                {"status", "completed"},
                {"pushed", static_cast<int64_t>(standinHistoryCount(backend, *call.userId, id))},
                {"pulled", favoriteCount(db, *call.userId, id)},
                {"history", {{"skipped", 0}}},
                {"favorites", {{"skipped", 0}, {"blocked_removals", 0}}}};
            const std::string jobId = freshToken(db, 8);
            std::string trigger = "manual";
            if (call.body.is_object() && call.body.contains("trigger") &&
                call.body["trigger"].is_string()) {
              trigger = call.body["trigger"].get<std::string>();
            }
            db.run(
                "INSERT INTO tracking_jobs (id, service, user_id, profile_id, reads_left,"
                " result, trigger) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {jobId, service, *call.userId, id, switchValue(db, "job_reads", kDefaultJobReads),
                 result.dump(), trigger});
            return Reply::json({{"job_id", jobId}});
          }));
  backend.route(
      "GET", base + "sync/([^/]+)", Auth::required,
      guarded([](Call& call, Database& db, const std::string& service, const std::string& id) {
        const std::string jobId = call.segment(3);
        const auto rows = db.query(
            "SELECT reads_left, result FROM tracking_jobs WHERE id = ? AND service = ? AND"
            " user_id = ? AND profile_id = ?",
            {jobId, service, *call.userId, id});
        if (rows.empty()) return Reply::error(404, "unknown job");
        const int64_t left = rows[0][0].integer;
        if (left < 0) return Reply::json({{"status", "running"}});
        if (left > 1) {
          db.run("UPDATE tracking_jobs SET reads_left = reads_left - 1 WHERE id = ?", {jobId});
          return Reply::json({{"status", "running"}});
        }
        db.run("UPDATE tracking_jobs SET reads_left = 0 WHERE id = ?", {jobId});
        markSynced(db, service, *call.userId, id);
        return Reply::json(json::parse(rows[0][1].text));
      }));
}

void registerActivationPages(StandinBackend& backend) {
  backend.routeOutsideApi("GET", "/activate", Auth::none, [&backend](Call& call) {
    const std::string code =
        call.request.has_param("code") ? typedCode(call.request.get_param_value("code")) : "";
    std::string page = activationPage(code, code.empty() ? "" : deviceState(backend.db(), code));
    return Reply::raw(std::move(page), "text/html; charset=utf-8");
  });
  backend.routeOutsideApi(
      "GET", "/activate/([A-Za-z0-9-]{1,32})", Auth::none, [&backend](Call& call) {
        const std::string code = typedCode(call.param(1));
        std::string page = activationPage(code, deviceState(backend.db(), code));
        return Reply::raw(std::move(page), "text/html; charset=utf-8");
      });
  backend.routeOutsideApi(
      "POST", "/activate/([A-Za-z0-9-]{1,32})/(approve|deny)", Auth::none, [&backend](Call& call) {
        const std::string code = typedCode(call.param(1));
        const auto outcome = call.param(2) == "approve" ? TrackingDeviceOutcome::approved
                                                        : TrackingDeviceOutcome::denied;
        settleTrackingDevice(backend.db(), code, outcome);
        std::string page = activationPage(code, deviceState(backend.db(), code));
        return Reply::raw(std::move(page), "text/html; charset=utf-8");
      });
}

}  // namespace

void createTrackingServiceSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS tracking_switches (name TEXT PRIMARY KEY, value INTEGER NOT "
      "NULL);"
      "CREATE TABLE IF NOT EXISTS tracking_links ("
      "  service TEXT NOT NULL, user_id TEXT NOT NULL, profile_id TEXT NOT NULL, username TEXT,"
      "  auto_sync INTEGER NOT NULL DEFAULT 0, auth_invalid INTEGER NOT NULL DEFAULT 0,"
      "  last_synced_at TEXT, PRIMARY KEY (service, user_id, profile_id));"
      "CREATE TABLE IF NOT EXISTS tracking_devices ("
      "  secret TEXT PRIMARY KEY, user_code TEXT NOT NULL UNIQUE, service TEXT NOT NULL,"
      "  user_id TEXT NOT NULL, profile_id TEXT NOT NULL, state TEXT NOT NULL, username TEXT);"
      "CREATE TABLE IF NOT EXISTS tracking_jobs ("
      "  id TEXT PRIMARY KEY, service TEXT NOT NULL, user_id TEXT NOT NULL,"
      "  profile_id TEXT NOT NULL, reads_left INTEGER NOT NULL, result TEXT NOT NULL,"
      "  trigger TEXT NOT NULL);");
}

void registerTrackingServiceRoutes(StandinBackend& backend) {
  createTrackingServiceSchema(backend.db());
  registerTraktRoutes(backend);
  registerJobServiceRoutes(backend);
  registerActivationPages(backend);
}

bool settleTrackingDevice(Database& db, const std::string& userCode, TrackingDeviceOutcome outcome,
                          const std::string& username) {
  createTrackingServiceSchema(db);
  const char* state = outcome == TrackingDeviceOutcome::approved ? "approved"
                      : outcome == TrackingDeviceOutcome::denied ? "denied"
                                                                 : "expired";
  return db.run(
             "UPDATE tracking_devices SET state = ?, username = ? WHERE user_code = ? AND"
             " state = 'pending'",
             {state, username.empty() ? std::string(kDefaultUsername) : username,
              typedCode(userCode)}) > 0;
}

void setTrackingServiceConfigured(Database& db, const std::string& service, bool configured) {
  setSwitch(db, service + ".configured", configured ? 1 : 0);
}

void setSeenrMissing(Database& db, bool missing) {
  setSwitch(db, "seenr.missing", missing ? 1 : 0);
}

void setTrackingJobReads(Database& db, int reads) { setSwitch(db, "job_reads", reads); }

void setTrackingLink(Database& db, const std::string& service, const std::string& userId,
                     const std::string& profileId, const nlohmann::json& link) {
  createTrackingServiceSchema(db);
  const auto text = [&link](const char* key) -> SqlValue {
    if (link.contains(key) && link[key].is_string()) return link[key].get<std::string>();
    return {};
  };
  const auto flag = [&link](const char* key) {
    return link.contains(key) && link[key].is_boolean() && link[key].get<bool>() ? 1 : 0;
  };
  db.run(
      "INSERT OR REPLACE INTO tracking_links (service, user_id, profile_id, username,"
      " auto_sync, auth_invalid, last_synced_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {service, userId, profileId, text("username"), flag("auto_sync"), flag("auth_invalid"),
       text("last_synced_at")});
}

std::vector<std::string> trackingJobTriggers(Database& db, const std::string& service) {
  createTrackingServiceSchema(db);
  std::vector<std::string> triggers;
  for (const SqlRow& row :
       db.query("SELECT trigger FROM tracking_jobs WHERE service = ? ORDER BY rowid", {service})) {
    triggers.push_back(row[0].text);
  }
  return triggers;
}

}  // namespace ombrix::standin
