#pragma once

#include <functional>
#include <vector>

#include <QObject>

class QQuickItem;

namespace ombrix {

// The accessibility of the poster cards of one list: each card is a button
// named by its `accessibleLabel` (kept current) whose press action calls
// `press` with the card's `index`. A grid makes many cards and few machines
// run an assistive technology, so a card gets its attached `Accessible`
// object only while one is active: when it is shown (`cardShown`), and, for
// the cards `shownCards` lists, when one becomes active later.
//
// The active state is what the platform last announced to Qt's activation
// observers (at first, `QAccessible::isActive()`).
//
// Thread affinity: the UI thread.
class ChannelCardAccessibility final : public QObject {
  Q_OBJECT

 public:
  ChannelCardAccessibility(std::function<std::vector<QQuickItem*>()> shownCards,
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

 private slots:
  void labelChanged();
  void pressed();

 private:
  void attach(QQuickItem* card);

  std::function<std::vector<QQuickItem*>()> shownCards_;
  std::function<void(int row)> press_;
};

}  // namespace ombrix
