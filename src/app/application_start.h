#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"

class QQmlApplicationEngine;

namespace ombrix {

// The start-up order after the toolkit is bound and "Ombrix starting" was
// logged: the preference store, then the splash colour and the saved
// language together, then the start-up gate as the root view with the
// preparations behind the splash; after the first content frame the
// deferred services (crash reporting) start.
// Asks for the local recorder (`--local-recorder`) before the start.
void requestLocalRecorder(bool requested);

QCoro::Task<void> startApplication(QQmlApplicationEngine& engine, DateTime startTime);

class AppDirectories;
class BackendClient;
class RecordingBridge;
class SecureStorage;

// The recorder of a run over the application's folders: the local recorder
// (asked for by `requestLocalRecorder`, with ffmpeg on the PATH; its jobs
// file in the settings folder, its videos in the recordings folder), else a
// bridge over no recorder.
std::shared_ptr<RecordingBridge> desktopRecorder(AppDirectories& dirs,
                                                 std::shared_ptr<SecureStorage> secure);

struct DebugLogServices;

// The debug-log screen's services of this run: uploads through `backend`
// (none: an upload fails; it must outlive the services), for the current
// profile of the content that the installed start-up gate shows (StateError
// "No profile selected" before there is one), with the engine's kept lines
// reloaded first.
DebugLogServices appDebugLogServices(BackendClient* backend);

// The application's main backend client (one per process, built at start-up
// after the preferences); null before.
std::shared_ptr<BackendClient> appBackendClient();

// Starts feeding the playback engine's own log lines into the application
// log, redacted like every other line (PlayerLogBridge over the engine's log
// channel). Called once by main, right after "Ombrix starting".
void startNativePlayerLogs();

// Work that starts once the first frame with the content is on screen.
void startDeferredServices();

}  // namespace ombrix
