#pragma once

#include <QCoro/QCoroTask>

namespace ombrix {

// The haptic cues of the interface. The Linux desktop has no haptic device:
// every cue does nothing and completes at once.
struct Haptics {
  // Played just before an action menu opens and on every action-row
  // activation.
  static QCoro::Task<void> menuOpen();
  // The selection click of a changed choice (a rating star). This desktop
  // has no haptics: it only counts its calls, which tests read.
  static void selectionClick();
  static int selectionClickCount();
};

}  // namespace ombrix
