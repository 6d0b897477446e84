#pragma once

#include <initializer_list>

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ombrix {

// The rows of an actions sheet are maps with a "key" (the quick actions,
// the title page's more actions).

// The keys of `rows`, in order.
inline QStringList actionRowKeys(const QVariantList& rows) {
  QStringList keys;
  keys.reserve(rows.size());
  for (const QVariant& row : rows) keys << row.toMap().value("key").toString();
  return keys;
}

// The first row named `key` in `groups`, else an empty map.
inline QVariantMap actionRowByKey(const QString& key,
                                  std::initializer_list<const QVariantList*> groups) {
  for (const QVariantList* rows : groups) {
    for (const QVariant& row : *rows) {
      QVariantMap map = row.toMap();
      if (map.value("key").toString() == key) return map;
    }
  }
  return {};
}

}  // namespace ombrix
