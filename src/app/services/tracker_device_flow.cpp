#include "app/services/tracker_device_flow.h"

#include "base/async/async.h"
#include "providers/profile_cells.h"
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
    : QObject(parent),
      services_(std::move(services)),
      kind_(kind),
      profileId_(std::move(profileId)),
      service_(deviceSyncService(*services_.container, kind)),
      dialog_(new ServiceConnectionDialogModel(
          deviceSyncServiceName(kind),
          AppLocalizations::instance().connectService(deviceSyncServiceName(kind)),
          services_.dialog, this)) {
  dialog_->setRetryAction([this] { start(); });
  connect(dialog_, &ServiceConnectionDialogModel::closeRequested, this, &TrackerDeviceFlow::close);
  if (!services_.lifecycle) services_.lifecycle = &AppLifecycleTracker::instance();
  connect(services_.lifecycle, &AppLifecycleTracker::lifecycleChanged, this,
          &TrackerDeviceFlow::onLifecycle);
  subscriptions_.push_back(services_.container->listen(
      currentProfileProvider, [this](const auto&...) { onProfileChanged(); }));
  start();
}

TrackerDeviceFlow::~TrackerDeviceFlow() {
  *alive_ = false;
  disposed_ = true;
}

bool TrackerDeviceFlow::current() const {
  return !disposed_ && service_->isCurrentProfile(profileId_);
}

void TrackerDeviceFlow::show() {
  const AppLocalizations& l = AppLocalizations::instance();
  ServiceDialogContent content;
  content.loading = state_ == State::requesting;
  if (state_ == State::denied) content.errorText = l.serviceDeviceDenied();
  if (state_ == State::expired) content.errorText = l.serviceDeviceExpired();
  if (state_ == State::failed) content.errorText = l.servicesLoadError();
  if (code_) {
    content.userCode = QString::fromStdString(code_->userCode);
    content.verificationUrl = QString::fromStdString(code_->verificationUrl());
  }
  dialog_->present(content);
  emit stateChanged();
}

void TrackerDeviceFlow::start() {
  if (disposed_) return;
  timer_.reset();
  code_.reset();
  state_ = State::requesting;
  show();
  detach(requestCode(++generation_), "services");
}

QCoro::Task<void> TrackerDeviceFlow::requestCode(uint64_t generation) {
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
  if (!*alive || !current() || generation != generation_) co_return;
  if (failed) {
    conclude(State::failed);
    co_return;
  }
  code_ = std::move(code);
  interval_ = code_->interval;
  expiry_ = services_.container->clock().monotonic() + std::chrono::seconds(code_->expiresIn);
  state_ = State::waiting;
  show();
  schedule();
}

void TrackerDeviceFlow::schedule() {
  timer_.reset();
  // Away from the foreground nothing waits: the return polls at once.
  if (services_.lifecycle && services_.lifecycle->state() != AppLifecycleState::resumed) return;
  timer_ = services_.container->clock().schedule(std::chrono::seconds(interval_),
                                                 [this] { detach(poll(), "services"); });
}

QCoro::Task<void> TrackerDeviceFlow::poll() {
  if (!current() || inFlight_ || !code_ || state_ != State::waiting) co_return;
  timer_.reset();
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
  inFlight_ = false;
  if (!current() || generation != generation_) co_return;
  if (error) {
    if (isRepeatablePollFailure(error)) {
      schedule();
    } else {
      conclude(State::failed);
    }
    co_return;
  }
  switch (*kind) {
    case DeviceSyncPollKind::success:
      detach(service->syncForeground(profileId_), "services");
      finish(true);
      break;
    case DeviceSyncPollKind::pending:
      schedule();
      break;
    case DeviceSyncPollKind::slowDown:
      interval_ += 5;
      schedule();
      break;
    case DeviceSyncPollKind::denied:
      conclude(State::denied);
      break;
    case DeviceSyncPollKind::expired:
      conclude(State::expired);
      break;
    case DeviceSyncPollKind::error:
      conclude(State::failed);
      break;
  }
}

void TrackerDeviceFlow::conclude(State outcome) {
  timer_.reset();
  state_ = outcome;
  show();
}

void TrackerDeviceFlow::onLifecycle(AppLifecycleState state) {
  if (disposed_) return;
  if (state != AppLifecycleState::resumed) {
    timer_.reset();
    return;
  }
  if (code_ && state_ == State::waiting) detach(poll(), "services");
}

void TrackerDeviceFlow::onProfileChanged() {
  if (disposed_) return;
  const std::optional<std::string> id = knownProfileId(*services_.container);
  if (id && *id != profileId_) finish(false);
}

void TrackerDeviceFlow::close() { finish(false); }

void TrackerDeviceFlow::finish(bool connected) {
  if (disposed_) return;
  disposed_ = true;
  ++generation_;
  timer_.reset();
  state_ = State::closed;
  emit stateChanged();
  emit finished(connected);
}

}  // namespace ombrix
