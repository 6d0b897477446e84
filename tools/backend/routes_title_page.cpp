// What the title page writes about a series: the resume pointer it moves
// (guarded by the record it read) and the episodes it reports seen, which
// settle the series' new-episode state. Kept in memory; the request log and
// the fail switch are the backend's calls() and script().
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

struct TitlePageData {
  std::mutex mutex;
  // (user, profile, series) to the pointer last applied, as the guard
  // fields of the next write name it.
  std::map<std::tuple<std::string, std::string, std::string>, json> pointers;
  // (user, profile, tmdb id) to the episode keys reported so far.
  std::map<std::tuple<std::string, std::string, std::string>, std::set<std::string>> caughtUp;
};

bool isWhole(const json& body, const char* key) {
  return body.contains(key) && body[key].is_number_integer();
}

}  // namespace

void registerTitlePageRoutes(StandinBackend& backend) {
  auto data = std::make_shared<TitlePageData>();

  backend.route("POST", "/profiles/([^/]+)/history/([^/]+)/resume-pointer", Auth::required,
                [data](Call& call) {
                  const json& body = call.body;
                  if (!body.is_object() || !isWhole(body, "last_season") ||
                      !isWhole(body, "last_episode") || !body.contains("expected_watched_at") ||
                      !isWhole(body, "expected_progress_seconds") ||
                      !isWhole(body, "expected_duration_seconds")) {
                    return Reply::error(
                        400, "last_season, last_episode and the expected fields are required");
                  }
                  std::lock_guard lock(data->mutex);
                  const auto key = std::make_tuple(*call.userId, call.param(1), call.segment(2));
                  const auto found = data->pointers.find(key);
                  // A pointer moved by someone else since the caller read it stays.
                  if (found != data->pointers.end()) {
                    const json& stored = found->second;
                    for (const char* field : {"watched_at", "last_season", "last_episode",
                                              "progress_seconds", "duration_seconds"}) {
                      if (stored[field] != body.value("expected_" + std::string(field), json())) {
                        return Reply::json({{"applied", false}});
                      }
                    }
                  }
                  data->pointers[key] =
                      json{{"watched_at", body["expected_watched_at"]},
                           {"last_season", body["last_season"]},
                           {"last_episode", body["last_episode"]},
                           {"progress_seconds", body.value("progress_seconds", int64_t{0})},
                           {"duration_seconds", body.value("duration_seconds", int64_t{0})}};
                  return Reply::json({{"applied", true}});
                });

  backend.route("POST", "/profiles/([^/]+)/series-freshness/([0-9]+)/catch-up", Auth::required,
                [data](Call& call) {
                  const json& body = call.body;
                  if (!body.is_object() || !body.contains("episode_keys") ||
                      !body["episode_keys"].is_array()) {
                    return Reply::error(400, "episode_keys is required");
                  }
                  std::lock_guard lock(data->mutex);
                  auto& seen = data->caughtUp[{*call.userId, call.param(1), call.param(2)}];
                  bool changed = false;
                  for (const auto& k : body["episode_keys"]) {
                    if (k.is_string())
                      changed = seen.insert(k.get<std::string>()).second || changed;
                  }
                  return Reply::json({{"changed", changed}});
                });
}

}  // namespace ombrix::standin
