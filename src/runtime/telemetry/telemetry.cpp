/*
 * Gives callers one telemetry target for the whole process, which does nothing until a real one is
 * installed, and a recording version that keeps what it receives in memory. Callers need no null
 * check, since the lookup falls back to the silent object.
 */
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {
class NoTelemetry final : public Telemetry {
 public:
  void breadcrumb(const std::string&, const std::string&, const Data&) override {}
  void captureException(const std::string&, const std::string&, const std::optional<std::string>&,
                        const Data&, const Contexts&) override {}
};
}  // namespace

Telemetry& Telemetry::none() {
  static NoTelemetry instance;
  return instance;
}

namespace {
std::atomic<Telemetry*> installed{nullptr};
}  // namespace

Telemetry& Telemetry::instance() {
  // Acquire pairs with the release in install(): a thread that sees the pointer also sees the
  // object fully built.
  Telemetry* t = installed.load(std::memory_order_acquire);
  return t ? *t : none();
}

// Takes no ownership. The object must stay alive until another pointer, or null, is installed.
void Telemetry::install(Telemetry* telemetry) {
  installed.store(telemetry, std::memory_order_release);
}

void RecordingTelemetry::setUser(const std::optional<std::string>& userId) {
  std::lock_guard lock(mutex_);
  user_ = userId;
}

std::optional<std::string> RecordingTelemetry::user() const {
  std::lock_guard lock(mutex_);
  return user_;
}

void RecordingTelemetry::breadcrumb(const std::string& category, const std::string& message,
                                    const Data& data) {
  std::lock_guard lock(mutex_);
  breadcrumbs_.push_back({category, message, data});
}

void RecordingTelemetry::captureException(const std::string& errorText, const std::string&,
                                          const std::optional<std::string>& hint, const Data& tags,
                                          const Contexts& contexts) {
  std::lock_guard lock(mutex_);
  // The stack trace is not kept.
  exceptions_.push_back({errorText, hint, tags, contexts});
}

std::vector<RecordingTelemetry::Breadcrumb> RecordingTelemetry::breadcrumbs() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads keep
  // recording.
  return breadcrumbs_;
}

std::vector<RecordingTelemetry::CapturedException> RecordingTelemetry::exceptions() const {
  std::lock_guard lock(mutex_);
  return exceptions_;
}

}  // namespace ombrix
