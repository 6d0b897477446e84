/*
 * Runs the SIMKL and Seenr authorisation, with one poll at a time. `requestCode` stores the code
 * and its expiry, `schedule` arms the wait, the timer runs `poll`, and a pending answer leads back
 * to `schedule`. After each wait on the service a coroutine checks that the flow still exists,
 * then that its profile and generation still count, before it acts on the answer.
 */
#include "app/services/tracker_device_flow.h"

#include "base/async/async.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {
namespace {

// A poll worth repeating at the same interval: no reply at all, or a server
// error (500 and above).
bool isRepeatablePollFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    // A cancelled request ends the polling although it has no response either. Otherwise a missing
    // response or a 503 is repeated, while a 404 is not.
    if (e.kind() == http::HttpErrorKind::cancelled) return false;
    return !e.response() || e.response()->status >= 500;
  } catch (...) {
    return false;
  }
}

}  // namespace

QString deviceSyncServiceName(DeviceSyncServiceKind kind) {
  return kind == DeviceSyncServiceKind::simkl ? QStringLiteral("SIMKL") : QStringLiteral("Seenr");
}

std::shared_ptr<DeviceSyncService> deviceSyncService(state::ProviderContainer& container,
                                                     DeviceSyncServiceKind kind) {
  return kind == DeviceSyncServiceKind::simkl ? container.read(simklServiceProvider)
                                              : container.read(seenrServiceProvider);
}

TrackerDeviceFlow::TrackerDeviceFlow(ServiceSectionServices services, DeviceSyncServiceKind kind,
                                     std::string profileId, QObject* parent)
    : ServiceDeviceFlow(
          std::move(services), std::move(profileId), deviceSyncServiceName(kind),
          AppLocalizations::instance().connectService(deviceSyncServiceName(kind)),
          {&AppLocalizations::serviceDeviceDenied, &AppLocalizations::serviceDeviceExpired,
           &AppLocalizations::servicesLoadError},
          "services", parent),
      service_(deviceSyncService(*services_.container, kind)) {
  interval_ = DeviceSyncDeviceCode::kDefaultInterval;
  // Runs here and not in the base constructor, where the virtual `forgetCode` and `requestCode`
  // would not yet reach this class.
  start();
}

// Unlike the base version this asks the service itself, and it is false once the flow has
// finished.
bool TrackerDeviceFlow::profileStillCurrent() const {
  return !disposed_ && service_->isCurrentProfile(profileId_);
}

QString TrackerDeviceFlow::userCode() const {
  return code_ ? QString::fromStdString(code_->userCode) : QString();
}

QString TrackerDeviceFlow::verificationUrl() const {
  return code_ ? QString::fromStdString(code_->verificationUrl()) : QString();
}

QCoro::Task<void> TrackerDeviceFlow::requestCode(uint64_t generation) {
  // These copies live in the coroutine and outlast the flow if it is deleted during the wait.
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<DeviceSyncService> service = service_;
  std::optional<DeviceSyncDeviceCode> code;
  bool failed = false;
  try {
    auto requesting = service->requestDeviceCode(profileId_);
    code = co_await std::move(requesting);
  } catch (...) {
    failed = true;
  }
  // `*alive` has to come first, since the other two checks read members of an object that may be
  // gone.
  if (!*alive || !profileStillCurrent() || !isCurrentRequest(generation)) co_return;
  if (failed) {
    conclude(State::failed);
    co_return;
  }
  code_ = std::move(code);
  // The lifetime counts from the arrival of the answer, on a clock that changes of the system time
  // do not move.
  expiry_ = services_.container->clock().monotonic() + std::chrono::seconds(code_->expiresIn);
  showCode(code_->interval);
  // Comes after `showCode`, which sets the `interval_` and the waiting state that the wait and its
  // poll rely on.
  schedule();
}

void TrackerDeviceFlow::schedule() {
  timer_.reset();
  // Away from the foreground nothing waits: the return polls at once.
  if (services_.lifecycle->state() != AppLifecycleState::resumed) return;
  timer_ = services_.container->clock().schedule(std::chrono::seconds(interval_),
                                                 [this] { pollDetached(); });
}

QCoro::Task<void> TrackerDeviceFlow::poll() {
  // `inFlight_` keeps a return to the foreground from starting a second poll beside a running one.
  if (!profileStillCurrent() || inFlight_ || !code_ || state_ != State::waiting) co_return;
  timer_.reset();
  // Expiry is noticed only when a poll begins, so the dialog can show it up to one interval late,
  // or later after time in the background.
  if (services_.container->clock().monotonic() > expiry_) {
    conclude(State::expired);
    co_return;
  }
  inFlight_ = true;
  const uint64_t generation = generation_;
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<DeviceSyncService> service = service_;
  std::optional<DeviceSyncPollKind> kind;
  std::exception_ptr error;
  try {
    auto polling = service->pollDevice(profileId_, code_->authSessionId);
    kind = co_await std::move(polling);
  } catch (...) {
    error = std::current_exception();
  }
  if (!*alive) co_return;
  // Cleared before the checks for a stale answer; otherwise a poll of a replaced code would block
  // the polls of the next one.
  inFlight_ = false;
  if (!profileStillCurrent() || !isCurrentRequest(generation)) co_return;
  if (error) {
    if (isRepeatablePollFailure(error)) {
      schedule();
    } else {
      conclude(State::failed);
    }
    co_return;
  }
  answered(*kind);
}

// The argument is not needed, as `answered` has already lengthened `interval_`.
void TrackerDeviceFlow::pollLater(bool) { schedule(); }

// Detached, so `finished(true)` does not wait for the synchronisation.
void TrackerDeviceFlow::onConnected() { detach(service_->syncForeground(profileId_), "services"); }

void TrackerDeviceFlow::onLifecycle(AppLifecycleState state) {
  if (state != AppLifecycleState::resumed) {
    timer_.reset();
    return;
  }
  // A poll still running makes the new one return at once.
  if (code_ && state_ == State::waiting) pollDetached();
}

}  // namespace ombrix
