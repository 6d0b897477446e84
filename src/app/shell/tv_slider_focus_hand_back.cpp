/*
 * Gives the slider the focus on a TV once a cover is lifted, waiting a frame before it tries.
 * Uncovering sets a pending request; a successful attempt turns it into a hold, under which a
 * later slider registration tries again. Input seen by the window's event filter while uncovered
 * ends both states.
 */
#include "app/shell/tv_slider_focus_hand_back.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include "runtime/focus/next_frame.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

TvSliderFocusHandBack::TvSliderFocusHandBack(QQuickItem* parent)
    : QQuickItem(parent), tv_(PlatformUtils::isTVCached()) {
  if (!tv_) return;
  sliderListener_ = TvHomeFocusTracker::listenToSlider([this] { scheduleAttempt(); });
}

TvSliderFocusHandBack::~TvSliderFocusHandBack() {
  if (sliderListener_) TvHomeFocusTracker::stopListeningToSlider(sliderListener_);
  if (window_) window_->removeEventFilter(this);
}

void TvSliderFocusHandBack::setCovered(bool covered) {
  if (covered_ == covered) return;
  const bool uncovered = covered_ && !covered;
  covered_ = covered;
  emit coveredChanged();
  // A new cover ends the hold but not a pending request, which waits because attempts return while
  // covered.
  if (covered_) holding_ = false;
  if (uncovered && tv_) {
    setPending(true);
    scheduleAttempt();
  }
}

void TvSliderFocusHandBack::setScope(QQuickItem* scope) {
  if (scope_ == scope) return;
  scope_ = scope;
  emit scopeChanged();
}

void TvSliderFocusHandBack::setPending(bool pending) {
  if (pending_ == pending) return;
  pending_ = pending;
  emit pendingChanged();
}

void TvSliderFocusHandBack::scheduleAttempt() {
  if (!pending_ && !holding_) return;
  afterNextFrame(this, this, [this] {
    // Checked again because a key press or a new cover may have come since the attempt was
    // scheduled.
    if ((!pending_ && !holding_) || covered_) return;
    if (holding_) {
      // Held: only a focus that fell back inside the shell is taken back
      // (a dialog's stays where it is).
      QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
      // With no focused item the slider may take the focus. A null scope or focus elsewhere ends
      // this attempt, yet the hold stays.
      if (!scope_ || (focused && focused != scope_ && !scope_->isAncestorOf(focused))) return;
    }
    if (TvHomeFocusTracker::focusSlider(scope_)) {
      setPending(false);
      holding_ = true;
    }
  });
}

void TvSliderFocusHandBack::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change != ItemSceneChange || !tv_) return;
  // Done before window_ is replaced, or the old window would keep the filter.
  if (window_) window_->removeEventFilter(this);
  window_ = data.window;
  if (window_) window_->installEventFilter(this);
}

bool TvSliderFocusHandBack::eventFilter(QObject* watched, QEvent* event) {
  // The user's own navigation wins; the event goes on as it came.
  const bool moved = event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress;
  if (moved && !covered_) {
    setPending(false);
    holding_ = false;
  }
  return QQuickItem::eventFilter(watched, event);
}

}  // namespace ombrix
