/*
 * Climbs from an item to the top, stepping out of a popup to that popup's `parent` instead of its
 * visual parent, and reports when a step of the climb changes. watch() drops the old connections,
 * then links the items it passes; their signals land in linkChanged(), which calls the stored
 * callback.
 */
#include "runtime/theme/item_ancestry.h"

namespace ombrix {

QObject* popupOf(const QQuickItem* item) {
  if (!item || !item->inherits("QQuickPopupItem")) return nullptr;
  QObject* popup = item->parent();
  return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}

const QQuickItem* nextAncestor(const QQuickItem* item) {
  if (!item) return nullptr;
  if (const QObject* popup = popupOf(item)) return popup->property("parent").value<QQuickItem*>();
  return item->parentItem();
}

void AncestorChainWatch::watch(const QQuickItem* start, QObject* startPopup,
                               const std::function<bool(const QQuickItem*)>& last,
                               std::function<void()> changed) {
  clear();
  changed_ = std::move(changed);
  if (startPopup) link(startPopup, SIGNAL(parentChanged()));
  for (const QQuickItem* at = start; at; at = nextAncestor(at)) {
    // The item that ends the walk gets no connection, so its own move to another parent goes
    // unreported.
    if (last && last(at)) break;
    link(const_cast<QQuickItem*>(at), SIGNAL(parentChanged(QQuickItem*)));
    if (QObject* popup = popupOf(at)) link(popup, SIGNAL(parentChanged()));
  }
}

void AncestorChainWatch::clear() {
  // Without this, signals from a former walk would still reach linkChanged().
  for (const auto& connection : links_) disconnect(connection);
  links_.clear();
}

void AncestorChainWatch::link(QObject* object, const char* signal) {
  links_.push_back(connect(object, signal, this, SLOT(linkChanged())));
}

void AncestorChainWatch::linkChanged() {
  // The callback may arm the watch again (and so replace itself).
  const std::function<void()> changed = changed_;
  if (changed) changed();
}

}  // namespace ombrix
