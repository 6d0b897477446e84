// The watch history of a profile, as far as the player writes and reads it:
// one record per profile and title, kept in memory.
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

struct History {
  std::mutex mutex;
  // (user, profile, title) to the stored record.
  std::map<std::tuple<std::string, std::string, std::string>, nlohmann::json> records;
};

bool isInteger(const nlohmann::json& body, const char* key) {
  return body.contains(key) && body[key].is_number_integer();
}

}  // namespace

void registerHistoryRoutes(StandinBackend& backend) {
  auto history = std::make_shared<History>();

  backend.route("POST", "/profiles/([^/]+)/history/([^/]+)", Auth::required, [history](Call& call) {
    const nlohmann::json& body = call.body;
    if (!body.is_object() || !isInteger(body, "progress_seconds") ||
        !isInteger(body, "duration_seconds")) {
      return Reply::error(400, "progress_seconds and duration_seconds are required");
    }
    std::lock_guard lock(history->mutex);
    nlohmann::json& record = history->records[{*call.userId, call.param(1), call.param(2)}];
    if (!record.is_object()) record = nlohmann::json::object();
    record["progress_seconds"] = body["progress_seconds"];
    record["duration_seconds"] = body["duration_seconds"];
    if (body.contains("manually_watched")) {
      record["manually_watched"] = body["manually_watched"];
    }
    if (body.contains("episode_id")) record["last_episode_id"] = body["episode_id"];
    if (body.contains("episode_season")) {
      record["last_season"] = body["episode_season"];
    }
    if (body.contains("episode_number")) {
      record["last_episode"] = body["episode_number"];
    }
    if (body.contains("episode_title")) {
      record["last_episode_title"] = body["episode_title"];
    }
    if (body.contains("episode_stream_url")) {
      record["last_episode_stream_url"] = body["episode_stream_url"];
    }
    return Reply::json({{"persisted", true}});
  });

  backend.route("DELETE", "/profiles/([^/]+)/history/([^/]+)", Auth::required,
                [history](Call& call) {
                  std::lock_guard lock(history->mutex);
                  history->records.erase({*call.userId, call.param(1), call.param(2)});
                  return Reply::empty();
                });

  backend.route("GET", "/profiles/([^/]+)/history/([^/]+)", Auth::required, [history](Call& call) {
    std::lock_guard lock(history->mutex);
    auto it = history->records.find({*call.userId, call.param(1), call.param(2)});
    if (it == history->records.end()) {
      return Reply::json({{"progress_seconds", 0}, {"duration_seconds", 0}});
    }
    return Reply::json(it->second);
  });
}

}  // namespace ombrix::standin
