#pragma once

// The stand-in backend with a signed-in account of two profiles, a real
// temporary database and a container whose backend client records every
// request's cache policy.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "core/api/cache_service.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::test {

// Records, per request address, whether it went out marked no-cache.
class CachePolicyLog final : public http::HttpInterceptor {
 public:
  // Only observes: returning nullopt supplies no response, so the request carries on to the
  // backend. A request without the policy entry is logged as false.
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    const auto it = request.extras.find("ombrix_cache_policy");
    if (request.method == "GET") {
      noCache_.emplace_back(request.url, it != request.extras.end() && it->second == "no_cache");
    }
    co_return std::nullopt;
  }
  // The no-cache marks of the GET requests whose address ends with `suffix`, in order.
  std::vector<bool> marks(const std::string& suffix) const {
    std::vector<bool> out;
    for (const auto& [url, mark] : noCache_) {
      // Matching the end of the address spares the tests the base URL. An address that carries a
      // query does not end with the bare path and is left out.
      if (url.size() >= suffix.size() && url.ends_with(suffix)) out.push_back(mark);
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, bool>> noCache_;
};

class ListsTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("lists@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    bob = standin::insertProfile(backend->db(), owner, {{"name", "Bob"}}, 1001);
  }
  // Listeners must go before the container, and its disposal is awaited before the backend goes
  // away. The container is null when a test never started it or has already released it.
  void TearDown() override {
    subscriptions.clear();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  void start(std::vector<state::ProviderOverride> extra = {}) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(backendClientProvider.overrideWith(
        [base = backend->baseUrl(), log = answers, policies = policies](state::Ref&) {
          BackendClientOptions options;
          options.baseUrl = base;
          auto made = std::make_shared<BackendClient>(std::move(options));
          made->http().addInterceptor(policies);
          made->http().addInterceptor(log);
          return made;
        }));
    overrides.push_back(appDatabaseIn(dir.path()));
    std::vector<Source> sources;
    // The ids are read at this point, so a test that wants other active sources must set
    // `activeSourceIds` before calling `start()`.
    for (const std::string& id : activeSourceIds)
      sources.push_back(Source{.id = id, .isActive = true});
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, std::move(sources))));
    for (auto& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    select(ana);
  }
  // Returns only once the current profile has been resolved, so later reads already belong to the
  // new one.
  void select(const std::string& profile) {
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    await(container->read(currentProfileProvider.future()));
  }
  // An empty listener keeps the cell alive between reads; it lasts until `subscriptions` is
  // cleared.
  template <typename L>
  void keep(const L& cell) {
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(
        container->listen(cell, [](const auto&...) {})));
  }
  std::string listsPath(const std::string& profile) const {
    return "/profiles/" + profile + "/lists/";
  }
  // The stand-in's recorded calls of `method` whose path is `path`.
  std::vector<standin::RecordedCall> callsTo(const std::string& method,
                                             const std::string& path) const {
    std::vector<standin::RecordedCall> out;
    for (auto& call : backend->calls()) {
      if (call.method == method && call.path == path) out.push_back(call);
    }
    return out;
  }
  // Gives the first value under the key. A missing key and an empty value look the same to the
  // caller.
  static std::string queryOf(const standin::RecordedCall& call, const std::string& key) {
    for (const auto& [k, v] : call.query) {
      if (k == key) return v;
    }
    return {};
  }

  // Local catalogue rows, written directly.
  void insertRows(std::vector<LocalChannelsRowPatch> rows) {
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));
  }

  std::vector<std::string> activeSourceIds{"s1"};
  TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  // Declared after the container, so it is destroyed first even when `TearDown` has not cleared
  // it.
  std::vector<std::unique_ptr<state::ProviderSubscription>> subscriptions;
  std::shared_ptr<CachePolicyLog> policies = std::make_shared<CachePolicyLog>();
  std::string owner;
  std::string ana;
  std::string bob;
};

}  // namespace ombrix::test
