/*
 * Keeps scroll offsets in a two-level map, window first and page key second, behind one object
 * that C++ and QML share. A read falls back when either level is missing; a write creates what it
 * needs, and a window's offsets go when it is destroyed.
 */
#include "app/settings/settings_page_storage.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace ombrix {

SettingsPageStorage& SettingsPageStorage::instance() {
  static auto* storage = new SettingsPageStorage();
  return *storage;
}

SettingsPageStorage* SettingsPageStorage::create(QQmlEngine*, QJSEngine*) {
  SettingsPageStorage* storage = &instance();
  // Without this the QML engine could delete the object while instance() still hands it out.
  QQmlEngine::setObjectOwnership(storage, QQmlEngine::CppOwnership);
  return storage;
}

double SettingsPageStorage::offset(QQuickItem* item, const QString& key, double fallback) const {
  if (!item || !item->window()) return fallback;
  const auto window = offsets_.find(item->window());
  if (window == offsets_.end()) return fallback;
  const auto it = window->second.find(key);
  return it == window->second.end() ? fallback : it->second;
}

void SettingsPageStorage::record(QQuickItem* item, const QString& key, double offset) {
  QQuickWindow* window = item ? item->window() : nullptr;
  if (!window) return;
  auto [it, added] = offsets_.try_emplace(window);
  // Connecting on the first entry alone keeps later records from stacking handlers. The handler
  // uses the pointer just as a map key.
  if (added) {
    connect(window, &QObject::destroyed, this, [this, window] { offsets_.erase(window); });
  }
  it->second[key] = offset;
}

}  // namespace ombrix
