#include "app/services/trakt_device_flow.h"

#include <chrono>

#include "base/async/async.h"
#include "providers/profile_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {
namespace {

// A poll that went nowhere (no connection, a time-out, an unclassified
// failure) is simply tried again at the next tick.
bool isTransientPollFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    switch (e.kind()) {
      case http::HttpErrorKind::connectionError:
      case http::HttpErrorKind::connectionTimeout:
      case http::HttpErrorKind::sendTimeout:
      case http::HttpErrorKind::receiveTimeout:
      case http::HttpErrorKind::unknown:
        return true;
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
}

}  // namespace

TraktDeviceFlow::TraktDeviceFlow(ServiceSectionServices services, std::string profileId,
                                 QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      profileId_(std::move(profileId)),
      dialog_(new ServiceConnectionDialogModel(QStringLiteral("Trakt.tv"),
                                               AppLocalizations::instance().connectTrakt(),
                                               services_.dialog, this)) {
  dialog_->setRetryAction([this] { startFlow(); });
  connect(dialog_, &ServiceConnectionDialogModel::closeRequested, this, &TraktDeviceFlow::close);
  AppLifecycleTracker* lifecycle =
      services_.lifecycle ? services_.lifecycle : &AppLifecycleTracker::instance();
  connect(lifecycle, &AppLifecycleTracker::lifecycleChanged, this, &TraktDeviceFlow::onLifecycle);
  subscriptions_.push_back(services_.container->listen(
      currentProfileProvider, [this](const auto&...) { onProfileChanged(); }));
  startFlow();
}

TraktDeviceFlow::~TraktDeviceFlow() {
  *alive_ = false;
  disposed_ = true;
}

void TraktDeviceFlow::show() {
  ServiceDialogContent content;
  content.loading = state_ == State::requesting;
  switch (state_) {
    case State::expired:
      content.errorText = AppLocalizations::instance().traktDeviceExpired();
      break;
    case State::denied:
      content.errorText = AppLocalizations::instance().traktDeviceDenied();
      break;
    case State::failed:
      content.errorText = AppLocalizations::instance().traktConnectFailed();
      break;
    default:
      break;
  }
  if (code_) {
    content.userCode = QString::fromStdString(code_->userCode);
    const auto service = services_.container->read(traktServiceProvider);
    content.verificationUrl = QString::fromStdString(service->activationUrl(code_->userCode));
  }
  dialog_->present(content);
  emit stateChanged();
}

void TraktDeviceFlow::startFlow() {
  if (disposed_) return;
  timer_.reset();
  code_.reset();
  state_ = State::requesting;
  show();
  detach(requestCode(++generation_), "trakt");
}

QCoro::Task<void> TraktDeviceFlow::requestCode(uint64_t generation) {
  std::shared_ptr<bool> alive = alive_;
  const auto service = services_.container->read(traktServiceProvider);
  std::optional<TraktDeviceCode> code;
  bool failed = false;
  try {
    auto requesting = service->requestDeviceCode(profileId_);
    code = co_await std::move(requesting);
  } catch (...) {
    failed = true;
  }
  if (!*alive || disposed_ || generation != generation_) co_return;
  if (!profileStillCurrent()) {
    finish(false);
    co_return;
  }
  if (failed) {
    state_ = State::failed;
    show();
    co_return;
  }
  code_ = std::move(code);
  interval_ = code_->interval;
  state_ = State::waiting;
  show();
  startPolling();
}

void TraktDeviceFlow::startPolling() {
  timer_ = services_.container->clock().schedule(
      std::chrono::seconds(interval_), [this] { detach(poll(), "trakt"); }, true);
}

QCoro::Task<void> TraktDeviceFlow::poll() {
  if (!code_ || disposed_ || polling_ || state_ != State::waiting) co_return;
  if (!profileStillCurrent()) {
    finish(false);
    co_return;
  }
  std::shared_ptr<bool> alive = alive_;
  const uint64_t generation = generation_;
  polling_ = true;
  const auto service = services_.container->read(traktServiceProvider);
  std::optional<TraktPollResult> result;
  std::exception_ptr error;
  try {
    auto polling = service->pollDevice(code_->deviceCode, profileId_);
    result = co_await std::move(polling);
  } catch (...) {
    error = std::current_exception();
  }
  if (!*alive) co_return;
  polling_ = false;
  if (disposed_ || generation != generation_ || !profileStillCurrent()) co_return;
  if (error) {
    if (!isTransientPollFailure(error)) fail(State::failed);
    co_return;
  }
  switch (result->kind) {
    case TraktPollKind::success:
      finish(true);
      break;
    case TraktPollKind::pending:
      break;
    case TraktPollKind::denied:
      fail(State::denied);
      break;
    case TraktPollKind::expired:
      fail(State::expired);
      break;
    case TraktPollKind::slowDown:
      interval_ += 5;
      startPolling();
      break;
    case TraktPollKind::error:
      fail(State::failed);
      break;
  }
}

void TraktDeviceFlow::fail(State outcome) {
  timer_.reset();
  state_ = outcome;
  show();
}

void TraktDeviceFlow::onLifecycle(AppLifecycleState state) {
  if (state != AppLifecycleState::resumed) return;
  if (code_ && !polling_ && state_ == State::waiting) detach(poll(), "trakt");
}

void TraktDeviceFlow::onProfileChanged() {
  if (disposed_) return;
  const std::optional<std::string> id = knownProfileId(*services_.container);
  if (id && *id != profileId_) finish(false);
}

bool TraktDeviceFlow::profileStillCurrent() const {
  const std::optional<std::string> id = knownProfileId(*services_.container);
  return !id || *id == profileId_;
}

void TraktDeviceFlow::close() { finish(false); }

void TraktDeviceFlow::finish(bool connected) {
  if (disposed_) return;
  disposed_ = true;
  ++generation_;
  timer_.reset();
  state_ = State::closed;
  emit stateChanged();
  if (connected) {
    const QString message = AppLocalizations::instance().traktConnected();
    if (services_.notify) services_.notify(message);
  }
  emit finished(connected);
}

}  // namespace ombrix
