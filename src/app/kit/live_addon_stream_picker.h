#pragma once

#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "core/stremio/stremio_stream_picker.h"
#include "models/stremio_stream.h"

namespace ombrix {

// The stream chooser of an add-on live channel that has several streams: the
// add-on stream picker over the streams already fetched, headed by the add-on
// of the first, in a bottom sheet. `show` completes with the stream chosen,
// or none when the sheet was dismissed (Escape, a tap outside). One choice
// at a time: a second `show` dismisses the first.
//
// Thread affinity: the UI thread.
class LiveAddonStreamPicker : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Shown by the opening of a live channel")
  Q_PROPERTY(ombrix::StremioStreamPickerModel* picker READ picker CONSTANT)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

 public:
  explicit LiveAddonStreamPicker(QObject* parent = nullptr);

  QCoro::Task<std::optional<StremioStreamEntry>> show(std::vector<StremioStreamEntry> entries,
                                                      bool tvMode);
  Q_INVOKABLE void dismiss();

  StremioStreamPickerModel* picker() const { return picker_; }
  bool shown() const { return shown_; }

 signals:
  void shownChanged();
  // The sheet closed, with the index of the stream chosen (-1: dismissed).
  void closed(int index);

 private:
  void close(int index);

  StremioStreamPickerModel* picker_;  // child
  std::vector<StremioStreamEntry> entries_;
  bool shown_ = false;
};

}  // namespace ombrix
