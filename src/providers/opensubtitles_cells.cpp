/*
 * Wires the OpenSubtitles settings, storages and client into providers and keeps the account state
 * in a notifier. `build` returns the anonymous state and queues `init`, which publishes the stored
 * anonymous quota, then the stored login, and then asks the client for the user. The notifier can
 * be destroyed while a call is suspended, so its coroutines copy the shared `alive_` flag and the
 * services they need into locals, and test the flag before touching members again.
 */
#include "providers/opensubtitles_cells.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/app_directories.h"

namespace ombrix {

const state::Provider<OpenSubtitlesSettings> openSubtitlesSettingsProvider([](state::Ref&) {
  return OpenSubtitlesSettings::fromBuild();
});

const state::Provider<std::shared_ptr<OpenSubtitlesStorage>> openSubtitlesStorageProvider(
    [](state::Ref& ref) { return openSubtitlesStorageOverPreferences(ref); });

const state::Provider<std::shared_ptr<OpenSubtitlesClient>> openSubtitlesClientProvider(
    [](state::Ref& ref) { return makeOpenSubtitlesClient(ref); });

const state::Provider<std::shared_ptr<OpenSubtitlesSubStorage>> openSubtitlesSubStorageProvider(
    [](state::Ref& ref) { return openSubtitlesSubStorageInDocuments(ref); });

const state::NotifierProvider<OpenSubtitlesNotifier> openSubtitlesProvider(
    state::ProviderOptions{}.named("openSubtitlesProvider"));

std::shared_ptr<OpenSubtitlesStorage> openSubtitlesStorageOverPreferences(state::Ref& ref) {
  TokenStorage::Platform platform = TokenStorage::platform();
  // Both services are needed here, while the subtitle file storage below gets by with the
  // preference store alone.
  if (!platform.store || !platform.secure)
    throw StateError("The preference store is not configured");
  return std::make_shared<OpenSubtitlesStorage>(platform.store, platform.secure, ref.clock());
}

std::shared_ptr<OpenSubtitlesClient> makeOpenSubtitlesClient(state::Ref& ref) {
  std::shared_ptr<OpenSubtitlesStorage> storage = ref.watch(openSubtitlesStorageProvider);
  // The client holds the storage by reference: the deleter keeps it alive.
  auto* client = new OpenSubtitlesClient(ref.watch(openSubtitlesSettingsProvider), *storage,
                                         AppLogger::instance());
  std::shared_ptr<OpenSubtitlesClient> shared(client,
                                              [storage](OpenSubtitlesClient* c) { delete c; });
  // The callback's copy keeps the client, and through its deleter the storage, in existence until
  // the cell is disposed.
  ref.onDispose([shared] { shared->dispose(); });
  return shared;
}

}  // namespace ombrix

namespace ombrix {

std::shared_ptr<OpenSubtitlesSubStorage> openSubtitlesSubStorageInDocuments(state::Ref& ref) {
  TokenStorage::Platform platform = TokenStorage::platform();
  if (!platform.store) throw StateError("The preference store is not configured");
  return std::make_shared<OpenSubtitlesSubStorage>(
      platform.store, resolveSubtitlesDir(AppDirectories::system()), ref.clock());
}

OsAuthState OpenSubtitlesNotifier::build(state::Ref& ref) {
  client_ = ref.watch(openSubtitlesClientProvider);
  storage_ = ref.watch(openSubtitlesStorageProvider);
  std::shared_ptr<bool> alive = alive_;
  // The lambda captures nothing and takes its state as parameters: a coroutine's parameters are
  // copied into its frame, whereas captures would stay in the lambda object and be gone after the
  // first suspension.
  auto run = [](OpenSubtitlesNotifier* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    try {
      auto restoring = self->init();
      co_await std::move(restoring);
    } catch (const std::exception& e) {
      if (*alive) AppLogger::instance().error("os", std::string("init failed: ") + e.what());
    }
  };
  // Queued so that `init` starts after `build` has returned and the first state exists. The flag
  // is tested before `this` is used, as the notifier may be destroyed before the event is
  // delivered.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, alive, run] {
        if (*alive) detach(run(this, alive), "os");
      },
      Qt::QueuedConnection);
  return OsAuthState{};
}

QCoro::Task<void> OpenSubtitlesNotifier::init() {
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<OpenSubtitlesStorage> storage = storage_;
  const OsAnonQuota quota = co_await storage->getAnonQuota();
  // The flag comes first in this test, because `mounted()` is a member call and needs a living
  // object.
  if (!*alive || !mounted()) co_return;
  OsAuthState restored;
  restored.anonRemaining = quota.remaining;
  restored.anonAllowed = quota.allowed;
  restored.anonResetTime = quota.resetTime;
  setState(restored);
  const std::optional<std::string> token = co_await storage->getJwt();
  const std::optional<std::string> username = co_await storage->getUsername();
  // Without a stored token the anonymous state published above stands and no user is requested.
  if (!*alive || !mounted() || !token) co_return;
  // Starts from the present state, not from `restored`, so that changes made during the two reads
  // are kept.
  OsAuthState connected = state();
  connected.isLoggedIn = true;
  connected.username = username;
  setState(connected);
  co_await refreshQuota();
}

QCoro::Task<void> OpenSubtitlesNotifier::refreshQuota() {
  if (!mounted() || !state().isLoggedIn) co_return;
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<OpenSubtitlesClient> client = client_;
  try {
    const std::optional<OsUser> user = co_await client->fetchUser();
    // A reply without a user leaves the last known one in place.
    if (!*alive || !mounted() || !user) co_return;
    OsAuthState next = state();
    next.user = user;
    setState(next);
  } catch (const std::exception& e) {
    if (*alive)
      AppLogger::instance().warning("os", std::string("quota refresh failed: ") + e.what());
  }
}

QCoro::Task<void> OpenSubtitlesNotifier::login(std::string username, std::string password) {
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<OpenSubtitlesClient> client = client_;
  // The name is passed as a copy because it is stored in the state below; the password is moved,
  // as it is not needed again. A failed sign-in throws out of the await before any state is
  // changed.
  auto signingIn = client->login(username, std::move(password));
  const OsUser user = co_await std::move(signingIn);
  if (!*alive || !mounted()) co_return;
  OsAuthState next = state();
  next.isLoggedIn = true;
  next.username = username;
  next.user = user;
  setState(next);
}

QCoro::Task<void> OpenSubtitlesNotifier::logout() {
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<OpenSubtitlesClient> client = client_;
  std::shared_ptr<OpenSubtitlesStorage> storage = storage_;
  co_await client->logout();
  const OsAnonQuota quota = co_await storage->getAnonQuota();
  if (!*alive || !mounted()) co_return;
  // A fresh state drops the login flag, name and user together; only the anonymous quota is
  // carried over, read again from the storage. If the client's logout throws, the published state
  // stays as it was.
  OsAuthState next;
  next.anonRemaining = quota.remaining;
  next.anonAllowed = quota.allowed;
  next.anonResetTime = quota.resetTime;
  setState(next);
}

QCoro::Task<void> OpenSubtitlesNotifier::onDownloadCompleted(int64_t remaining,
                                                             std::optional<DateTime> resetTime) {
  if (!mounted()) co_return;
  const OsAuthState now = state();
  // A download is booked on one of two quotas: the anonymous one, which is also saved to the
  // storage, or the signed-in user's, which is changed in the state only.
  if (!now.isLoggedIn) {
    std::shared_ptr<bool> alive = alive_;
    std::shared_ptr<OpenSubtitlesStorage> storage = storage_;
    auto saving = storage->saveAnonQuota(now.anonAllowed, remaining, resetTime);
    co_await std::move(saving);
    if (!*alive || !mounted()) co_return;
    setState(state().copyWith(remaining, resetTime));
    co_return;
  }
  // Signed in, but the user has not been fetched yet: there is no quota to update, so the download
  // is not booked here.
  if (!now.user) co_return;
  OsAuthState next = now;
  next.user = now.user->copyWith(remaining, resetTime);
  setState(next);
}

}  // namespace ombrix
