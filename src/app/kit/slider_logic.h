#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

// The kit slider's rules: a discrete slider controlled from outside. Its
// thumb sits at the value's fraction of the range (clamped to the ends) and
// snaps to `divisions` + 1 marks; moving it only reports the value of the
// new mark, the thumb follows the value it is given back.
//
// Thread affinity: the UI thread.
class SliderLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY changed)
  Q_PROPERTY(qreal minimum READ minimum WRITE setMinimum NOTIFY changed)
  Q_PROPERTY(qreal maximum READ maximum WRITE setMaximum NOTIFY changed)
  // At least 1.
  Q_PROPERTY(int divisions READ divisions WRITE setDivisions NOTIFY changed)
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
  // The semantic formatter's text for the current value (empty: none).
  Q_PROPERTY(QString formattedValue READ formattedValue WRITE setFormattedValue NOTIFY changed)
  // Outputs: the thumb's fraction (0…1), the distance between marks and the
  // thumb's tooltip and announced value.
  Q_PROPERTY(qreal position READ position NOTIFY changed)
  Q_PROPERTY(qreal step READ step NOTIFY changed)
  Q_PROPERTY(QString valueText READ valueText NOTIFY changed)

 public:
  using QObject::QObject;

  qreal value() const { return value_; }
  void setValue(qreal v);
  qreal minimum() const { return minimum_; }
  void setMinimum(qreal v);
  qreal maximum() const { return maximum_; }
  void setMaximum(qreal v);
  int divisions() const { return divisions_; }
  void setDivisions(int v);
  QString label() const { return label_; }
  void setLabel(const QString& v);
  QString formattedValue() const { return formatted_; }
  void setFormattedValue(const QString& v);

  qreal position() const;
  qreal step() const { return 1.0 / divisions_; }
  QString valueText() const { return formatted_.isEmpty() ? label_ : formatted_; }

  // The value the mark nearest to `fraction` stands for.
  Q_INVOKABLE qreal valueAt(qreal fraction) const;

 signals:
  void changed();

 private:
  void touch() { emit changed(); }

  qreal value_ = 0;
  qreal minimum_ = 0;
  qreal maximum_ = 1;
  int divisions_ = 1;
  QString label_;
  QString formatted_;
};

}  // namespace ombrix
