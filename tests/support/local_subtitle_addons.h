#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QProcess>
#include <nlohmann/json.hpp>

#include "core/player/playback_subtitles.h"
#include "fixtures/test_http_server.h"

namespace ombrix::test {

// The local Stremio add-ons of tools/stremio-subtitle-addon ("subs",
// "mirror", "catalog", "catalogue", "foreign", "broken"; see its addons.json), served
// on loopback by the add-on SDK under Node.js. Where Node.js or the SDK
// package is missing, a cpp-httplib twin serves the same manifests and
// routes from addons.json. The catalogue-only "catalogue" answers its
// catalogues (with the extras "skip" and "genre") as a script says: any
// number of items, IMDb-only ones among them, and delays per request
// (addon.js describes the script and the statistics). It is the service's
// own catalogue add-on ("org.ombrix.catalogue"); "foreign" (another id)
// serves the same catalogues; in both "movie/broken" always fails, and the
// statistics' "calls" list every catalogue asked with its skip. The stream add-ons
// ("streams", "mirrorstreams", "tmdbstreams", "live") answer their "streams"
// and "metas" tables, with the delays of "delaysMs". Beside them a
// cpp-httplib server "faulty" always serves what the SDK cannot:
// "/plain/manifest.json" and "/plain/catalog/movie/top.json" as text/plain,
// "/float/stream/movie/tt1.json" with a "videoSize" of 5.0,
// "/missing/manifest.json" (404), "/blank/manifest.json" (name "  ") and
// "/drip/subtitles/movie/tt1.json", one byte every 200 ms. The search
// add-ons ("search", "searchlive") answer their catalogues from a table,
// filtered by the "search" extra; "searchbroken" fails its one catalogue.
// "evening" has a catalogue for home, the metadata of its one film and a
// stream of it: with `mediaDir` given, "/media/<file>" of every add-on
// serves that folder's files (with Range), and its film plays.
class LocalSubtitleAddons {
 public:
  explicit LocalSubtitleAddons(std::filesystem::path mediaDir = {});
  ~LocalSubtitleAddons();
  LocalSubtitleAddons(const LocalSubtitleAddons&) = delete;
  LocalSubtitleAddons& operator=(const LocalSubtitleAddons&) = delete;

  bool servedBySdk() const { return sdk_ != nullptr; }
  // "http://127.0.0.1:PORT" of one add-on.
  std::string base(const std::string& name) const { return bases_.at(name); }
  // The installed add-on: its manifest as fetched from its transport URL.
  SubtitleAddon addon(const std::string& name) const;

  // Sets the script of a scripted add-on (POST /script); its statistics
  // start afresh.
  void scriptCatalogue(const std::string& name, const nlohmann::json& script) const;
  // What it saw since (GET /stats): "requests", "inFlight", "maxInFlight",
  // "events" ("start <n>" and "end <n>" by arrival number), "calls"
  // ("<type>/<id> <skip>" per catalogue request, in order).
  nlohmann::json catalogueStats(const std::string& name) const;
  // The "search" values an add-on with a catalogue table ("search",
  // "searchlive", "searchbroken", "collections") received, in order.
  nlohmann::json catalogueSearches(const std::string& name) const;
  // The "<type>/<id>" of every catalogue request such an add-on received,
  // in arrival order (its "delaysMs" delays the answer of a key).
  nlohmann::json catalogueRequests(const std::string& name) const;

 private:
  void startSdk();
  void startTwin();

  std::filesystem::path mediaDir_;
  std::unique_ptr<QProcess> sdk_;
  std::map<std::string, std::unique_ptr<TestHttpServer>> twins_;
  std::map<std::string, std::string> bases_;
};

}  // namespace ombrix::test
