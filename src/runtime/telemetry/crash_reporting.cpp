/*
 * Owns the process's single crash reporter with its HTTP client, and connects both to telemetry
 * and console capture on start and disconnects them on stop.
 */
#include "runtime/telemetry/crash_reporting.h"

#include <QDebug>

#include "base/logging/log_categories.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/app_info.h"
#include "runtime/telemetry/crash_reporter.h"

#ifndef OMBRIX_CRASH_DSN
#define OMBRIX_CRASH_DSN ""
#endif

namespace ombrix {

namespace {
CrashReportingSetup& running() {
  static CrashReportingSetup setup;
  return setup;
}
}  // namespace

std::string buildCrashDsn() { return OMBRIX_CRASH_DSN; }

bool startCrashReporting(const std::string& dsn, Clock& clock) {
  // A repeated call keeps the running reporter and ignores the new address, so even an empty one
  // returns true then.
  if (dsn.empty() || running().reporter) return running().reporter != nullptr;
  try {
    CrashReporterOptions options;
    options.dsn = dsn;
    options.environment = "production";
    options.release = AppInfo::version().toStdString();
    options.tracesSampleRate = 0;
    options.attachThreads = true;
    options.beforeBreadcrumb = sanitizeConsoleBreadcrumb;
    options.beforeSend = crashNoiseFilter;
    auto client = std::make_unique<http::HttpClient>();
    auto reporter = std::make_unique<CrashReporter>(std::move(options), *client, clock);
    // Stored only once the constructor has succeeded, so a refused address leaves nothing half set
    // up. Moving the pointer does not move the client the reporter refers to.
    running().client = std::move(client);
    running().reporter = std::move(reporter);
    Telemetry::install(running().reporter.get());
    captureConsoleLines(running().reporter.get());
    return true;
  } catch (const std::exception& e) {
    qCWarning(lcTelemetry).noquote()
        << "[sentry] initialization failed:" << e.what() << "\n(no stack trace)";
    return false;
  }
}

void stopCrashReporting() {
  captureConsoleLines(nullptr);
  Telemetry::install(nullptr);
  // The reporter holds a reference to the client, so it must go first.
  running().reporter.reset();
  running().client.reset();
}

}  // namespace ombrix
