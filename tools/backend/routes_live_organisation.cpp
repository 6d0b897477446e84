// A profile's live organisation: hiding and unhiding categories by their
// local id, the custom category orders per content type and the channel
// states (renames, hidden channels).
#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// True only when the profile exists and belongs to the user, so every handler below answers 404
// alike for an unknown id and for another account's profile. The later statements filter by
// profile id alone, which is why this has to run before them.
bool profileOfCaller(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

// True for a member that is present, a string and not empty. The order of the tests matters: [] on
// a const object requires the key to exist, and get<std::string>() throws on another type, so
// contains and is_string come first.
bool isText(const nlohmann::json& body, const char* key) {
  return body.is_object() && body.contains(key) && body[key].is_string() &&
         !body[key].get<std::string>().empty();
}

// The reason a channel state is refused, or "" when it is well formed.
std::string stateProblem(const nlohmann::json& state) {
  if (!state.is_object()) return "state must be an object";
  if (!isText(state, "source_id") || !isText(state, "channel_key")) {
    return "source_id and channel_key required";
  }
  // Required and strictly true or false: 0, 1 or a quoted "true" is refused, which lets the PUT
  // handler call get<bool>() unchecked.
  if (!state.contains("is_hidden") || !state["is_hidden"].is_boolean()) {
    return "is_hidden must be a boolean";
  }
  if (state.contains("rename") && !state["rename"].is_null() && !state["rename"].is_string()) {
    return "rename must be a text or null";
  }
  return {};
}

}  // namespace

void registerLiveOrganisationRoutes(StandinBackend& backend) {
  // The handlers run after this function has returned, so each keeps a copy of this pointer; the
  // backend must stay alive and in place as long as they can be called.
  StandinBackend* b = &backend;
  // Both composite primary keys carry the writes below: the upserts find an existing row by them,
  // so a category has one place per profile and type, and a channel one state per profile and
  // source.
  backend.db().exec(
      "CREATE TABLE IF NOT EXISTS category_orders ("
      "  profile_id TEXT NOT NULL, type TEXT NOT NULL, category_id TEXT NOT NULL,"
      "  custom_order INTEGER NOT NULL, name TEXT NOT NULL DEFAULT '',"
      "  source_id TEXT NOT NULL DEFAULT '', PRIMARY KEY (profile_id, type, category_id));"
      "CREATE TABLE IF NOT EXISTS channel_states ("
      "  profile_id TEXT NOT NULL, source_id TEXT NOT NULL, channel_key TEXT NOT NULL,"
      "  is_hidden INTEGER NOT NULL, rename TEXT,"
      "  PRIMARY KEY (profile_id, source_id, channel_key));");

  backend.route(
      "POST", "/profiles/([^/]+)/hidden-categories/by-local", Auth::required, [b](Call& call) {
        if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
          return Reply::error(404, "profile not found");
        }
        if (!isText(call.body, "source_id") || !isText(call.body, "local_category_id")) {
          return Reply::error(422, "source_id and local_category_id required");
        }
        // Hiding a category that is already hidden refreshes its name and type instead of failing
        // or adding a second row. ON CONFLICT needs a unique key over exactly these three columns
        // in hidden_categories.
        b->db().run(
            "INSERT INTO hidden_categories (profile_id, source_id, local_category_id, name, type) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (profile_id, source_id, local_category_id) DO "
            "UPDATE SET name = excluded.name, type = excluded.type",
            {call.param(1), jsonText(call.body, "source_id"),
             jsonText(call.body, "local_category_id"), jsonText(call.body, "name"),
             jsonText(call.body, "type")});
        return Reply::json({{"status", "ok"}}, 201);
      });

  backend.route("DELETE", "/profiles/([^/]+)/hidden-categories/by-local", Auth::required,
                [b](Call& call) {
                  if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
                    return Reply::error(404, "profile not found");
                  }
                  if (!isText(call.body, "source_id") || !isText(call.body, "local_category_id")) {
                    return Reply::error(422, "source_id and local_category_id required");
                  }
                  b->db().run(
                      "DELETE FROM hidden_categories WHERE profile_id = ? AND source_id = ? AND "
                      "local_category_id = ?",
                      {call.param(1), jsonText(call.body, "source_id"),
                       jsonText(call.body, "local_category_id")});
                  return Reply::empty();
                });

  backend.route("GET", "/profiles/([^/]+)/category-orders", Auth::required, [b](Call& call) {
    if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    nlohmann::json orders = nlohmann::json::array();
    // Columns are read by position: r[0] to r[4] follow the SELECT list, so the two change
    // together. Sorting by type first keeps the categories of one type side by side.
    for (const auto& r : b->db().query(
             "SELECT category_id, custom_order, name, type, source_id FROM category_orders WHERE "
             "profile_id = ? ORDER BY type, custom_order",
             {call.param(1)})) {
      orders.push_back({{"category_id", r[0].text},
                        {"custom_order", r[1].integer},
                        {"name", r[2].text},
                        {"type", r[3].text},
                        {"source_id", r[4].text}});
    }
    return Reply::json({{"orders", orders}});
  });

  // The type's whole order is replaced.
  backend.route(
      "PUT", "/profiles/([^/]+)/category-orders/([^/]+)", Auth::required, [b](Call& call) {
        if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
          return Reply::error(404, "profile not found");
        }
        // end() stands for both a body that is no object and a missing member, so one test below
        // covers the two before the iterator is dereferenced.
        const auto orders = call.body.is_object() ? call.body.find("orders") : call.body.end();
        if (orders == call.body.end() || !orders->is_array()) {
          return Reply::error(422, "orders required");
        }
        // The whole list is checked before the DELETE: with a bad third entry the stored order
        // stays untouched, rather than being lost or half replaced.
        for (const auto& o : *orders) {
          if (!isText(o, "category_id") || !o.contains("custom_order") ||
              !o["custom_order"].is_number_integer()) {
            return Reply::error(422, "category_id and custom_order required");
          }
        }
        // Clearing the type first drops categories the new list no longer names. An empty list
        // passes the checks, so it leaves the type without a custom order, just as the DELETE
        // route does.
        b->db().run("DELETE FROM category_orders WHERE profile_id = ? AND type = ?",
                    {call.param(1), call.param(2)});
        for (const auto& o : *orders) {
          // A category listed twice keeps its last entry: custom_order 1 and then 5 for the same
          // id leaves one row with 5.
          b->db().run(
              "INSERT OR REPLACE INTO category_orders (profile_id, type, category_id, "
              "custom_order, name, source_id) VALUES (?, ?, ?, ?, ?, ?)",
              {call.param(1), call.param(2), jsonText(o, "category_id"),
               o["custom_order"].get<int64_t>(), jsonText(o, "name"), jsonText(o, "source_id")});
        }
        return Reply::json({{"status", "ok"}});
      });

  backend.route("DELETE", "/profiles/([^/]+)/category-orders/([^/]+)", Auth::required,
                [b](Call& call) {
                  if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
                    return Reply::error(404, "profile not found");
                  }
                  b->db().run("DELETE FROM category_orders WHERE profile_id = ? AND type = ?",
                              {call.param(1), call.param(2)});
                  return Reply::empty();
                });

  backend.route("GET", "/profiles/([^/]+)/channel-state", Auth::required, [b](Call& call) {
    if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    nlohmann::json states = nlohmann::json::array();
    // rowid order is the order in which the states were first stored; the upsert in the PUT
    // handler updates a row in place, so changing a rename does not move it.
    for (const auto& r :
         b->db().query("SELECT source_id, channel_key, is_hidden, rename FROM channel_states WHERE "
                       "profile_id = ? ORDER BY rowid",
                       {call.param(1)})) {
      states.push_back({{"source_id", r[0].text},
                        {"channel_key", r[1].text},
                        {"is_hidden", r[2].integer != 0},
                        {"rename", r[3].kind == SqlValue::Kind::null ? nlohmann::json(nullptr)
                                                                     : nlohmann::json(r[3].text)}});
    }
    return Reply::json({{"states", states}});
  });

  // Stores the given states; the profile's other states stay.
  backend.route("PUT", "/profiles/([^/]+)/channel-state", Auth::required, [b](Call& call) {
    if (!profileOfCaller(b->db(), *call.userId, call.param(1))) {
      return Reply::error(404, "profile not found");
    }
    const auto states = call.body.is_object() ? call.body.find("states") : call.body.end();
    if (states == call.body.end() || !states->is_array()) {
      return Reply::error(422, "states required");
    }
    for (const auto& s : *states) {
      if (const std::string problem = stateProblem(s); !problem.empty()) {
        return Reply::error(422, problem);
      }
    }
    for (const auto& s : *states) {
      // An absent rename becomes a null and is stored as NULL, so a state sent with only is_hidden
      // clears an earlier rename; to keep it, the caller sends it again. The conditional yields a
      // value, whose life the reference extends.
      const nlohmann::json& rename = s.contains("rename") ? s["rename"] : nlohmann::json();
      b->db().run(
          "INSERT INTO channel_states (profile_id, source_id, channel_key, is_hidden, rename) "
          "VALUES (?, ?, ?, ?, ?) ON CONFLICT (profile_id, source_id, channel_key) DO UPDATE SET "
          "is_hidden = excluded.is_hidden, rename = excluded.rename",
          {call.param(1), jsonText(s, "source_id"), jsonText(s, "channel_key"),
           s["is_hidden"].get<bool>() ? 1 : 0,
           rename.is_string() ? SqlValue(rename.get<std::string>()) : SqlValue()});
    }
    return Reply::json({{"status", "ok"}});
  });
}

}  // namespace ombrix::standin
