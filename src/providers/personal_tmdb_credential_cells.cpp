/*
 * Keeps one credential in step between the device's store and the backend, and publishes the
 * agreed value as the notifier's state. A build reads the device's copy and its marker, asks the
 * backend, and then adopts, forgets or uploads depending on which side has a value. A save or
 * removal first waits for that build, then changes the backend, then the device, and the state
 * last. The marker records that device and backend agreed, which is how a removal made elsewhere
 * is told from a copy that was never uploaded. Storage errors are absorbed in small helpers, so
 * the callers deal with network failures only.
 */
#include "providers/personal_tmdb_credential_cells.h"

#include <nlohmann/json.hpp>

#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

const state::Provider<PersonalTmdbHosts> personalTmdbHostsProvider(
    [](state::Ref&) { return PersonalTmdbHosts{}; },
    state::ProviderOptions{}.named("personalTmdbHostsProvider"));

const state::Provider<std::shared_ptr<const PersonalTmdbCredentialStore>>
    personalTmdbCredentialStorageProvider(
        [](state::Ref&) -> std::shared_ptr<const PersonalTmdbCredentialStore> {
          return makePersonalTmdbCredentialStorage();
        },
        state::ProviderOptions{}.named("personalTmdbCredentialStorageProvider"));

const state::Provider<std::shared_ptr<PersonalTmdbCredentialValidator>>
    personalTmdbCredentialValidatorProvider(
        [](state::Ref& ref) {
          // Watching the hosts gives a new validator whenever they change.
          return makeTmdbCredentialValidator(ref.watch(personalTmdbHostsProvider));
        },
        state::ProviderOptions{}.named("personalTmdbCredentialValidatorProvider"));

const state::AsyncNotifierProvider<PersonalTmdbCredentialNotifier> personalTmdbCredentialProvider(
    state::ProviderOptions{}.named("personalTmdbCredentialProvider"));

namespace {

constexpr const char* kMirrorPath = "/users/me/tmdb-api-key";

// The mirror's requests: never cached; 404 and 405 (a backend without the
// resource) are answers, not failures.
http::HttpRequest mirrorRequest(std::string method, nlohmann::json body = nullptr) {
  http::HttpRequest request;
  request.method = std::move(method);
  request.url = kMirrorPath;
  if (!body.is_null()) request.body = std::move(body);
  // Lets 404 and 405 come back as ordinary responses, while a status such as 500 is left to the
  // client as a failure. Callers must still test `succeeded`, which is false for both.
  request.validateStatus = [](int status) {
    return (status >= 200 && status < 300) || status == 404 || status == 405;
  };
  CacheService::noCache(request);
  return request;
}

bool succeeded(const http::HttpResponse& response) {
  return response.status >= 200 && response.status < 300;
}

}  // namespace

std::shared_ptr<const PersonalTmdbCredentialStore> makePersonalTmdbCredentialStorage() {
  return std::make_shared<PersonalTmdbCredentialStorage>(TokenStorage::platform().secure);
}

QCoro::Task<std::optional<std::string>> PersonalTmdbCredentialNotifier::build(state::Ref& ref) {
  store_ = ref.read(personalTmdbCredentialStorageProvider);
  // The coroutine works on its own reference, so a later build that assigns `store_` does not
  // change the store under it.
  const Store store = store_;
  const std::shared_ptr<BackendClient> backend = ref.read(backendClientProvider);
  // Signed out (or between two accounts) the backend cannot answer for the
  // account: the device's copy as it is, until the next account is in.
  const bool signedIn = ref.watch(authProvider.select(
      [](const AuthState& s) { return s.status == AuthStatus::authenticated; }));
  auto readingLocal = _readLocal(store);
  const std::optional<std::string> local = co_await std::move(readingLocal);
  if (!signedIn) co_return local;
  // Read before the request, because the branches below need to know whether the two sides agreed
  // before this build.
  auto readingMarker = _hasServerCopy(store);
  const bool inStep = co_await std::move(readingMarker);
  try {
    auto asking = backend->send(mirrorRequest("GET"));
    const http::HttpResponse response = co_await std::move(asking);
    // Used as a jump to the catch below: a 404 says that the backend has no such resource, not
    // that the credential was removed, so the device's copy must survive.
    if (!succeeded(response)) throw PersonalTmdbCredentialException();
    const nlohmann::json body = response.json();
    const auto remote = body.is_object() ? body.find("credential") : body.end();
    // A missing key, a value that is not a string and an empty string all count as no backend
    // copy.
    if (remote != body.end() && remote->is_string() &&
        !remote->get_ref<const std::string&>().empty()) {
      const std::string credential = remote->get<std::string>();
      auto writing = _writeLocal(store, credential);
      co_await std::move(writing);
      auto marking = _markServerCopy(store);
      co_await std::move(marking);
      co_return credential;
    }
    // With a device copy "abc" and the marker set, the backend once had it and has lost it, so it
    // is deleted here. With "abc" and no marker it falls through to the upload.
    if (!local || inStep) {
      auto deleting = _deleteLocal(store);
      co_await std::move(deleting);
      // Clearing drops both device entries, so the marker has to be set after it, not before.
      auto marking = _markServerCopy(store);
      co_await std::move(marking);
      co_return std::nullopt;
    }
    auto uploading = backend->send(mirrorRequest("PUT", {{"credential", *local}}));
    const http::HttpResponse uploaded = co_await std::move(uploading);
    // A refused upload leaves the marker unset, so the next build tries to upload again instead of
    // taking the copy for one removed elsewhere.
    if (!succeeded(uploaded)) throw PersonalTmdbCredentialException();
    auto marking = _markServerCopy(store);
    co_await std::move(marking);
    co_return local;
  } catch (...) {
    // Offline or refused: the device's copy as it is; the next build
    // reconciles again.
    co_return local;
  }
}

// Runs in a fixed order: wait for the build, validate with TMDB, send to the backend, write the
// device, publish. Each network step can throw before anything local is touched.
QCoro::Task<void> PersonalTmdbCredentialNotifier::setCredential(std::string text) {
  // Copied into the coroutine frame so that it can still be read after the notifier, and its
  // member, are gone.
  const std::shared_ptr<bool> alive = alive_;
  const state::ContainerHandle handle = state::ContainerHandle::of(ref().container());
  try {
    // Without this wait a build still running could finish after the save and put the older value
    // back.
    auto loading = handle.get().read(personalTmdbCredentialProvider.future());
    co_await std::move(loading);
  } catch (...) {
    // The build yields the device's copy on every failure: nothing to wait for.
  }
  // The wait may have outlasted the notifier; `store_` and the container are used only past this
  // point.
  if (!*alive || !mounted()) throw PersonalTmdbCredentialException();
  const std::string credential = normalizePersonalTmdbCredential(text);
  if (credential.empty()) {
    auto removing = _deleteCredential(alive);
    co_await std::move(removing);
    co_return;
  }
  const Store store = store_;
  // Validator and backend are fetched before the next suspension, so the rest of the save needs
  // neither the notifier nor the container until the state is set.
  const std::shared_ptr<PersonalTmdbCredentialValidator> validator =
      handle.get().read(personalTmdbCredentialValidatorProvider);
  const std::shared_ptr<BackendClient> backend = handle.get().read(backendClientProvider);
  try {
    auto validating = validator->validate(credential);
    co_await std::move(validating);
  } catch (...) {
    // Whatever went wrong, callers see a single exception type.
    throw PersonalTmdbCredentialException();
  }
  bool mirrored = false;
  try {
    auto uploading = backend->send(mirrorRequest("PUT", {{"credential", credential}}));
    // False for 404 or 405, where the save goes on for the device alone; other failures throw and
    // end it.
    mirrored = succeeded(co_await std::move(uploading));
  } catch (...) {
    throw PersonalTmdbCredentialException();
  }
  auto writing = _writeLocal(store, credential);
  co_await std::move(writing);
  // Without a backend copy the marker must not be set here, or the next build could read the
  // backend's lack of a copy as a removal and delete the credential.
  if (mirrored) {
    auto marking = _markServerCopy(store);
    co_await std::move(marking);
  }
  // The writes above finish even when the notifier has gone; only the state update needs it.
  if (*alive) setData(credential);
}

// Asks the backend first: if the device were cleared and the request then failed, the next build
// would bring the credential back from the backend.
QCoro::Task<void> PersonalTmdbCredentialNotifier::_deleteCredential(std::shared_ptr<bool> alive) {
  const Store store = store_;
  const std::shared_ptr<BackendClient> backend = ref().read(backendClientProvider);
  bool removed = false;
  try {
    auto removing = backend->send(mirrorRequest("DELETE"));
    removed = succeeded(co_await std::move(removing));
  } catch (...) {
    throw PersonalTmdbCredentialException();
  }
  auto deleting = _deleteLocal(store);
  co_await std::move(deleting);
  // After a confirmed removal both sides agree on having nothing. A 404 or 405 confirms nothing,
  // so no marker is set.
  if (removed) {
    auto marking = _markServerCopy(store);
    co_await std::move(marking);
  }
  if (*alive) setData(std::nullopt);
}

QCoro::Task<std::optional<std::string>> PersonalTmdbCredentialNotifier::_readLocal(Store store) {
  try {
    auto reading = store->read();
    std::optional<std::string> credential = co_await std::move(reading);
    // Folds an empty stored value into none, so `build` does not upload an empty credential.
    if (credential && credential->empty()) co_return std::nullopt;
    co_return credential;
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> PersonalTmdbCredentialNotifier::_hasServerCopy(Store store) {
  try {
    auto reading = store->hasServerCopy();
    co_return co_await std::move(reading);
  } catch (...) {
    // An unreadable marker counts as not in step, which makes the build upload a device copy
    // instead of deleting it.
    co_return false;
  }
}

QCoro::Task<void> PersonalTmdbCredentialNotifier::_writeLocal(Store store, std::string credential) {
  try {
    auto writing = store->write(std::move(credential));
    co_await std::move(writing);
  } catch (...) {
    // A device that cannot keep it still uses it for this run.
  }
}

QCoro::Task<void> PersonalTmdbCredentialNotifier::_markServerCopy(Store store) {
  try {
    auto marking = store->markServerCopy();
    co_await std::move(marking);
  } catch (...) {
    // Without the marker the next build uploads the copy again: harmless.
  }
}

QCoro::Task<void> PersonalTmdbCredentialNotifier::_deleteLocal(Store store) {
  try {
    auto clearing = store->clear();
    co_await std::move(clearing);
  } catch (...) {
    // What is left is read as it is; the backend's copy still wins.
  }
}

QCoro::Task<void> clearPersonalTmdbCredentials(state::ProviderContainer& container) {
  // Taken before suspending, since the container may be destroyed while the store is being
  // cleared.
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  try {
    const std::shared_ptr<const PersonalTmdbCredentialStore> store =
        container.read(personalTmdbCredentialStorageProvider);
    auto clearing = store->clear();
    co_await std::move(clearing);
  } catch (...) {
    // The next account's build reconciles whatever is left.
  }
  // Invalidated only after the clearing has ended, so the new build does not read the previous
  // account's copy.
  if (handle.isAlive()) handle.get().invalidate(personalTmdbCredentialProvider);
}

}  // namespace ombrix
