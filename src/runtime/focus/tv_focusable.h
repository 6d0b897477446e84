#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

class QKeyEvent;
class QPropertyAnimation;
class QTimer;

namespace ombrix {

class TvFocusRing;

// A key as the focusable wrapper sees it: the logical key and whether it is
// pressed for the first time (a key-down, not a repeat) or released.
struct TvKey {
  enum class Name { select, enter, numpadEnter, space, contextMenu, f10, other };
  enum class Phase { down, repeat, up };
  Name name = Name::other;
  Phase phase = Phase::down;
  bool shift = false;

  // A release of an auto-repeated key is part of the repeat, not a key-up.
  static TvKey fromEvent(const QKeyEvent& event, bool released);
  bool isSelectOrSpace() const {
    return name == Name::select || name == Name::enter || name == Name::numpadEnter ||
           name == Name::space;
  }
};

// What a key does to a focusable item outside TV mode.
struct TvKeyOutcome {
  enum class Action { none, select, longPress };
  bool handled = false;
  Action action = Action::none;
};

// The key rule of the focusable wrapper outside TV mode (`hasSelect`,
// `hasLongPress`: whether those actions are set): a key-down of
// "ContextMenu", or of "F10" with Shift, gives the long press when there is
// one; "Select", "Enter" and numpad Enter activate on key-down (repeats and
// releases are ignored, so a held key activates once); "Space" activates
// only an item with a long-press action; every other key is ignored and
// goes on to the enclosing views (arrows then move focus).
TvKeyOutcome tvFocusableKey(const TvKey& key, bool hasSelect, bool hasLongPress);

// The focusable wrapper of every card, tile and button: it takes keyboard
// focus (Tab and the arrows reach it), turns the select keys into `select`
// and the context-menu keys into `longPress`, and forwards the mouse: a
// click selects, a right click or a press held 500 ms gives the long press.
// Without a `select` handler there is no pointer handling and no click
// cursor. A focused item scales to 1.05 (200 ms, ease-out cubic) unless
// `defaultDecoration` is false, when its content draws focus itself from
// `focused`.
//
// In TV mode the focused item keeps its size and shows a ring 3 wide in the
// TV focus colour with `borderRadius` (fading in over 100 ms); and an item
// with a long press turns a held select key into it: "Select", "Enter",
// numpad Enter or "Space" released within 550 ms selects once on release,
// held 550 ms gives the long press and nothing on release; focus leaving
// while the key is held cancels both.
//
//   TvFocusable {
//       width: 160; height: 240
//       onSelect: model.open()
//       onLongPress: model.showActions()
//       Keys.onPressed: (event) => { … event.accepted = true }  // first look at keys
//       PosterCard { anchors.fill: parent }
//   }
//
// A `Keys.onPressed` handler that accepts an event suppresses both actions.
//
// Thread affinity: the UI thread.
class TvFocusable : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool focused READ focused NOTIFY focusedChanged)
  Q_PROPERTY(bool autofocus READ autofocus WRITE setAutofocus NOTIFY autofocusChanged)
  Q_PROPERTY(bool defaultDecoration READ defaultDecoration WRITE setDefaultDecoration NOTIFY
                 defaultDecorationChanged)
  Q_PROPERTY(bool selectable READ selectable NOTIFY selectableChanged)
  // The scale the default decoration moves to (1.05 while focused).
  Q_PROPERTY(qreal focusScale READ focusScale NOTIFY focusedChanged)
  // Corner radius of the TV focus ring.
  Q_PROPERTY(qreal borderRadius READ borderRadius WRITE setBorderRadius NOTIFY borderRadiusChanged)
  // Whether the TV forms apply (the platform's TV flag).
  Q_PROPERTY(bool tv READ tv CONSTANT)
  // Whether the TV ring shows (TV, default decoration, focused).
  Q_PROPERTY(bool ringShown READ ringShown NOTIFY focusedChanged)

 public:
  static constexpr double kFocusedScale = 1.05;
  static constexpr int kScaleMs = 200;
  static constexpr int kLongPressMs = 500;
  static constexpr int kSelectHoldMs = 550;
  static constexpr double kRingWidth = 3;
  static constexpr int kRingMs = 100;

  explicit TvFocusable(QQuickItem* parent = nullptr);
  ~TvFocusable() override;

  bool focused() const { return focused_; }
  bool autofocus() const { return autofocus_; }
  void setAutofocus(bool autofocus);
  bool defaultDecoration() const { return defaultDecoration_; }
  void setDefaultDecoration(bool on);
  // Whether a `select` handler is connected.
  bool selectable() const;
  bool hasLongPress() const;
  qreal focusScale() const { return defaultDecoration_ && focused_ && !tv_ ? kFocusedScale : 1.0; }
  qreal borderRadius() const { return borderRadius_; }
  void setBorderRadius(qreal radius);
  bool tv() const { return tv_; }
  bool ringShown() const { return tv_ && defaultDecoration_ && focused_; }
  // Whether a select key is being held for a long press (TV).
  bool holdingSelect() const { return heldKey_.has_value(); }
  // The hold timer's end: the long press of a held select key.
  void selectHoldElapsed();

 signals:
  void select();
  void longPress();
  void focusedChanged();
  void autofocusChanged();
  void defaultDecorationChanged();
  void selectableChanged();
  void borderRadiusChanged();

 protected:
  void componentComplete() override;
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void setFocused(bool focused);
  void updatePointer();
  void applyDecoration();
  void takeAutofocus();
  bool handleSelectHold(const TvKey& key);
  void cancelSelectHold();

  bool focused_ = false;
  bool autofocus_ = false;
  bool autofocusTaken_ = false;
  bool defaultDecoration_ = true;
  bool completed_ = false;
  bool pressed_ = false;
  bool longPressFired_ = false;
  bool lastSelectable_ = false;
  bool tv_ = false;
  qreal borderRadius_ = 0;
  std::optional<TvKey::Name> heldKey_;
  QTimer* holdTimer_ = nullptr;
  QTimer* selectHoldTimer_ = nullptr;
  QPropertyAnimation* scaleAnimation_ = nullptr;
  TvFocusRing* ring_ = nullptr;
};

}  // namespace ombrix
