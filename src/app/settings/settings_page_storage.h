#pragma once

#include <map>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QString>

class QQmlEngine;
class QJSEngine;
class QQuickWindow;

namespace ombrix {

// The scroll offsets of the settings pages, one map per window, under the
// pages' storage keys ("settings-overview", "settings-sources" …), so that
// a page opened again starts where the user left it (QML:
// `SettingsPageStorage`).
//
// Thread affinity: the UI thread.
class SettingsPageStorage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static SettingsPageStorage& instance();
  static SettingsPageStorage* create(QQmlEngine*, QJSEngine*);

  // The offset stored for `key` in `item`'s window, else `fallback`.
  Q_INVOKABLE double offset(QQuickItem* item, const QString& key, double fallback = 0) const;
  Q_INVOKABLE void record(QQuickItem* item, const QString& key, double offset);

 private:
  // One store for C++ and QML: QML makes a default-constructible singleton
  // itself instead of calling `create` (an inherited constructor would
  // stay public).
  SettingsPageStorage() = default;

  std::map<QQuickWindow*, std::map<QString, double>> offsets_;
};

}  // namespace ombrix
