#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The remote-control focus look of the recording views (QML:
// `RecordingFocusTheme`): in TV mode a focused control shows a side of
// `focusWidth` pixels in the TV focus colour; elsewhere a hairline.
//
// Thread affinity: the UI thread.
class RecordingFocusTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int focusWidth READ focusWidth CONSTANT)

 public:
  static RecordingFocusTheme* create(QQmlEngine*, QJSEngine*);
  static constexpr int kFocusWidth = 3;
  int focusWidth() const { return kFocusWidth; }
  // The border width of a chip: the TV focus side while it has focus in TV
  // mode, a hairline otherwise.
  Q_INVOKABLE static int recordingChipFocusSide(bool focused);

 private:
  explicit RecordingFocusTheme(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace ombrix
