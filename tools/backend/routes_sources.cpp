#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

}  // namespace

void createSourceSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS sources ("
      "  id TEXT PRIMARY KEY,"
      "  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
      "  source_type TEXT NOT NULL DEFAULT 'xtream',"
      "  xtream_host TEXT,"
      "  xtream_username TEXT,"
      "  xtream_password TEXT,"
      "  url TEXT,"
      "  catchup_url_mode TEXT,"
      "  name TEXT,"
      "  created_at TEXT DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));"
      "CREATE TABLE IF NOT EXISTS debug_logs ("
      "  id INTEGER PRIMARY KEY,"
      "  user_id TEXT,"
      "  received_at TEXT NOT NULL,"
      "  body TEXT NOT NULL);");
  // Databases of older stand-ins lack the later columns.
  for (const char* column : {"name", "created_at"}) {
    if (db.query("SELECT 1 FROM pragma_table_info('sources') WHERE name = ?", {std::string(column)})
            .empty()) {
      db.exec(std::string("ALTER TABLE sources ADD COLUMN ") + column + " TEXT");
    }
  }
}

std::string insertSource(Database& db, const std::string& userId, const nlohmann::json& source) {
  std::string id = jsonText(source, "id");
  if (id.empty()) id = randomHex(16);
  std::string type = jsonText(source, "source_type");
  if (type.empty()) type = "xtream";
  auto optional = [&](const char* key) -> SqlValue {
    auto it = source.find(key);
    if (it == source.end() || !it->is_string()) return SqlValue();
    return SqlValue(it->get<std::string>());
  };
  db.run(
      "INSERT INTO sources (id, user_id, source_type, xtream_host, xtream_username, "
      "xtream_password, url, catchup_url_mode, name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, userId, type, optional("xtream_host"), optional("xtream_username"),
       optional("xtream_password"), optional("url"), optional("catchup_url_mode"),
       optional("name")});
  return id;
}

void registerSourceRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  // The connection data of a source of the caller's account. Profiles are
  // not modelled yet: any profile id of the account reaches its sources.
  backend.route("GET", "/profiles/([^/]+)/sources/([^/]+)/credentials", Auth::required,
                [b](Call& call) {
                  const auto rows = b->db().query(
                      "SELECT source_type, xtream_host, xtream_username, xtream_password, url, "
                      "catchup_url_mode FROM sources WHERE id = ? AND user_id = ?",
                      {call.param(2), *call.userId});
                  if (rows.empty()) return Reply::error(404, "source not found");
                  const SqlRow& row = rows[0];
                  const bool xtream = row[0].text == "xtream";
                  if (xtream &&
                      (row[1].kind == SqlValue::Kind::null || row[2].kind == SqlValue::Kind::null ||
                       row[3].kind == SqlValue::Kind::null) &&
                      row[4].kind == SqlValue::Kind::null) {
                    Reply reply = Reply::error(500, "no credentials stored for this source");
                    reply.body["code"] = "missing_xtream_credentials";
                    return reply;
                  }
                  nlohmann::json body = {{"source_type", row[0].text}};
                  const char* names[] = {"xtream_host", "xtream_username", "xtream_password", "url",
                                         "catchup_url_mode"};
                  for (size_t i = 0; i < 5; ++i) {
                    if (row[i + 1].kind != SqlValue::Kind::null) body[names[i]] = row[i + 1].text;
                  }
                  return Reply::json(body);
                });
}

void registerDebugLogRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;

  backend.route("POST", "/debug/logs", Auth::required, [b](Call& call) {
    if (!call.body.is_object() || !call.body.contains("entries")) {
      return Reply::error(422, "entries missing");
    }
    b->db().run("INSERT INTO debug_logs (user_id, received_at, body) VALUES (?, ?, ?)",
                {*call.userId, isoNow(), call.body.dump()});
    return Reply::json({{"status", "received"}}, 201);
  });
}

}  // namespace ombrix::standin
