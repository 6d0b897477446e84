#include "runtime/theme/component_kit_scope.h"

#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"

namespace ombrix {

ComponentKitScope::ComponentKitScope(QQuickItem* parent)
    : QQuickItem(parent), colors_(KitColors::fromTheme(Theme::instance().data())) {
  connect(&Theme::instance(), &ThemeProperties::changed, this, &ComponentKitScope::refresh);
}

void ComponentKitScope::refresh() {
  const KitColors next = KitColors::fromTheme(Theme::instance().data());
  if (next == colors_) return;
  colors_ = next;
  emit colorsChanged();
}

namespace {

// The popup whose own item `item` is, or null. A popup's item lives in the
// window's overlay, outside every scope.
QObject* popupOf(const QQuickItem* item) {
  if (!item->inherits("QQuickPopupItem")) return nullptr;
  QObject* popup = item->parent();
  return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}

// The item a popup's content stands for: the walk goes on from the item the
// popup was opened from (its `parent`). Null for any other item.
const QQuickItem* popupAnchor(const QQuickItem* item) {
  const QObject* popup = popupOf(item);
  return popup ? popup->property("parent").value<QQuickItem*>() : nullptr;
}

}  // namespace

ComponentKitScope* ComponentKitScope::of(const QQuickItem* item) {
  for (const QQuickItem* at = item; at;) {
    if (auto* scope = qobject_cast<ComponentKitScope*>(const_cast<QQuickItem*>(at))) return scope;
    const QQuickItem* anchor = popupAnchor(at);
    at = anchor ? anchor : at->parentItem();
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
  if (!item_ && owner && owner->inherits("QQuickPopup")) popup_ = owner;
  track();
}

void ComponentKitScopeAttached::track() {
  for (const auto& link : links_) disconnect(link);
  links_.clear();
  const auto watch = [this](QObject* object, const char* signal) {
    links_.push_back(connect(object, signal, this, SLOT(chainChanged())));
  };
  if (popup_) watch(popup_, SIGNAL(parentChanged()));
  for (const QQuickItem* at = item(); at;) {
    if (qobject_cast<const ComponentKitScope*>(at)) break;
    auto* mutableAt = const_cast<QQuickItem*>(at);
    watch(mutableAt, SIGNAL(parentChanged(QQuickItem*)));
    if (QObject* popup = popupOf(at)) {
      watch(popup, SIGNAL(parentChanged()));
      at = popup->property("parent").value<QQuickItem*>();
    } else {
      at = at->parentItem();
    }
  }
}

void ComponentKitScopeAttached::chainChanged() {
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
