#include "app/kit/card_scale_scope.h"

namespace ombrix {

void CardScaleScope::setCardScale(qreal scale) {
  if (qFuzzyCompare(scale, cardScale_)) return;
  cardScale_ = scale;
  emit cardScaleChanged();
}

qreal CardScaleScope::of(const QQuickItem* item) {
  for (const QQuickItem* at = item; at; at = at->parentItem()) {
    if (const auto* scope = qobject_cast<const CardScaleScope*>(at)) return scope->cardScale();
  }
  return 1.0;
}

}  // namespace ombrix
