#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

// The rules of the kit's reorderable list (`OmbrixReorderableListView`):
// where a dragged item lands, the move keys of a focused item and what is
// announced after a move. A move reports the item's old index and its index
// after the move.
//
// Thread affinity: the UI thread.
class ReorderLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
  // True while an item is being dragged (every grip shows "grabbing").
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
  // The last move's announcement for assistive technologies.
  Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged)

 public:
  using QObject::QObject;

  int count() const { return count_; }
  void setCount(int v);
  bool dragging() const { return dragging_; }
  QString announcement() const { return announcement_; }

  // A key on the focused item at `index`: Alt+Up moves it one place up,
  // Alt+Down one place down (nothing at either end). Returns whether the key
  // was a move key.
  Q_INVOKABLE bool keyPressed(int index, int key, int modifiers);

  Q_INVOKABLE void beginDrag();
  // Ends a drag of the item at `from` whose centre was dropped over the item
  // at `hit` (-1: over no item; then `beforeStart` says whether above the
  // first one or below the last one).
  Q_INVOKABLE void endDrag(int from, int hit, bool beforeStart);

  // Where an item dragged from `from` lands, as its index after the move:
  // the index of the item it was dropped on, else the list's start or end.
  int dropIndex(int from, int hit, bool beforeStart) const;

 signals:
  void countChanged();
  void draggingChanged();
  void announcementChanged();
  // The item at `oldIndex` moved to `newIndex` (its index after the move).
  void reordered(int oldIndex, int newIndex);

 private:
  void move(int from, int to, bool announce);

  int count_ = 0;
  bool dragging_ = false;
  QString announcement_;
};

}  // namespace ombrix
