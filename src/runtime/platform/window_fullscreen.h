#pragma once

#include <QPointer>
#include <QWindow>

namespace ombrix {

// Native full screen of one window: entering remembers how the window was
// shown (normal, maximised), leaving gives that back. Without a window both
// do nothing.
//
// Thread affinity: the UI thread.
class WindowFullscreen {
 public:
  QWindow* window() const { return window_; }
  void setWindow(QWindow* window) { window_ = window; }

  void enter();
  void leave();
  bool active() const { return entered_; }

 private:
  QPointer<QWindow> window_;
  QWindow::Visibility before_ = QWindow::Windowed;
  bool entered_ = false;
};

}  // namespace ombrix
