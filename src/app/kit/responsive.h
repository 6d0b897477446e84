#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// Page measures by window width (QML: `Responsive`).
class Responsive : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static Responsive* create(QQmlEngine*, QJSEngine*) { return new Responsive(); }

  // The horizontal page padding: 48 in TV mode, else 16 + 32·p with
  // p = clamp((width − 600) / 600, 0, 1).
  Q_INVOKABLE static qreal horizontalPadding(qreal width);
  // 840 wide or more.
  Q_INVOKABLE static bool isLargeScreen(qreal width) { return width >= 840; }
  // Narrower than 600 (the seasonal header ornament's compact form).
  Q_INVOKABLE static bool isCompactScreen(qreal width) { return width < 600; }
};

}  // namespace ombrix
