// The watch history of a profile: one record per profile and title, kept in
// memory. A record that carries its "channel" is a regular row of the list
// read; one that carries only an identity ("tmdb_id", "content_type",
// "source_id", "source_local_ref") is a virtual row. The card states give
// every record's identity and figures.
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

struct History {
  std::mutex mutex;
  // (user, profile, title) to the stored record.
  std::map<std::tuple<std::string, std::string, std::string>, nlohmann::json> records;
  int64_t writes = 0;  // orders the records' watch times
};

// The history of each serving backend, for the counts other route families
// report. Replaced when a backend (re)installs its routes, so an address
// reused by a later backend never reads an earlier one's records.
std::mutex historyRegistryMutex;
std::map<const StandinBackend*, std::shared_ptr<History>>& historyRegistry() {
  static std::map<const StandinBackend*, std::shared_ptr<History>> registry;
  return registry;
}

bool isInteger(const nlohmann::json& body, const char* key) {
  return body.contains(key) && body[key].is_number_integer();
}

}  // namespace

size_t standinHistoryCount(StandinBackend& backend, const std::string& userId,
                           const std::string& profileId) {
  std::shared_ptr<History> history;
  {
    std::lock_guard lock(historyRegistryMutex);
    const auto it = historyRegistry().find(&backend);
    if (it == historyRegistry().end()) return 0;
    history = it->second;
  }
  std::lock_guard lock(history->mutex);
  size_t count = 0;
  for (const auto& [key, record] : history->records) {
    count += std::get<0>(key) == userId && std::get<1>(key) == profileId;
  }
  return count;
}

nlohmann::json standinHistoryRecord(StandinBackend& backend, const std::string& userId,
                                    const std::string& profileId, const std::string& titleId) {
  std::shared_ptr<History> history;
  {
    std::lock_guard lock(historyRegistryMutex);
    const auto it = historyRegistry().find(&backend);
    if (it == historyRegistry().end()) return nullptr;
    history = it->second;
  }
  std::lock_guard lock(history->mutex);
  const auto it = history->records.find({userId, profileId, titleId});
  return it == history->records.end() ? nlohmann::json() : it->second;
}

void registerHistoryRoutes(StandinBackend& backend) {
  auto history = std::make_shared<History>();
  {
    std::lock_guard lock(historyRegistryMutex);
    historyRegistry()[&backend] = history;
  }

  backend.route("POST", "/profiles/([^/]+)/history/([^/]+)", Auth::required, [history](Call& call) {
    const nlohmann::json& body = call.body;
    if (!body.is_object() || !isInteger(body, "progress_seconds") ||
        !isInteger(body, "duration_seconds")) {
      return Reply::error(400, "progress_seconds and duration_seconds are required");
    }
    std::lock_guard lock(history->mutex);
    nlohmann::json& record = history->records[{*call.userId, call.param(1), call.segment(2)}];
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
    for (const char* key :
         {"channel", "watched_episode_count", "total_episode_count", "new_episode_count",
          "is_caught_up", "series_activity_at", "tmdb_id", "content_type", "source_id",
          "source_local_ref", "completed", "guarded_resume_pointer"}) {
      if (body.contains(key)) record[key] = body[key];
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-01-01T00:%02lld:%02lldZ",
                  static_cast<long long>(history->writes / 60 % 60),
                  static_cast<long long>(history->writes % 60));
    ++history->writes;
    // A test may set the watch time itself.
    record["watched_at"] = body.contains("watched_at") ? body["watched_at"] : nlohmann::json(stamp);
    return Reply::json({{"persisted", true}});
  });

  // The rows of a profile's history: "items" with their channel,
  // "virtual_items" with only an identity ("filter" and "v" are accepted
  // and every row is given: the client applies the continue-watching rule).
  backend.route("GET", "/profiles/([^/]+)/history", Auth::required, [history](Call& call) {
    std::lock_guard lock(history->mutex);
    nlohmann::json items = nlohmann::json::array();
    nlohmann::json virtualItems = nlohmann::json::array();
    for (const auto& [key, record] : history->records) {
      if (std::get<0>(key) != *call.userId || std::get<1>(key) != call.param(1)) continue;
      if (record.contains("channel")) {
        items.push_back(record);
      } else if (record.contains("tmdb_id") || record.contains("source_local_ref")) {
        virtualItems.push_back(record);
      }
    }
    return Reply::json({{"items", items}, {"virtual_items", virtualItems}});
  });

  // One compact row per record: its identity and figures.
  backend.route(
      "GET", "/profiles/([^/]+)/history/card-states", Auth::required, [history](Call& call) {
        std::lock_guard lock(history->mutex);
        nlohmann::json items = nlohmann::json::array();
        for (const auto& entry : history->records) {
          const auto& title = entry.first;
          const nlohmann::json& record = entry.second;
          if (std::get<0>(title) != *call.userId || std::get<1>(title) != call.param(1)) continue;
          nlohmann::json row = {{"channel_id", std::get<2>(title)}};
          const nlohmann::json channel = record.value("channel", nlohmann::json::object());
          const auto identity = [&](const char* key, const char* channelKey) {
            if (record.contains(key)) {
              row[key] = record[key];
            } else if (channel.contains(channelKey)) {
              row[key] = channel[channelKey];
            }
          };
          identity("tmdb_id", "tmdb_id");
          identity("content_type", "type");
          identity("source_id", "source_id");
          identity("source_local_ref", "source_local_ref");
          for (const char* k : {"progress_seconds", "duration_seconds", "watched_episode_count",
                                "total_episode_count", "manually_watched", "new_episode_count",
                                "is_caught_up", "last_episode_id", "last_season", "last_episode"}) {
            if (record.contains(k)) row[k] = record[k];
          }
          items.push_back(std::move(row));
        }
        return Reply::json({{"items", items}});
      });

  // The figures of several titles by channel id; ids without a record are left out.
  backend.route("GET", "/profiles/([^/]+)/history/batch", Auth::required, [history](Call& call) {
    if (!call.request.has_param("ids")) return Reply::error(400, "ids is required");
    const std::string ids = call.request.get_param_value("ids");
    std::lock_guard lock(history->mutex);
    nlohmann::json progress = nlohmann::json::object();
    for (size_t start = 0; start <= ids.size();) {
      size_t end = ids.find(',', start);
      if (end == std::string::npos) end = ids.size();
      const std::string id = ids.substr(start, end - start);
      start = end + 1;
      auto it = history->records.find({*call.userId, call.param(1), id});
      if (id.empty() || it == history->records.end()) continue;
      progress[id] = {{"progress_seconds", it->second.value("progress_seconds", 0)},
                      {"duration_seconds", it->second.value("duration_seconds", 0)}};
    }
    return Reply::json({{"progress", progress}});
  });

  // A mark by hand: the record counts as watched and keeps the identity sent.
  backend.route(
      "POST", "/profiles/([^/]+)/history/([^/]+)/mark-watched", Auth::required,
      [history](Call& call) {
        std::lock_guard lock(history->mutex);
        nlohmann::json& record = history->records[{*call.userId, call.param(1), call.segment(2)}];
        if (!record.is_object()) {
          record = {{"progress_seconds", 0}, {"duration_seconds", 0}};
        }
        record["manually_watched"] = true;
        if (call.body.is_object()) {
          for (const char* key : {"tmdb_id", "content_type", "source_id", "source_local_ref"}) {
            if (call.body.contains(key)) record[key] = call.body[key];
          }
        }
        return Reply::json({{"ok", true}, {"persisted", true}});
      });

  backend.route("DELETE", "/profiles/([^/]+)/history/([^/]+)", Auth::required,
                [history](Call& call) {
                  std::lock_guard lock(history->mutex);
                  history->records.erase({*call.userId, call.param(1), call.segment(2)});
                  return Reply::empty();
                });

  backend.route("GET", "/profiles/([^/]+)/history/([^/]+)", Auth::required, [history](Call& call) {
    std::lock_guard lock(history->mutex);
    auto it = history->records.find({*call.userId, call.param(1), call.segment(2)});
    if (it == history->records.end()) {
      return Reply::json({{"progress_seconds", 0}, {"duration_seconds", 0}});
    }
    return Reply::json(it->second);
  });
}

}  // namespace ombrix::standin
