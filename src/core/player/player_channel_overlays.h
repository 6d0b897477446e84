#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/player/live_channel_entries_model.h"
#include "core/player/live_tv_channel_list_state.h"
#include "core/player/player_channel_row_state.h"
#include "core/player/player_session.h"
#include "models/quality_variant.h"

namespace ombrix {

// The live facet that reaches another channel of the zapping list besides
// the channel keys: a typed channel number (its position in the list,
// committed 900 ms after the last digit), the channel list overlay (which
// switches at once) and the channel row (which switches after the zapping
// wait, or straight to a saved or picked quality variant). Opening the list
// or the row the first time extends a list that begins a live category to
// the whole category.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerChannelOverlays : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool channelListShown READ channelListShown NOTIFY changed)
  Q_PROPERTY(bool channelRowShown READ channelRowShown NOTIFY changed)
  Q_PROPERTY(QString numberPadDigits READ numberPadDigits NOTIFY changed)
  // The overlays' own state (started afresh at each opening).
  Q_PROPERTY(ombrix::LiveTvChannelListState* channelList READ channelList CONSTANT)
  Q_PROPERTY(ombrix::PlayerChannelRowState* channelRow READ channelRow CONSTANT)

 public:
  static constexpr Millis kNumberPadCommit{900};
  static constexpr int kChannelListOptionOrder = 25;

  explicit PlayerChannelOverlays(PlayerSession& state);
  ~PlayerChannelOverlays() override;

  bool channelListShown() const { return showChannelList_; }
  bool channelRowShown() const { return showSwipeChannelRow_; }
  QString numberPadDigits() const { return QString::fromStdString(liveNumberPadDigits_); }
  LiveTvChannelListState* channelList() const { return channelList_; }
  PlayerChannelRowState* channelRow() const { return channelRow_; }
  LiveChannelEntriesModel* entries() const { return entries_; }
  bool categoryExtensionStarted() const { return liveCategoryExtensionStarted_; }
  bool channelRowOpenedOnce() const { return swipeChannelRowOpenedOnce_; }
  bool numberPadPending() const { return liveNumberPadTimer_ != nullptr; }

  // "0" … "9" for the digit keys of the main row and the keypad; none for
  // any other key.
  static std::optional<QString> digitFromKey(int qtKey);
  void handleLiveNumberPadDigit(int digit);

  Q_INVOKABLE void toggleChannelList();
  // A channel picked in the overlay: it closes and the switch starts now.
  Q_INVOKABLE void selectFromChannelList(int index);
  Q_INVOKABLE void toggleSwipeChannelRow();
  Q_INVOKABLE void closeSwipeChannelRow();
  // Back: closes the open row or list; false when neither is open.
  bool closeSwipeRowOrChannelList();
  // A card of the row tapped.
  Q_INVOKABLE void selectFromSwipeRow(int index);
  QCoro::Task<void> selectChannelFromSwipeRow(size_t index);
  void applyChannelSwitchWithVariant(size_t index, const QualityVariant& variant);
  // Runs once successfully per screen; a failure lets a later opening retry.
  QCoro::Task<void> extendLiveCategory();
  // Dispose: the typed number never commits.
  void cancelTimers() {
    liveNumberPadTimer_.reset();
    channelRow_->stop();
  }

 signals:
  void changed();

 private:
  bool open() const;
  void commitNumberPad();
  void addChannelListOption();

  PlayerSession& s_;
  bool showChannelList_ = false;
  bool liveCategoryExtensionStarted_ = false;
  bool showSwipeChannelRow_ = false;
  bool swipeChannelRowOpenedOnce_ = false;
  std::string liveNumberPadDigits_;
  std::unique_ptr<ClockTimer> liveNumberPadTimer_;
  LiveChannelEntriesModel* entries_;     // child
  LiveTvChannelListState* channelList_;  // child
  PlayerChannelRowState* channelRow_;    // child
};

}  // namespace ombrix
