#include "support/local_subtitle_addons.h"

#include <fstream>
#include <stdexcept>

#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

const std::filesystem::path kAddonDir =
    std::filesystem::path(OMBRIX_SOURCE_DIR) / "tools" / "stremio-subtitle-addon";
constexpr const char* kVtt = "WEBVTT\n\n00:00:00.000 --> 00:00:30.000\nFrom the add-on\n";

json addonTable() {
  std::ifstream in(kAddonDir / "addons.json");
  return json::parse(in);
}

QCoro::Task<json> fetchJson(std::string url) {
  http::HttpClient client;
  const auto response = co_await client.get(url);
  co_return response.json();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

LocalSubtitleAddons::LocalSubtitleAddons() {
  const bool haveSdk = !QStandardPaths::findExecutable("node").isEmpty() &&
                       std::filesystem::exists(kAddonDir / "node_modules" / "stremio-addon-sdk");
  if (haveSdk)
    startSdk();
  else
    startTwin();
}

LocalSubtitleAddons::~LocalSubtitleAddons() {
  if (sdk_) {
    sdk_->closeWriteChannel();  // the script ends when its input closes
    if (!sdk_->waitForFinished(5000)) {
      sdk_->kill();
      sdk_->waitForFinished(2000);
    }
  }
}

void LocalSubtitleAddons::startSdk() {
  sdk_ = std::make_unique<QProcess>();
  sdk_->setProcessChannelMode(QProcess::SeparateChannels);
  sdk_->setWorkingDirectory(QString::fromStdString(kAddonDir.string()));
  sdk_->start("node", {"addon.js"});
  if (!sdk_->waitForStarted(10000)) throw std::runtime_error("node did not start");
  // One JSON line of base addresses once every add-on listens.
  QByteArray line;
  const bool ready = processEventsUntil(
      [&] {
        line += sdk_->readAllStandardOutput();
        return line.contains('\n') || sdk_->state() == QProcess::NotRunning;
      },
      std::chrono::seconds(30));
  if (!ready || !line.contains('\n'))
    throw std::runtime_error("the SDK add-ons did not start: " +
                             sdk_->readAllStandardError().toStdString());
  const json bases = json::parse(line.left(line.indexOf('\n')).toStdString());
  for (const auto& [name, base] : bases.items()) bases_[name] = base.get<std::string>();
}

void LocalSubtitleAddons::startTwin() {
  const json table = addonTable();
  for (const auto& [name, spec] : table.items()) {
    auto server = std::make_unique<TestHttpServer>();
    const std::string base = server->baseUrl();
    server->json("/manifest.json", spec.at("manifest"));
    server->on("GET", "/files/*", Reply::text(kVtt, 200, "text/vtt"));
    if (spec.at("manifest").at("resources").dump().find("\"subtitles\"") != std::string::npos) {
      server->on("GET", "/subtitles/*", [spec, base](const RecordedRequest& r) {
        if (spec.value("fails", false)) return Reply::json({{"err", "handler error"}}, 500);
        // /subtitles/<type>/<id>[/<extras>].json, as the SDK's router reads it.
        std::string rest = r.path.substr(std::string("/subtitles/").size());
        if (!rest.ends_with(".json")) return Reply::withStatus(404);
        rest.resize(rest.size() - 5);
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) return Reply::withStatus(404);
        const std::string type = rest.substr(0, slash);
        std::string id = rest.substr(slash + 1);
        if (const size_t extra = id.find('/'); extra != std::string::npos) id.resize(extra);
        json subtitles = json::array();
        const json& answers = spec.value("subtitles", json::object());
        if (auto it = answers.find(type + "/" + id); it != answers.end())
          subtitles = json::parse(replaced(it->dump(), "{base}", base));
        return Reply::json({{"subtitles", subtitles}});
      });
    }
    bases_[name] = base;
    twins_[name] = std::move(server);
  }
}

SubtitleAddon LocalSubtitleAddons::addon(const std::string& name) const {
  const std::string transport = base(name) + "/manifest.json";
  json manifest = await(fetchJson(transport));
  return SubtitleAddon{manifest.value("name", name), transport, manifest};
}

}  // namespace ombrix::test
