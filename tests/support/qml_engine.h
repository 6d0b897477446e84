#pragma once

#include <QQmlApplicationEngine>
#include <QQmlEngine>

#include "app/qml_modules.h"

namespace ombrix::test {

// Engines that import the application's QML modules as the application's
// own engine does: the modules' types registered and their import path set.
class QmlEngine : public QQmlEngine {
 public:
  QmlEngine() {
    registerQmlModules();
    prepareQmlEngine(*this);
  }
};

class QmlApplicationEngine : public QQmlApplicationEngine {
 public:
  QmlApplicationEngine() {
    registerQmlModules();
    prepareQmlEngine(*this);
  }
};

}  // namespace ombrix::test
