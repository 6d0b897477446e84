#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "core/player/live_channel_entries_model.h"

namespace ombrix {

// The channel list overlay of the live player: a side panel over the
// zapping list whose cursor starts at the playing channel. Up and Down move
// the cursor (swallowed at the ends), Enter or Select picks the cursor's
// row once per press, Escape, Back or the guide key close the panel; other
// keys pass on. A tap on a row picks it without moving the cursor. Each
// opening of the overlay starts it afresh (`reset`).
//
// Thread affinity: the UI thread.
class LiveTvChannelListState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the player's channel overlays")
  Q_PROPERTY(ombrix::LiveChannelEntriesModel* entries READ entries CONSTANT)
  Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged)
  Q_PROPERTY(double rowHeight READ rowHeight CONSTANT)
  Q_PROPERTY(double panelWidth READ panelWidth CONSTANT)

 public:
  static constexpr double kRowHeight = 68;
  static constexpr double kPanelWidth = 410;

  LiveTvChannelListState(LiveChannelEntriesModel* entries, std::function<void(int)> onSelect,
                         std::function<void()> onClose, QObject* parent = nullptr);

  LiveChannelEntriesModel* entries() const { return entries_; }
  int cursor() const { return cursor_; }
  double rowHeight() const { return kRowHeight; }
  double panelWidth() const { return kPanelWidth; }

  // The overlay opens: the cursor goes to the playing channel.
  void reset();
  // A key press or repeat; true when the panel took it.
  Q_INVOKABLE bool handleKey(int qtKey, bool isRepeat);
  // A tap on a row.
  Q_INVOKABLE void tapRow(int row);
  // The scroll offset that shows the cursor's row whole: `offset` when it
  // shows already, else the nearest offset that does, within
  // 0 .. `maxOffset`.
  Q_INVOKABLE double cursorScrollOffset(double offset, double viewport, double maxOffset) const;

 signals:
  void cursorChanged();

 private:
  LiveChannelEntriesModel* entries_;
  std::function<void(int)> onSelect_;
  std::function<void()> onClose_;
  int cursor_ = 0;
};

}  // namespace ombrix
