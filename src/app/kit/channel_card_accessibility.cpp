/*
 * Gives QML cards their accessible role, name and press action from C++, and passes a press back
 * to the list's callback. One process-wide observer holds the active state and the register of
 * lists, which each list joins when constructed and leaves when destroyed. When accessibility
 * turns on, the observer has every registered list attach its shown cards.
 */
#include "app/kit/channel_card_accessibility.h"

#include <algorithm>

#include <QAccessible>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

// Qt's activation observer for every list's cards: keeps the last announced
// state and attaches the shown cards of every list when it turns on.
class CardAccessibilityActivation final : public QAccessible::ActivationObserver {
 public:
  static CardAccessibilityActivation& instance() {
    // Never destroyed: Qt holds the observer until its own teardown.
    static auto* activation = new CardAccessibilityActivation;
    return *activation;
  }

  void accessibilityActiveChanged(bool active) override {
    // Only a change from off to on attaches; a repeated announcement does nothing. The new state
    // is stored first, so active() is already true while the lists attach.
    const bool turnedOn = active && !active_;
    active_ = active;
    if (!turnedOn) return;
    // A list gone while another attaches is skipped.
    const std::vector<ChannelCardAccessibility*> lists = lists_;
    // Runs over a copy, since a list's callbacks may create or destroy lists and so change lists_
    // during the loop.
    for (ChannelCardAccessibility* list : lists) {
      if (std::ranges::find(lists_, list) != lists_.end()) list->attachShown();
    }
  }

  bool active() const { return active_; }
  void add(ChannelCardAccessibility* list) { lists_.push_back(list); }
  void remove(ChannelCardAccessibility* list) { std::erase(lists_, list); }

 private:
  CardAccessibilityActivation() { QAccessible::installActivationObserver(this); }

  bool active_ = QAccessible::isActive();
  std::vector<ChannelCardAccessibility*> lists_;
};

// The card's row, or -1.
int rowOf(const QObject* card) {
  bool ok = false;
  const int row = card ? card->property("index").toInt(&ok) : -1;
  return ok ? row : -1;
}

}  // namespace

ChannelCardAccessibility::ChannelCardAccessibility(
    std::function<std::vector<QQuickItem*>()> shownCards, std::function<QString(int row)> label,
    std::function<void(int row)> press)
    : shownCards_(std::move(shownCards)), label_(std::move(label)), press_(std::move(press)) {
  CardAccessibilityActivation::instance().add(this);
}

ChannelCardAccessibility::~ChannelCardAccessibility() {
  CardAccessibilityActivation::instance().remove(this);
}

bool ChannelCardAccessibility::active() { return CardAccessibilityActivation::instance().active(); }

void ChannelCardAccessibility::attachShown() {
  for (QQuickItem* card : shownCards_()) attach(card);
}

void ChannelCardAccessibility::attach(QQuickItem* card) {
  QQmlContext* context = card ? qmlContext(card) : nullptr;
  if (!context) return;
  // Resolved by the card's own imports; makes the attached object.
  const QQmlProperty role(card, QStringLiteral("Accessible.role"), context);
  const QQmlProperty pressAction(card, QStringLiteral("Accessible.onPressAction"), context);
  const int row = rowOf(card);
  if (!role.isValid() || !pressAction.isSignalProperty() || row < 0) {
    // Shared by all lists, so the log gets one warning per run rather than one per card.
    static bool warned = false;
    if (!warned) {
      warned = true;
      AppLogger::instance().warning(
          "ACCESSIBILITY", std::string("a poster card (") + card->metaObject()->className() +
                               ") has no Accessible type or row; it stays unannounced");
    }
    return;
  }
  role.write(QVariant::fromValue(QAccessible::Button));
  // For a dotted name the property's object is the attached one, not the card.
  QObject* attached = role.object();
  attached->setProperty("name", label_(row));
  // The signal is known only at run time, so the slot is looked up by its signature as well;
  // renaming pressed() means changing this string. The unique connection keeps a card attached
  // twice from pressing twice.
  const QMetaObject& self = staticMetaObject;
  connect(attached, pressAction.method(), this, self.method(self.indexOfSlot("pressed()")),
          Qt::UniqueConnection);
}

void ChannelCardAccessibility::labelChanged(QQuickItem* card) {
  // Checked before the property is resolved, because resolving it would create the attached object
  // while nothing needs it.
  QQmlContext* context = card && active() ? qmlContext(card) : nullptr;
  const int row = rowOf(card);
  if (!context || row < 0) return;
  const QQmlProperty name(card, QStringLiteral("Accessible.name"), context);
  name.write(label_(row));
}

void ChannelCardAccessibility::pressed() {
  // The attached object belongs to its card.
  const QObject* attached = sender();
  const QObject* card = attached ? attached->parent() : nullptr;
  if (!card) return;
  // The row is read at the press, not remembered from attaching: a card attached at row 4 whose
  // index is now 9 presses row 9.
  if (const int row = rowOf(card); row >= 0) press_(row);
}

}  // namespace ombrix
