#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include "runtime/telemetry/crash_event.h"
#include "runtime/telemetry/telemetry.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {

class Clock;
namespace http {
class HttpClient;
}

// A crash-report service address: "https://<public key>@<host>[:port]/<project id>".
struct CrashDsn {
  std::string scheme;  // "https" (or "http" for a local receiver)
  std::string publicKey;
  std::string hostAndPort;
  std::string projectId;

  // None when the text is not such an address.
  static std::optional<CrashDsn> parse(std::string_view text);
  // "<scheme>://<host>/api/<project id>/envelope/".
  std::string envelopeUrl() const;
  // The "X-Sentry-Auth" header value.
  std::string authHeader(const std::string& clientName) const;
};

struct CrashReporterOptions {
  std::string dsn;
  std::string environment = "production";
  std::string release;
  double tracesSampleRate = 0;  // no performance traces are sent
  // Attaches the calling thread to every captured exception.
  bool attachThreads = true;
  // May drop an event (none) or change it.
  std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
  // May drop or change a breadcrumb before it is stored.
  std::function<std::optional<TelemetryBreadcrumb>(std::optional<TelemetryBreadcrumb>)>
      beforeBreadcrumb;
  size_t maxBreadcrumbs = 100;
};

// The crash reporter: keeps the scope (user, breadcrumbs) and sends each
// captured exception as one envelope to the service over HTTPS.
//
// Thread affinity: every Telemetry call may come from any thread; sending
// runs on the thread that created the reporter (it needs its event loop).
// Sending failures are printed once per event and dropped; nothing retries.
// The HTTP client and clock must outlive the reporter.
class CrashReporter final : public QObject, public Telemetry {
  Q_OBJECT

 public:
  // Throws std::invalid_argument when the DSN is not a service address.
  CrashReporter(CrashReporterOptions options, http::HttpClient& client, Clock& clock);
  ~CrashReporter() override;

  void breadcrumb(const std::string& category, const std::string& message,
                  const Data& data = {}) override;
  // A breadcrumb with structured data (lists, nested maps).
  void addBreadcrumb(TelemetryBreadcrumb breadcrumb);
  void captureException(const std::string& errorText, const std::string& stackTrace,
                        const std::optional<std::string>& hint = std::nullopt,
                        const Data& tags = {}, const Contexts& contexts = {}) override;
  void setUser(const std::optional<std::string>& userId) override;

  // Waits until every event captured so far was sent (or failed).
  QCoro::Task<void> flush();

  std::vector<TelemetryBreadcrumb> breadcrumbs() const;
  const CrashReporterOptions& options() const { return options_; }

 private:
  void send(CrashEvent event);
  QCoro::Task<void> deliver(std::string body);

  CrashReporterOptions options_;
  CrashDsn dsn_;
  http::HttpClient& client_;
  Clock& clock_;
  mutable std::mutex mutex_;  // guards breadcrumbs_ and user_
  std::deque<TelemetryBreadcrumb> breadcrumbs_;
  std::optional<std::string> user_;
  std::vector<QCoro::Task<void>> inFlight_;  // owner thread only
};

// Turns every line printed through Qt's message handler into a breadcrumb of
// category "console" of the installed reporter (scrubbed by its
// before-breadcrumb hook), then passes the line on to the previous handler.
void captureConsoleLines(CrashReporter* reporter);

}  // namespace ombrix
