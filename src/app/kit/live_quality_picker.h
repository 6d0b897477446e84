#pragma once

#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "core/live/live_quality_picker_rows.h"
#include "core/live/live_tv_navigation.h"
#include "core/player/player_choice_rows.h"

namespace ombrix {

// The live quality picker: the copies of a live channel as the rows of an
// action menu ("Choose quality", a close button), in the picker's order,
// the saved choice checked. `show` completes with the row chosen, or none
// when the menu was dismissed (close button, Escape, a tap outside). One
// choice at a time: a second `show` dismisses the first.
//
// Thread affinity: the UI thread.
class LiveQualityPicker : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Shown by the opening of a live channel")
  Q_PROPERTY(ombrix::PlayerChoiceRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int initialRow READ initialRow NOTIFY rowsChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

 public:
  explicit LiveQualityPicker(QObject* parent = nullptr);

  QCoro::Task<std::optional<QualityVariant>> show(LiveQualityPickerRequest request);
  Q_INVOKABLE void choose(int row);
  Q_INVOKABLE void dismiss();

  PlayerChoiceRowsModel* rows() const { return rows_; }
  int initialRow() const { return shownRows_.initialRow; }
  bool shown() const { return shown_; }
  const LiveQualityPickerRows& shownRows() const { return shownRows_; }

 signals:
  void rowsChanged();
  void shownChanged();
  // The menu closed, with the row chosen (-1: dismissed).
  void closed(int row);

 private:
  void close(int row);

  PlayerChoiceRowsModel* rows_;  // child
  LiveQualityPickerRows shownRows_;
  bool shown_ = false;
};

}  // namespace ombrix
