/*
 * Completes the menu cue at once and counts selection clicks in one process-wide counter that is
 * never reset.
 */
#include "runtime/platform/haptics.h"

namespace ombrix {

namespace {

QCoro::Task<void> _perform() { co_return; }

int& selectionClicks() {
  static int count = 0;
  return count;
}

}  // namespace

QCoro::Task<void> Haptics::menuOpen() { return _perform(); }

void Haptics::selectionClick() { ++selectionClicks(); }

int Haptics::selectionClickCount() { return selectionClicks(); }

}  // namespace ombrix
