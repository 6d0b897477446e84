/*
 * Marks a subtree for kit rendering, supplies its colours, and tells controls whether they stand
 * inside it. The scope keeps a colour set derived from the theme and recomputes it on each theme
 * change. The attached object answers by walking up from its item to the nearest scope, and
 * watches that same chain so bindings are evaluated again when it changes.
 */
#include "runtime/theme/component_kit_scope.h"

#include "runtime/platform/platform_utils.h"
#include "runtime/theme/item_ancestry.h"
#include "runtime/theme/theme.h"

namespace ombrix {

ComponentKitScope::ComponentKitScope(QQuickItem* parent)
    : QQuickItem(parent), colors_(KitColors::fromTheme(Theme::instance().data())) {
  connect(&Theme::instance(), &ThemeProperties::changed, this, &ComponentKitScope::refresh);
}

void ComponentKitScope::refresh() {
  const KitColors next = KitColors::fromTheme(Theme::instance().data());
  // Theme changes that leave the kit's colours equal emit nothing, which spares the bindings a
  // needless update.
  if (next == colors_) return;
  colors_ = next;
  emit colorsChanged();
}

// The walk starts at `item` itself, so a scope passed in is its own answer.
ComponentKitScope* ComponentKitScope::of(const QQuickItem* item) {
  for (const QQuickItem* at = item; at; at = nextAncestor(at)) {
    if (auto* scope = qobject_cast<ComponentKitScope*>(const_cast<QQuickItem*>(at))) return scope;
  }
  return nullptr;
}

bool ComponentKitScope::useForControl(const QQuickItem* item, bool allowTV) {
  if (!of(item)) return false;
  // Inside a scope in TV mode, `allowTV` false gives false and true gives true; outside a scope
  // the result is false either way.
  return allowTV || !PlatformUtils::isTVCached();
}

ComponentKitScopeAttached* ComponentKitScope::qmlAttachedProperties(QObject* object) {
  return new ComponentKitScopeAttached(object);
}

ComponentKitScopeAttached::ComponentKitScopeAttached(QObject* owner)
    : QObject(owner), item_(qobject_cast<QQuickItem*>(owner)) {
  // A popup is not a QQuickItem, so it is recognised by class name and kept apart; item() then
  // reads its `parent` property at each call.
  if (!item_ && owner && owner->inherits("QQuickPopup")) popup_ = owner;
  track();
}

void ComponentKitScopeAttached::track() {
  watch_.watch(
      item(), popup_,
      [](const QQuickItem* at) { return qobject_cast<const ComponentKitScope*>(at) != nullptr; },
      [this] { chainChanged(); });
}

void ComponentKitScopeAttached::chainChanged() {
  // The old watch covers the former chain, so it is set up anew before listeners are told and read
  // the new scope.
  track();
  emit scopeChanged();
}

const QQuickItem* ComponentKitScopeAttached::item() const {
  if (item_) return item_;
  return popup_ ? popup_->property("parent").value<QQuickItem*>() : nullptr;
}

bool ComponentKitScopeAttached::useForControl() const {
  return ComponentKitScope::useForControl(item(), false);
}

bool ComponentKitScopeAttached::useForTvControl() const {
  return ComponentKitScope::useForControl(item(), true);
}

QQuickItem* ComponentKitScopeAttached::scope() const { return ComponentKitScope::of(item()); }

}  // namespace ombrix
