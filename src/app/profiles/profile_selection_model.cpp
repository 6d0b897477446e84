/*
 * Turns the has-sources answer, the profile list and, at times, the installed add-ons into what
 * the profile page shows or where it goes next. decide() is the centre: the cell listeners and
 * route changes lead to it, and it recomputes the view and the list state, then emits changed().
 * Departures and the default-profile attempt are guarded by flags, because decide() runs many
 * times. The coroutines hold a weak pointer to life_ and test it after their waits, before they
 * touch members again. start() needs a container in services_, and the work that follows relies on
 * it.
 */
#include "app/profiles/profile_selection_model.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/profiles/manage_profiles_model.h"
#include "app/profiles/profile_dialogs.h"
#include "app/profiles/profile_entry.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/text/percent_encoding.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "providers/auth_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Whether an asynchronous value is settled data (not loading, not failed).
template <typename T>
bool settledData(const state::AsyncValue<T>& value) {
  return value.hasValue() && !value.hasError() && !value.isLoading();
}

// Reads the token afresh on each call, so two calls around a wait can tell that the signed-in
// account changed in between.
QCoro::Task<std::optional<std::string>> signedInOwner() {
  auto reading = TokenStorage::getAccessToken();
  const std::optional<std::string> token = co_await reading;
  co_return accountOwnerFromAccessToken(token);
}

}  // namespace

ProfileSelectionModel::ProfileSelectionModel(QObject* parent) : ContentModel(parent) {}

ProfileSelectionModel::ProfileSelectionModel(ProfileSelectionServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

// Expires alive_ before the other members are destroyed, so a coroutine resumed later sees that
// the screen is gone and stops.
ProfileSelectionModel::~ProfileSelectionModel() { life_.reset(); }

// Only the text "1" makes a visit manual; "true" does not. A missing or null argument becomes
// none, while an id that is not a number becomes 0, as toLongLong() gives.
void ProfileSelectionModel::setEntry(const QVariantMap& entry) {
  entry_ = entry;
  const QVariantMap query = entry.value(QStringLiteral("query")).toMap();
  const QVariantMap args = entry.value(QStringLiteral("args")).toMap();
  std::optional<std::string> profileId;
  if (const QVariant id = args.value(QStringLiteral("notificationProfileId"));
      id.isValid() && !id.isNull()) {
    profileId = id.toString().toStdString();
  }
  std::optional<int64_t> tmdbId;
  if (const QVariant id = args.value(QStringLiteral("notificationTmdbId"));
      id.isValid() && !id.isNull()) {
    tmdbId = id.toLongLong();
  }
  setRoute(query.value(QStringLiteral("manual")).toString() == QLatin1String("1"),
           std::move(profileId), tmdbId);
}

void ProfileSelectionModel::setRoute(bool manual, std::optional<std::string> notificationProfileId,
                                     std::optional<int64_t> notificationTmdbId) {
  manual_ = manual;
  notificationProfileId_ = std::move(notificationProfileId);
  notificationTmdbId_ = notificationTmdbId;
  emit entryChanged();
  // Before start() there may be no container to read, so the route is only stored; afterwards a
  // change of manual_ can alter the view at once.
  if (started_) decide();
}

// Fills the services from the application and starts. Without content() nothing is replaced or
// started, which leaves room for services passed to the constructor. The closures capture the
// router, container and dialogs as plain pointers and own none of them.
void ProfileSelectionModel::componentComplete() {
  if (!content()) return;
  state::ProviderContainer* container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.container = container;
  services_.go = [router](const std::string& location) { router->go(location); };
  services_.canPop = [router] { return router->canPop(); };
  services_.pop = [router] { router->pop(); };
  ProfileDialogs* dialogs = profileDialogsOf(content());
  services_.showPinDialog = [dialogs](Profile profile) {
    return dialogs->showProfilePinDialog(std::move(profile));
  };
  services_.showEditDialog = [dialogs](Profile profile) {
    return dialogs->showEditProfileDialog(std::move(profile));
  };
  services_.openProfileWizard = [dialogs] { return dialogs->showProfileWizard(); };
  services_.quit = [] { QCoreApplication::quit(); };
  services_.logout = [container] {
    detach(container->read(authProvider.notifier()).logout(), "auth");
  };
  services_.showSnackBar = [](const QString& message) { showSnackBar(message); };
  start();
}

// Works once: a second call would double the subscriptions. The closing decide() takes the first
// decision without waiting for a cell to change.
void ProfileSelectionModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container || started_) return;
  started_ = true;
  auto changed = [this](const auto&...) { decide(); };
  subscriptions_.push_back(container->listen(hasSourcesProvider, changed));
  subscriptions_.push_back(container->listen(profilesStateProvider, changed));
  decide();
}

// Called on every decide(), so both branches must bear repetition: an active subscription is kept
// as it is. The listener defers its decide() because that call may close this very subscription,
// which should not happen inside its own notification.
void ProfileSelectionModel::followAddons(bool follow) {
  if (!follow) {
    addonSubscription_.close();
    return;
  }
  if (addonSubscription_.isActive()) return;
  addonSubscription_ = services_.container->listen(
      stremioAllAddonsProvider, [this](const auto&...) { later([this] { decide(); }); });
}

// Runs fn once control is back in the event loop. The timer is bound to this object, and the weak
// pointer also covers a model that is already being torn down.
void ProfileSelectionModel::later(std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

void ProfileSelectionModel::leaveFor(const std::string& location) {
  if (services_.go) services_.go(location);
}

// Starts from the picker and moves away from it only for a reason. The order matters: the
// onboarding checks come first, so the default profile is not tried on a page that is leaving.
void ProfileSelectionModel::decide() {
  state::ProviderContainer& c = *services_.container;
  const state::AsyncValue<bool> hasSources = c.read(hasSourcesProvider);
  const state::AsyncValue<ProfileList> list = c.read(profilesStateProvider);
  View view = View::picker;

  // An answer that is not there yet is not equal to false, so a first load does not count as an
  // account without sources.
  const bool noSources = hasSources.valueOrNull() == false && !hasSources.hasError();
  followAddons(noSources && !manual_);
  // Only the first load shows the checking view; a reload that still carries the earlier answer
  // leaves the page as it is.
  if (hasSources.isLoading() && !hasSources.hasValue()) {
    view = View::checking;
  } else if (noSources && !manual_) {
    const state::AsyncValue<std::vector<StremioAddonEntry>> addons =
        c.read(stremioAllAddonsProvider);
    // One enabled add-on is enough to keep the picker. While the add-ons load the picker also
    // stays, and the followed cell brings another decide() when they arrive.
    bool enabled = false;
    if (const auto& entries = addons.valueOrNull()) {
      for (const auto& addon : *entries) enabled |= addon.isEnabled;
    }
    if (!enabled && !addons.isLoading()) {
      view = View::leaving;
      // Further changes can arrive before the deferred navigation runs; the flag keeps it from
      // being scheduled twice.
      if (!onboardingScheduled_) {
        onboardingScheduled_ = true;
        later([this] { leaveFor("/onboarding"); });
      }
    }
  }
  // An account with sources but no profiles goes on to create one, on a manual visit too. Both
  // values must be settled: an empty list kept from before a reload could otherwise send a user
  // with profiles to onboarding.
  if (view == View::picker && settledData(list) && list.valueOrNull()->empty() &&
      settledData(hasSources) && *hasSources.valueOrNull()) {
    view = View::leaving;
    if (!handOffScheduled_) {
      handOffScheduled_ = true;
      later([this] { detach(handOffToOnboarding(), "profiles"); });
    }
  }
  // The attempt is spent before the coroutine starts, since nested or later calls of decide()
  // would start it again. It is spent even if no stored default matches, so a later reload of the
  // list does not pull the user off the picker.
  if (view == View::picker && !manual_ && !autoSelectAttempted_ && list.valueOrNull()) {
    autoSelectAttempted_ = true;
    detach(tryAutoSelect(*list.valueOrNull()), "profiles");
  }

  // The list part, as the page shows it.
  ListState state = ListState::loading;
  // A refresh does not replace cards with a spinner, as the last branch still finds the earlier
  // list. A refresh after a failure that left no list matches none of the branches and stays at
  // loading.
  if (list.hasError() && !list.isRefreshing()) {
    state = ListState::error;
  } else if (list.isLoading() && !list.isRefreshing()) {
    state = ListState::loading;
  } else if (const auto& profiles = list.valueOrNull()) {
    state = profiles->empty() ? ListState::empty : ListState::cards;
  }
  // Filled only while cards are shown, so an index from the view refers to a visible card, and in
  // the other states selectProfile() finds it out of range.
  profiles_.clear();
  if (const auto& profiles = list.valueOrNull(); profiles && state == ListState::cards) {
    profiles_.assign(profiles->begin(), profiles->end());
  }
  listLoadedEmpty_ = state == ListState::empty;
  if ((state == ListState::cards || state == ListState::empty) && !entranceStarted_) {
    // The entrance starts after the frame that first shows the cards (the
    // add card alone for an empty list: it is all there is to click).
    later([this] {
      // Several decide() calls may each queue this before the first one runs; the first wins and
      // the rest do nothing.
      if (entranceStarted_) return;
      entranceStarted_ = true;
      emit changed();
    });
  }
  view_ = view;
  listState_ = state;
  emit changed();
}

// Chooses the onboarding page by the account's sources: if the last one in the list has the id s1,
// the target is "/onboarding/profile?source=s1". An empty list or a failed load falls back to
// "/onboarding". The go function is copied before the wait, so the final call does not reach into
// the model.
QCoro::Task<void> ProfileSelectionModel::handOffToOnboarding() {
  std::weak_ptr<bool> alive = alive_;
  const auto go = services_.go;
  std::string target = "/onboarding";
  try {
    auto listing = services_.container->read(userSourcesProvider.future());
    const AccountScopedList<Source> sources = co_await listing;
    if (alive.expired()) co_return;
    if (!sources.empty()) {
      // The id rides in a query: encoded, so that no character of it can
      // change what the location means.
      target = "/onboarding/profile?source=" + percentEncode(sources.back().id);
    }
  } catch (...) {
    if (alive.expired()) co_return;
  }
  if (go) go(target);
}

// Takes the list by value, because the caller's copy is gone once this waits. A failed read of the
// stored default counts as having none, and an id that is no longer in the list leaves the picker
// up.
QCoro::Task<void> ProfileSelectionModel::tryAutoSelect(std::vector<Profile> profiles) {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  std::optional<std::string> stored;
  try {
    auto reading = TokenStorage::getDefaultProfile();
    stored = co_await reading;
  } catch (...) {
  }
  if (!stored || alive.expired()) co_return;
  const auto it = std::find_if(profiles.begin(), profiles.end(),
                               [&](const Profile& p) { return p.id == *stored; });
  if (it == profiles.end()) co_return;
  container->read(selectedProfileIdProvider.notifier()).select(*stored);
  startProfileBootstrap(*container);
  // Deferred because, if nothing had to wait, this still runs inside decide(), which has yet to
  // publish its state.
  later([this] { leaveFor("/home"); });
}

// Passes a copy of the profile: decide() may rebuild profiles_ while the PIN dialog is open.
void ProfileSelectionModel::selectProfile(int index) {
  if (index < 0 || index >= static_cast<int>(profiles_.size())) return;
  detach(enterProfile(profiles_[static_cast<size_t>(index)]), "profiles");
}

// Asks for the PIN first and changes nothing unless the unlocking succeeds; only then is the
// profile selected and its bootstrap started.
QCoro::Task<void> ProfileSelectionModel::enterProfile(Profile profile) {
  std::weak_ptr<bool> alive = alive_;
  auto unlocking = unlockProfile(services_.showPinDialog, profile);
  if (!co_await unlocking || alive.expired()) co_return;
  state::ProviderContainer* container = services_.container;
  container->read(selectedProfileIdProvider.notifier()).select(profile.id);
  startProfileBootstrap(*container);
  if (alive.expired()) co_return;
  // The notification's series opens only for the profile it was meant for. With profile p2 and id
  // 42, choosing p2 leads to "/detail/series/42" and choosing p1 to "/home".
  if (notificationTmdbId_ && notificationProfileId_ == profile.id) {
    leaveFor("/detail/series/" + std::to_string(*notificationTmdbId_));
  } else {
    leaveFor("/home");
  }
}

void ProfileSelectionModel::addProfile() { detach(createProfile(), "profiles"); }

QCoro::Task<void> ProfileSelectionModel::createProfile() {
  if (!services_.openProfileWizard) co_return;
  std::weak_ptr<bool> alive = alive_;
  auto opening = services_.openProfileWizard();
  std::optional<ProfileWizardResult> answer = co_await opening;
  if (alive.expired()) co_return;
  auto handling = onWizardClosed(std::move(answer));
  co_await handling;
}

// Enters the profile the wizard made, provided the account it was made for is still signed in.
// With an id in the answer it goes through selectCreatedProfile(); without one it takes the last
// profile of a reloaded list.
QCoro::Task<void> ProfileSelectionModel::onWizardClosed(std::optional<ProfileWizardResult> answer) {
  std::weak_ptr<bool> alive = alive_;
  if (!answer || alive.expired()) co_return;
  // A coroutine lambda reaches its captures through the lambda object, so it is kept in a named
  // local of this frame. An answer without an owner passes; with an owner, being signed out does
  // not match and ends the handling.
  const auto sameAccount = [&]() -> QCoro::Task<bool> {
    if (!answer->accountOwnerId) co_return true;
    auto reading = signedInOwner();
    const std::optional<std::string> owner = co_await reading;
    co_return owner == answer->accountOwnerId;
  };
  auto checking = sameAccount();
  if (!co_await checking || alive.expired()) co_return;
  state::ProviderContainer* container = services_.container;
  const std::optional<std::string> id =
      answer->createdProfileId ? answer->createdProfileId : answer->duplicatedProfileId;
  busy_ = true;
  emit changed();
  if (id) {
    auto entering =
        selectCreatedProfile(*container, *id, std::nullopt, [alive] { return !alive.expired(); });
    co_await entering;
    if (alive.expired()) co_return;
    // Checked a second time because entering the profile waits, and the account may have changed
    // meanwhile; the page then does not navigate.
    auto again = sameAccount();
    if (!co_await again || alive.expired()) co_return;
  } else {
    // The reply held no readable profile: the newest of the reloaded list.
    container->invalidate(profilesProvider);
    // A failed reload is treated like an empty list: busy is cleared and the user stays on the
    // picker.
    std::optional<Profile> last;
    try {
      auto listing = container->read(profilesProvider.future());
      const ProfileList profiles = co_await listing;
      if (!profiles.empty()) last = profiles.back();
    } catch (...) {
    }
    if (!last || alive.expired()) {
      if (!alive.expired()) {
        busy_ = false;
        emit changed();
      }
      co_return;
    }
    container->read(selectedProfileIdProvider.notifier()).select(last->id);
    auto storing = storeDefaultUnlessLocked(last->id, last->hasPin);
    co_await storing;
    startProfileBootstrap(*container);
    if (alive.expired()) co_return;
  }
  busy_ = false;
  emit changed();
  leaveFor("/home");
}

// Uses the container without a test, so it may be called only on a model that has one.
void ProfileSelectionModel::retry() { services_.container->invalidate(profilesProvider); }

void ProfileSelectionModel::logout() {
  if (services_.logout) services_.logout();
}

// The sheet is the parent and so deletes the model. The change callback captures the container,
// not this object, and therefore does not depend on the picker.
ManageProfilesModel* ProfileSelectionModel::createManageModel(QObject* sheet) {
  ManageProfilesServices services;
  services.container = services_.container;
  services.showPinDialog = services_.showPinDialog;
  services.showEditDialog = services_.showEditDialog;
  services.showSnackBar = services_.showSnackBar;
  services.logout = services_.logout;
  state::ProviderContainer* container = services_.container;
  services.onProfilesChanged = [container] { container->invalidate(profilesProvider); };
  auto* model = new ManageProfilesModel(std::move(services), sheet);
  model->start();
  return model;
}

bool ProfileSelectionModel::back() {
  if (!services_.canPop || !services_.canPop()) return false;
  if (services_.pop) services_.pop();
  return true;
}

void ProfileSelectionModel::answerExit(bool quit) {
  if (quit && services_.quit) services_.quit();
}

// Asks to create a profile only after a list has loaded empty; while loading or after an error the
// usual question stays.
QString ProfileSelectionModel::heading() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return listLoadedEmpty_ ? l10n.createProfile() : l10n.whosWatching();
}

// Built anew on each read. A missing avatar gives an empty avatarUrl, and hasAvatar tells it from
// one that is set but empty.
QVariantList ProfileSelectionModel::profiles() const {
  QVariantList list;
  for (const Profile& p : profiles_) {
    list.append(QVariantMap{
        {"id", QString::fromStdString(p.id)},
        {"name", QString::fromStdString(p.name)},
        {"avatarUrl", QString::fromStdString(p.avatarUrl.value_or(""))},
        {"hasAvatar", p.avatarUrl.has_value()},
        {"isKids", p.isKids},
        {"hasPin", p.hasPin},
    });
  }
  return list;
}

}  // namespace ombrix
