#include "app/settings/account_actions_model.h"

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/profiles/profile_dialogs.h"
#include "app/profiles/profile_entry.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/auth_cells.h"
#include "providers/live_channel_order_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QString kidsContentRating(int64_t age) {
  if (age <= 3) return QStringLiteral("Tout public");
  if (age <= 7) return QStringLiteral("PEGI 7 et inférieur");
  if (age <= 12) return QStringLiteral("PEGI 12 et inférieur");
  if (age <= 16) return QStringLiteral("PEGI 16 et inférieur");
  return QStringLiteral("PEGI 18 et inférieur");
}

AccountActionsModel::AccountActionsModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &AccountActionsModel::changed);
}

AccountActionsModel::AccountActionsModel(AccountActionsServices services, QObject* parent)
    : AccountActionsModel(parent) {
  services_ = std::move(services);
  start();
}

AccountActionsModel::~AccountActionsModel() { *alive_ = false; }

void AccountActionsModel::componentComplete() {
  if (!content() || services_.container) return;
  AppContext* app = content();
  services_.container = &app->container();
  Router* router = &app->appRouter().router();
  services_.replace = [router](const std::string& location) { router->replace(location); };
  services_.go = [router](const std::string& location) { router->go(location); };
  services_.showProfileWizard = [app]() -> QCoro::Task<std::optional<ProfileWizardResult>> {
    ProfileDialogs* dialogs = profileDialogsOf(app);
    if (!dialogs) co_return std::nullopt;
    auto showing = dialogs->showProfileWizard();
    co_return co_await std::move(showing);
  };
  start();
}

void AccountActionsModel::start() {
  state::ProviderContainer& c = *services_.container;
  profileSubscription_ = c.listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>& value) {
        const std::optional<Profile>& profile = value.valueOrNull();
        const bool newProfile =
            profile && (!profile_ || profile_->id != profile->id || !defaultLoaded_);
        profile_ = value.hasError() && !value.isLoading() ? std::nullopt : profile;
        emit changed();
        if (newProfile && profile_) detach(readDefault(profile_->id), "settings");
      },
      true);
  syncSubscription_ = c.listen(
      profilePreferencesSyncProvider,
      [this](const state::AsyncValue<bool>& value) {
        syncValue_ = value.valueOrNull().value_or(false);
        emit changed();
      },
      true);
}

int64_t AccountActionsModel::kidsAge() const {
  return profile_ && profile_->kidsAge ? *profile_->kidsAge : 8;
}

QString AccountActionsModel::ageText() const {
  return AppLocalizations::instance().ageYears(kidsAge());
}

QString AccountActionsModel::ratingText() const { return kidsContentRating(kidsAge()); }

void AccountActionsModel::setPassword(const QString& password) {
  if (password == password_) return;
  password_ = password;
  emit changed();
}

void AccountActionsModel::manageProfiles() {
  if (services_.replace) services_.replace("/profiles?manual=1");
}

void AccountActionsModel::createProfile() {
  if (services_.showProfileWizard) detach(runWizard(), "settings");
}

QCoro::Task<void> AccountActionsModel::runWizard() {
  std::shared_ptr<bool> alive = alive_;
  auto showing = services_.showProfileWizard();
  const std::optional<ProfileWizardResult> result = co_await std::move(showing);
  if (!result || !*alive) co_return;
  state::ProviderContainer* c = services_.container;
  const std::optional<std::string> id =
      result->createdProfileId ? result->createdProfileId : result->duplicatedProfileId;
  if (id) {
    auto selecting = selectCreatedProfile(*c, *id, std::nullopt, [alive] { return *alive; });
    co_await std::move(selecting);
    if (*alive && services_.go) services_.go("/home");
  } else {
    c->invalidate(profilesProvider);
    c->invalidate(currentProfileProvider);
  }
  if (*alive) emit settled();
}

QCoro::Task<void> AccountActionsModel::readDefault(std::string profileId) {
  std::shared_ptr<bool> alive = alive_;
  auto reading = TokenStorage::getDefaultProfile();
  const std::optional<std::string> stored = co_await std::move(reading);
  if (!*alive || !profile_ || profile_->id != profileId) co_return;
  isDefault_ = stored == profileId;
  defaultLoaded_ = true;
  emit changed();
}

void AccountActionsModel::setDefault(bool on) {
  if (!profile_ || !defaultLoaded_) return;
  detach(storeDefault(profile_->id, on), "settings");
}

QCoro::Task<void> AccountActionsModel::storeDefault(std::string profileId, bool on) {
  std::shared_ptr<bool> alive = alive_;
  if (on) {
    auto saving = TokenStorage::saveDefaultProfile(profileId);
    co_await std::move(saving);
    StartupCache::setProfileId(profileId);
  } else {
    auto clearing = TokenStorage::clearDefaultProfile();
    co_await std::move(clearing);
    StartupCache::setProfileId(std::nullopt);
  }
  if (!*alive) co_return;
  isDefault_ = on;
  emit changed();
  emit settled();
}

void AccountActionsModel::toggleSync(bool on) {
  if (syncBusy_ || !profile_) return;
  if (on) {
    dialog_ = Dialog::SyncConfirm;
    emit changed();
    return;
  }
  detach(runSync(false), "settings");
}

void AccountActionsModel::answerSyncConfirm(bool yes) {
  if (dialog_ != Dialog::SyncConfirm) return;
  dialog_ = Dialog::None;
  emit changed();
  if (yes && !syncBusy_ && profile_) detach(runSync(true), "settings");
}

QCoro::Task<void> AccountActionsModel::runSync(bool on) {
  std::shared_ptr<bool> alive = alive_;
  state::ProviderContainer* c = services_.container;
  const std::string profileId = profile_->id;
  syncBusy_ = true;
  emit changed();
  try {
    ProfilePreferencesSyncNotifier& sync = c->read(profilePreferencesSyncProvider.notifier());
    std::shared_ptr<LiveChannelOrderActions> orders = c->read(liveChannelOrderActionsProvider);
    if (on) {
      auto enabling = sync.enable();
      const bool newlyEnabled = co_await std::move(enabling);
      if (newlyEnabled) {
        auto uploading = orders->uploadCurrentChannelOrders(profileId);
        co_await std::move(uploading);
      }
      c->invalidate(liveChannelOrderSyncProvider);
    } else {
      auto disabling = sync.disable();
      co_await std::move(disabling);
      auto clearing = orders->clearEnabledCache(profileId);
      co_await std::move(clearing);
    }
  } catch (const std::exception&) {
    if (*alive) {
      SnackBarHost::instance().showSnackBar(
          {AppLocalizations::instance().profilePreferencesSyncError()});
    }
  }
  if (!*alive) co_return;
  syncBusy_ = false;
  emit changed();
  emit settled();
}

void AccountActionsModel::logout() {
  detach(services_.container->read(authProvider.notifier()).logout(), "auth");
}

void AccountActionsModel::askLogoutAll() {
  dialog_ = Dialog::LogoutAll;
  emit changed();
}

void AccountActionsModel::confirmLogoutAll() {
  if (dialog_ != Dialog::LogoutAll) return;
  dialog_ = Dialog::None;
  emit changed();
  detach(services_.container->read(authProvider.notifier()).logoutAllDevices(), "auth");
}

void AccountActionsModel::askDeleteAccount() {
  password_.clear();
  deleting_ = false;
  dialog_ = Dialog::DeleteAccount;
  emit changed();
}

void AccountActionsModel::closeDialog() {
  if (dialog_ == Dialog::None) return;
  const bool syncQuestion = dialog_ == Dialog::SyncConfirm;
  dialog_ = Dialog::None;
  if (!deleting_) password_.clear();
  emit changed();
  if (syncQuestion) emit settled();
}

void AccountActionsModel::deleteAccount() {
  if (dialog_ != Dialog::DeleteAccount || deleting_ || password_.isEmpty()) return;
  detach(runDelete(password_.toStdString()), "settings");
}

QCoro::Task<void> AccountActionsModel::runDelete(std::string password) {
  std::shared_ptr<bool> alive = alive_;
  // The messenger outlives the dialog and the page.
  SnackBarHost* messenger = &SnackBarHost::instance();
  deleting_ = true;
  emit changed();
  std::optional<QString> failure;
  try {
    auto deleting = services_.container->read(authProvider.notifier()).deleteAccount(password);
    co_await std::move(deleting);
  } catch (const std::exception& e) {
    failure = humanizeError(e, AppLocalizations::instance());
  }
  if (*alive) {
    deleting_ = false;
    if (!failure) {
      dialog_ = Dialog::None;
      password_.clear();
    }
    emit changed();
  }
  messenger->showSnackBar(
      {failure ? *failure : AppLocalizations::instance().deleteAccountSuccess()});
  if (*alive) emit settled();
}

}  // namespace ombrix
