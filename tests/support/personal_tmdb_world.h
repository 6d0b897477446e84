#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "fixtures/tmdb_stand_in.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/backend_fixture.h"

namespace ombrix::test {

// The personal TMDB credential over the stand-in backend and the TMDB
// stand-in: an account signed in on the device, its secure storage in
// memory, and a container whose credential cell is the real one.
class PersonalTmdbWorld : public BackendTest {
 protected:
  static constexpr const char* kMirror = "/users/me/tmdb-api-key";

  void SetUp() override {
    BackendTest::SetUp();
    userId = signUp("tmdb@example.com");
  }
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // The container, made on first use (tests seed the stores first).
  state::ProviderContainer& cells() {
    if (!container) {
      std::vector<state::ProviderOverride> overrides;
      overrides.push_back(standinClientOverride());
      overrides.push_back(
          personalTmdbHostsProvider.overrideWith([origin = tmdb.origin()](state::Ref&) {
            PersonalTmdbHosts hosts;
            hosts.api = origin;
            hosts.images = origin;
            return hosts;
          }));
      container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    return *container;
  }
  // The cell's settled value.
  std::optional<std::string> credential() {
    return await(cells().read(personalTmdbCredentialProvider.future()));
  }
  PersonalTmdbCredentialNotifier& notifier() {
    return cells().read(personalTmdbCredentialProvider.notifier());
  }

  // The device's secure storage, and one of its entries.
  InMemorySecureStorage& secure() {
    return *std::dynamic_pointer_cast<InMemorySecureStorage>(TokenStorage::platform().secure);
  }
  std::optional<std::string> device(const char* key) {
    const auto& values = secure().values();
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> deviceCredential() {
    return device(PersonalTmdbCredentialStore::kCredentialKey);
  }
  std::optional<std::string> deviceMarker() {
    return device(PersonalTmdbCredentialStore::kServerCopyKey);
  }
  void seedDevice(const std::optional<std::string>& credential, bool marker) {
    if (credential) await(secure().write(PersonalTmdbCredentialStore::kCredentialKey, *credential));
    if (marker) await(secure().write(PersonalTmdbCredentialStore::kServerCopyKey, "true"));
  }
  // What the backend holds for the account.
  std::optional<std::string> backendCopy() {
    return standin::storedTmdbApiKey(backend->db(), userId);
  }
  void seedBackend(const std::optional<std::string>& credential) {
    standin::setStoredTmdbApiKey(backend->db(), userId, credential);
  }
  // Requests to the backend's mirror that were answered.
  size_t mirrorCalls() const { return answers->count(kMirror); }
  // Authentication tests TMDB received.
  std::vector<RecordedRequest> tmdbTests() const {
    return tmdb.server.requests("/3/authentication");
  }

  TmdbStandIn tmdb;
  std::string userId;
  std::unique_ptr<state::ProviderContainer> container;
};

}  // namespace ombrix::test
