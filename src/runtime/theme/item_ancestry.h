#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QQuickItem>

namespace ombrix {

// The walk that scoped view settings (the component kit's scope, icon
// themes) follow from an item up to the window: each item's parent item,
// except that the content of a popup (dialog, sheet, menu), whose own item
// lives in the window's overlay, goes on from the item the popup was opened
// from (its `parent`).

// The popup whose own item `item` is, or null.
QObject* popupOf(const QQuickItem* item);
// The next item of the walk after `item`, or null at the top.
const QQuickItem* nextAncestor(const QQuickItem* item);

// Watches the links of that walk from `start` (or from where the popup
// `startPopup` stands) up to the first item for which `last` holds, or to
// the top: `changed` runs whenever one of them moves to another parent or a
// popup on the way to another opener. The links are those of the moment;
// `changed` usually arms the watch again.
//
// Thread affinity: the UI thread.
class AncestorChainWatch : public QObject {
  Q_OBJECT

 public:
  explicit AncestorChainWatch(QObject* parent = nullptr) : QObject(parent) {}

  void watch(const QQuickItem* start, QObject* startPopup,
             const std::function<bool(const QQuickItem*)>& last, std::function<void()> changed);
  void clear();

 private slots:
  void linkChanged();

 private:
  void link(QObject* object, const char* signal);

  std::function<void()> changed_;
  std::vector<QMetaObject::Connection> links_;
};

}  // namespace ombrix
