#include "app/services/trakt_device_flow.h"

#include <chrono>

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
    : ServiceDeviceFlow(
          std::move(services), std::move(profileId), QStringLiteral("Trakt.tv"),
          AppLocalizations::instance().connectTrakt(),
          {&AppLocalizations::traktDeviceDenied, &AppLocalizations::traktDeviceExpired,
           &AppLocalizations::traktConnectFailed},
          "trakt", parent) {
  interval_ = TraktDeviceCode::kDefaultInterval;
  start();
}

QString TraktDeviceFlow::userCode() const {
  return code_ ? QString::fromStdString(code_->userCode) : QString();
}

QString TraktDeviceFlow::verificationUrl() const {
  if (!code_) return QString();
  const auto service = services_.container->read(traktServiceProvider);
  return QString::fromStdString(service->activationUrl(code_->userCode));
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
  if (!*alive || !isCurrentRequest(generation)) co_return;
  if (!profileStillCurrent()) {
    finish(false);
    co_return;
  }
  if (failed) {
    conclude(State::failed);
    co_return;
  }
  code_ = std::move(code);
  showCode(code_->interval);
  startPolling();
}

void TraktDeviceFlow::startPolling() {
  timer_ = services_.container->clock().schedule(
      std::chrono::seconds(interval_), [this] { pollDetached(); }, true);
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
  if (!isCurrentRequest(generation) || !profileStillCurrent()) co_return;
  if (error) {
    if (!isTransientPollFailure(error)) conclude(State::failed);
    co_return;
  }
  answered(result->kind);
}

void TraktDeviceFlow::pollLater(bool slowedDown) {
  // The timer repeats: only a longer interval needs a new one.
  if (slowedDown) startPolling();
}

void TraktDeviceFlow::onLifecycle(AppLifecycleState state) {
  if (state != AppLifecycleState::resumed) return;
  if (code_ && !polling_ && state_ == State::waiting) pollDetached();
}

void TraktDeviceFlow::onConnected() {
  const QString message = AppLocalizations::instance().traktConnected();
  if (services_.notify) services_.notify(message);
}

}  // namespace ombrix
