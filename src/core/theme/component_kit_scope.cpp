/*
 * Provides kit colours to a subtree of items and lets controls ask whether they sit inside such a
 * scope. Theme changes refresh the colours, while lookups climb the parent chain from the item.
 */
#include "core/theme/component_kit_scope.h"

#include "core/platform/platform_utils.h"
#include "core/theme/theme.h"

namespace ombrix {

ComponentKitScope::ComponentKitScope(QQuickItem* parent)
    : QQuickItem(parent), colors_(KitColors::fromTheme(Theme::instance().data())) {
  connect(&Theme::instance(), &ThemeProperties::changed, this, &ComponentKitScope::refresh);
}

void ComponentKitScope::refresh() {
  const KitColors next = KitColors::fromTheme(Theme::instance().data());
  // Unchanged colours emit nothing, so bindings are not re-evaluated for theme changes that leave
  // the kit alone.
  if (next == colors_) return;
  colors_ = next;
  emit colorsChanged();
}

ComponentKitScope* ComponentKitScope::of(const QQuickItem* item) {
  // Starts at the item itself, so a scope finds itself and the nearest enclosing one wins; a null
  // item gives null.
  for (const QQuickItem* at = item; at; at = at->parentItem()) {
    if (auto* scope = qobject_cast<ComponentKitScope*>(const_cast<QQuickItem*>(at))) return scope;
  }
  return nullptr;
}

bool ComponentKitScope::useForControl(const QQuickItem* item, bool allowTV) {
  if (!of(item)) return false;
  return allowTV || !PlatformUtils::isTVCached();
}

ComponentKitScopeAttached* ComponentKitScope::qmlAttachedProperties(QObject* object) {
  return new ComponentKitScopeAttached(object);
}

ComponentKitScopeAttached::ComponentKitScopeAttached(QObject* owner)
    : QObject(owner), item_(qobject_cast<QQuickItem*>(owner)) {
  // An owner that is not a QQuickItem leaves item_ null, and both queries then answer false.
  if (item_)
    connect(item_, &QQuickItem::parentChanged, this, &ComponentKitScopeAttached::scopeChanged);
}

bool ComponentKitScopeAttached::useForControl() const {
  return ComponentKitScope::useForControl(item_, false);
}

bool ComponentKitScopeAttached::useForTvControl() const {
  return ComponentKitScope::useForControl(item_, true);
}

}  // namespace ombrix
