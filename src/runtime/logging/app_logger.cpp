/*
 * Redacts log lines and sends them two ways: at once to a Qt logging category, and into a bounded
 * ring whose additions are announced by a queued signal. The level methods funnel into log; native
 * lines have their own entry point but share the level test, forward and store. No lock guards the
 * ring or the category map, so calls belong on the logger's thread.
 */
#include "runtime/logging/app_logger.h"

#include <QMetaObject>

#include "base/async/clock.h"
#include "runtime/logging/log_redaction.h"

namespace ombrix {

AppLogger::AppLogger(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
  qRegisterMetaType<ombrix::LogEntry>();
}

AppLogger::~AppLogger() = default;

AppLogger& AppLogger::instance() {
  // Never deleted, so it stays usable during static destruction. As a QObject it belongs to the
  // thread that makes the first call.
  static AppLogger* logger = new AppLogger(Clock::system());
  return *logger;
}

void AppLogger::debug(const std::string& tag, const std::string& message,
                      std::optional<nlohmann::ordered_json> data) {
  log(LogLevel::debug, tag, message, std::move(data));
}
void AppLogger::info(const std::string& tag, const std::string& message,
                     std::optional<nlohmann::ordered_json> data) {
  log(LogLevel::info, tag, message, std::move(data));
}
void AppLogger::warning(const std::string& tag, const std::string& message,
                        std::optional<nlohmann::ordered_json> data) {
  log(LogLevel::warning, tag, message, std::move(data));
}
void AppLogger::error(const std::string& tag, const std::string& message,
                      std::optional<nlohmann::ordered_json> data) {
  log(LogLevel::error, tag, message, std::move(data));
}

void AppLogger::log(LogLevel level, const std::string& tag, const std::string& message,
                    std::optional<nlohmann::ordered_json> data) {
  const bool keep = level >= minLevel;
  // A line below minLevel goes on only if its category has debug output enabled, and is then
  // forwarded but not stored. Testing first spares dropped lines the redaction.
  if (!keep && !category(tag).isDebugEnabled()) return;
  LogEntry entry{clock_.now(), level, tag, redactLogText(message), std::nullopt};
  // Data other than a JSON object is dropped. It reaches the ring only, since forward writes just
  // the message.
  if (data && data->is_object()) entry.data = redactLogData(*data);
  forward(entry);
  if (keep) store(std::move(entry));
}

void AppLogger::injectNativeLog(DateTime ts, LogLevel level, const std::string& tag,
                                const std::string& message) {
  const bool keep = level >= minLevel;
  if (!keep && !category(tag).isDebugEnabled()) return;
  // Keeps the caller's time stamp, so the ring is in order of arrival and not necessarily of time.
  LogEntry entry{ts, level, tag, redactLogText(message), std::nullopt};
  forward(entry);
  if (keep) store(std::move(entry));
}

void AppLogger::store(LogEntry entry) {
  ring_.push_back(entry);
  while (ring_.size() > kCapacity) ring_.pop_front();
  // The lambda owns its copy of the entry, so a later eviction or clear cannot affect the signal.
  // With this as context, Qt discards the pending call if the logger is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, e = std::move(entry)] { emit logged(e); }, Qt::QueuedConnection);
}

void AppLogger::forward(const LogEntry& entry) {
  const QLoggingCategory& cat = category(entry.tag);
  const QString text = QString::fromStdString(entry.message);
  switch (entry.level) {
    case LogLevel::debug:
      qCDebug(cat).noquote() << text;
      break;
    case LogLevel::info:
      qCInfo(cat).noquote() << text;
      break;
    case LogLevel::warning:
      qCWarning(cat).noquote() << text;
      break;
    case LogLevel::error:
      qCCritical(cat).noquote() << text;
      break;
  }
}

const QLoggingCategory& AppLogger::category(const std::string& tag) {
  auto it = categories_.find(tag);
  if (it == categories_.end()) {
    auto name = std::make_unique<std::string>("ombrix." + tag);
    // QLoggingCategory keeps the name's pointer, not a copy, hence the heap string stored beside
    // it. QtInfoMsg leaves debug output off unless a logging rule enables it.
    auto cat = std::make_unique<QLoggingCategory>(name->c_str(), QtInfoMsg);
    it = categories_.emplace(tag, std::make_pair(std::move(name), std::move(cat))).first;
  }
  return *it->second.second;
}

std::vector<LogEntry> AppLogger::entries() const { return {ring_.begin(), ring_.end()}; }

void AppLogger::clear() { ring_.clear(); }

nlohmann::ordered_json AppLogger::exportEntries() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& e : ring_) out.push_back(e.toJson());
  return out;
}

}  // namespace ombrix
