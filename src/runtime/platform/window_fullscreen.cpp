/*
 * Switches a window to full screen and back, using the entered flag to ignore repeated calls.
 */
#include "runtime/platform/window_fullscreen.h"

namespace ombrix {

void WindowFullscreen::enter() {
  if (!window_ || entered_) return;
  before_ = window_->visibility();
  // Neither state is one to return to, so leave shows a normal window.
  if (before_ == QWindow::FullScreen || before_ == QWindow::Hidden) before_ = QWindow::Windowed;
  entered_ = true;
  window_->showFullScreen();
}

void WindowFullscreen::leave() {
  if (!entered_) return;
  entered_ = false;
  if (!window_) return;
  if (before_ == QWindow::Maximized) {
    window_->showMaximized();
  } else {
    window_->showNormal();
  }
}

}  // namespace ombrix
