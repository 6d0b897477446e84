#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

// The text family with equal-width figures, for counts and durations
// (QML: `TabularFont.family`).
class TabularFont : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString family READ family CONSTANT)

 public:
  using QObject::QObject;
  QString family() const;
};

}  // namespace ombrix
