#include "app/services/trakt_settings_model.h"

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/tracking_services/tracking_status_text.h"
#include "providers/profile_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
TraktSettingsModel::TraktSettingsModel(QObject* parent) : ServiceSectionModel(parent) {}

TraktSettingsModel::TraktSettingsModel(ServiceSectionServices services, QObject* parent)
    : TraktSettingsModel(parent) {
  services_ = std::move(services);
}

void TraktSettingsModel::start() {
  completeServiceSectionServices(services_, content());
  if (!services_.container || !subscriptions_.empty()) return;
  auto changed = [this](const auto&...) { refresh(); };
  subscriptions_.push_back(services_.container->listen(currentProfileProvider, changed));
  subscriptions_.push_back(services_.container->listen(traktStatusProvider, changed));
  refresh();
}

void TraktSettingsModel::refresh() {
  state::ProviderContainer& container = *services_.container;
  const std::optional<std::string> id = knownProfileId(container);
  if (id && id != profileId_) {
    // Another profile: a synchronisation of the previous one no longer locks the rows.
    profileId_ = id;
    syncing_ = false;
  }
  const state::AsyncValue<TraktStatus> status = container.read(traktStatusProvider);
  statusFailed_ = status.hasError() && (!status.isLoading() || !status.hasValue());
  status_ = statusFailed_ ? std::nullopt : status.valueOrNull();
  emit changed();
}

std::optional<ServiceSectionModel::StatusFacts> TraktSettingsModel::statusFacts() const {
  if (!status_) return std::nullopt;
  return StatusFacts{status_->configured, status_->connected};
}

QString TraktSettingsModel::connectTitle() const {
  return AppLocalizations::instance().connectService(QStringLiteral("Trakt"));
}

QString TraktSettingsModel::syncTitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return syncing_ ? l.syncing() : l.sync();
}

void TraktSettingsModel::retryStatus() {
  if (services_.container) services_.container->invalidate(traktStatusProvider);
}

std::unique_ptr<ServiceDeviceFlow> TraktSettingsModel::makeDeviceFlow(
    const std::string& profileId) {
  return std::make_unique<TraktDeviceFlow>(services_, profileId);
}

void TraktSettingsModel::runFullSync() { detach(runFullSyncAndWait(), "trakt"); }

QCoro::Task<void> TraktSettingsModel::runFullSyncAndWait() {
  if (syncing_ || !services_.container) co_return;
  syncing_ = true;
  emit changed();
  const std::optional<std::string> id = knownProfileId(*services_.container);
  if (!id) {
    syncing_ = false;
    emit changed();
    co_return;
  }
  std::shared_ptr<bool> alive = alive_;
  auto syncing = traktFullSync(*services_.container, *id);
  std::optional<TraktFullSyncOutcome> outcome = co_await std::move(syncing);
  // Another profile, or the section went: nothing is shown.
  if (!*alive || !outcome || !isCurrent(*id)) co_return;
  syncing_ = false;
  emit changed();
  services_.notify(traktFullSyncSummary(AppLocalizations::instance(), *outcome));
}

void TraktSettingsModel::setAutoSync(bool enabled) {
  if (!profileId_ || !autoSyncEnabled()) return;
  detach(mutate(*profileId_, false, enabled), "trakt");
}

void TraktSettingsModel::disconnectConfirmed(const std::string& profileId) {
  detach(mutate(profileId, true, false), "trakt");
}

QCoro::Task<void> TraktSettingsModel::mutate(std::string profileId, bool disconnecting,
                                             bool enabled) {
  std::shared_ptr<bool> alive = alive_;
  const auto service = services_.container->read(traktServiceProvider);
  bool failed = false;
  try {
    if (disconnecting) {
      auto unlinking = service->disconnect(profileId);
      co_await std::move(unlinking);
    } else {
      auto toggling = service->toggleAutoSync(enabled, profileId);
      co_await std::move(toggling);
    }
  } catch (...) {
    failed = true;
  }
  if (!*alive || !failed || !isCurrent(profileId)) co_return;
  services_.notify(AppLocalizations::instance().servicesLoadError());
}

}  // namespace ombrix
