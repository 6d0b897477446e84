/*
 * Serves each focus request by walking an ordered list of items and focusing the first ready one,
 * with the remembered chip ahead of its filter button. Targets sit in QPointers, so an item its
 * view has destroyed reads as null instead of dangling.
 */
#include "runtime/focus/tv_catalogue_focus_controller.h"

#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/tv_home_focus_tracker.h"

namespace ombrix {

void TvCatalogueFocusController::setNodes(QQuickItem* genre, QQuickItem* platform,
                                          QQuickItem* clear) {
  genreFilterNode_ = genre;
  platformFilterNode_ = platform;
  clearFilterNode_ = clear;
  emit nodesChanged();
}

bool TvCatalogueFocusController::requestFirst(std::initializer_list<QQuickItem*> nodes) {
  for (QQuickItem* node : nodes) {
    if (focusNodeReady(node)) {
      focus::focusItem(node);
      return true;
    }
  }
  return false;
}

bool TvCatalogueFocusController::focusGenre() {
  return requestFirst({rememberedGenre_, genreFilterNode_});
}

bool TvCatalogueFocusController::focusPlatform() {
  return requestFirst({rememberedPlatform_, platformFilterNode_});
}

bool TvCatalogueFocusController::focusClearFilter() { return requestFirst({clearFilterNode_}); }

bool TvCatalogueFocusController::focusAboveClearFilter() { return focusPlatform() || focusGenre(); }

bool TvCatalogueFocusController::focusResumeRail() {
  QQuickItem* rail = resumeRailNode_;
  if (!focusNodeReady(rail)) return false;
  QQuickItem* last = rememberedResume_;
  // The remembered item counts only while it is still a descendant of the current rail; one left
  // over from a replaced rail falls through to the rail's first focusable item.
  if (last && last != rail && rail->isAncestorOf(last) && focusNodeReady(last)) {
    focus::focusItem(last);
    return true;
  }
  return focus::focusFirstIn(rail);
}

bool TvCatalogueFocusController::restoreAfterFilterRemoval() {
  return focusGenre() || focusPlatform();
}

}  // namespace ombrix
