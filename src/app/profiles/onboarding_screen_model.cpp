/*
 * Settles which view the screen shows through one routine, runSafetyNet, entered from a queued
 * first call, from a completed sign-in and from Retry. It opens the wizard directly for a fresh
 * sign-up, hands an unfinished customisation of the same account to recoverCustomization, and
 * leaves the rest to testContent. Two guards keep overlapping runs apart: running_ covers a
 * recovery, and the counter contentTest_ makes an outdated content test or its timer give up.
 * After a wait, the coroutines check a weak token before they use members.
 */
#include "app/profiles/onboarding_screen_model.h"

#include <QTimer>

#include "app/kit/app_context.h"
#include "app/profiles/profile_dialogs.h"
#include "app/profiles/profile_wizard_model.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"

namespace ombrix {

namespace {

// Read from the cached token without a request, so it is cheap enough to repeat after each wait to
// notice a change of account.
std::optional<std::string> cachedOwner() {
  return accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
}

// Whether the account's own source list is not empty; a failure is false.
QCoro::Task<bool> accountHasOwnSources(QCoro::Task<AccountScopedList<Source>> listing) {
  // Caught here so that a failed list of own sources does not spoil testContent: its other two
  // answers still count.
  try {
    const AccountScopedList<Source> sources = co_await listing;
    co_return !sources.empty();
  } catch (...) {
    co_return false;
  }
}

}  // namespace

OnboardingScreenModel::OnboardingScreenModel(QObject* parent) : ContentModel(parent) {}

OnboardingScreenModel::OnboardingScreenModel(OnboardingScreenServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

OnboardingScreenModel::~OnboardingScreenModel() { life_.reset(); }

void OnboardingScreenModel::componentComplete() {
  if (!content()) return;
  Router* router = &content()->appRouter().router();
  services_.container = &content()->container();
  services_.go = [router](const std::string& location) { router->go(location); };
  start();
}

void OnboardingScreenModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container) return;
  // A sign-in restored or completed while the screen is shown.
  authSubscription_ =
      container->listen(authProvider, [this](const AuthState* previous, const AuthState& next) {
        // Only the step from loading to authenticated counts; later updates of a signed-in state
        // do not run the net again.
        if (previous && previous->status == AuthStatus::loading &&
            next.status == AuthStatus::authenticated) {
          detach(runSafetyNet(), "onboarding");
        }
      });
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, alive] {
    // Queued, so the net does not run inside start itself.
    if (!alive.expired()) detach(runSafetyNet(), "onboarding");
  });
}

OnboardingScreenModel::View OnboardingScreenModel::view() const {
  // Tested first because becomeReady does not clear failed_: a retry that ends in the content test
  // must still show the wizard.
  if (ready_) return View::ready;
  if (failed_) return View::failed;
  return View::checking;
}

QVariantMap OnboardingScreenModel::pendingProfileMap() const {
  if (!pendingProfile_) return {};
  return QVariantMap{{"id", QString::fromStdString(pendingProfile_->id)},
                     {"name", QString::fromStdString(pendingProfile_->name)},
                     {"avatarUrl", QString::fromStdString(pendingProfile_->avatarUrl.value_or(""))},
                     {"isKids", pendingProfile_->isKids}};
}

ProfileWizardModel* OnboardingScreenModel::createWizard(QObject* page) {
  // Refused before ready_, since the options below are settled only then.
  if (!content() || !ready_) return nullptr;
  ProfileWizardOptions options;
  options.onboarding = true;
  options.preferExistingSource = hasExistingSources_;
  options.pendingProfile = pendingProfile_;
  return profileDialogsOf(content())->makeOnboardingWizard(page, std::move(options));
}

void OnboardingScreenModel::retry() { detach(runSafetyNet(), "onboarding"); }

// Callers set hasExistingSources_ beforehand, because this one signal announces it together with
// the view.
void OnboardingScreenModel::becomeReady() {
  ready_ = true;
  emit changed();
}

QCoro::Task<void> OnboardingScreenModel::runSafetyNet() {
  state::ProviderContainer* container = services_.container;
  // running_ is set only by a recovery. Content tests may overlap, and contentTest_ sorts them
  // out.
  if (alive_.expired() || !container || ready_ || running_) co_return;
  const AuthState auth = container->read(authProvider);
  // Nothing is decided yet; the listener set in start comes back here once the sign-in completes.
  if (auth.status == AuthStatus::loading) co_return;
  const std::optional<FirstSetup> setup = container->read(currentFirstSetupProvider);
  if (setup && !setup->profileId) {
    becomeReady();  // a fresh sign-up: the wizard at once, no request
    co_return;
  }
  const std::optional<PendingProfileCustomization> pending =
      StartupCache::pendingProfileCustomization();
  const std::optional<std::string> owner = cachedOwner();
  // The record must belong to the signed-in account. A token without an owner gives nullopt, which
  // equals no ownerId, so the content test runs instead.
  if (pending && auth.status == AuthStatus::authenticated && owner == pending->ownerId) {
    auto recovering =
        recoverCustomization(pending->ownerId, pending->profileId, pending->importPending);
    co_await recovering;
    co_return;
  }
  auto testing = testContent();
  co_await testing;
}

// Fetches the profiles, looks for the recorded one, then restores the setup state, the selection
// and the stored default before it opens the wizard. The strings are taken by value because they
// must last through the waits.
QCoro::Task<void> OnboardingScreenModel::recoverCustomization(std::string owner,
                                                              std::string profileId,
                                                              bool importPending) {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  running_ = true;
  failed_ = false;
  emit changed();
  // Another account may sign in during a wait; the reply then belongs to the former owner and must
  // not select a profile.
  const auto stale = [&] { return alive.expired() || cachedOwner() != owner; };
  try {
    std::shared_ptr<BackendClient> client = container->read(backendClientProvider);
    if (!client) throw StateError("No backend client");
    http::HttpRequest request = http::HttpRequest::get("/profiles");
    CacheService::noCache(request);
    request.timeouts.connect = services_.timeout;
    request.timeouts.receive = services_.timeout;
    auto requesting = client->send(std::move(request));
    const http::HttpResponse response = co_await requesting;
    if (stale()) {
      // Released even when the result is dropped, or the guard in runSafetyNet would turn away
      // later runs.
      if (!alive.expired()) running_ = false;
      co_return;
    }
    const nlohmann::json body = response.json();
    if (!body.is_object() || !body.contains("profiles") || !body["profiles"].is_array()) {
      throw FormatException("Invalid profiles response");
    }
    std::optional<Profile> found;
    for (const auto& entry : body["profiles"]) {
      Profile profile = Profile::fromJson(entry);
      // The steps below select the profile and make it the default without asking for a PIN, so a
      // locked one must not match.
      if (profile.id == profileId && !profile.hasPin && !profile.isKids) {
        found = std::move(profile);
        break;
      }
    }
    if (!found) {
      // Gone, locked or a kids profile: its customisation is not resumed.
      auto dropping = StartupCache::setPendingProfileCustomization(std::nullopt);
      co_await dropping;
      if (alive.expired()) co_return;
      running_ = false;
      emit changed();
      if (services_.go) services_.go("/profiles?manual=1");
      co_return;
    }
    const std::optional<FirstSetup> setup = container->read(currentFirstSetupProvider);
    // A setup that is already customizing is left as it stands.
    if (!setup || !setup->customizing) {
      auto beginning = container->read(firstSetupProvider.notifier())
                           .beginProfileCustomization(importPending, profileId);
      co_await beginning;
      if (stale()) {
        if (!alive.expired()) running_ = false;
        co_return;
      }
    }
    container->read(selectedProfileIdProvider.notifier()).select(profileId);
    auto storing = TokenStorage::saveDefaultProfile(profileId);
    co_await storing;
    if (stale()) {
      if (!alive.expired()) running_ = false;
      co_return;
    }
    if (importPending) {
      // Detached: the wizard opens without waiting for the import to end.
      detach(container->read(bootSyncStateProvider.notifier())
                 .startFirstImport(profileId, std::nullopt, true),
             "onboarding");
    }
    // Set before the signal, so that createWizard, called in response, already passes the profile
    // on.
    pendingProfile_ = std::move(found);
    ready_ = true;
    running_ = false;
    emit changed();
  } catch (...) {
    if (alive.expired()) co_return;
    // The pending record is not cleared here, so Retry can attempt the same recovery again.
    failed_ = true;
    running_ = false;
    emit changed();
  }
}

QCoro::Task<void> OnboardingScreenModel::testContent() {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  // Whichever of the timer and the answers comes first raises the counter and so disables the
  // other. With test 1 and the default limit, the timer at 5000 ms raises it to 2 and opens the
  // wizard; answers arriving at 6000 ms find 1 != 2 and stop.
  const uint64_t test = ++contentTest_;
  // The whole test is bounded: past the limit the wizard opens as for an
  // account without profile and source.
  QTimer::singleShot(services_.timeout, this, [this, alive, test] {
    if (alive.expired() || test != contentTest_ || ready_) return;
    ++contentTest_;
    becomeReady();
  });
  bool hasContent = false;
  bool hasProfiles = false;
  bool hasOwnSources = false;
  bool answered = false;
  try {
    container->invalidate(hasSourcesProvider);
    // All three reads begin before the first wait, so their times overlap instead of adding up
    // within the limit.
    auto content = container->read(hasSourcesProvider.future());
    auto profiles = container->read(profilesProvider.future());
    auto own = accountHasOwnSources(container->read(userSourcesProvider.future()));
    hasContent = co_await content;
    const ProfileList list = co_await profiles;
    hasProfiles = !list.empty();
    hasOwnSources = co_await own;
    // Reached only when no wait threw. Without it, a failed profile list would look like an
    // account with no profiles.
    answered = true;
  } catch (...) {
  }
  if (alive.expired() || test != contentTest_ || ready_) co_return;
  if (answered && hasProfiles) {
    // Raised before the hint is stored, so that the timer cannot open the wizard during that wait.
    ++contentTest_;
    auto storing = StartupCache::setHasSourcesHint(hasContent);
    co_await storing;
    if (alive.expired()) co_return;
    if (services_.go) services_.go(hasContent ? "/home" : "/profiles?manual=1");
    co_return;
  }
  // Without full answers the flag keeps its value and the wizard opens all the same.
  if (answered) hasExistingSources_ = hasOwnSources;
  ++contentTest_;
  becomeReady();
}

}  // namespace ombrix
