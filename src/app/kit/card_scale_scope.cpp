/*
 * Finds the card scale in effect at an item by walking up its parents, and keeps an attached
 * object's copy of it current. Both a change of parent and a change in the scope end in update(),
 * which signals only when the copy really changes.
 */
#include "app/kit/card_scale_scope.h"

namespace ombrix {

void CardScaleScope::setCardScale(qreal scale) {
  if (qFuzzyCompare(scale, cardScale_)) return;
  cardScale_ = scale;
  emit cardScaleChanged();
}

const CardScaleScope* CardScaleScope::enclosing(const QQuickItem* item) {
  for (const QQuickItem* at = item; at; at = at->parentItem()) {
    if (const auto* scope = qobject_cast<const CardScaleScope*>(at)) return scope;
  }
  return nullptr;
}

qreal CardScaleScope::of(const QQuickItem* item) {
  const CardScaleScope* scope = enclosing(item);
  return scope ? scope->cardScale() : 1.0;
}

CardScaleScopeAttached::CardScaleScopeAttached(QObject* object)
    : QObject(object), item_(qobject_cast<QQuickItem*>(object)) {
  if (item_) connect(item_, &QQuickItem::parentChanged, this, &CardScaleScopeAttached::follow);
  follow();
}

void CardScaleScopeAttached::follow() {
  const CardScaleScope* scope = CardScaleScope::enclosing(item_);
  if (scope != scope_) {
    // Without this a scope left behind would go on triggering update().
    disconnect(scopeChanges_);
    scope_ = scope;
    if (scope_) {
      scopeChanges_ =
          connect(scope_, &CardScaleScope::cardScaleChanged, this, &CardScaleScopeAttached::update);
    }
  }
  // A newly found scope announces only later changes, so its present scale is read here: moving
  // from a scope at 1.5 to none gives 1.0.
  update();
}

void CardScaleScopeAttached::update() {
  const qreal scale = scope_ ? scope_->cardScale() : 1.0;
  if (qFuzzyCompare(scale, cardScale_)) return;
  cardScale_ = scale;
  emit cardScaleChanged();
}

}  // namespace ombrix
