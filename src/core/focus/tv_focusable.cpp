/*
 * Turns key presses and mouse clicks into the select and longPress signals and animates the item's
 * scale with its focus. What the item reacts to follows from which of the two signals are
 * connected, so a new connection also changes its mouse buttons and cursor. Keys are reduced to a
 * TvKey and judged by tvFocusableKey. A mouse press sets state and may start the hold timer, and
 * release, a lost grab or lost focus ends it.
 */
#include "core/focus/tv_focusable.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>

namespace ombrix {

TvKey TvKey::fromEvent(const QKeyEvent& event, bool released) {
  TvKey key;
  switch (event.key()) {
    case Qt::Key_Select:
      key.name = Name::select;
      break;
    case Qt::Key_Return:
      key.name = Name::enter;
      break;
    case Qt::Key_Enter:
      key.name = Name::numpadEnter;
      break;
    case Qt::Key_Space:
      key.name = Name::space;
      break;
    case Qt::Key_Menu:
      key.name = Name::contextMenu;
      break;
    case Qt::Key_F10:
      key.name = Name::f10;
      break;
    default:
      key.name = Name::other;
      break;
  }
  // The release test comes first, so the release half of an auto-repeat counts as up and not as
  // repeat.
  key.phase = released ? Phase::up : event.isAutoRepeat() ? Phase::repeat : Phase::down;
  key.shift = event.modifiers().testFlag(Qt::ShiftModifier);
  return key;
}

// Acts on the first press only: with a key held down, the repeats fall through to the default
// outcome, so holding Enter selects once. Space selects only when a long press handler exists too.
TvKeyOutcome tvFocusableKey(const TvKey& key, bool hasSelect, bool hasLongPress) {
  using Name = TvKey::Name;
  using Action = TvKeyOutcome::Action;
  const bool down = key.phase == TvKey::Phase::down;
  // Tested before hasSelect, so an item with only a long press handler still answers the menu key
  // and Shift+F10.
  if (hasLongPress && down &&
      (key.name == Name::contextMenu || (key.name == Name::f10 && key.shift))) {
    return {true, Action::longPress};
  }
  if (!down || !hasSelect) return {};
  switch (key.name) {
    case Name::select:
    case Name::enter:
    case Name::numpadEnter:
      return {true, Action::select};
    case Name::space:
      return hasLongPress ? TvKeyOutcome{true, Action::select} : TvKeyOutcome{};
    default:
      return {};
  }
}

TvFocusable::TvFocusable(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemIsFocusScope, false);
  setActiveFocusOnTab(true);
  holdTimer_ = new QTimer(this);
  holdTimer_->setSingleShot(true);
  holdTimer_->setInterval(kLongPressMs);
  connect(holdTimer_, &QTimer::timeout, this, [this] {
    if (!pressed_ || !hasLongPress()) return;
    // Tells mouseReleaseEvent that this press is used up; otherwise letting go after a hold would
    // also select.
    longPressFired_ = true;
    emit longPress();
  });
  scaleAnimation_ = new QPropertyAnimation(this, "scale", this);
  scaleAnimation_->setDuration(kScaleMs);
  scaleAnimation_->setEasingCurve(QEasingCurve::OutCubic);
}

TvFocusable::~TvFocusable() = default;

bool TvFocusable::selectable() const {
  return isSignalConnected(QMetaMethod::fromSignal(&TvFocusable::select));
}

bool TvFocusable::hasLongPress() const {
  return isSignalConnected(QMetaMethod::fromSignal(&TvFocusable::longPress));
}

void TvFocusable::setAutofocus(bool autofocus) {
  if (autofocus_ == autofocus) return;
  autofocus_ = autofocus;
  emit autofocusChanged();
  takeAutofocus();
}

void TvFocusable::setDefaultDecoration(bool on) {
  if (defaultDecoration_ == on) return;
  defaultDecoration_ = on;
  emit defaultDecorationChanged();
  emit focusedChanged();
  applyDecoration();
}

void TvFocusable::componentComplete() {
  QQuickItem::componentComplete();
  completed_ = true;
  updatePointer();
  takeAutofocus();
}

// Handlers can be attached at any time, so the pointer setup is refreshed with each connection to
// select.
void TvFocusable::connectNotify(const QMetaMethod& signal) {
  QQuickItem::connectNotify(signal);
  if (signal == QMetaMethod::fromSignal(&TvFocusable::select)) updatePointer();
}

void TvFocusable::disconnectNotify(const QMetaMethod& signal) {
  QQuickItem::disconnectNotify(signal);
  // Qt passes an invalid method when all signals are disconnected at once, which may include
  // select.
  if (!signal.isValid() || signal == QMetaMethod::fromSignal(&TvFocusable::select)) updatePointer();
}

void TvFocusable::updatePointer() {
  const bool on = selectable();
  setAcceptedMouseButtons(on ? Qt::LeftButton | Qt::RightButton : Qt::NoButton);
#if QT_CONFIG(cursor)
  if (on) {
    setCursor(QCursor(Qt::PointingHandCursor));
  } else {
    unsetCursor();
  }
#endif
  // A second handler on select leaves the state true, so selectableChanged is not emitted again.
  if (on != lastSelectable_) {
    lastSelectable_ = on;
    emit selectableChanged();
  }
}

// Takes focus at most once. The conditions can come true in any order, so the setter, completion
// and scene or visibility changes all call this; after the first success, hiding and showing the
// item does not pull focus back.
void TvFocusable::takeAutofocus() {
  if (!autofocus_ || autofocusTaken_ || !completed_ || !window() || !isVisible()) return;
  autofocusTaken_ = true;
  forceActiveFocus(Qt::OtherFocusReason);
}

void TvFocusable::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) takeAutofocus();
}

void TvFocusable::setFocused(bool focused) {
  if (focused_ == focused) return;
  if (!focused) {
    // Drops a press in progress, so a release after the focus has gone does not select.
    holdTimer_->stop();
    pressed_ = false;
  }
  focused_ = focused;
  applyDecoration();
  emit focusedChanged();
}

void TvFocusable::applyDecoration() {
  const double target = focusScale();
  // The running animation is stopped before the scale is read, so a change of focus halfway
  // continues from the current size without a jump.
  scaleAnimation_->stop();
  if (scale() == target) return;
  scaleAnimation_->setStartValue(scale());
  scaleAnimation_->setEndValue(target);
  scaleAnimation_->start();
}

void TvFocusable::focusInEvent(QFocusEvent* event) {
  QQuickItem::focusInEvent(event);
  setFocused(true);
}

void TvFocusable::focusOutEvent(QFocusEvent* event) {
  QQuickItem::focusOutEvent(event);
  setFocused(false);
}

void TvFocusable::keyPressEvent(QKeyEvent* event) {
  const TvKeyOutcome outcome =
      tvFocusableKey(TvKey::fromEvent(*event, false), selectable(), hasLongPress());
  if (!outcome.handled) {
    // An ignored key travels on to the parent items, which lets arrows and other unused keys reach
    // them.
    event->ignore();
    return;
  }
  event->accept();
  if (outcome.action == TvKeyOutcome::Action::select) emit select();
  if (outcome.action == TvKeyOutcome::Action::longPress) emit longPress();
}

void TvFocusable::keyReleaseEvent(QKeyEvent* event) {
  const TvKeyOutcome outcome =
      tvFocusableKey(TvKey::fromEvent(*event, true), selectable(), hasLongPress());
  if (!outcome.handled) event->ignore();
}

void TvFocusable::mousePressEvent(QMouseEvent* event) {
  if (!selectable() || !(event->button() & (Qt::LeftButton | Qt::RightButton))) {
    event->ignore();
    return;
  }
  pressed_ = true;
  longPressFired_ = false;
  // Only the left button has a hold; the right button gives its long press on release.
  if (event->button() == Qt::LeftButton && hasLongPress()) holdTimer_->start();
  event->accept();
}

void TvFocusable::mouseReleaseEvent(QMouseEvent* event) {
  // Kept before the state is cleared, because a release without a live press must do nothing.
  const bool wasPressed = pressed_;
  pressed_ = false;
  holdTimer_->stop();
  if (!wasPressed || longPressFired_) return;
  // Sliding off the item before letting go cancels the click.
  if (!contains(event->position())) return;
  if (event->button() == Qt::LeftButton) emit select();
  if (event->button() == Qt::RightButton && hasLongPress()) emit longPress();
}

// Another item, such as a Flickable that starts to drag, can take the mouse over; no release
// follows then, so the press ends here.
void TvFocusable::mouseUngrabEvent() {
  pressed_ = false;
  holdTimer_->stop();
}

}  // namespace ombrix
