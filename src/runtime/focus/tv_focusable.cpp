/*
 * Turns keys and mouse input into select and longPress, and draws focus as a scale change or, in
 * TV mode, as a ring. Key events become a TvKey; in TV mode, handleSelectHold first claims the
 * select keys of items with a long press, and the rest follow tvFocusableKey. Whether an action
 * exists is read from live signal connections, so connecting a handler is what enables it. Losing
 * focus goes through setFocused, which drops a pending key hold or mouse press before the
 * decoration changes.
 */
#include "runtime/focus/tv_focusable.h"

#include <algorithm>

#include <QCursor>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQuickPaintedItem>
#include <QTimer>

#include "runtime/focus/key_names.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"

namespace ombrix {

// The TV focus ring: a border drawn inside the item's edge.
class TvFocusRing : public QQuickPaintedItem {
 public:
  explicit TvFocusRing(TvFocusable* owner) : QQuickPaintedItem(owner), owner_(owner) {
    setAcceptedMouseButtons(Qt::NoButton);
    setZ(1e6);
    setOpacity(0);
    fade_ = new QPropertyAnimation(this, "opacity", this);
    fade_->setDuration(TvFocusable::kRingMs);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    follow();
  }
  void follow() {
    setSize(owner_->size());
    update();
  }
  void show(bool on) {
    fade_->stop();
    // Starting from the current opacity lets a fade reversed halfway continue without a jump.
    fade_->setStartValue(opacity());
    fade_->setEndValue(on ? 1.0 : 0.0);
    fade_->start();
  }
  void paint(QPainter* painter) override {
    const double w = TvFocusable::kRingWidth;
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Theme::instance().tvFocusBorderColor(), w);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so insetting by half its width keeps it inside the item.
    // At width 3, a 160 by 240 item gets a 157 by 237 path, and a border radius of 12 becomes
    // 10.5, which puts the outer corner back at 12.
    const QRectF inside = QRectF(0, 0, width(), height()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const double r = std::max(0.0, owner_->borderRadius() - w / 2);
    painter->drawRoundedRect(inside, r, r);
  }

 private:
  TvFocusable* owner_;
  QPropertyAnimation* fade_;
};

TvKey TvKey::fromEvent(const QKeyEvent& event, bool released) {
  TvKey key;
  switch (logicalKey(event.key(), false)) {
    case LogicalKey::select:
      key.name = Name::select;
      break;
    case LogicalKey::enter:
      key.name = Name::enter;
      break;
    case LogicalKey::numpadEnter:
      key.name = Name::numpadEnter;
      break;
    case LogicalKey::space:
      key.name = Name::space;
      break;
    case LogicalKey::contextMenu:
      key.name = Name::contextMenu;
      break;
    case LogicalKey::f10:
      key.name = Name::f10;
      break;
    default:
      key.name = Name::other;
      break;
  }
  // Auto-repeat is tested before the release flag because a held key can arrive as release and
  // press pairs; reading such a release as up would end a hold early.
  key.phase = event.isAutoRepeat() ? Phase::repeat : released ? Phase::up : Phase::down;
  key.shift = event.modifiers().testFlag(Qt::ShiftModifier);
  return key;
}

TvKeyOutcome tvFocusableKey(const TvKey& key, bool hasSelect, bool hasLongPress) {
  using Name = TvKey::Name;
  using Action = TvKeyOutcome::Action;
  const bool down = key.phase == TvKey::Phase::down;
  // Tested before hasSelect, so an item with only a long press still answers the menu keys.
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
      // Without a long press, Space stays unhandled and is passed on, even when the item has a
      // select handler.
      return hasLongPress ? TvKeyOutcome{true, Action::select} : TvKeyOutcome{};
    default:
      return {};
  }
}

TvFocusable::TvFocusable(QQuickItem* parent)
    : QQuickItem(parent), tv_(PlatformUtils::isTVCached()) {
  setFlag(ItemIsFocusScope, false);
  setActiveFocusOnTab(true);
  holdTimer_ = new QTimer(this);
  holdTimer_->setSingleShot(true);
  holdTimer_->setInterval(kLongPressMs);
  connect(holdTimer_, &QTimer::timeout, this, [this] {
    // The press may have ended or the handler been disconnected while the timer ran.
    if (!pressed_ || !hasLongPress()) return;
    longPressFired_ = true;
    emit longPress();
  });
  selectHoldTimer_ = new QTimer(this);
  selectHoldTimer_->setObjectName(QStringLiteral("selectHoldTimer"));
  selectHoldTimer_->setSingleShot(true);
  selectHoldTimer_->setInterval(kSelectHoldMs);
  connect(selectHoldTimer_, &QTimer::timeout, this, &TvFocusable::selectHoldElapsed);
  scaleAnimation_ = new QPropertyAnimation(this, "scale", this);
  scaleAnimation_->setDuration(kScaleMs);
  scaleAnimation_->setEasingCurve(QEasingCurve::OutCubic);
}

TvFocusable::~TvFocusable() = default;

bool TvFocusable::selectable() const {
  // Any connection to the signal counts, including one made from C++.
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
  // focusScale and ringShown also depend on the decoration flag and notify through focusedChanged,
  // so bindings on them need this signal too.
  emit focusedChanged();
  applyDecoration();
}

void TvFocusable::setBorderRadius(qreal radius) {
  if (qFuzzyCompare(borderRadius_, radius)) return;
  borderRadius_ = radius;
  emit borderRadiusChanged();
  if (ring_) ring_->update();
}

void TvFocusable::componentComplete() {
  QQuickItem::componentComplete();
  completed_ = true;
  updatePointer();
  takeAutofocus();
}

void TvFocusable::connectNotify(const QMetaMethod& signal) {
  QQuickItem::connectNotify(signal);
  // Only select changes the pointer setup; hasLongPress is queried afresh at each use and needs no
  // tracking.
  if (signal == QMetaMethod::fromSignal(&TvFocusable::select)) updatePointer();
}

void TvFocusable::disconnectNotify(const QMetaMethod& signal) {
  QQuickItem::disconnectNotify(signal);
  // Qt passes an invalid signal when everything is disconnected at once, so that case must refresh
  // the pointer as well.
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
  // Several connections may come and go, but selectableChanged is emitted only when the answer
  // flips.
  if (on != lastSelectable_) {
    lastSelectable_ = on;
    emit selectableChanged();
  }
}

void TvFocusable::takeAutofocus() {
  // Called from each place where one of these conditions may become true, so the last one to be
  // met triggers it. autofocusTaken_ is never reset, so hiding and showing the item again does not
  // pull focus back.
  if (!autofocus_ || autofocusTaken_ || !completed_ || !window() || !isVisible()) return;
  autofocusTaken_ = true;
  forceActiveFocus(Qt::OtherFocusReason);
}

void TvFocusable::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) takeAutofocus();
}

void TvFocusable::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (ring_) ring_->follow();
}

void TvFocusable::setFocused(bool focused) {
  if (focused_ == focused) return;
  // Forgetting the press and the held key here means that a later release, after focus has gone,
  // cannot select.
  if (!focused) {
    holdTimer_->stop();
    pressed_ = false;
    cancelSelectHold();
  }
  focused_ = focused;
  applyDecoration();
  emit focusedChanged();
}

void TvFocusable::applyDecoration() {
  if (tv_) {
    // The ring is created on the first TV focus that needs it and is reused from then on; items
    // never focused carry none.
    if (!ring_ && ringShown()) ring_ = new TvFocusRing(this);
    if (ring_) ring_->show(ringShown());
  }
  const double target = focusScale();
  scaleAnimation_->stop();
  // Stopping the animation leaves the scale where it was, so this compares against the real
  // current value and the next run starts from there.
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

// Returns whether the key was used up. Released at 300 ms, the timer is still running and select
// is emitted; released at 700 ms, the long press has already fired at 550 ms and the release only
// clears the held key.
bool TvFocusable::handleSelectHold(const TvKey& key) {
  if (!tv_ || !hasLongPress() || !key.isSelectOrSpace()) return false;
  if (key.phase == TvKey::Phase::down && !heldKey_) {
    heldKey_ = key.name;
    selectHoldTimer_->start();
  } else if (key.phase == TvKey::Phase::up && heldKey_ == key.name) {
    // Must be read before cancelSelectHold, which stops the timer.
    const bool beforeLongPress = selectHoldTimer_->isActive();
    cancelSelectHold();
    if (beforeLongPress && selectable()) emit select();
  }
  // Repeats and releases of another key are used up too.
  return true;
}

void TvFocusable::cancelSelectHold() {
  selectHoldTimer_->stop();
  heldKey_.reset();
}

void TvFocusable::selectHoldElapsed() {
  // This method is public and may run before the timer is due; stopping it prevents a second long
  // press and makes the release see the hold as over.
  selectHoldTimer_->stop();
  // The held key stays recorded: its release does nothing more.
  if (heldKey_ && hasLongPress()) emit longPress();
}

void TvFocusable::keyPressEvent(QKeyEvent* event) {
  const TvKey key = TvKey::fromEvent(*event, false);
  if (key.phase == TvKey::Phase::down && hasLongPress() &&
      (key.name == TvKey::Name::contextMenu || (key.name == TvKey::Name::f10 && key.shift))) {
    event->accept();
    emit longPress();
    return;
  }
  // Has to come before tvFocusableKey, which would select at once on key-down and leave no time
  // for a hold.
  if (handleSelectHold(key)) {
    event->accept();
    return;
  }
  const TvKeyOutcome outcome = tvFocusableKey(key, selectable(), hasLongPress());
  if (!outcome.handled) {
    event->ignore();
    return;
  }
  event->accept();
  if (outcome.action == TvKeyOutcome::Action::select) emit select();
  if (outcome.action == TvKeyOutcome::Action::longPress) emit longPress();
}

void TvFocusable::keyReleaseEvent(QKeyEvent* event) {
  const TvKey key = TvKey::fromEvent(*event, true);
  if (handleSelectHold(key)) {
    event->accept();
    return;
  }
  // tvFocusableKey acts only on key-downs, so a release that gets here is ignored and goes on to
  // the parent.
  const TvKeyOutcome outcome = tvFocusableKey(key, selectable(), hasLongPress());
  if (!outcome.handled) event->ignore();
}

void TvFocusable::mousePressEvent(QMouseEvent* event) {
  if (!selectable() || !(event->button() & (Qt::LeftButton | Qt::RightButton))) {
    event->ignore();
    return;
  }
  pressed_ = true;
  longPressFired_ = false;
  // Only the left button starts the hold timer; a right click gives its long press on release.
  if (event->button() == Qt::LeftButton && hasLongPress()) holdTimer_->start();
  event->accept();
}

void TvFocusable::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  holdTimer_->stop();
  // Once a hold has emitted longPress, the release must not select as well.
  if (!wasPressed || longPressFired_) return;
  // Releasing outside the item cancels the click.
  if (!contains(event->position())) return;
  if (event->button() == Qt::LeftButton) emit select();
  if (event->button() == Qt::RightButton && hasLongPress()) emit longPress();
}

void TvFocusable::mouseUngrabEvent() {
  // When another item, such as a scrolling view, takes over the mouse grab, no release arrives
  // here, so the press is dropped now.
  pressed_ = false;
  holdTimer_->stop();
}

}  // namespace ombrix
