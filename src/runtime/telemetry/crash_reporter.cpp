/*
 * Captures exceptions together with the current user and recent breadcrumbs, and posts each as one
 * envelope. A capture builds the event on the calling thread, passes it through the beforeSend
 * hook, serialises it and hands the body to the reporter's own thread, where a coroutine sends it.
 * The mutex covers the user and breadcrumbs, while the list of running sends needs none because it
 * stays on that one thread. Printed Qt lines can also feed the breadcrumbs through a process-wide
 * message handler.
 */
#include "runtime/telemetry/crash_reporter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <random>
#include <stdexcept>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include "base/async/clock.h"
#include "base/logging/log_categories.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

namespace {

std::string newEventId() {
  // One generator per thread, so captures on several threads need no lock here.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(32, '0');
  for (auto& c : id) c = kHex[random() & 15];
  return id;
}

bool isHex32(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::optional<CrashDsn> CrashDsn::parse(std::string_view text) {
  CrashDsn dsn;
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  dsn.scheme = std::string(text.substr(0, schemeEnd));
  if (dsn.scheme != "https" && dsn.scheme != "http") return std::nullopt;
  std::string_view rest = text.substr(schemeEnd + 3);
  const auto at = rest.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  dsn.publicKey = std::string(rest.substr(0, at));
  if (!isHex32(dsn.publicKey)) return std::nullopt;
  rest = rest.substr(at + 1);
  // Splits at the last slash: "host:9000/42" gives host:9000 and project 42. For "host/a/42" the
  // host part would be "host/a", which the slash check below refuses. A slash at position 0 means
  // an empty host.
  const auto slash = rest.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  dsn.hostAndPort = std::string(rest.substr(0, slash));
  dsn.projectId = std::string(rest.substr(slash + 1));
  if (dsn.projectId.empty() || dsn.hostAndPort.find('/') != std::string::npos) return std::nullopt;
  for (char c : dsn.projectId)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return dsn;
}

std::string CrashDsn::envelopeUrl() const {
  return scheme + "://" + hostAndPort + "/api/" + projectId + "/envelope/";
}

std::string CrashDsn::authHeader(const std::string& clientName) const {
  return "Sentry sentry_version=7, sentry_key=" + publicKey + ", sentry_client=" + clientName;
}

CrashReporter::CrashReporter(CrashReporterOptions options, http::HttpClient& client, Clock& clock)
    : options_(std::move(options)), client_(client), clock_(clock) {
  auto dsn = CrashDsn::parse(options_.dsn);
  if (!dsn) throw std::invalid_argument("Invalid crash-report address");
  dsn_ = std::move(*dsn);
}

CrashReporter::~CrashReporter() = default;

void CrashReporter::breadcrumb(const std::string& category, const std::string& message,
                               const Data& data) {
  TelemetryBreadcrumb b;
  b.category = category;
  b.message = message;
  if (!data.empty()) b.data = nlohmann::json(data);
  addBreadcrumb(std::move(b));
}

void CrashReporter::addBreadcrumb(TelemetryBreadcrumb b) {
  b.timestamp = clock_.now().toUtc();
  std::optional<TelemetryBreadcrumb> kept = std::move(b);
  // The hook runs before the lock is taken, because the mutex is not recursive and a hook that
  // calls back into the reporter would otherwise deadlock.
  if (options_.beforeBreadcrumb) kept = options_.beforeBreadcrumb(std::move(kept));
  if (!kept) return;
  std::lock_guard lock(mutex_);
  breadcrumbs_.push_back(std::move(*kept));
  while (breadcrumbs_.size() > options_.maxBreadcrumbs) breadcrumbs_.pop_front();
}

void CrashReporter::setUser(const std::optional<std::string>& userId) {
  std::lock_guard lock(mutex_);
  user_ = userId;
}

std::vector<TelemetryBreadcrumb> CrashReporter::breadcrumbs() const {
  std::lock_guard lock(mutex_);
  return {breadcrumbs_.begin(), breadcrumbs_.end()};
}

void CrashReporter::captureException(const std::string& errorText, const std::string& stackTrace,
                                     const std::optional<std::string>& hint, const Data& tags,
                                     const Contexts& contexts) {
  CrashEvent event;
  event.eventId = newEventId();
  event.timestamp = clock_.now().toUtc();
  event.environment = options_.environment;
  event.release = options_.release;
  CrashException e;
  e.type = "Exception";
  e.value = errorText;
  e.frameFiles = stackFramesFromText(stackTrace);
  if (options_.attachThreads) {
    const auto id = reinterpret_cast<uint64_t>(QThread::currentThreadId());
    e.threadId = id;
    QString name = QThread::currentThread()->objectName();
    // An unnamed thread is called "main" when it is the one the reporter lives on, whichever
    // thread that is.
    if (name.isEmpty()) name = QThread::currentThread() == thread() ? "main" : "worker";
    event.threads.push_back(
        {{"id", id}, {"name", name.toStdString()}, {"crashed", true}, {"current", true}});
  }
  event.exceptions.push_back(std::move(e));
  event.tags = tags;
  for (const auto& [name, values] : contexts) event.contexts[name] = values;
  if (hint) event.hint = {{"note", *hint}};
  {
    // Copies the scope as it is at this moment; later breadcrumbs do not change the event. The
    // lock ends before beforeSend runs.
    std::lock_guard lock(mutex_);
    event.userId = user_;
    event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
  }
  std::optional<CrashEvent> kept = std::move(event);
  if (options_.beforeSend) kept = options_.beforeSend(std::move(*kept));
  if (!kept) return;
  send(std::move(*kept));
}

void CrashReporter::send(CrashEvent event) {
  const std::string payload = event.toJson().dump();
  const nlohmann::json header = {{"event_id", event.eventId},
                                 {"sent_at", clock_.now().toUtc().toIso8601String()}};
  // The length counts the payload's bytes without the newline added after it: {"a":1} has length
  // 7. The default dump() writes no line breaks, so header, item and payload take one line each.
  const nlohmann::json item = {{"type", "event"}, {"length", payload.size()}};
  std::string body = header.dump() + "\n" + item.dump() + "\n" + payload + "\n";
  // Sending needs the event loop of the reporter's thread.
  QMetaObject::invokeMethod(
      this,
      [this, body = std::move(body)]() mutable {
        // Finished sends are removed whenever a new one starts, which keeps the list from growing
        // with every event. On the reporter's thread this runs directly; from another thread it is
        // queued.
        inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                                       [](const QCoro::Task<void>& t) { return t.isReady(); }),
                        inFlight_.end());
        inFlight_.push_back(deliver(std::move(body)));
      },
      Qt::AutoConnection);
}

QCoro::Task<void> CrashReporter::deliver(std::string body) {
  http::HttpRequest request = http::HttpRequest::post(dsn_.envelopeUrl());
  request.bytes(std::move(body), "application/x-sentry-envelope");
  request.header("X-Sentry-Auth", dsn_.authHeader("ombrix/" + options_.release));
  // Failures end here, so flush() can await the task without seeing them. With console capture on,
  // the warning itself becomes a breadcrumb, but not a new event, so a failed send does not cause
  // another one.
  try {
    auto sending = client_.send(std::move(request));
    co_await sending;
  } catch (const std::exception& e) {
    qCWarning(lcTelemetry).noquote() << "[sentry] event not sent:" << e.what();
  }
}

QCoro::Task<void> CrashReporter::flush() {
  // Events captured on other threads reach this one through the event loop.
  QCoreApplication::processEvents();
  // Awaiting lets other code run, which may add sends to inFlight_. Swapping the list out keeps
  // the loop's iterators valid, and the outer loop picks up the additions: with three pending and
  // one added meanwhile, a second round awaits that one.
  while (!inFlight_.empty()) {
    std::vector<QCoro::Task<void>> pending;
    pending.swap(inFlight_);
    for (auto& task : pending) co_await task;
  }
}

namespace {
// Atomic because lines can be printed, and so read this pointer, on any thread.
std::atomic<CrashReporter*> consoleReporter{nullptr};
QtMessageHandler previousHandler = nullptr;
thread_local bool inConsoleHandler = false;

void consoleHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // A line printed while a breadcrumb is being stored, for example by the hook, re-enters this
  // handler. The per-thread flag skips the breadcrumb then and ends the recursion; the line still
  // reaches the previous handler.
  if (!inConsoleHandler) {
    inConsoleHandler = true;
    if (CrashReporter* reporter = consoleReporter.load()) {
      TelemetryBreadcrumb b;
      b.category = "console";
      b.message = text.toStdString();
      b.level = type == QtWarningMsg                            ? "warning"
                : (type == QtCriticalMsg || type == QtFatalMsg) ? "error"
                                                                : "info";
      // Qt gives lines without a logging category the name "default", so only named categories are
      // recorded.
      if (context.category && std::string_view(context.category) != "default")
        b.data = nlohmann::json{{"logger", context.category}};
      reporter->addBreadcrumb(std::move(b));
    }
    inConsoleHandler = false;
  }
  if (previousHandler) previousHandler(type, context, text);
}
}  // namespace

void captureConsoleLines(CrashReporter* reporter) {
  consoleReporter.store(reporter);
  // The handler is installed once and stays. Installing it again would make previousHandler point
  // to consoleHandler itself, which would then call itself without end. A null reporter only stops
  // the breadcrumbs.
  static bool installed = false;
  if (!installed && reporter) {
    installed = true;
    previousHandler = qInstallMessageHandler(consoleHandler);
  }
}

}  // namespace ombrix
