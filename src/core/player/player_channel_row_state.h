#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "base/async/clock.h"
#include "core/player/live_channel_entries_model.h"

namespace ombrix {

// The state of one showing of the in-player channel row: the cards' model,
// whether the cards cascade in, the one-second progress counter the cards'
// bars follow, and the scroll rules. Card slots are 152 px wide and the list
// is inset by (view width − 152) / 2 on both sides, so card i stands in the
// middle at the scroll offset i × 152. Snapping never selects: only a tap
// on a card does. By keys, Left and Right move a cursor over the cards
// (starting at the playing one), Enter or Select switches to the cursor's
// card, Escape and Back close the row. Each opening of the row starts it
// afresh (`start`: cursor, counter and ticker); closing stops the ticker.
//
// Thread affinity: the UI thread.
class PlayerChannelRowState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the player's channel overlays")
  Q_PROPERTY(ombrix::LiveChannelEntriesModel* entries READ entries CONSTANT)
  Q_PROPERTY(bool cascade READ cascade NOTIFY startedChanged)
  Q_PROPERTY(int progressTick READ progressTick NOTIFY progressTickChanged)
  Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged)
  Q_PROPERTY(double slotExtent READ slotExtent CONSTANT)
  Q_PROPERTY(double rowHeight READ rowHeight CONSTANT)

 public:
  static constexpr double kSlotExtent = 152;
  static constexpr double kRowHeight = 140;
  static constexpr Millis kProgressTick{1000};
  static constexpr Millis kCascadeStep{45};
  static constexpr Millis kCascadeMaxDelay{250};

  PlayerChannelRowState(LiveChannelEntriesModel* entries, Clock& clock,
                        std::function<void(int)> onSelect, std::function<void()> onClose,
                        QObject* parent = nullptr);

  LiveChannelEntriesModel* entries() const { return entries_; }
  bool cascade() const { return cascade_; }
  int progressTick() const { return progressTick_; }
  int cursor() const { return cursor_; }
  double slotExtent() const { return kSlotExtent; }
  double rowHeight() const { return kRowHeight; }

  // The row opens; its cards cascade in when `cascade`.
  void start(bool cascade);
  void stop() { progressTicker_.reset(); }
  bool ticking() const { return progressTicker_ != nullptr; }

  // The inset on each side of the list for a view `viewWidth` wide.
  Q_INVOKABLE double sideInset(double viewWidth) const;
  // The scroll offset that centres card `index`, within the scrollable range.
  Q_INVOKABLE double centredOffset(int index) const;
  // The card nearest the middle at scroll offset `offset`.
  Q_INVOKABLE int nearestIndex(double offset) const;
  // How long card `index` waits before it cascades in (ms).
  Q_INVOKABLE int cascadeDelay(int index) const;
  // A key press or repeat; true when the row took it.
  Q_INVOKABLE bool handleKey(int qtKey, bool isRepeat);
  // A click or tap on card `index`.
  Q_INVOKABLE void tapCard(int index);
  // A click or tap in the row that no card takes (the side space, the gaps
  // between cards): closes the row.
  Q_INVOKABLE void tapBesideCards();

 signals:
  void progressTickChanged();
  void cursorChanged();
  void startedChanged();

 private:
  LiveChannelEntriesModel* entries_;
  Clock& clock_;
  bool cascade_ = false;
  std::function<void(int)> onSelect_;
  std::function<void()> onClose_;
  int progressTick_ = 0;
  int cursor_ = 0;
  std::unique_ptr<ClockTimer> progressTicker_;
};

}  // namespace ombrix
