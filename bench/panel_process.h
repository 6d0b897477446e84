#pragma once

// The stand-in panel program on a free loopback port, for the life of a
// benchmark: it runs as a process of its own, as a real panel would, so that
// what it serves is not counted in the benchmark's memory. Only for targets
// that define OMBRIX_XTREAM_PANEL_PROGRAM (tools/xtream-panel/CMakeLists.txt).

#include <QProcess>
#include <QStringList>
#include <QtGlobal>

#include <stdexcept>
#include <string>

namespace ombrix::bench {

// The panel's sizes (live channels, films, series): OMBRIX_BENCH_PANEL as
// "LIVE,MOVIES,SERIES" when set, else `defaults`; each benchmark that syncs a
// generated panel reads the same variable, so that runs compare at one size.
inline QStringList panelSizes(const QStringList& defaults) {
  const QStringList sizes = qEnvironmentVariable("OMBRIX_BENCH_PANEL").split(',');
  return sizes.size() == 3 ? sizes : defaults;
}

class PanelProcess {
 public:
  explicit PanelProcess(const QStringList& arguments) {
    process_.setProgram(QStringLiteral(OMBRIX_XTREAM_PANEL_PROGRAM));
    process_.setArguments(QStringList{"--port", "0"} + arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) throw std::runtime_error("xtream-panel did not start");
    // "xtream-panel: http://127.0.0.1:PORT (user demo)"
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(60000)) throw std::runtime_error("xtream-panel is silent");
    }
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    const auto start = line.indexOf("http://");
    baseUrl_ = line.mid(start, line.indexOf(' ', start) - start).toStdString();
  }
  ~PanelProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  PanelProcess(const PanelProcess&) = delete;
  PanelProcess& operator=(const PanelProcess&) = delete;

  const std::string& baseUrl() const { return baseUrl_; }

 private:
  QProcess process_;
  std::string baseUrl_;
};

}  // namespace ombrix::bench
