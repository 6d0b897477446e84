/*
 * Carries one device-code authorisation from the code request to its end and mirrors each state
 * into the dialog. `start` requests a code under a new generation number and `showCode` moves to
 * waiting. A poll's answer then goes through `answered` to another wait, to `conclude`, from which
 * Retry can start over, or to `finish`, which is final. `generation_` and `alive_` let work that
 * resumes late find out that its request was replaced or the object is gone.
 */
#include "app/services/service_device_flow.h"

#include "base/async/async.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

ServiceDeviceFlow::ServiceDeviceFlow(ServiceSectionServices services, std::string profileId,
                                     const QString& title, const QString& connectTitle,
                                     OutcomeTexts texts, const char* logTag, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      profileId_(std::move(profileId)),
      dialog_(new ServiceConnectionDialogModel(title, connectTitle, services_.dialog, this)),
      texts_(texts),
      logTag_(logTag) {
  dialog_->setRetryAction([this] { start(); });
  connect(dialog_, &ServiceConnectionDialogModel::closeRequested, this, &ServiceDeviceFlow::close);
  if (!services_.lifecycle) services_.lifecycle = &AppLifecycleTracker::instance();
  connect(services_.lifecycle, &AppLifecycleTracker::lifecycleChanged, this,
          [this](AppLifecycleState state) {
            // The finished flow lives on until its owner deletes it, so lifecycle signals can
            // still arrive here.
            if (!disposed_) onLifecycle(state);
          });
  subscriptions_.push_back(services_.container->listen(
      currentProfileProvider, [this](const auto&...) { onProfileChanged(); }));
}

// Coroutines hold their own copy of the `alive_` pointer and can read false from it after this
// object's memory is gone.
ServiceDeviceFlow::~ServiceDeviceFlow() {
  *alive_ = false;
  disposed_ = true;
}

QString ServiceDeviceFlow::errorText(State outcome) const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (outcome) {
    case State::denied:
      return (l.*texts_.denied)();
    case State::expired:
      return (l.*texts_.expired)();
    default:
      return (l.*texts_.failed)();
  }
}

void ServiceDeviceFlow::show() {
  ServiceDialogContent content;
  content.loading = state_ == State::requesting;
  if (state_ == State::denied || state_ == State::expired || state_ == State::failed) {
    content.errorText = errorText(state_);
  }
  // `conclude` does not forget the code, so after an expiry the content can hold the error text
  // and the code together.
  if (QString code = userCode(); !code.isEmpty()) {
    content.userCode = std::move(code);
    content.verificationUrl = verificationUrl();
  }
  dialog_->present(content);
  emit stateChanged();
}

void ServiceDeviceFlow::start() {
  if (disposed_) return;
  // The old wait and code go first, so a Retry shows the spinner without the former code.
  timer_.reset();
  forgetCode();
  state_ = State::requesting;
  show();
  // Raising the number makes earlier requests stale: after a second start it is 2, and an answer
  // carrying 1 fails `isCurrentRequest`.
  detach(requestCode(++generation_), logTag_);
}

bool ServiceDeviceFlow::isCurrentRequest(uint64_t generation) const {
  return !disposed_ && generation == generation_;
}

void ServiceDeviceFlow::showCode(int interval) {
  interval_ = interval;
  state_ = State::waiting;
  show();
}

void ServiceDeviceFlow::pollDetached() { detach(poll(), logTag_); }

void ServiceDeviceFlow::answered(DevicePollKind kind) {
  switch (kind) {
    case DevicePollKind::success:
      finish(true);
      break;
    case DevicePollKind::pending:
      pollLater(false);
      break;
    case DevicePollKind::slowDown:
      // Repeated slow-downs add up, 5 to 10 to 15, until `showCode` sets the interval of a new
      // code.
      interval_ += 5;
      pollLater(true);
      break;
    case DevicePollKind::denied:
      conclude(State::denied);
      break;
    case DevicePollKind::expired:
      conclude(State::expired);
      break;
    case DevicePollKind::error:
      conclude(State::failed);
      break;
  }
}

void ServiceDeviceFlow::conclude(State outcome) {
  timer_.reset();
  state_ = outcome;
  show();
}

bool ServiceDeviceFlow::profileStillCurrent() const {
  const std::optional<std::string> id = knownProfileId(*services_.container);
  // An unknown id counts as unchanged, so a reload of the profile does not end the flow.
  return !id || *id == profileId_;
}

void ServiceDeviceFlow::onProfileChanged() {
  if (disposed_) return;
  const std::optional<std::string> id = knownProfileId(*services_.container);
  if (id && *id != profileId_) finish(false);
}

void ServiceDeviceFlow::close() { finish(false); }

void ServiceDeviceFlow::finish(bool connected) {
  // A close, a profile change and an approval all end here; the first one wins.
  if (disposed_) return;
  disposed_ = true;
  ++generation_;
  timer_.reset();
  state_ = State::closed;
  emit stateChanged();
  if (connected) onConnected();
  emit finished(connected);
}

}  // namespace ombrix
