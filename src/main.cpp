#include <cstdio>

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "app/application_start.h"
#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "base/async/async.h"
#include "base/time/date_time.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/desktop_accessibility.h"
#include "runtime/platform/launch_options.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/platform/termination_signals.h"

int main(int argc, char* argv[]) {
  // The session date of the seasonal themes.
  const ombrix::DateTime startTime = ombrix::DateTime::systemNow();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("ombrix"));
  QGuiApplication::setOrganizationName(QStringLiteral("ombrix"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Ombrix"));
  QGuiApplication::setDesktopFileName(QStringLiteral("ombrix"));

  // Read once, before the start-up probe fixes the TV flag for the run.
  const ombrix::LaunchOptions options =
      ombrix::readLaunchOptions(QCoreApplication::arguments(), qEnvironmentVariable("OMBRIX_TV"));
  if (options.help) {
    std::fputs(qPrintable(options.helpText), stdout);
    return 0;
  }
  ombrix::PlatformUtils::setLaunchTvFlag(options.tv);
  ombrix::requestLocalRecorder(options.localRecorder);
  // The desktop's contrast and motion settings, read once for the run.
  const ombrix::DesktopAccessibility accessibility = ombrix::readDesktopAccessibility();
  ombrix::KitStyle::instance().setHighContrast(accessibility.highContrast);
  ombrix::KitStyle::instance().setReducedMotion(accessibility.reducedMotion);
  ombrix::PlatformSettings::instance().setReducedMotion(accessibility.reducedMotion);
  // SIGTERM/SIGINT close the window through the event loop, like the close button.
  ombrix::quitOnTerminationSignals();

  ombrix::AppLogger::instance().info("app", "Ombrix starting");
  // The engine's own log lines join the application log from here on.
  ombrix::startNativePlayerLogs();

  ombrix::registerQmlModules();
  QQmlApplicationEngine engine;
  ombrix::prepareQmlEngine(engine);
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  ombrix::detach(ombrix::startApplication(engine, startTime), "startup");
  return QGuiApplication::exec();
}
