#include "demo_panel.h"

#include <httplib.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <stdexcept>

namespace ombrix::test {

void makeQuickDemoMedia(const std::filesystem::path& dir) {
  QProcess script;
  script.start(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/xtream-panel/make-demo-media"),
               {"--quick", QString::fromStdString(dir.string())});
  if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit ||
      script.exitCode() != 0) {
    throw std::runtime_error("make-demo-media failed: " +
                             script.readAllStandardError().toStdString());
  }
}

const std::filesystem::path& quickDemoMedia() {
  // Shared by the test processes of a run (the script makes it once).
  static const std::filesystem::path dir = [] {
    auto out = std::filesystem::temp_directory_path() /
               ("ombrix-demo-media-quick-" + std::to_string(::getuid()));
    makeQuickDemoMedia(out);
    return out;
  }();
  return dir;
}

tools::XtreamPanelOptions smallDemoPanel(const Clock* clock) {
  tools::XtreamPanelOptions o;
  o.seed = 7;
  o.liveCount = 4;
  o.movieCount = 2;
  o.seriesCount = 1;
  o.categoryCount = 2;
  o.mediaDir = quickDemoMedia();
  o.clock = clock;
  return o;
}

Fetched fetch(const std::string& baseUrl, const std::string& pathAndQuery, size_t limit,
              const std::string& range) {
  httplib::Client client(baseUrl);
  client.set_read_timeout(10);
  httplib::Headers headers;
  if (!range.empty()) headers.emplace("Range", range);
  Fetched out;
  auto result = client.Get(
      pathAndQuery, headers,
      [&](const httplib::Response& response) {
        out.status = response.status;
        out.contentType = response.get_header_value("Content-Type");
        return true;
      },
      [&](const char* data, size_t length) {
        out.body.append(data, length);
        return limit == 0 || out.body.size() < limit;
      });
  if (!result && out.status == 0) throw std::runtime_error("no answer for " + pathAndQuery);
  return out;
}

}  // namespace ombrix::test
