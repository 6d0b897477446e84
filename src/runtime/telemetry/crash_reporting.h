#pragma once

#include <memory>
#include <string>

namespace ombrix {

class Clock;
class CrashReporter;
namespace http {
class HttpClient;
}

// The reporter's options as this application sets them: the DSN of the build
// ("" turns reporting off), environment "production", the application
// version as release, no performance traces, console scrubbing before each
// breadcrumb and the noise filter before each event.
struct CrashReportingSetup {
  std::unique_ptr<http::HttpClient> client;
  std::unique_ptr<CrashReporter> reporter;
};

// The DSN of this build (CMake cache variable OMBRIX_CRASH_DSN; empty: off).
std::string buildCrashDsn();

// Starts crash reporting once: installs the reporter as Telemetry::instance()
// and turns printed lines into console breadcrumbs. An empty DSN starts
// nothing; a failure prints "[sentry] initialization failed: …" and the
// application goes on without reports. Returns whether reporting runs.
bool startCrashReporting(const std::string& dsn, Clock& clock);

// Stops it (tests; the end of the process).
void stopCrashReporting();

}  // namespace ombrix
