/*
 * Scrolls one chosen row of a settings page into view and lights it up for a short time. A row
 * looks up its nearest page ancestor and asks for a reveal when its id, parent, window or size
 * changes; the page compares ids, waits for a frame, then scrolls the enclosing views from the
 * innermost outwards. When the last scroll has ended, the page moves the focus if needed, has the
 * row highlight itself and emits the signal. The flag `revealed_` ties this together: it turns
 * repeated requests into one reveal, and a new id clears it.
 */
#include "app/kit/settings_target.h"

#include <functional>

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include "runtime/focus/flickable_scroll.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/focus_utilities.h"
#include "runtime/focus/next_frame.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"

namespace ombrix {

bool isSettingsSearchChord(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  if (autoRepeat || key != Qt::Key_F) return false;
  // The keypad bit is dropped before an exact comparison, so Control+Shift+F fails, and so does
  // Control together with Meta.
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
  return held == Qt::ControlModifier || held == Qt::MetaModifier;
}

bool isInsideEditableText(const QQuickItem* item) {
  for (const QQuickItem* p = item; p; p = p->parentItem()) {
    // A read-only field doesn't end the walk: an editable ancestor further up still counts.
    if ((p->inherits("QQuickTextInput") || p->inherits("QQuickTextEdit")) &&
        !p->property("readOnly").toBool()) {
      return true;
    }
  }
  return false;
}

SettingsTargetPage::SettingsTargetPage(QQuickItem* parent)
    : QQuickItem(parent), tv_(PlatformUtils::isTVCached()) {
  // A focus scope: it hands the focus to the page under it and never holds
  // it itself; keys reach it only from the items below.
  setFlag(ItemIsFocusScope);
  setActiveFocusOnTab(false);
}

SettingsTargetPage::~SettingsTargetPage() = default;

void SettingsTargetPage::setTargetId(const QString& id) {
  if (id == targetId_) return;
  targetId_ = id;
  // The flag must be cleared before the walk below, because `reveal` turns down every row while it
  // is set.
  if (revealed_) {
    revealed_ = false;
    emit revealedChanged();
  }
  emit targetIdChanged();
  // The rows already laid out ask again for the new id.
  std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (auto* target = qobject_cast<SettingsTarget*>(child)) reveal(target);
      visit(child);
    }
  };
  visit(this);
}

void SettingsTargetPage::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  emit optionsChanged();
}

void SettingsTargetPage::setTv(bool tv) {
  if (tv == tv_) return;
  tv_ = tv;
  emit optionsChanged();
}

SettingsTargetPage* SettingsTargetPage::enclosing(const QQuickItem* item) {
  for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
    if (auto* page = qobject_cast<SettingsTargetPage*>(p)) return page;
  }
  return nullptr;
}

void SettingsTargetPage::reveal(SettingsTarget* target) {
  // Rows may ask as often as they like; requests are filtered here, and an empty id matches
  // nothing.
  if (!target || revealed_ || targetId_.isEmpty() || target->targetId() != targetId_) return;
  QPointer<SettingsTarget> guarded = target;
  // The row can be destroyed before the frame comes, hence the guarded pointer. Several requests
  // may be waiting for the same row: the first to succeed sets `revealed_`, and the others return
  // early in `revealNow`.
  afterNextFrame(target, this, [this, guarded] {
    if (guarded) revealNow(guarded);
  });
}

void SettingsTargetPage::revealNow(SettingsTarget* target) {
  // The conditions are tested again since the id, window or size may have changed during the wait.
  // Returning without setting `revealed_` leaves the reveal open, so the row's next layout with a
  // size asks again.
  if (revealed_ || target->targetId() != targetId_ || !target->window() ||
      !(target->width() > 0 && target->height() > 0)) {
    return;
  }
  // Set before any scrolling, so that layout changes during the animation can't start a second
  // reveal.
  revealed_ = true;
  emit revealedChanged();
  const auto duration = reducedMotion_ ? std::chrono::milliseconds(0) : kScrollDuration;
  QPointer<SettingsTarget> guarded = target;
  // Innermost first; an inner view's move shifts the row in the outer ones.
  std::vector<std::pair<QQuickItem*, double>> moves;
  double shifted = 0;
  for (QQuickItem* flick = flickable::enclosing(target); flick;
       flick = flickable::enclosing(flick)) {
    if (!flickable::hasExtents(flick, Qt::Vertical)) continue;
    QRectF rect = target->mapRectToItem(flick, QRectF(0, 0, target->width(), target->height()));
    // The mapping uses the present offsets, as no view has moved yet. If an inner view is going to
    // scroll from 0 to 200, a row now at 700 in the outer view will be at 500, and the outer
    // offset is computed from that.
    rect.translate(0, -shifted);
    const double from = flickable::offset(flick, Qt::Vertical);
    const double to = ensureVisibleOffset(flick, Qt::Vertical, rect, kAlignment);
    shifted += to - from;
    moves.emplace_back(flick, to);
  }
  if (moves.empty()) {
    finishReveal(guarded);
    return;
  }
  // One counter shared by all callbacks, filled before the first animation starts, so that a
  // callback running at once can't reach zero while other views are still to be started.
  auto pending = std::make_shared<size_t>(moves.size());
  for (const auto& [flick, to] : moves) {
    flickable::animateTo(flick, Qt::Vertical, to, duration, QEasingCurve::OutCubic,
                         [this, guarded, pending, alive = QPointer<SettingsTargetPage>(this)] {
                           if (--*pending == 0 && alive) finishReveal(guarded);
                         });
  }
}

void SettingsTargetPage::finishReveal(const QPointer<SettingsTarget>& target) {
  // The row may have been deleted or taken out of the window while the views were scrolling.
  if (!target || !target->window()) return;
  if (tv_) focus::focusFirstIn(target);
  target->highlight();
  emit targetRevealed(target->targetId());
}

void SettingsTargetPage::keyPressEvent(QKeyEvent* event) {
  // An ignored event travels on to the parent items, so other shortcuts keep working.
  if (!isSettingsSearchChord(event->key(), event->modifiers(), event->isAutoRepeat()) ||
      (window() && isInsideEditableText(window()->activeFocusItem()))) {
    event->ignore();
    return;
  }
  event->accept();
  emit searchRequested();
}

SettingsTarget::SettingsTarget(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  setActiveFocusOnTab(false);
}

SettingsTarget::~SettingsTarget() {
  // The timer's callback captures `this`, so it goes first, before the members it uses.
  timer_.reset();
  for (const auto& c : childConnections_) QObject::disconnect(c);
}

void SettingsTarget::setTargetId(const QString& id) {
  if (id == targetId_) return;
  targetId_ = id;
  emit targetIdChanged();
  askReveal();
}

void SettingsTarget::highlight() {
  // Dropping the running timer makes a repeated call count the full duration afresh;
  // `highlightedChanged` is emitted only if the highlight was off.
  timer_.reset();
  if (!highlighted_) {
    highlighted_ = true;
    emit highlightedChanged();
    update();
  }
  Clock& clock = page_ ? page_->clock() : Clock::system();
  timer_ = clock.schedule(kHighlightDuration, [this] {
    timer_.reset();
    if (!highlighted_) return;
    highlighted_ = false;
    emit highlightedChanged();
    update();
  });
}

void SettingsTarget::componentComplete() {
  QQuickItem::componentComplete();
  followChild();
  resolvePage();
}

void SettingsTarget::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // Changes during QML construction are skipped, as `componentComplete` catches up on both the
  // child and the page.
  if (!isComponentComplete()) return;
  if (change == ItemChildAddedChange || change == ItemChildRemovedChange) followChild();
  if (change == ItemParentHasChanged || change == ItemSceneChange) resolvePage();
  // A row taken off the page leaves no highlight timer behind.
  if (change == ItemSceneChange && !value.window) timer_.reset();
}

void SettingsTarget::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Only the width is passed down. The height comes up from the child through the implicit size,
  // so a change of height needs no new child layout.
  if (newGeometry.width() != oldGeometry.width()) layoutChild();
  if (newGeometry.size() != oldGeometry.size()) update();
  if (newGeometry.width() > 0 && newGeometry.height() > 0) askReveal();
}

QSGNode* SettingsTarget::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGRectangleNode*>(old);
  if (!node) node = window()->createRectangleNode();
  QColor color = Theme::instance().primary();
  // The node stays in place with zero alpha when the highlight is off, so switching it only
  // changes a colour.
  color.setAlphaF(highlighted_ ? 0.12F : 0.0F);
  node->setRect(boundingRect());
  node->setColor(color);
  return node;
}

void SettingsTarget::resolvePage() {
  page_ = SettingsTargetPage::enclosing(this);
  askReveal();
}

void SettingsTarget::followChild() {
  const QList<QQuickItem*> children = childItems();
  QQuickItem* child = children.isEmpty() ? nullptr : children.first();
  // Later children don't matter while the first stays the same, and its connections are kept.
  if (child == child_) return;
  for (const auto& c : childConnections_) QObject::disconnect(c);
  childConnections_.clear();
  child_ = child;
  if (child) {
    childConnections_.push_back(
        connect(child, &QQuickItem::heightChanged, this, &SettingsTarget::layoutChild));
    childConnections_.push_back(
        connect(child, &QQuickItem::implicitWidthChanged, this, &SettingsTarget::layoutChild));
  }
  layoutChild();
}

void SettingsTarget::layoutChild() {
  if (!child_) {
    setImplicitSize(0, 0);
    return;
  }
  child_->setX(0);
  child_->setY(0);
  // Before the row has a width, the child keeps its own; forcing zero on it could make wrapped
  // content report a wrong height.
  if (width() > 0) child_->setWidth(width());
  setImplicitSize(child_->implicitWidth(), child_->height());
}

void SettingsTarget::askReveal() {
  if (page_ && width() > 0 && height() > 0) page_->reveal(this);
}

}  // namespace ombrix
