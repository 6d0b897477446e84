/*
 * Turns a section's loaded status into one view and owns its two dialogs, the device flow and the
 * question before a disconnection. `connectAccount` creates the flow, whose `finished` signal
 * leads to `closeDeviceFlow`; `requestDisconnect` opens the question and `answerDisconnect` hands
 * a yes to the subclass.
 */
#include "app/services/service_section_model.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

ServiceSectionModel::ServiceSectionModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ServiceSectionModel::changed);
}

ServiceSectionModel::~ServiceSectionModel() { *alive_ = false; }

void ServiceSectionModel::componentComplete() {
  // A section that already has its container is not started by this call.
  if (!content() || services_.container) return;
  start();
}

ServiceSectionModel::View ServiceSectionModel::view() const {
  // Tested first, because the facts are missing both while loading and after a failure.
  if (statusFailed_) return View::failed;
  const std::optional<StatusFacts> status = statusFacts();
  if (!status) return View::loading;
  if (!status->configured) return View::unavailable;
  if (!profileId_ || profileId_->empty()) return View::hidden;
  return status->connected ? View::connected : View::notConnected;
}

QString ServiceSectionModel::statusRowText() const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (view()) {
    case View::loading:
      return l.loading();
    case View::failed:
      return l.servicesLoadError();
    case View::unavailable:
      return l.serviceUnavailable();
    default:
      return QString();
  }
}

bool ServiceSectionModel::isCurrent(const std::string& profileId) const {
  if (!services_.container) return false;
  // An unknown id compares unequal, so no profile is current while it loads.
  return knownProfileId(*services_.container) == profileId;
}

void ServiceSectionModel::connectAccount() {
  if (!services_.container || flow_ || actionRunning()) return;
  const std::optional<std::string> id = knownProfileId(*services_.container);
  if (!id) return;
  flow_ = makeDeviceFlow(*id);
  if (!flow_) return;
  // Queued, because the flow emits `finished` from inside its own `finish` and must be able to
  // return from it.
  connect(flow_.get(), &ServiceDeviceFlow::finished, this, &ServiceSectionModel::closeDeviceFlow,
          Qt::QueuedConnection);
  emit dialogChanged();
}

void ServiceSectionModel::closeDeviceFlow() {
  if (!flow_) return;
  // `flow_` is empty before the signal, so readers get null while the object still exists;
  // deletion waits for the event loop.
  std::unique_ptr<ServiceDeviceFlow> closing = std::move(flow_);
  emit dialogChanged();
  closing.release()->deleteLater();
}

void ServiceSectionModel::requestDisconnect() {
  if (!profileId_ || actionRunning() || confirming_) return;
  confirming_ = true;
  emit dialogChanged();
}

void ServiceSectionModel::answerDisconnect(bool confirmed) {
  if (!confirming_) return;
  confirming_ = false;
  emit dialogChanged();
  if (!confirmed || !profileId_ || !isCurrent(*profileId_)) return;
  disconnectConfirmed(*profileId_);
}

}  // namespace ombrix
