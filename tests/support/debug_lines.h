#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace ombrix::test {

// Debug lines printed while it lives (Qt's message handler).
// Thread affinity: the thread that made it; lines of other threads are
// recorded too but must not race with `starting`.
class DebugLines {
 public:
  DebugLines() {
    lines().clear();
    previous_ = qInstallMessageHandler(&DebugLines::record);
  }
  ~DebugLines() { qInstallMessageHandler(previous_); }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  std::vector<std::string> starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines()) {
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
  }
  static void record(QtMsgType, const QMessageLogContext&, const QString& text) {
    lines().push_back(text.toStdString());
  }
  QtMessageHandler previous_ = nullptr;
};

}  // namespace ombrix::test
