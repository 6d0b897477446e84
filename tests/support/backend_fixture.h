#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/standin_backend.h"
#include "core/api/api_config.h"
#include "core/api/api_health.h"
#include "core/api/auth_state.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/mutation_queue.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/api_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix::test {

// Options of a stand-in backend for tests: a cheap password hash (its real
// cost is not what tests measure) and a fixed token secret.
inline standin::BackendOptions standinTestOptions(std::string jwtSecret = "test-secret") {
  standin::BackendOptions options;
  options.passwordIterations = 1000;
  options.jwtSecret = std::move(jwtSecret);
  return options;
}

// The stand-in backend with the test options, serving on a free port.
inline std::unique_ptr<standin::StandinBackend> startStandinBackend(
    standin::BackendOptions options = standinTestOptions()) {
  auto backend = std::make_unique<standin::StandinBackend>(std::move(options));
  backend->start();
  return backend;
}

// An account registered on a stand-in through its REST API.
struct RegisteredAccount {
  std::string userId;
  std::string accessToken;
  std::string refreshToken;
};
inline RegisteredAccount registerAccount(const std::string& baseUrl, const std::string& email,
                                         const std::string& password = "correct horse") {
  http::HttpClient anonymous(http::HttpClientOptions{baseUrl});
  const auto json = await(anonymous.post("/auth/register",
                                         nlohmann::json{{"email", email}, {"password", password}}))
                        .json();
  return {json["user"]["id"].get<std::string>(), json["tokens"]["access_token"].get<std::string>(),
          json["tokens"]["refresh_token"].get<std::string>()};
}

// The last stage of a test's backend client: records the address (with its
// query) of every answer (response or failure) the client received, so that a test proving
// that an answer changes nothing can wait for that answer instead of a while.
class AnswerLog final : public http::HttpInterceptor {
 public:
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request, http::HttpResponse&) override {
    urls_.push_back(http::appendQuery(request.url, request.query));
    co_return Flow::next;
  }
  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException&) override {
    urls_.push_back(http::appendQuery(request.url, request.query));
    co_return std::nullopt;
  }
  // Answers received for requests whose address contains `part`.
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (const auto& url : urls_) n += url.find(part) != std::string::npos;
    return n;
  }

 private:
  std::vector<std::string> urls_;
};

// The stand-in backend on a free port, preferences in memory and every
// process-wide piece of the backend client reset.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = startStandinBackend();
    ApiConfig::setBaseUrl(backend->baseUrl());
    resetProcessState();
    configureStorage(std::make_shared<InMemoryKeyValueStore>());
  }

  void TearDown() override {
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
    StartupCache::setHasTokens(false);
    AuthSessionHooks::instance() = {};
  }

  void configureStorage(std::shared_ptr<KeyValueStore> store) {
    TokenStorage::resetForTesting();
    prefs = std::move(store);
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
  }

  BackendClient& api(Clock& clock = Clock::system()) {
    if (!client) {
      BackendClientOptions options;
      options.baseUrl = backend->baseUrl();
      options.clock = &clock;
      client = std::make_unique<BackendClient>(std::move(options));
      client->http().addInterceptor(answers);
    }
    return *client;
  }

  // The backend client cell answering with a client of the stand-in (on
  // `clock` when given, else the system clock), with `last` as its final
  // stage when given.
  state::ProviderOverride standinClientOverride(
      Clock* clock = nullptr, const std::shared_ptr<http::HttpInterceptor>& last = nullptr) {
    return backendClientProvider.overrideWith(
        [base = backend->baseUrl(), clock, log = answers, last](state::Ref&) {
          BackendClientOptions options;
          options.baseUrl = base;
          options.clock = clock;
          auto made = std::make_shared<BackendClient>(std::move(options));
          made->http().addInterceptor(log);
          if (last) made->http().addInterceptor(last);
          return made;
        });
  }

  // Registers an account on the stand-in and stores its tokens; its id.
  std::string signUp(const std::string& email, const std::string& password = "correct horse") {
    nlohmann::json body = {{"email", email}, {"password", password}, {"locale", "en"}};
    http::HttpClient raw({backend->baseUrl()});
    auto response = await(raw.post("/auth/register", body));
    auto json = response.json();
    await(
        TokenStorage::saveTokens(json["tokens"]["access_token"], json["tokens"]["refresh_token"]));
    StartupCache::setHasTokens(true);
    return json["user"]["id"].get<std::string>();
  }

  // An account that exists on the backend, signed out on this device.
  void existingAccount(const std::string& email) {
    signUp(email);
    await(TokenStorage::clearAuth());
    StartupCache::setHasTokens(false);
  }

  std::unique_ptr<standin::StandinBackend> backend;
  // What the clients of api() and standinClientOverride() received.
  std::shared_ptr<AnswerLog> answers = std::make_shared<AnswerLog>();
  std::shared_ptr<KeyValueStore> prefs;
  std::unique_ptr<BackendClient> client;
};

}  // namespace ombrix::test
