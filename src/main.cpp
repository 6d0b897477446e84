#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include "core/platform/termination_signals.h"

Q_IMPORT_QML_PLUGIN(Ombrix_CorePlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("ombrix"));
  QGuiApplication::setOrganizationName(QStringLiteral("ombrix"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Ombrix"));
  QGuiApplication::setDesktopFileName(QStringLiteral("ombrix"));
  // SIGTERM/SIGINT close the window through the event loop, like the close button.
  ombrix::quitOnTerminationSignals();

  QQmlApplicationEngine engine;
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
      Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/Ombrix/App/app/Main.qml")));
  return QGuiApplication::exec();
}
