#pragma once

#include <map>
#include <memory>
#include <string>

#include <QProcess>

#include "core/player/playback_subtitles.h"
#include "fixtures/test_http_server.h"

namespace ombrix::test {

// The local Stremio add-ons of tools/stremio-subtitle-addon ("subs",
// "mirror", "catalog", "broken"; see its addons.json), served on loopback by
// the add-on SDK under Node.js. Where Node.js or the SDK package is missing,
// a cpp-httplib twin serves the same manifests and routes from addons.json.
class LocalSubtitleAddons {
 public:
  LocalSubtitleAddons();
  ~LocalSubtitleAddons();
  LocalSubtitleAddons(const LocalSubtitleAddons&) = delete;
  LocalSubtitleAddons& operator=(const LocalSubtitleAddons&) = delete;

  bool servedBySdk() const { return sdk_ != nullptr; }
  // "http://127.0.0.1:PORT" of one add-on.
  std::string base(const std::string& name) const { return bases_.at(name); }
  // The installed add-on: its manifest as fetched from its transport URL.
  SubtitleAddon addon(const std::string& name) const;

 private:
  void startSdk();
  void startTwin();

  std::unique_ptr<QProcess> sdk_;
  std::map<std::string, std::unique_ptr<TestHttpServer>> twins_;
  std::map<std::string, std::string> bases_;
};

}  // namespace ombrix::test
