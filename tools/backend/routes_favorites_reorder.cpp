// The reorder of a profile's favourites, kept in the stand-in's database.
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

// The ids of a reorder body under `key`, or none when it has no such list
// of texts.
std::optional<std::vector<std::string>> reorderIdsOf(const json& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (const json& id : body[key]) {
    if (!id.is_string()) return std::nullopt;
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

}  // namespace

void registerFavoriteReorderRoutes(StandinBackend& backend) {
  createFavoriteSchema(backend.db());
  StandinBackend* b = &backend;

  // The favourites named (by favourite id or by channel id) take positions
  // 0, 1, 2 … in that order; the others follow in their previous order.
  backend.route("PUT", "/profiles/([^/]+)/favorites/reorder", Auth::required, [b](Call& call) {
    const auto byFavorite = reorderIdsOf(call.body, "favorite_ids");
    const auto byChannel = reorderIdsOf(call.body, "channel_ids");
    if (!byFavorite && !byChannel) {
      return Reply::error(400, "favorite_ids or channel_ids is required");
    }
    const std::vector<std::string>& order = byFavorite ? *byFavorite : *byChannel;
    Database& db = b->db();
    const auto rows = db.query(
        "SELECT id, channel_id, body FROM favorites WHERE user_id = ? AND profile_id = ? "
        "ORDER BY position",
        {*call.userId, call.param(1)});
    std::vector<const SqlRow*> placed;
    std::vector<bool> taken(rows.size(), false);
    for (const std::string& id : order) {
      for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& key = byFavorite ? rows[i][0].text : rows[i][1].text;
        if (!taken[i] && key == id) {
          taken[i] = true;
          placed.push_back(&rows[i]);
          break;
        }
      }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!taken[i]) placed.push_back(&rows[i]);
    }
    for (size_t position = 0; position < placed.size(); ++position) {
      json record = json::parse((*placed[position])[2].text);
      record["position"] = static_cast<int64_t>(position);
      db.run("UPDATE favorites SET position = ?, body = ? WHERE id = ?",
             {static_cast<int64_t>(position), record.dump(), (*placed[position])[0].text});
    }
    return Reply::json({{"success", true}});
  });
}

}  // namespace ombrix::standin
