/*
 * Keeps one first-setup record for the signed-in account and narrows it step by step for the
 * screens. The account state is reduced to a status and an owner; the notifier holds the record of
 * one owner and empties it when that owner is gone. Derived cells then show it only to its owner,
 * and the import cell only for the selected profile. An open customisation also goes to a store
 * whose failures are ignored.
 */
#include "providers/first_setup_cells.h"

#include <algorithm>
#include <cmath>

#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/auth_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

const state::NotifierProvider<FirstSetupNotifier> firstSetupProvider(
    state::ProviderOptions{}.named("firstSetupProvider"));

const state::Provider<SetupSignIn> setupSignInProvider(
    [](state::Ref& ref) {
      const AuthState auth = ref.watch(authProvider);
      SetupSignIn signIn;
      switch (auth.status) {
        case AuthStatus::loading:
          signIn.status = SetupSignInStatus::loading;
          break;
        case AuthStatus::authenticated:
          signIn.status = SetupSignInStatus::authenticated;
          break;
        case AuthStatus::unauthenticated:
          signIn.status = SetupSignInStatus::signedOut;
          break;
      }
      // Filled in whatever the status, so an owner can be present while loading or signed out;
      // readers check the status before using it. The token is consulted only when the account
      // state has no user.
      signIn.owner = auth.user ? std::optional<std::string>(auth.user->id)
                               : accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
      return signIn;
    },
    state::ProviderOptions{}.named("setupSignInProvider"));

const state::Provider<std::optional<std::string>> firstSetupSelectedProfileProvider(
    [](state::Ref& ref) { return ref.watch(selectedProfileIdProvider); },
    state::ProviderOptions{}.named("firstSetupSelectedProfileProvider"));

const state::Provider<std::optional<FirstSetup>> currentFirstSetupProvider(
    [](state::Ref& ref) -> std::optional<FirstSetup> {
      const SetupSignIn signIn = ref.watch(setupSignInProvider);
      std::optional<FirstSetup> setup = ref.watch(firstSetupProvider);
      if (!setup || signIn.status != SetupSignInStatus::authenticated) return std::nullopt;
      // A sign-in without an owner never equals the record's owner, so it hides the record too.
      if (signIn.owner != setup->ownerId) return std::nullopt;
      return setup;
    },
    state::ProviderOptions{}.named("currentFirstSetupProvider"));

const state::Provider<std::optional<FirstSetup>> firstSetupImportProvider(
    [](state::Ref& ref) -> std::optional<FirstSetup> {
      std::optional<FirstSetup> setup = ref.watch(currentFirstSetupProvider);
      const std::optional<std::string> selected = ref.watch(firstSetupSelectedProfileProvider);
      if (!setup || !setup->importPending || !setup->profileId) return std::nullopt;
      // The record's profile id is known to be set here, so having no selected profile counts as a
      // mismatch.
      if (setup->profileId != selected) return std::nullopt;
      return setup;
    },
    state::ProviderOptions{}.named("firstSetupImportProvider"));

FirstSetupNotifier::PendingStore FirstSetupNotifier::startupCacheStore() {
  return [](std::optional<PendingProfileCustomization> pending) {
    return StartupCache::setPendingProfileCustomization(std::move(pending));
  };
}

std::optional<std::string> FirstSetupNotifier::signedInOwner() {
  const SetupSignIn signIn = ref().read(setupSignInProvider);
  if (signIn.status != SetupSignInStatus::authenticated) return std::nullopt;
  return signIn.owner;
}

// Subscribes once per notifier, however often a setup starts. A record of owner A survives loading
// and a return to authenticated A, while signing out or signing in as B empties it. Only the
// record in memory goes; the stored customisation is not touched here.
void FirstSetupNotifier::watchAccount() {
  if (watching_) return;
  watching_ = true;
  accountSubscription_ =
      ref().container().listen(setupSignInProvider, [this](const SetupSignIn& s) {
        if (s.status == SetupSignInStatus::loading) return;
        const std::optional<FirstSetup>& current = state();
        if (!current) return;
        if (s.status == SetupSignInStatus::authenticated && s.owner == current->ownerId) return;
        setState(std::nullopt);
      });
}

QCoro::Task<void> FirstSetupNotifier::store(std::optional<PendingProfileCustomization> pending) {
  if (!store_) co_return;
  // Both the call and the wait are inside the try, so a store that throws at once is ignored like
  // one that fails later.
  try {
    auto storing = store_(std::move(pending));
    co_await storing;
  } catch (...) {
    // The start-up cache is a hint; the in-memory state already changed.
  }
}

void FirstSetupNotifier::begin(const std::string& ownerId) {
  watchAccount();
  setState(FirstSetup{.ownerId = ownerId});
}

void FirstSetupNotifier::completeProfile(bool addLater, bool importPending,
                                         const std::string& profileId) {
  const std::optional<std::string> owner = signedInOwner();
  if (!owner) return;
  watchAccount();
  setState(FirstSetup{.ownerId = *owner,
                      .profileId = profileId,
                      .importPending = importPending,
                      .addLater = addLater});
}

QCoro::Task<void> FirstSetupNotifier::beginProfileCustomization(bool importPending,
                                                                std::string profileId) {
  const std::optional<std::string> owner = signedInOwner();
  if (!owner) co_return;
  watchAccount();
  // Set before the store is awaited, so screens see the open customisation without waiting for it.
  setState(FirstSetup{.ownerId = *owner,
                      .profileId = profileId,
                      .importPending = importPending,
                      .customizing = true,
                      .importAfterCustomization = importPending});
  std::optional<PendingProfileCustomization> pending =
      PendingProfileCustomization{*owner, profileId, importPending};
  co_await store(std::move(pending));
}

QCoro::Task<void> FirstSetupNotifier::finishProfileCustomization() {
  const std::optional<FirstSetup> before = state();
  if (!before || !before->customizing) co_return;
  // The notifier can be destroyed during the wait below. This weak pointer expires with it and is
  // tested before any member is touched, as `mounted()` itself needs a living object.
  std::weak_ptr<bool> alive = alive_;
  std::optional<PendingProfileCustomization> none;
  co_await store(std::move(none));
  if (alive.expired() || !mounted()) co_return;
  // Read again after the wait: the owner or profile may have changed meanwhile, and then the newer
  // record stays as it is. Starting from this copy instead of `before` keeps flags that changed in
  // between, such as those `completeImport` clears.
  const std::optional<FirstSetup> now = state();
  if (!now || now->ownerId != before->ownerId || now->profileId != before->profileId) co_return;
  FirstSetup next = *now;
  next.customizing = false;
  setState(next);
}

void FirstSetupNotifier::completeImport(const FirstSetup& setup) {
  const std::optional<FirstSetup>& current = state();
  if (!current || !(*current == setup)) return;
  FirstSetup next = *current;
  next.importPending = false;
  next.addLater = false;
  next.importAfterCustomization = false;
  setState(next);
}

LibraryProgressDisplay libraryProgressDisplay(std::optional<double> progress) {
  // NaN must be caught first, as clamping leaves it NaN and rounding it has no defined result.
  // 0.426 gives the bar 0.426 and 43 percent; 1.3 gives 1 and 100.
  if (!progress || std::isnan(*progress)) return {};
  const double value = std::clamp(*progress, 0.0, 1.0);
  return {value, static_cast<int>(std::lround(value * 100))};
}

}  // namespace ombrix
