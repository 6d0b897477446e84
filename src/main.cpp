#include <cstdio>
#include <memory>

#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QWindow>

#include "app/application_start.h"
#include "app/kit/app_mark.h"
#include "app/kit/kit_style.h"
#include "app/mpris_service.h"
#include "app/playback_screen_lock.h"
#include "app/qml_modules.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "base/time/date_time.h"
#include "core/player/persistent_player_presentation.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/app_info.h"
#include "runtime/platform/application_id.h"
#include "runtime/platform/desktop_accessibility.h"
#include "runtime/platform/launch_options.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/platform/single_instance.h"
#include "runtime/platform/sleep_lock.h"
#include "runtime/platform/termination_signals.h"
#include "runtime/platform/window_activation.h"

int main(int argc, char* argv[]) {
  // The session date of the seasonal themes.
  const ombrix::DateTime startTime = ombrix::DateTime::systemNow();
  // Read once, before the start-up probe fixes the TV flag for the run, and
  // before the application object, so that `--help` and `--version` answer
  // where no display is.
  const ombrix::LaunchOptions options = ombrix::readLaunchOptions(
      ombrix::commandLineArguments(argc, argv), qEnvironmentVariable("OMBRIX_TV"));
  if (options.help || options.version) {
    std::fputs(qPrintable(options.help ? options.helpText : options.versionText), stdout);
    return 0;
  }

  // Before the application object, which may take it from the environment.
  const QString activationToken = ombrix::launcherActivationToken();
  QGuiApplication app(argc, argv);
  // No organisation: the toolkit's own folders are then those of AppDirectories
  // ("$XDG_CACHE_HOME/ombrix" and the like).
  QGuiApplication::setApplicationName(QStringLiteral("ombrix"));
  QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ombrix::kApplicationName));
  QGuiApplication::setApplicationVersion(ombrix::AppInfo::version());
  // The desktop entry "<id>.desktop": the window's icon and name on the desktop.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(ombrix::kApplicationId));
  // Drawn from the mark, so that the window has its icon where no icon theme
  // holds it (an AppImage the desktop has not integrated).
  QIcon icon;
  for (const int side : {16, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(ombrix::app_mark::image(side)));
  QGuiApplication::setWindowIcon(icon);

  // One instance per session: a later launch hands its command line to the
  // running window and leaves, before it opens the database or preferences.
  ombrix::SingleInstance instance(QDBusConnection::sessionBus(),
                                  QString::fromLatin1(ombrix::kApplicationId));
  switch (instance.claim(ombrix::commandLineArguments(argc, argv), activationToken)) {
    case ombrix::SingleInstance::Role::handedOver:
      return 0;
    case ombrix::SingleInstance::Role::unanswered:
      qCWarning(ombrix::lcStartup, "Ombrix is already running, but its window does not answer.");
      return 1;
    case ombrix::SingleInstance::Role::primary:
    case ombrix::SingleInstance::Role::alone:
      break;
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
  // The screen stays on while video plays.
  const ombrix::PlaybackScreenLock screenLock(
      ombrix::PersistentPlayerPresentation::instance(),
      std::make_shared<ombrix::ScreenSaverSleepInhibitor>());
  const auto window = [&engine]() -> QWindow* {
    const QList<QObject*> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QWindow*>(roots.front());
  };
  QObject::connect(
      &instance, &ombrix::SingleInstance::activated, &app,
      [window, tv = options.tv](const QStringList& arguments, const QString& token) {
        ombrix::AppLogger::instance().info("app", "Raised by another launch");
        // The layouts are chosen for the run: the views read the flag as they are made.
        if (!arguments.isEmpty() && ombrix::readLaunchOptions(arguments, QString()).tv != tv) {
          ombrix::AppLogger::instance().info("app",
                                             "The TV layout is chosen at start: it changes at the "
                                             "next start");
        }
        ombrix::raiseWindow(window(), token);
      });
  // The desktop's media keys and media controls.
  ombrix::MprisService mediaControls(QDBusConnection::sessionBus(),
                                     ombrix::PersistentPlayerPresentation::instance(),
                                     {.raise = [window] { ombrix::raiseWindow(window()); },
                                      .quit = [] { QCoreApplication::quit(); }});
  mediaControls.publish();
  ombrix::detach(ombrix::startApplication(engine, startTime), "startup");
  return QGuiApplication::exec();
}
