#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class QQuickItem;

namespace ombrix {

// The accessibility of the poster cards of one list: each card is a button
// named by `label` of its row (`index`), renamed when the list says its
// label changed, whose press action calls `press` with the row. A grid makes many cards and few
// machines run an assistive technology, so a card gets its attached `Accessible` object only while
// one is active: when it is shown (`cardShown`), and, for the cards `shownCards` lists, when one
// becomes active later.
//
// The active state is what the platform last announced to Qt's activation
// observers (at first, `QAccessible::isActive()`).
//
// Thread affinity: the UI thread.
class ChannelCardAccessibility final : public QObject {
  Q_OBJECT

 public:
  ChannelCardAccessibility(std::function<std::vector<QQuickItem*>()> shownCards,
                           std::function<QString(int row)> label,
                           std::function<void(int row)> press);
  ~ChannelCardAccessibility() override;

  // True while an assistive technology is active.
  static bool active();
  // A card's view exists; attached while active. Null or a view made
  // outside QML: nothing.
  void cardShown(QQuickItem* card) {
    if (active()) attach(card);
  }
  // Attaches to every shown card (again for a card: no change).
  void attachShown();
  // The label of `card`'s row changed: renamed while active.
  void labelChanged(QQuickItem* card);

 private slots:
  void pressed();

 private:
  void attach(QQuickItem* card);

  std::function<std::vector<QQuickItem*>()> shownCards_;
  std::function<QString(int row)> label_;
  std::function<void(int row)> press_;
};

}  // namespace ombrix
