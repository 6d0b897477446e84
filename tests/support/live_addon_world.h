/*
 * Builds add-ons, streams and channels for live channel tests and serves the streams over HTTP
 * from one local server. The test fills addons and answers, then calls container(), which installs
 * the server's handler and points each add-on at it. The handler and requests() turn a request
 * path into the same key, so recorded requests compare directly with the keys of answers.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/test_http_server.h"
#include "models/channel.h"
#include "models/stremio_addon_entry.h"
#include "models/stremio_stream.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/state/container.h"

// Add-on live channels over add-on answers of a local server.
namespace ombrix::test {

inline StremioAddonEntry liveAddon(std::string installation, std::string addonId,
                                   bool enabled = true) {
  StremioAddonEntry a;
  // The installation id names the path and the answer keys, while addonId is the manifest's id;
  // two installations may share one addonId.
  a.id = std::move(installation);
  a.addonId = std::move(addonId);
  a.name = "Live " + a.addonId;
  // Only a placeholder: container() gives its copies the address of the local server.
  a.transportUrl = "http://127.0.0.1:9/" + a.addonId + "/manifest.json";
  a.isEnabled = enabled;
  a.manifest.id = a.addonId;
  a.manifest.types = {"tv", "live", "direct"};
  a.manifest.resources = {"catalog", "stream"};
  return a;
}

inline StremioStreamEntry liveStream(const StremioAddonEntry& addon, std::string url,
                                     std::string name = "") {
  StremioStreamEntry e;
  e.addonEntryId = addon.id;
  e.addonName = addon.name;
  e.stream.url = std::move(url);
  if (!name.empty()) e.stream.name = std::move(name);
  return e;
}

inline Channel addonChannel(std::string id, const std::string& addonId) {
  Channel c;
  c.id = std::move(id);
  // Built from the add-on's own id, not from its installation id.
  c.sourceId = "stremio-live:" + addonId;
  c.name = "Add-on " + c.id;
  c.type = "live";
  return c;
}

// A container whose profile has `addons`, each reached at
// "<server>/<installation>/manifest.json" of one local server that answers
// from `answers` ("<installation>/<type>/<id>" → streams; a missing key is an
// empty answer, a key in `failing` a server error). `requests()` lists what
// the add-ons were asked, in order.
struct LiveAddonWorld {
  TestHttpServer server;
  std::vector<StremioAddonEntry> addons;
  std::map<std::string, std::vector<StremioStreamEntry>> answers;
  std::set<std::string> failing;

  // Absent fields are left out rather than written as null or empty, so a stream with only an
  // infoHash has no "url" key.
  static nlohmann::json streamJson(const StremioStream& stream) {
    nlohmann::json out = nlohmann::json::object();
    if (!stream.url.empty()) out["url"] = stream.url;
    if (stream.infoHash) out["infoHash"] = *stream.infoHash;
    if (stream.name) out["name"] = *stream.name;
    if (!stream.behaviorHints.requestHeaders.empty()) {
      out["behaviorHints"] = {{"proxyHeaders", {{"request", stream.behaviorHints.requestHeaders}}}};
    }
    return out;
  }

  std::unique_ptr<state::ProviderContainer> container() {
    std::vector<StremioAddonEntry> served = addons;
    // The add-ons are copied here, so later changes to them are not seen. answers and failing are
    // read at each request through this, so they may change between requests, and the world must
    // stay where it is.
    for (StremioAddonEntry& a : served) a.transportUrl = server.url("/" + a.id + "/manifest.json");
    server.on("GET", "/*", [this](const RecordedRequest& r) {
      // "/<installation>/stream/<type>/<id>.json"
      std::string key = r.path.substr(1, r.path.size() - 6);
      // For "/a1/stream/tv/ch1.json" the cut above leaves "a1/stream/tv/ch1", and dropping the 7
      // characters of "/stream" gives "a1/tv/ch1".
      key.erase(key.find("/stream"), 7);
      if (failing.contains(key)) return Reply::withStatus(500);
      nlohmann::json streams = nlohmann::json::array();
      if (auto it = answers.find(key); it != answers.end()) {
        for (const StremioStreamEntry& e : it->second) streams.push_back(streamJson(e.stream));
      }
      return Reply::json({{"streams", streams}});
    });
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(stremioAddonsProvider.overrideWithData(served));
    return std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // Every recorded path must contain "/stream", since erase throws when find has no match.
  std::vector<std::string> requests() const {
    std::vector<std::string> keys;
    for (const RecordedRequest& r : server.requests()) {
      std::string key = r.path.substr(1, r.path.size() - 6);
      key.erase(key.find("/stream"), 7);
      keys.push_back(key);
    }
    return keys;
  }
};

}  // namespace ombrix::test
