#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace ombrix {

// The staggered zoom entrance of one item of a list: over the part of the
// controlling run that starts at 0.07 × index (at most 0.35) and lasts 0.58
// of it (ending at 1.0 at the latest), the item fades in and zooms from 0.76
// through 1.04 to 1.0 (a quick start
// that settles softly, then an ease-out back from the overshoot). Under reduced motion it shows as
// it is.
//
// Thread affinity: the UI thread.
class StaggeredZoomLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The controlling run, 0 … 1.
  Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY changed)
  Q_PROPERTY(qreal opacity READ opacity NOTIFY changed)
  Q_PROPERTY(qreal scale READ scale NOTIFY changed)

 public:
  using QObject::QObject;

  qreal progress() const { return progress_; }
  void setProgress(qreal v);
  int index() const { return index_; }
  void setIndex(int v);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool v);

  qreal opacity() const { return reducedMotion_ ? 1.0 : opacityAt(progress_, index_); }
  qreal scale() const { return reducedMotion_ ? 1.0 : scaleAt(progress_, index_); }

  // The item's own progress (0 … 1) at the run's `progress`.
  static qreal localProgress(qreal progress, int index);
  static qreal opacityAt(qreal progress, int index);
  static qreal scaleAt(qreal progress, int index);

 signals:
  void changed();

 private:
  qreal progress_ = 0;
  int index_ = 0;
  bool reducedMotion_ = false;
};

}  // namespace ombrix
