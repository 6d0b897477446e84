// A profile's custom lists in the stand-in's database: the lists and their
// order, the items in the three item protocols, the membership lookup,
// sharing, following and both reorders.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

// List reads may be kept by an HTTP cache: the client decides when not to.
const std::vector<std::pair<std::string, std::string>> kCacheable = {
    {"Cache-Control", "private, max-age=300"}};

// Used for successful reads of signed-in routes; errors and answers to writes go out without it. A
// kept answer can be up to 300 seconds old, its order token included, so a reorder based on it may
// meet a 409.
Reply cacheable(json body) {
  Reply reply = Reply::json(std::move(body));
  reply.headers = kCacheable;
  return reply;
}

// 16 random bytes as 32 lower-case hex digits. List ids, item ids, follow ids, order tokens and
// share tokens all come from here.
std::string newId(Database& db) {
  return db.query("SELECT lower(hex(randomblob(16)))").front()[0].text;
}

// A missing row and a stored empty value read the same, so writing "" switches a quirk off.
std::string quirk(Database& db, const std::string& name) {
  const auto rows = db.query("SELECT value FROM custom_list_quirks WHERE name = ?", {name});
  return rows.empty() ? std::string() : rows.front()[0].text;
}

// The identity keys of an item body.
json itemIdentity(const json& body) {
  // A body that is not an object yields an empty identity, which sameIdentity matches with
  // nothing.
  json identity = json::object();
  if (!body.is_object()) return identity;
  for (const char* key : {"tmdb_id", "content_type", "source_id", "source_local_ref",
                          "channel_name", "extension_addon_id", "extension_content_id"}) {
    // Null counts as absent. Values keep their JSON type, so a numeric tmdb_id stays a number.
    if (body.contains(key) && !body[key].is_null()) identity[key] = body[key];
  }
  return identity;
}

// Two items are the same when one complete pair agrees; a pair that differs does not rule out a
// later one. Types count: the number 603 is not equal to the text "603". channel_name takes no
// part.
bool sameIdentity(const json& a, const json& b) {
  const auto pair = [](const json& j, const char* x, const char* y) {
    // Null marks a pair with a missing half. The check below skips it, since otherwise two items
    // that both lack a pair would count as equal.
    return j.contains(x) && j.contains(y) ? json::array({j[x], j[y]}) : json();
  };
  for (const auto& [x, y] :
       {std::pair{"extension_addon_id", "extension_content_id"},
        std::pair{"tmdb_id", "content_type"}, std::pair{"source_id", "source_local_ref"}}) {
    const json left = pair(a, x, y);
    if (!left.is_null() && left == pair(b, x, y)) return true;
  }
  return false;
}

// The path segment is itself the stored key, except for the word "extension", where the ids come
// from the body: add-on "a" with content "7" gives "extension:a:7".
std::string pathKey(const Call& call, size_t group, const json& identity) {
  std::string item = call.segment(group);
  if (item != "extension") return item;
  return "extension:" + jsonText(identity, "extension_addon_id") + ":" +
         jsonText(identity, "extension_content_id");
}

// The profile id is the primary key, so this creates the token or replaces it. Creating, deleting
// and reordering lists call it, which makes reorders based on an earlier token fail with 409.
void renewListOrder(Database& db, const std::string& profileId) {
  db.run("INSERT OR REPLACE INTO custom_list_orders (profile_id, token) VALUES (?, ?)",
         {profileId, newId(db)});
}

// Makes the token on first use, so even a read can write to the database. The recursion goes one
// level deep, because the row exists by then.
std::string listOrderToken(Database& db, const std::string& profileId) {
  const auto rows =
      db.query("SELECT token FROM custom_list_orders WHERE profile_id = ?", {profileId});
  if (!rows.empty()) return rows.front()[0].text;
  renewListOrder(db, profileId);
  return listOrderToken(db, profileId);
}

// The items' order token lives in the list's own row, apart from the profile's token for the order
// of its lists. Adding, removing and reordering items must each end with this call.
void renewItemOrder(Database& db, const std::string& listId) {
  db.run("UPDATE custom_lists SET order_token = ? WHERE id = ?", {newId(db), listId});
}

// COUNT(*) returns one row even for an unknown list, so front() is valid and the answer is then 0.
int64_t itemCountOf(Database& db, const std::string& listId) {
  return db.query("SELECT COUNT(*) FROM custom_list_items WHERE list_id = ?", {listId})
      .front()[0]
      .integer;
}

// Rows selected with this are read by index, so the order is a contract: 0 is the id, 6 the share
// token, 9 the order token. Add new columns at the end.
constexpr const char* kListColumns =
    "id, name, description, icon, read_only, position, share_token, created_at, shared_at, "
    "order_token";

// Expects a row selected with kListColumns. It runs one count query per list and leaves out the
// order token, which callers send separately.
json listRecordOf(Database& db, const SqlRow& row) {
  // An empty share_token or shared_at means "not shared" in the database and goes out as null.
  json record = {{"id", row[0].text},
                 {"name", row[1].text},
                 {"description", row[2].text},
                 {"icon", row[3].text},
                 {"item_count", itemCountOf(db, row[0].text)},
                 {"preview_image_url", nullptr},
                 {"read_only", row[4].integer != 0},
                 {"display_order", row[5].integer},
                 {"share_token", row[6].text.empty() ? json(nullptr) : json(row[6].text)},
                 {"created_at", row[7].text},
                 {"shared_at", row[8].text.empty() ? json(nullptr) : json(row[8].text)},
                 {"trakt_list_id", nullptr},
                 {"trakt_list_source", nullptr}};
  return record;
}

// The ownership check of the single-list routes. A list of another user or profile gives the same
// nullopt as one that does not exist, so both end in the same 404. The handlers also use it to
// read a row again after changing it.
std::optional<SqlRow> ownedList(Database& db, const std::string& userId,
                                const std::string& profileId, const std::string& listId) {
  const auto rows =
      db.query(std::string("SELECT ") + kListColumns +
                   " FROM custom_lists WHERE id = ? AND user_id = ? AND profile_id = ?",
               {listId, userId, profileId});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// One stored item as a protocol-4 entry.
json entryOf(const SqlRow& item) {
  // Expects the columns item_id, channel_key, body and added_at in that order. The body is JSON
  // text as insertCustomListItem stored it; parse throws on anything else.
  const json body = json::parse(item[2].text);
  json entry = {
      {"item_id", item[0].text},
      {"added_at", item[3].text},
      {"available", body.contains("channel") && body["channel"].is_object()},
      {"channel", body.contains("channel") ? body["channel"] : json(nullptr)},
      {"channel_name", body.contains("channel_name") ? body["channel_name"] : json(nullptr)}};
  // Every key is present in the entry, with null where the body has none, so entries all have one
  // shape.
  for (const char* key : {"tmdb_id", "content_type", "source_id", "source_local_ref",
                          "extension_addon_id", "extension_content_id"}) {
    entry[key] = body.contains(key) ? body[key] : json(nullptr);
  }
  return entry;
}

// The fallback covers a missing or empty parameter. Text that is no number reads as 0, which
// itemPage then raises to 1: "limit=abc" gives pages of one item.
int64_t queryNumber(const Call& call, const char* key, int64_t fallback) {
  const std::string text = call.request.get_param_value(key);
  return text.empty() ? fallback : std::atoll(text.c_str());
}

// The item page of a list in the protocol the quirks allow for "v".
Reply itemPage(Database& db, const Call& call, const std::string& listId,
               const std::string& orderToken) {
  const int64_t limit = std::max<int64_t>(1, queryNumber(call, "limit", 50));
  const int64_t page = std::max<int64_t>(1, queryNumber(call, "page", 1));
  const std::string asked = call.request.get_param_value("v");
  const std::string protocol = quirk(db, "protocol");
  // rowid settles equal positions, so the pages keep a stable order. The whole list is loaded and
  // cut afterwards, since both protocols need the totals.
  const auto items = db.query(
      "SELECT item_id, channel_key, body, added_at FROM custom_list_items WHERE list_id = ? "
      "ORDER BY position, rowid",
      {listId});
  const auto total = static_cast<int64_t>(items.size());
  // A client gets protocol 4 when it asks for it and no protocol quirk is set. With a quirk, even
  // "v=4" is answered in version 3 below.
  if (asked == "4" && protocol.empty()) {
    json entries = json::array();
    // Pages count from 1: with 120 items and a limit of 50, page 2 covers indices 50 to 99 and
    // page 3 covers 100 to 119. A page past the end is empty but still reports the total.
    for (int64_t i = (page - 1) * limit; i < std::min(total, page * limit); ++i) {
      entries.push_back(entryOf(items[static_cast<size_t>(i)]));
    }
    return cacheable(
        {{"version", 4}, {"items", entries}, {"total", total}, {"order_token", orderToken}});
  }
  // The older protocols: the items with a channel record, then the others.
  json channels = json::array();
  json virtuals = json::array();
  for (const SqlRow& item : items) {
    // The same test decides "available" in entryOf: a channel that is missing, null or not an
    // object makes the item a virtual one, reduced to its identity keys.
    const json body = json::parse(item[2].text);
    if (body.contains("channel") && body["channel"].is_object()) {
      channels.push_back(body["channel"]);
    } else {
      virtuals.push_back(itemIdentity(body));
    }
  }
  // Both groups are paged separately with the same page and limit. With 3 channels, 5 virtual
  // items and a limit of 2, page 2 holds one channel and two virtual items.
  const auto slice = [&](const json& all) {
    json out = json::array();
    for (int64_t i = (page - 1) * limit;
         i < std::min<int64_t>(static_cast<int64_t>(all.size()), page * limit); ++i) {
      out.push_back(all[static_cast<size_t>(i)]);
    }
    return out;
  };
  // "total" counts the channels alone here, unlike in version 4, and no order token is sent.
  json answer = {{"version", asked == "2" ? 2 : 3},
                 {"channels", slice(channels)},
                 {"virtual_items", slice(virtuals)},
                 {"total", channels.size()}};
  // Version 2 has no count of the virtual items, and the quirk leaves it out of version 3 as well.
  if (asked != "2" && protocol != "v3-without-virtual-total") {
    answer["virtual_total"] = virtuals.size();
  }
  return cacheable(answer);
}

// Expects id, profile_id, source_list_id and subscribed_at in that order. Name and count are read
// from the source list each time, so they follow its changes; they stay null when the list is
// gone.
json subscriptionRecord(Database& db, const SqlRow& follow) {
  const auto lists = db.query(
      std::string("SELECT ") + kListColumns + " FROM custom_lists WHERE id = ?", {follow[2].text});
  json record = {{"id", follow[0].text},
                 {"profile_id", follow[1].text},
                 {"source_list_id", follow[2].text},
                 {"subscribed_at", follow[3].text},
                 {"name", nullptr},
                 {"description", nullptr},
                 {"icon", nullptr},
                 {"item_count", nullptr}};
  if (!lists.empty()) {
    record["name"] = lists.front()[1].text;
    record["description"] = lists.front()[2].text;
    record["icon"] = lists.front()[3].text;
    record["item_count"] = itemCountOf(db, follow[2].text);
  }
  return record;
}

// The ids of `body[key]`, when they name each of `known` exactly once.
std::optional<std::vector<std::string>> permutationOf(const json& body, const char* key,
                                                      const std::vector<std::string>& known) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (const json& id : body[key]) {
    // One element that is not a text rejects the whole request rather than being skipped.
    if (!id.is_string()) return std::nullopt;
    ids.push_back(id.get<std::string>());
  }
  // Sorted copies are compared, because the result must keep the order the client asked for.
  std::vector<std::string> a = ids;
  std::vector<std::string> b = known;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  // Missing, unknown and repeated ids all fail: with "a" and "b" known, ["b", "b"] is refused. An
  // empty array passes when nothing is known.
  if (a != b || std::adjacent_find(a.begin(), a.end()) != a.end()) return std::nullopt;
  return ids;
}

}  // namespace

// Can be called repeatedly. The insert helpers and setListItemProtocol call it too, so they work
// on a database where no routes were registered yet. Tables that exist are left as they are, so a
// new column here does not reach them.
void createCustomListSchema(Database& db) {
  // There are no foreign keys, so deleting a list has to clear its items and follows by hand.
  // channel_key is not unique either: the route that adds items removes the old one first. The
  // follow route relies on the UNIQUE pair.
  db.exec(
      "CREATE TABLE IF NOT EXISTS custom_lists ("
      "  id TEXT PRIMARY KEY, user_id TEXT NOT NULL, profile_id TEXT NOT NULL,"
      "  name TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', icon TEXT NOT NULL DEFAULT "
      "'list', read_only INTEGER NOT NULL DEFAULT 0, position INTEGER NOT NULL,"
      "  share_token TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, shared_at TEXT NOT NULL "
      "DEFAULT '', order_token TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS custom_list_items ("
      "  list_id TEXT NOT NULL, item_id TEXT NOT NULL, channel_key TEXT NOT NULL,"
      "  body TEXT NOT NULL, position INTEGER NOT NULL, added_at TEXT NOT NULL,"
      "  PRIMARY KEY (list_id, item_id));"
      "CREATE INDEX IF NOT EXISTS custom_list_items_order ON custom_list_items (list_id, position);"
      "CREATE TABLE IF NOT EXISTS custom_list_orders (profile_id TEXT PRIMARY KEY, token TEXT);"
      "CREATE TABLE IF NOT EXISTS custom_list_follows ("
      "  id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, source_list_id TEXT NOT NULL,"
      "  subscribed_at TEXT NOT NULL, UNIQUE (profile_id, source_list_id));"
      "CREATE TABLE IF NOT EXISTS custom_list_quirks (name TEXT PRIMARY KEY, value TEXT);");
}

std::string insertCustomList(Database& db, const std::string& userId, const std::string& profileId,
                             const std::string& name, bool readOnly) {
  createCustomListSchema(db);
  std::string id = newId(db);
  // Appends after the highest position; -1 stands in for an empty profile, so its first list gets
  // 0. Gaps left by deletions do no harm: after 0, 1 and 4 comes 5.
  const int64_t position =
      db.query("SELECT COALESCE(MAX(position), -1) + 1 FROM custom_lists WHERE profile_id = ?",
               {profileId})
          .front()[0]
          .integer;
  // Description, icon and the sharing columns take their defaults from the schema; the POST route
  // fills in the first two afterwards.
  db.run(
      "INSERT INTO custom_lists (id, user_id, profile_id, name, read_only, position, created_at, "
      "order_token) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, userId, profileId, name, readOnly ? 1 : 0, position, isoNow(), newId(db)});
  renewListOrder(db, profileId);
  return id;
}

// Appends without looking for an item with the same channel key; a caller that wants to replace
// one must delete it first. That the list exists is not checked either.
std::string insertCustomListItem(Database& db, const std::string& listId,
                                 const std::string& channelKey, const nlohmann::json& body) {
  createCustomListSchema(db);
  std::string id = newId(db);
  const int64_t position =
      db.query("SELECT COALESCE(MAX(position), -1) + 1 FROM custom_list_items WHERE list_id = ?",
               {listId})
          .front()[0]
          .integer;
  // The body is stored as JSON text, and readers parse it again for each item.
  db.run(
      "INSERT INTO custom_list_items (list_id, item_id, channel_key, body, position, added_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {listId, id, channelKey, body.dump(), position, isoNow()});
  // A new item makes earlier item orders incomplete, so their token has to expire.
  renewItemOrder(db, listId);
  return id;
}

void setListItemProtocol(Database& db, ListItemProtocol protocol) {
  createCustomListSchema(db);
  // The remaining value stores "", which itemPage reads as no quirk and so allows protocol 4.
  const char* value = protocol == ListItemProtocol::v3 ? "v3"
                      : protocol == ListItemProtocol::v3WithoutVirtualTotal
                          ? "v3-without-virtual-total"
                          : "";
  db.run("INSERT OR REPLACE INTO custom_list_quirks (name, value) VALUES ('protocol', ?)", {value});
}

void registerCustomListRoutes(StandinBackend& backend) {
  createCustomListSchema(backend.db());
  // The handlers keep this pointer and run after this function has returned, so the backend must
  // outlive them.
  StandinBackend* b = &backend;

  backend.route("GET", "/profiles/([^/]+)/lists/?", Auth::required, [b](Call& call) {
    Database& db = b->db();
    json lists = json::array();
    for (const SqlRow& row : db.query(std::string("SELECT ") + kListColumns +
                                          " FROM custom_lists WHERE user_id = ? AND profile_id = "
                                          "? ORDER BY position",
                                      {*call.userId, call.segment(1)})) {
      lists.push_back(listRecordOf(db, row));
    }
    // This token is the one the list reorder route asks for. A profile without lists gets an empty
    // array and a token, not a 404.
    return cacheable({{"lists", lists},
                      {"reorder_supported", true},
                      {"order_token", listOrderToken(db, call.segment(1))}});
  });

  backend.route("POST", "/profiles/([^/]+)/lists/?", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string name = jsonText(call.body, "name");
    if (name.empty()) return Reply::error(400, "name is required");
    const std::string id = insertCustomList(db, *call.userId, call.segment(1), name, false);
    // insertCustomList takes neither field, so they follow in a second statement. An empty icon is
    // replaced with "list", because this update would otherwise overwrite the schema's default
    // with an empty text.
    db.run("UPDATE custom_lists SET description = ?, icon = ? WHERE id = ?",
           {jsonText(call.body, "description"),
            jsonText(call.body, "icon").empty() ? std::string("list") : jsonText(call.body, "icon"),
            id});
    // The row is read back so the answer shows what was stored. It was just inserted with these
    // same three ids, hence no check for nullopt.
    return Reply::json(
        {{"list", listRecordOf(db, *ownedList(db, *call.userId, call.segment(1), id))}}, 201);
  });

  // Registered before the single-list routes, which would take "reorder".
  backend.route("PUT", "/profiles/([^/]+)/lists/reorder", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string profileId = call.segment(1);
    // Checked before the ids, so a client with an outdated order gets a 409 and knows to read
    // again, rather than a 400 for ids it could not know about.
    if (jsonText(call.body, "order_token") != listOrderToken(db, profileId)) {
      return Reply::error(409, "order changed");
    }
    std::vector<std::string> known;
    for (const SqlRow& row :
         db.query("SELECT id FROM custom_lists WHERE user_id = ? AND profile_id = ?",
                  {*call.userId, profileId})) {
      known.push_back(row[0].text);
    }
    const auto ids = permutationOf(call.body, "list_ids", known);
    if (!ids) return Reply::error(400, "list_ids must name every list once");
    // Positions are rewritten from 0 without gaps: the ids c, a, b become 0, 1 and 2.
    for (size_t i = 0; i < ids->size(); ++i) {
      db.run("UPDATE custom_lists SET position = ? WHERE id = ?",
             {static_cast<int64_t>(i), (*ids)[i]});
    }
    // Ends the token just used; the answer carries its successor, so the client can reorder again
    // without another read.
    renewListOrder(db, profileId);
    return Reply::json({{"order_token", listOrderToken(db, profileId)}});
  });

  backend.route("GET", "/profiles/([^/]+)/lists/channel/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    json query = json::object();
    for (const char* key : {"tmdb_id", "content_type", "source_id", "source_local_ref",
                            "extension_addon_id", "extension_content_id"}) {
      // Parameters that are absent stay out of the query, so an incomplete pair can't match
      // anything in sameIdentity.
      if (call.request.has_param(key)) query[key] = call.request.get_param_value(key);
    }
    const std::string item = call.segment(2);
    json lists = json::array();
    for (const SqlRow& row : db.query(std::string("SELECT ") + kListColumns +
                                          " FROM custom_lists WHERE user_id = ? AND profile_id = "
                                          "? ORDER BY position",
                                      {*call.userId, call.segment(1)})) {
      bool holds = false;
      for (const SqlRow& stored :
           db.query("SELECT channel_key, body FROM custom_list_items WHERE list_id = ?",
                    {row[0].text})) {
        json identity = itemIdentity(json::parse(stored[1].text));
        // Compare as texts: the query carries texts only.
        for (auto& [key, value] : identity.items()) {
          // A stored number 603 becomes "603" and can match the query. Texts are left alone,
          // because dump() would put quotes around them.
          if (!value.is_string()) value = value.dump();
        }
        // In the path "extension" is a placeholder, not a key, so such items are found by their
        // identity alone. The flag keeps a list from appearing twice when several of its items
        // match.
        holds = holds || (item != "extension" && stored[0].text == item) ||
                sameIdentity(identity, query);
      }
      if (holds) lists.push_back(listRecordOf(db, row));
    }
    return cacheable({{"lists", lists}});
  });

  backend.route("PUT", "/profiles/([^/]+)/lists/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string listId = call.segment(2);
    if (!ownedList(db, *call.userId, call.segment(1), listId)) {
      return Reply::error(404, "list not found");
    }
    const std::string name = jsonText(call.body, "name");
    // The name is required even when just the icon or the description is to change.
    if (name.empty()) return Reply::error(400, "name is required");
    db.run("UPDATE custom_lists SET name = ? WHERE id = ?", {name, listId});
    // An absent description keeps it; "" clears it.
    if (call.body.contains("description") && call.body["description"].is_string()) {
      db.run("UPDATE custom_lists SET description = ? WHERE id = ?",
             {call.body["description"].get<std::string>(), listId});
    }
    // Unlike the description, an empty icon leaves the stored one in place. None of these changes
    // touch the order, so no token is renewed.
    if (const std::string icon = jsonText(call.body, "icon"); !icon.empty()) {
      db.run("UPDATE custom_lists SET icon = ? WHERE id = ?", {icon, listId});
    }
    return Reply::json(
        {{"list", listRecordOf(db, *ownedList(db, *call.userId, call.segment(1), listId))}});
  });

  backend.route("DELETE", "/profiles/([^/]+)/lists/([^/]+)", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string listId = call.segment(2);
    if (!ownedList(db, *call.userId, call.segment(1), listId)) {
      return Reply::error(404, "list not found");
    }
    // The dependent rows go first: while the list's row still exists, ownedList finds it and the
    // deletion can be repeated.
    db.run("DELETE FROM custom_list_items WHERE list_id = ?", {listId});
    db.run("DELETE FROM custom_list_follows WHERE source_list_id = ?", {listId});
    db.run("DELETE FROM custom_lists WHERE id = ?", {listId});
    // The remaining lists keep their positions, but an order that still names this list is now
    // outdated.
    renewListOrder(db, call.segment(1));
    return Reply::empty();
  });

  backend.route("GET", "/profiles/([^/]+)/lists/([^/]+)/items", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const auto list = ownedList(db, *call.userId, call.segment(1), call.segment(2));
    if (!list) return Reply::error(404, "list not found");
    // Index 9 is the order_token of kListColumns, which the item reorder route compares.
    return itemPage(db, call, call.segment(2), (*list)[9].text);
  });

  backend.route(
      "PUT", "/profiles/([^/]+)/lists/([^/]+)/items/reorder", Auth::required, [b](Call& call) {
        Database& db = b->db();
        const std::string listId = call.segment(2);
        const auto list = ownedList(db, *call.userId, call.segment(1), listId);
        if (!list) return Reply::error(404, "list not found");
        // This is the list's own token, from its item page, not the profile's token for the order
        // of its lists.
        if (jsonText(call.body, "order_token") != (*list)[9].text) {
          return Reply::error(409, "order changed");
        }
        std::vector<std::string> known;
        for (const SqlRow& row :
             db.query("SELECT item_id FROM custom_list_items WHERE list_id = ?", {listId})) {
          known.push_back(row[0].text);
        }
        const auto ids = permutationOf(call.body, "item_ids", known);
        if (!ids) return Reply::error(400, "item_ids must name every item once");
        // The list id belongs in the condition, since the table's key is the list and item id
        // together.
        for (size_t i = 0; i < ids->size(); ++i) {
          db.run("UPDATE custom_list_items SET position = ? WHERE list_id = ? AND item_id = ?",
                 {static_cast<int64_t>(i), listId, (*ids)[i]});
        }
        renewItemOrder(db, listId);
        // renewItemOrder returns nothing, so the new token is read back from the list's row.
        return Reply::json(
            {{"order_token", ownedList(db, *call.userId, call.segment(1), listId)->at(9).text}});
      });

  backend.route(
      "POST", "/profiles/([^/]+)/lists/([^/]+)/items/([^/]+)", Auth::required, [b](Call& call) {
        Database& db = b->db();
        const std::string listId = call.segment(2);
        if (!ownedList(db, *call.userId, call.segment(1), listId)) {
          return Reply::error(404, "list not found");
        }
        const json identity = itemIdentity(call.body);
        // Without both ids, different extension items would share one key, and adding one would
        // replace another.
        if (call.segment(3) == "extension" &&
            (jsonText(identity, "extension_addon_id").empty() ||
             jsonText(identity, "extension_content_id").empty())) {
          return Reply::error(400, "extension_addon_id and extension_content_id are required");
        }
        const std::string key = pathKey(call, 3, identity);
        // Adding an item again replaces it: it moves to the end of the list with a new item id and
        // a new date.
        db.run("DELETE FROM custom_list_items WHERE list_id = ? AND channel_key = ?",
               {listId, key});
        // The stored body holds the identity keys and the channel; anything else the client sent
        // is dropped. Whether the channel is an object later decides which group itemPage puts the
        // item in.
        json body = identity;
        if (call.body.is_object() && call.body.contains("channel")) {
          body["channel"] = call.body["channel"];
        }
        insertCustomListItem(db, listId, key, body);
        return Reply::json({{"added", true}}, 201);
      });

  backend.route("DELETE", "/profiles/([^/]+)/lists/([^/]+)/items/([^/]+)", Auth::required,
                [b](Call& call) {
                  Database& db = b->db();
                  const std::string listId = call.segment(2);
                  if (!ownedList(db, *call.userId, call.segment(1), listId)) {
                    return Reply::error(404, "list not found");
                  }
                  const json identity = itemIdentity(call.body);
                  const std::string key = pathKey(call, 3, identity);
                  for (const SqlRow& row :
                       db.query("SELECT item_id, channel_key, body FROM custom_list_items WHERE "
                                "list_id = ?",
                                {listId})) {
                    // Either the key or one identity pair is enough, so a single request can
                    // remove several items. Both sides are JSON bodies and are compared with their
                    // types, without the conversion to text of the membership lookup.
                    if (row[1].text == key ||
                        sameIdentity(itemIdentity(json::parse(row[2].text)), identity)) {
                      db.run("DELETE FROM custom_list_items WHERE list_id = ? AND item_id = ?",
                             {listId, row[0].text});
                    }
                  }
                  // Runs even when nothing matched; deleting an item that is not there gets the
                  // same empty answer.
                  renewItemOrder(db, listId);
                  return Reply::empty();
                });

  backend.route("POST", "/profiles/([^/]+)/lists/([^/]+)/share", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string listId = call.segment(2);
    const auto list = ownedList(db, *call.userId, call.segment(1), listId);
    if (!list) return Reply::error(404, "list not found");
    // Sharing a shared list again keeps its token and date, so links already given out go on
    // working.
    if ((*list)[6].text.empty()) {
      db.run("UPDATE custom_lists SET share_token = ?, shared_at = ? WHERE id = ?",
             {newId(db), isoNow(), listId});
    }
    return Reply::json(
        {{"list", listRecordOf(db, *ownedList(db, *call.userId, call.segment(1), listId))}});
  });

  backend.route("DELETE", "/profiles/([^/]+)/lists/([^/]+)/share", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string listId = call.segment(2);
    if (!ownedList(db, *call.userId, call.segment(1), listId)) {
      return Reply::error(404, "list not found");
    }
    // Empty texts are the mark for "not shared". Sharing the list later creates a new token, so
    // the old one does not come back.
    db.run("UPDATE custom_lists SET share_token = '', shared_at = '' WHERE id = ?", {listId});
    return Reply::empty();
  });

  backend.route("GET", "/public/lists/shared/([^/]+)", Auth::none, [b](Call& call) {
    Database& db = b->db();
    const std::string token = call.segment(1);
    // Lists that are not shared hold an empty token, so the second condition keeps them out of the
    // result.
    const auto rows = db.query(std::string("SELECT ") + kListColumns +
                                   " FROM custom_lists WHERE share_token = ? AND share_token != ''",
                               {token});
    if (token.empty() || rows.empty()) return Reply::error(404, "shared list not found");
    const json record = listRecordOf(db, rows.front());
    // The fields are picked one by one, as no sign-in is needed here; a field added to
    // listRecordOf does not appear by itself. No cache header is sent.
    return Reply::json({{"list",
                         {{"id", record["id"]},
                          {"name", record["name"]},
                          {"description", record["description"]},
                          {"icon", record["icon"]},
                          {"item_count", record["item_count"]},
                          {"shared_at", record["shared_at"]}}}});
  });

  backend.route("GET", "/profiles/([^/]+)/subscriptions/?", Auth::required, [b](Call& call) {
    Database& db = b->db();
    json follows = json::array();
    // rowid puts follows with the same time in the order they were stored.
    for (const SqlRow& row : db.query(
             "SELECT id, profile_id, source_list_id, subscribed_at FROM custom_list_follows WHERE "
             "profile_id = ? ORDER BY subscribed_at, rowid",
             {call.segment(1)})) {
      follows.push_back(subscriptionRecord(db, row));
    }
    return cacheable({{"subscriptions", follows}});
  });

  backend.route("POST", "/profiles/([^/]+)/subscriptions/?", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string token = jsonText(call.body, "share_token");
    // An empty token must not reach the query: it would match a list that is not shared, because
    // those store ''.
    const auto lists = token.empty()
                           ? std::vector<SqlRow>{}
                           : db.query("SELECT id FROM custom_lists WHERE share_token = ?", {token});
    if (lists.empty()) return Reply::error(404, "shared list not found");
    // The UNIQUE pair of profile and source list makes a second follow do nothing, so the first id
    // and date stay.
    db.run(
        "INSERT OR IGNORE INTO custom_list_follows (id, profile_id, source_list_id, subscribed_at) "
        "VALUES (?, ?, ?, ?)",
        {newId(db), call.segment(1), lists.front()[0].text, isoNow()});
    // The row is read back because the id generated above is not in the table when the insert was
    // ignored.
    const auto rows = db.query(
        "SELECT id, profile_id, source_list_id, subscribed_at FROM custom_list_follows WHERE "
        "profile_id = ? AND source_list_id = ?",
        {call.segment(1), lists.front()[0].text});
    return Reply::json({{"subscription", subscriptionRecord(db, rows.front())}}, 201);
  });

  backend.route(
      "DELETE", "/profiles/([^/]+)/subscriptions/([^/]+)", Auth::required, [b](Call& call) {
        // The second segment is the source list's id, not the id of the follow. Removing a follow
        // that does not exist gets the same answer.
        b->db().run("DELETE FROM custom_list_follows WHERE profile_id = ? AND source_list_id = ?",
                    {call.segment(1), call.segment(2)});
        return Reply::empty();
      });

  backend.route(
      "GET", "/profiles/([^/]+)/subscriptions/([^/]+)/items", Auth::required, [b](Call& call) {
        Database& db = b->db();
        // The list may belong to another profile, so ownedList does not apply; the follow row
        // takes its place.
        const auto follows = db.query(
            "SELECT 1 FROM custom_list_follows WHERE profile_id = ? AND "
            "source_list_id = ?",
            {call.segment(1), call.segment(2)});
        const auto lists =
            db.query("SELECT order_token FROM custom_lists WHERE id = ?", {call.segment(2)});
        if (follows.empty() || lists.empty()) return Reply::error(404, "not followed");
        // Followers get the same pages, protocols and order token as the owner's item route.
        return itemPage(db, call, call.segment(2), lists.front()[0].text);
      });
}

}  // namespace ombrix::standin
