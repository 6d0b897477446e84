#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/standin_backend.h"
#include "core/api/api_config.h"
#include "core/api/api_health.h"
#include "core/api/auth_state.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/mutation_queue.h"
#include "core/api/token_refresh.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_storage.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/api_cells.h"
#include "support/test_support.h"

namespace ombrix::test {

// The stand-in backend on a free port, preferences in memory and every
// process-wide piece of the backend client reset.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::BackendOptions options;
    options.passwordIterations = 1000;  // the real cost is not what these tests measure
    options.jwtSecret = "test-secret";
    backend = std::make_unique<standin::StandinBackend>(options);
    backend->start();
    // The port is known only once the backend has started, so the address is published after that.
    ApiConfig::setBaseUrl(backend->baseUrl());
    resetProcessState();
    configureStorage(std::make_shared<InMemoryKeyValueStore>());
  }

  void TearDown() override {
    // The client is dropped while the backend and the storage it uses are still in place.
    client.reset();
    backend->stop();
    resetProcessState();
    TokenStorage::resetForTesting();
    ApiConfig::setBaseUrl("");
  }

  static void resetProcessState() {
    MutationReplayService::resetForTesting();
    MutationQueue::resetForTesting();
    ApiHealthTracker::resetForTesting();
    AuthSession::resetForTesting();
    HealthService::resetForTesting();
    CacheService::disableForTesting();
    // This flag is kept apart from the stored tokens, so it needs its own reset.
    StartupCache::setHasTokens(false);
    // Hooks set by a test may refer to its local variables, so they must not outlive it.
    AuthSessionHooks::instance() = {};
  }

  // Installs a fresh secure storage along with the given store, so anything kept in the previous
  // one is no longer reachable.
  void configureStorage(std::shared_ptr<KeyValueStore> store) {
    TokenStorage::resetForTesting();
    prefs = std::move(store);
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
  }

  // Builds the client on first use. The clock counts only in that call and is kept by pointer, so
  // it must outlive the client; later calls return the same client whatever clock they pass.
  BackendClient& api(Clock& clock = Clock::system()) {
    if (!client) {
      BackendClientOptions options;
      options.baseUrl = backend->baseUrl();
      options.clock = &clock;
      client = std::make_unique<BackendClient>(std::move(options));
    }
    return *client;
  }

  // The backend client cell answering with a client of the stand-in (on
  // `clock` when given, else the system clock).
  state::ProviderOverride standinClientOverride(Clock* clock = nullptr) {
    // The address is copied now, so the backend must already be running, and the clock must
    // outlive the container that uses it.
    return backendClientProvider.overrideWith([base = backend->baseUrl(), clock](state::Ref&) {
      BackendClientOptions options;
      options.baseUrl = base;
      options.clock = clock;
      return std::make_shared<BackendClient>(std::move(options));
    });
  }

  // Registers an account on the stand-in and stores its tokens; its id.
  std::string signUp(const std::string& email, const std::string& password = "correct horse") {
    nlohmann::json body = {{"email", email}, {"password", password}, {"locale", "en"}};
    // A plain HTTP client keeps the registration out of the BackendClient and its interceptors, so
    // it leaves no mark on what a test measures.
    http::HttpClient raw({backend->baseUrl()});
    auto response = await(raw.post("/auth/register", body));
    auto json = response.json();
    await(
        TokenStorage::saveTokens(json["tokens"]["access_token"], json["tokens"]["refresh_token"]));
    // No sign-in code runs here, so the flag that goes with the tokens is set by hand.
    StartupCache::setHasTokens(true);
    return json["user"]["id"].get<std::string>();
  }

  std::unique_ptr<standin::StandinBackend> backend;
  std::shared_ptr<KeyValueStore> prefs;
  std::unique_ptr<BackendClient> client;
};

}  // namespace ombrix::test
