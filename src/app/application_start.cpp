/*
 * Runs the application's start-up as one coroutine and supplies the services that hang on it. The
 * preference stores open first, then the splash colour and language load, then the backend client
 * is built, and last the StartupGate takes over with the root QML. A standard exception from the
 * stores or the backend is logged and the start goes on without them. Two function-local statics
 * carry state between the functions: the local-recorder request, which has to be set before
 * startApplication runs, and the process's backend client.
 */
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
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/mutation_queue.h"
#include "core/player/player_log_bridge.h"
#include "core/preferences/app_locale_preference.h"
#include "core/preferences/token_storage.h"
#include "core/recordings/local_recorder.h"
#include "core/recordings/recording_bridge.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_background_cells.h"
#include "runtime/images/decoded_image_cache.h"
#include "runtime/l10n/app_locale_resolution.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/logging/debug_log_upload.h"
#include "runtime/platform/app_directories.h"
#include "runtime/platform/app_info.h"
#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/secure_storage.h"
#include "runtime/platform/sync_temp_workspace.h"
#include "runtime/telemetry/crash_reporting.h"
#include "runtime/theme/bundled_fonts.h"

namespace ombrix {

namespace {

// Written by requestLocalRecorder and read by desktopRecorder while the preferences are
// configured. A later change does not alter a bridge that was already made.
bool& localRecorderRequested() {
  static bool requested = false;
  return requested;
}

}  // namespace

std::shared_ptr<RecordingBridge> desktopRecorder(AppDirectories& dirs,
                                                 std::shared_ptr<SecureStorage> secure) {
  // Leaving here keeps a run without the request from searching for ffmpeg and from logging the
  // warning below.
  if (!localRecorderRequested()) return std::make_shared<RecordingBridge>();
  const QString ffmpeg = LocalRecorder::findFfmpeg();
  if (ffmpeg.isEmpty()) {
    qCWarning(lcRecordings, "[recordings] --local-recorder skipped: ffmpeg is not on the PATH");
    return std::make_shared<RecordingBridge>();
  }
  // `secure` is this function's own copy of the pointer, so moving it leaves the caller's intact:
  // the recorder and TokenStorage share one SecureStorage.
  auto recorder = std::make_shared<LocalRecorder>(
      LocalRecorderOptions{.dataDirectory = dirs.supportDirectory(),
                           .videoDirectory = dirs.recordingsDirectory(),
                           .ffmpeg = ffmpeg,
                           .secrets = std::move(secure)});
  return std::make_shared<RecordingBridge>(std::move(recorder));
}

namespace {

QCoro::Task<void> configurePreferences() {
  AppDirectories dirs(XdgBaseDirectories::fromProcessEnvironment());
  const std::filesystem::path support = dirs.supportDirectory();
  std::filesystem::path prefsFile = support / "preferences.json";
  // The path and the task are locals of the coroutine frame, so both stay alive while the co_await
  // below is suspended.
  auto opening = FileKeyValueStore::openAsync(prefsFile);
  std::shared_ptr<FileKeyValueStore> store = co_await opening;
  auto probing = SecureStorage::probe(support);
  std::shared_ptr<SecureStorage> secure = co_await probing;
  // Reached only when both stores are open. An exception from either await skips this call and
  // ends in the first catch of startApplication.
  TokenStorage::configure({store, secure, desktopRecorder(dirs, secure)});
}

std::shared_ptr<BackendClient>& backendClientSlot() {
  static std::shared_ptr<BackendClient> client;
  return client;
}

// The response cache, the main backend client and the offline replay of
// queued writes, once per process.
void startBackendServices() {
  // The filled slot marks the services as started, so a second call returns before it touches the
  // cache or the replay.
  if (backendClientSlot()) return;
  AppDirectories dirs(XdgBaseDirectories::fromProcessEnvironment());
  CacheService::init(dirs.cacheDirectory() / "http-cache");
  backendClientSlot() = std::make_shared<BackendClient>();
  MutationReplayService::start(*backendClientSlot(), {});
}

bool platformIsDark() {
  const QPalette palette = QGuiApplication::palette();
  // Lightness runs from 0 to 255 and the middle divides dark from light: a window colour of
  // #202020 gives 32 and counts as dark, #f0f0f0 gives 240 and does not.
  return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace

void requestLocalRecorder(bool requested) { localRecorderRequested() = requested; }

std::shared_ptr<BackendClient> appBackendClient() { return backendClientSlot(); }

DebugLogServices appDebugLogServices(BackendClient* backend) {
  DebugLogServices services;
  if (backend) services.uploader = std::make_shared<HttpDebugLogUploader>(backend->http());
  // Captures nothing, so the suspended coroutine depends on no closure. Gate and content are
  // looked up at each call, which lets startApplication install these services before the gate
  // exists.
  services.currentProfileId = []() -> QCoro::Task<std::string> {
    StartupGate* gate = StartupGate::instance();
    // qobject_cast gives null for a null content as well as for an object of another type, so a
    // missing gate, missing content and other content all end in the same StateError.
    auto* content = gate ? qobject_cast<AppContent*>(gate->content()) : nullptr;
    if (!content) throw StateError("No profile selected");
    auto profiling = content->container().read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    co_return profile.id;
  };
  services.version = AppInfo::version().toStdString();
  services.buildNumber = AppInfo::buildNumber().toStdString();
  services.reloadPersistedNativeLogs = [] {
    return PlayerLogBridge::instance().reloadPersistedLogs();
  };
  return services;
}

void startNativePlayerLogs() { PlayerLogBridge::instance().start(); }

void startDeferredServices() {
  startCrashReporting(buildCrashDsn(), Clock::system());
  // Workspaces of sync runs and guide refreshes whose process died (a crash,
  // a kill) hold up to hundreds of MB each: removed in the background.
  detach(SyncTempWorkspace::removeAbandonedAtStartup(Clock::system().now()), "sync_scratch");
  // The background tasks' entry point and the periodic series check, handed
  // to the platform's task scheduler (which runs nothing on desktop Linux;
  // nor does the background catalogue sync's scheduling).
  registerSeriesFreshnessBackgroundTask();
}

// `engine` is held by reference across the awaits and is also handed to the gate, so the caller
// must keep it alive beyond the first suspension.
QCoro::Task<void> startApplication(QQmlApplicationEngine& engine, DateTime startTime) {
  // The bundled families resolve from the first frame on.
  loadBundledFonts();
  try {
    auto configuring = configurePreferences();
    co_await configuring;
  } catch (const std::exception& e) {
    // Reads below fall back to their defaults; preparation reports the rest.
    qCWarning(lcStartup).noquote() << "[startup] preferences unavailable:" << e.what();
  }
  // The splash colour and the saved language, together.
  auto colourLoad = loadStartupSplashBackground(platformIsDark(), startTime);
  // Called before the first co_await: folded into its own co_await below, the language load would
  // begin only after the colour had arrived.
  auto localeLoad = loadAppLocale();
  const QColor splashBackground = co_await colourLoad;
  const std::optional<AppLocale> locale = co_await localeLoad;

  // A saved language wins over the device's. The gate and the content later get the unresolved
  // `locale`, in which an empty value still means that none was saved.
  AppLocalizations::instance().setLocale(resolveAppLocale(locale ? locale : deviceAppLocale()));

  try {
    startBackendServices();
  } catch (const std::exception& e) {
    qCWarning(lcStartup).noquote() << "[startup] backend client unavailable:" << e.what();
  }

  // If the client could not be built the pointer is null and the services carry no uploader.
  // Otherwise the static slot keeps the object alive behind this raw pointer.
  DebugLogViewModel::setDefaultServices(appDebugLogServices(appBackendClient().get()));

  // The gate's constructor wants `initialize`, and `initialize` wants the gate. This shared cell
  // breaks the circle: the lambda holds the cell and reads it only when it runs, so the cell must
  // be filled before the gate starts.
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
      // The gate owns the handler from here on and deletes it with itself.
      memory->setParent(gate);
    };
    return initializeApp(std::move(preparations));
  };
  auto* gate = new StartupGate(
      initialize,
      [] {
        // The line a launcher or a package test waits for.
        AppLogger::instance().info("app", "First screen shown");
        startDeferredServices();
      },
      splashBackground, locale, &engine);
  *gateHolder = gate;
  // Start time and language are copied into the builder, so it does not depend on this coroutine's
  // frame, which ends after start().
  gate->setContentBuilder(
      [startTime, locale](StartupGate&) -> QObject* { return new AppContent(startTime, locale); });
  StartupGate::setInstance(gate);
  // Loaded after setInstance, so that code run by the QML can already find the gate.
  engine.load(moduleQmlUrl(QStringLiteral("Ombrix.Main"), QStringLiteral("Main.qml")));
  // Comes last because the cell, the content builder and the instance must all be in place by
  // then.
  gate->start();
}

}  // namespace ombrix
