#pragma once

#include <string>
#include <unordered_map>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// Scroll offsets of the live pages' lists under their storage keys
// ("live-discovery-scroll", "live-discovery-" + rail id, a feed's key …),
// so that a list built again (a return to its page, a rebuild of its row)
// starts where the user left it. One store for the application (QML:
// `LiveScrollOffsets`); a list restores its offset when it is built and
// records it whenever it stops moving.
//
//   HorizontalScrollView {
//       Component.onCompleted: contentX = LiveScrollOffsets.offset("live-discovery-now", contentX)
//       onContentXChanged: if (!moving) LiveScrollOffsets.record("live-discovery-now", contentX)
//   }
//
// Thread affinity: the UI thread.
class LiveScrollOffsets : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // The application's store.
  static LiveScrollOffsets& instance();
  static LiveScrollOffsets* create(QQmlEngine*, QJSEngine*);

  // The offset stored under `key`, else `fallback`.
  Q_INVOKABLE double offset(const QString& key, double fallback = 0) const;
  Q_INVOKABLE bool contains(const QString& key) const;
  Q_INVOKABLE void record(const QString& key, double offset);
  // Forgets one key, or every key (a profile switch: the new profile's
  // lists start at their beginning).
  Q_INVOKABLE void forget(const QString& key);
  Q_INVOKABLE void clear();
  int size() const { return static_cast<int>(offsets_.size()); }

 private:
  // One store for C++ and QML: QML makes a default-constructible singleton
  // itself instead of calling `create` (an inherited constructor would
  // stay public).
  LiveScrollOffsets() = default;

  std::unordered_map<std::string, double> offsets_;
};

}  // namespace ombrix
