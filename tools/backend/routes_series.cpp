// Series history, as far as the player uses it: the watched episodes of a
// series per profile and the episode total. Kept in memory.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// One instance is shared by every handler registered below: each lambda copies the shared_ptr, so
// the maps live as long as the last handler does. Nothing is written to the database, so the
// history starts empty with each registration.
struct SeriesData {
  // Guards both maps. Handlers check their input first and take the lock only for the map access.
  std::mutex mutex;
  // (user, profile, series) to the watched keys ("season:episode").
  std::map<std::tuple<std::string, std::string, std::string>, std::set<std::string>> watched;
  // (user, profile, series) to the episode total.
  std::map<std::tuple<std::string, std::string, std::string>, int64_t> totals;
};

}  // namespace

void registerSeriesRoutes(StandinBackend& backend) {
  auto data = std::make_shared<SeriesData>();

  backend.route("GET", "/profiles/([^/]+)/history/([^/]+)/episodes/watched", Auth::required,
                [data](Call& call) {
                  std::lock_guard lock(data->mutex);
                  // operator[] inserts an empty set for a triple not seen before, so an unknown
                  // series answers with an empty array and not an error. It also means this read
                  // can change the map and needs the lock.
                  const auto& keys = data->watched[{*call.userId, call.param(1), call.segment(2)}];
                  // The set orders its keys as text, so "1:10" comes before "1:2" in the reply.
                  return Reply::json({{"episode_keys", nlohmann::json(keys)}});
                });

  backend.route("POST", "/profiles/([^/]+)/history/([^/]+)/episodes/mark-watched-batch",
                Auth::required, [data](Call& call) {
                  if (!call.body.is_object() || !call.body.contains("episodes") ||
                      !call.body["episodes"].is_array()) {
                    return Reply::error(400, "episodes is required");
                  }
                  // Keys are gathered in a local set first, so one bad entry rejects the whole
                  // batch before the shared map is touched.
                  std::set<std::string> keys;
                  for (const auto& entry : call.body["episodes"]) {
                    if (!entry.is_object() || !entry.contains("season") ||
                        !entry["season"].is_number_integer() || !entry.contains("episode_num") ||
                        !entry["episode_num"].is_number_integer()) {
                      return Reply::error(400, "every episode needs season and episode_num");
                    }
                    // Printing the parsed integers gives one spelling per episode: season 1,
                    // episode 5 becomes "1:5".
                    keys.insert(std::to_string(entry["season"].get<int64_t>()) + ":" +
                                std::to_string(entry["episode_num"].get<int64_t>()));
                  }
                  std::lock_guard lock(data->mutex);
                  // merge adds to what was already watched: keys the stored set has stay as they
                  // are, and nothing is removed.
                  data->watched[{*call.userId, call.param(1), call.segment(2)}].merge(keys);
                  return Reply::json({{"persisted", true}});
                });

  // One episode marked or unmarked: "season" and "episode_num" in the body
  // (POST) or the query (DELETE).
  for (const char* method : {"POST", "DELETE"}) {
    // Worked out once per registration and captured by value, so the same lambda body serves both
    // methods.
    const bool mark = std::string(method) == "POST";
    backend.route(method, "/profiles/([^/]+)/history/([^/]+)/episodes/([^/]+)/mark-watched",
                  Auth::required, [data, mark](Call& call) {
                    int64_t season = 0;
                    int64_t episode = 0;
                    if (mark) {
                      if (!call.body.is_object() || !call.body.contains("season") ||
                          !call.body["season"].is_number_integer() ||
                          !call.body.contains("episode_num") ||
                          !call.body["episode_num"].is_number_integer()) {
                        return Reply::error(400, "season and episode_num are required");
                      }
                      season = call.body["season"].get<int64_t>();
                      episode = call.body["episode_num"].get<int64_t>();
                    } else {
                      // get_param_value gives an empty text for an absent parameter and std::stoll
                      // throws on it, so missing and non-numeric values both end in the 400 below.
                      try {
                        season = std::stoll(call.request.get_param_value("season"));
                        episode = std::stoll(call.request.get_param_value("episode_num"));
                      } catch (const std::exception&) {
                        return Reply::error(400, "season and episode_num are required");
                      }
                    }
                    // Must have the same form as the keys of the batch route; otherwise unmarking
                    // would miss episodes that were marked there.
                    const std::string key = std::to_string(season) + ":" + std::to_string(episode);
                    std::lock_guard lock(data->mutex);
                    auto& keys = data->watched[{*call.userId, call.param(1), call.segment(2)}];
                    if (mark) {
                      keys.insert(key);
                    } else {
                      // Erasing a key that is not there does nothing, so unmarking twice gives the
                      // same reply.
                      keys.erase(key);
                    }
                    return Reply::json({{"persisted", true}});
                  });
  }

  backend.route("POST", "/profiles/([^/]+)/history/([^/]+)/total-episode-count", Auth::required,
                [data](Call& call) {
                  if (!call.body.is_object() || !call.body.contains("count") ||
                      !call.body["count"].is_number_integer()) {
                    return Reply::error(400, "count is required");
                  }
                  std::lock_guard lock(data->mutex);
                  // A later count replaces the earlier one; the watched set of the series is left
                  // alone.
                  data->totals[{*call.userId, call.param(1), call.segment(2)}] =
                      call.body["count"].get<int64_t>();
                  return Reply::json({{"ok", true}});
                });
}

}  // namespace ombrix::standin
