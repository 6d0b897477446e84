#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace ombrix {

// The height of a sheet the user drags by its handle, as a fraction of the
// window's height: it starts at `initial`, follows the drag between
// `minimum` and `maximum` without snapping, and asks to close once a drag
// has carried it down to its minimum.
//
// Thread affinity: the UI thread.
class DraggableSheetExtent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal initial READ initial WRITE setInitial NOTIFY changed)
  Q_PROPERTY(qreal minimum READ minimum WRITE setMinimum NOTIFY changed)
  Q_PROPERTY(qreal maximum READ maximum WRITE setMaximum NOTIFY changed)
  Q_PROPERTY(qreal fraction READ fraction NOTIFY changed)

 public:
  using QObject::QObject;

  qreal initial() const { return initial_; }
  void setInitial(qreal v);
  qreal minimum() const { return minimum_; }
  void setMinimum(qreal v);
  qreal maximum() const { return maximum_; }
  void setMaximum(qreal v);
  qreal fraction() const { return fraction_; }

  // Back to the initial height (each opening).
  Q_INVOKABLE void restart();
  // The handle moved by `dy` pixels (down is positive) in a window
  // `available` pixels high.
  Q_INVOKABLE void dragBy(qreal dy, qreal available);

 signals:
  void changed();
  // A drag reached the minimum height: the sheet closes.
  void dismissRequested();

 private:
  qreal initial_ = 0.6;
  qreal minimum_ = 0.4;
  qreal maximum_ = 0.9;
  qreal fraction_ = 0.6;
};

}  // namespace ombrix
