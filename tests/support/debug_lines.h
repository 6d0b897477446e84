#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace ombrix::test {

// Debug lines printed while it lives (Qt's message handler), with the
// logging category of each.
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
      if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
    }
    return out;
  }
  // The categories of the lines that start with `prefix`, in order.
  std::vector<std::string> categoriesOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines()) {
      if (l.text.rfind(prefix, 0) == 0) out.push_back(l.category);
    }
    return out;
  }

 private:
  struct Line {
    std::string text;
    std::string category;
  };
  static std::vector<Line>& lines() {
    static std::vector<Line> all;
    return all;
  }
  static void record(QtMsgType, const QMessageLogContext& context, const QString& text) {
    lines().push_back({text.toStdString(), context.category ? context.category : ""});
  }
  QtMessageHandler previous_ = nullptr;
};

}  // namespace ombrix::test
