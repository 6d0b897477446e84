/*
 * Keeps one process-wide map from list key to scroll offset, shared by C++ and QML, with lookups
 * falling back to the caller's value when a key is absent.
 */
#include "app/live/live_scroll_offsets.h"

#include <cmath>

#include <QJSEngine>
#include <QQmlEngine>

namespace ombrix {

LiveScrollOffsets& LiveScrollOffsets::instance() {
  static LiveScrollOffsets store;
  return store;
}

LiveScrollOffsets* LiveScrollOffsets::create(QQmlEngine*, QJSEngine*) {
  LiveScrollOffsets* store = &instance();
  // The store is a function-local static, so the QML engine must never delete it as one of its own
  // objects.
  QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
  return store;
}

double LiveScrollOffsets::offset(const QString& key, double fallback) const {
  const auto it = offsets_.find(key.toStdString());
  return it == offsets_.end() ? fallback : it->second;
}

bool LiveScrollOffsets::contains(const QString& key) const {
  return offsets_.contains(key.toStdString());
}

void LiveScrollOffsets::record(const QString& key, double offset) {
  // A list that is not laid out yet reports nonsense; keep what was stored.
  if (key.isEmpty() || !std::isfinite(offset)) return;
  offsets_[key.toStdString()] = offset;
}

// Erasing a key that was never recorded does nothing.
void LiveScrollOffsets::forget(const QString& key) { offsets_.erase(key.toStdString()); }

void LiveScrollOffsets::clear() { offsets_.clear(); }

}  // namespace ombrix
