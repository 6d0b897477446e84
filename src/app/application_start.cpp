#include "app/application_start.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPixmapCache>
#include <QQmlApplicationEngine>
#include <QStyleHints>
#include <QUrl>

#include "app/app_content.h"
#include "app/memory_pressure_handler.h"
#include "app/qml_modules.h"
#include "app/settings/debug_log_view_model.h"
#include "app/startup_gate.h"
#include "app/startup_sequence.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "base/io/sync_temp_workspace.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/mutation_queue.h"
#include "core/player/player_log_bridge.h"
#include "core/preferences/app_locale_preference.h"
#include "core/preferences/token_storage.h"
#include "core/recordings/local_recorder.h"
#include "core/recordings/recording_bridge.h"
#include "runtime/images/decoded_image_cache.h"
#include "runtime/l10n/app_locale_resolution.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/logging/debug_log_upload.h"
#include "runtime/platform/app_directories.h"
#include "runtime/platform/app_info.h"
#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/secure_storage.h"
#include "runtime/telemetry/crash_reporting.h"
#include "runtime/theme/bundled_fonts.h"

namespace ombrix {

namespace {

bool& localRecorderRequested() {
  static bool requested = false;
  return requested;
}

// The recorder of this run: the local one when asked for and ffmpeg is
// there, else none.
std::shared_ptr<RecordingBridge> runRecorder(AppDirectories& dirs,
                                             std::shared_ptr<SecureStorage> secure) {
  if (!localRecorderRequested()) return std::make_shared<RecordingBridge>();
  const QString ffmpeg = LocalRecorder::findFfmpeg();
  if (ffmpeg.isEmpty()) {
    qWarning("[recordings] --local-recorder skipped: ffmpeg is not on the PATH");
    return std::make_shared<RecordingBridge>();
  }
  auto recorder = std::make_shared<LocalRecorder>(LocalRecorderOptions{
      .dataDirectory = dirs.supportDirectory(), .ffmpeg = ffmpeg, .secrets = std::move(secure)});
  return std::make_shared<RecordingBridge>(std::move(recorder));
}

QCoro::Task<void> configurePreferences() {
  AppDirectories dirs(XdgBaseDirectories::fromProcessEnvironment());
  const std::filesystem::path support = dirs.supportDirectory();
  std::filesystem::path prefsFile = support / "preferences.json";
  auto opening = FileKeyValueStore::openAsync(prefsFile);
  std::shared_ptr<FileKeyValueStore> store = co_await opening;
  auto probing = SecureStorage::probe(support);
  std::shared_ptr<SecureStorage> secure = co_await probing;
  TokenStorage::configure({store, secure, runRecorder(dirs, secure)});
}

std::shared_ptr<BackendClient>& backendClientSlot() {
  static std::shared_ptr<BackendClient> client;
  return client;
}

// The response cache, the main backend client and the offline replay of
// queued writes, once per process.
void startBackendServices() {
  if (backendClientSlot()) return;
  AppDirectories dirs(XdgBaseDirectories::fromProcessEnvironment());
  CacheService::init(dirs.cacheDirectory() / "http-cache");
  backendClientSlot() = std::make_shared<BackendClient>();
  MutationReplayService::start(*backendClientSlot(), {});
}

bool platformIsDark() {
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace

void requestLocalRecorder(bool requested) { localRecorderRequested() = requested; }

std::shared_ptr<BackendClient> appBackendClient() { return backendClientSlot(); }

void startNativePlayerLogs() { PlayerLogBridge::instance().start(); }

void startDeferredServices() {
  startCrashReporting(buildCrashDsn(), Clock::system());
  // Workspaces of sync runs and guide refreshes whose process died (a crash,
  // a kill) hold up to hundreds of MB each: removed in the background.
  detach(SyncTempWorkspace::removeAbandonedAtStartup(Clock::system().now()), "sync_scratch");
  // Background catalogue sync scheduling: the platform task scheduler does
  // nothing on desktop Linux.
}

QCoro::Task<void> startApplication(QQmlApplicationEngine& engine, DateTime startTime) {
  // The bundled families resolve from the first frame on.
  loadBundledFonts();
  try {
    auto configuring = configurePreferences();
    co_await configuring;
  } catch (const std::exception& e) {
    // Reads below fall back to their defaults; preparation reports the rest.
    qWarning().noquote() << "[startup] preferences unavailable:" << e.what();
  }
  // The splash colour and the saved language, together.
  auto colourLoad = loadStartupSplashBackground(platformIsDark(), startTime);
  auto localeLoad = loadAppLocale();
  const QColor splashBackground = co_await colourLoad;
  const std::optional<AppLocale> locale = co_await localeLoad;

  AppLocalizations::instance().setLocale(resolveAppLocale(locale ? locale : deviceAppLocale()));

  try {
    startBackendServices();
  } catch (const std::exception& e) {
    qWarning().noquote() << "[startup] backend client unavailable:" << e.what();
  }

  DebugLogServices debugLog;
  if (auto backend = appBackendClient()) {
    debugLog.uploader = std::make_shared<HttpDebugLogUploader>(backend->http());
  }
  debugLog.version = AppInfo::version().toStdString();
  debugLog.buildNumber = AppInfo::buildNumber().toStdString();
  debugLog.reloadPersistedNativeLogs = [] {
    return PlayerLogBridge::instance().reloadPersistedLogs();
  };
  DebugLogViewModel::setDefaultServices(std::move(debugLog));

  auto gateHolder = std::make_shared<StartupGate*>(nullptr);
  // The memory-pressure observer joins only after every preparation finished.
  auto initialize = [gateHolder] {
    StartupGate* gate = *gateHolder;
    StartupPreparations preparations = desktopStartupPreparations();
    preparations.addMemoryPressureObserver = [gate] {
      auto* memory =
          new MemoryPressureHandler(AppLifecycleTracker::instance(), AppLogger::instance(), [] {
            QPixmapCache::clear();
            DecodedImageCache::shared().clear();
          });
      memory->setParent(gate);
    };
    return initializeApp(std::move(preparations));
  };
  auto* gate = new StartupGate(
      initialize, [] { startDeferredServices(); }, splashBackground, locale, &engine);
  *gateHolder = gate;
  gate->setContentBuilder(
      [startTime, locale](StartupGate&) -> QObject* { return new AppContent(startTime, locale); });
  StartupGate::setInstance(gate);
  engine.load(moduleQmlUrl(QStringLiteral("Ombrix.Main"), QStringLiteral("Main.qml")));
  gate->start();
}

}  // namespace ombrix
