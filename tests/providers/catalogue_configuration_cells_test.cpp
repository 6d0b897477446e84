// The catalogue configuration and the setup check against the stand-in.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/routes.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

constexpr const char* kConfiguredProfile = "7c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f";

// The smallest configuration with one catalogue in it. Only the item's title varies, so two titles
// make two different configurations. The catalogue's extension_id must match the id under
// extensions. The item, not the section around it, becomes the collection whose title the tests
// read.
nlohmann::json configWith(const std::string& title) {
  return {
      {"version", 1},
      {"extensions", {{{"id", "ext"}, {"transport_url", "https://addon.example/manifest.json"}}}},
      {"sections",
       {{{"id", "s"},
         {"title", "Section"},
         {"items",
          {{{"id", "i"},
            {"title", title},
            {"catalogs",
             {{{"extension_id", "ext"}, {"catalog_id", "top"}, {"type", "movie"}}}}}}}}}}};
}

// Runs the cells against the test backend with a signed-up owner and one profile. The profile is
// written straight into the backend's database under the same id that the container reports as
// current, so requests for it find a profile the user owns.
class CatalogueSetup : public BackendTest {
 protected:
  void SetUp() override {
    // The backend must be running before a user can sign up and a profile can be inserted.
    BackendTest::SetUp();
    owner = signUp("cleo@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kConfiguredProfile}, {"name", "C"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kConfiguredProfile, "C"};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void TearDown() override {
    // Listeners and container go first, while the backend they talk to still exists.
    subscriptions.clear();
    container.reset();
    BackendTest::TearDown();
  }

  // Used both to script answers and to count requests, so it has to equal the path the cell really
  // asks for.
  std::string configPath() const {
    return std::string("/profiles/") + kConfiguredProfile + "/catalogue-config";
  }
  std::string addonsPath() const {
    return std::string("/profiles/") + kConfiguredProfile + "/stremio-addons";
  }
  std::string cacheKey() const {
    return std::string(kCatalogueConfigurationCachePrefix) + kConfiguredProfile;
  }
  // Waits for the current load, or starts a new one after an invalidate. A failed load is thrown
  // from here, which the 401 step relies on.
  CatalogueConfiguration configuration() {
    subscriptions.push_back(container->listen(catalogueConfigurationProvider, [](const auto&) {}));
    return await(container->read(catalogueConfigurationProvider.future()));
  }
  void syncAddons() {
    subscriptions.push_back(container->listen(stremioAddonSyncProvider, [](const auto&) {}));
    await(container->read(stremioAddonSyncProvider.future()));
  }
  // Adds an add-on to the user's list through the API. Fields in manifestExtra replace those of
  // the same name in the basic manifest.
  void install(const std::string& id,
               const nlohmann::json& manifestExtra = nlohmann::json::object()) {
    nlohmann::json manifest = {{"id", id}, {"name", id}};
    manifest.update(manifestExtra);
    await(api().post(
        "/users/me/stremio-addons",
        {{"transport_url", "https://" + id + ".example/manifest.json"}, {"manifest", manifest}}));
  }

  std::string owner;
  TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
};

// The steps build on each other: the first success leaves a device copy, and the later ones show
// which failures fall back to it. Each step invalidates the cell, as it would otherwise keep its
// previous answer.
TEST_F(CatalogueSetup, ConfigurationAnswersAndTheirFallbacks) {
  standin::setCatalogueConfig(backend->db(), kConfiguredProfile, configWith("Cosy"));
  CatalogueConfiguration config = configuration();
  ASSERT_EQ(config.collections.size(), 1u);
  EXPECT_EQ(config.collections[0].title, "Cosy");
  // The next two steps need this copy, so the test stops if it was not written.
  ASSERT_TRUE(prefs->get(cacheKey()).has_value());

  // Unreachable: the device copy answers.
  backend->script("GET", configPath(), {.drop = true});
  container->invalidate(catalogueConfigurationProvider);
  EXPECT_EQ(configuration().collections.at(0).title, "Cosy");
  // Another failing status: the device copy too.
  backend->clearScripts();
  backend->script("GET", configPath(), {.status = 503});
  container->invalidate(catalogueConfigurationProvider);
  EXPECT_EQ(configuration().collections.size(), 1u);

  // 404: the empty configuration, the copy left as it was.
  backend->clearScripts();
  // Having no configuration is a valid answer, not a failure, so the copy titled "Cosy" is not
  // used even though it stays stored.
  standin::setCatalogueConfig(backend->db(), kConfiguredProfile, std::nullopt);
  container->invalidate(catalogueConfigurationProvider);
  EXPECT_TRUE(configuration().empty());
  EXPECT_TRUE(prefs->get(cacheKey()).has_value());

  // 401 fails the cell.
  backend->script("GET", configPath(), {.status = 401});
  container->invalidate(catalogueConfigurationProvider);
  // The device copy still exists at this point, yet it does not cover up a 401 as it did the 503.
  EXPECT_THROW(configuration(), http::HttpException);

  // A copy that is not JSON is removed; nothing cached gives the empty one.
  backend->clearScripts();
  backend->script("GET", configPath(), {.drop = true});
  // Overwrites the good copy, so the dropped request has only unreadable text to fall back on.
  await(prefs->set(cacheKey(), "{not json"));
  container->invalidate(catalogueConfigurationProvider);
  EXPECT_TRUE(configuration().empty());
  EXPECT_FALSE(prefs->get(cacheKey()).has_value());
}

TEST_F(CatalogueSetup, ALoadAnsweredAfterTheStoreIsReplacedKeepsTheStoreItStartedWith) {
  // Put into the first store only; the replacement below starts empty.
  await(prefs->set(cacheKey(), configWith("Cosy").dump()));
  // The 503 forces the load to use the device copy, and the delay leaves time to swap the store
  // before the answer arrives.
  backend->script("GET", configPath(), {.status = 503, .delay = std::chrono::milliseconds(300)});
  subscriptions.push_back(container->listen(catalogueConfigurationProvider, [](const auto&) {}));
  auto loading = container->read(catalogueConfigurationProvider.future());
  const std::string path = configPath();
  // Waits until the backend has recorded the request, so the swap surely happens after the load
  // began. The calls are copied once so that both iterators belong to the same list.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto calls = backend->calls();
    return std::any_of(calls.begin(), calls.end(),
                       [&](const standin::RecordedCall& c) { return c.path == path; });
  }));
  // The store the load started with goes while the request is out.
  configureStorage(std::make_shared<InMemoryKeyValueStore>());
  // Reading from the new, empty store would give no collections, so "Cosy" proves the old one was
  // used.
  EXPECT_EQ(await(std::move(loading)).collections.at(0).title, "Cosy");
}

// The check makes one request for the configuration and one for the add-ons, and a cell adds a
// second only if its part changed. The cases run in order on the same container, each starting
// from what the last one left.
TEST_F(CatalogueSetup, TheCheckRebuildsOnlyWhatChanged) {
  standin::setCatalogueConfig(backend->db(), kConfiguredProfile, configWith("Cosy"));
  install("org.a");
  install("org.b", {{"types", {"movie"}}});
  // Both cells load first, so the check has earlier answers to compare with.
  configuration();
  syncAddons();
  backend->clearCalls();

  struct Case {
    const char* name;
    std::function<void()> change;
    size_t configGets;  // the check's, plus one when the cell rebuilt
    size_t addonGets;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, 1, 1},
      {"the configuration changed",
       [&] { standin::setCatalogueConfig(backend->db(), kConfiguredProfile, configWith("Dark")); },
       2, 1},
      {"the add-on list changed", [&] { install("org.c"); }, 1, 2},
      {"the add-ons came back in another order",
       [&] {
         // Fetches the real list and scripts it back to front: same add-ons, new order, so no
         // rebuild is expected. This request is itself recorded, which is why the loop clears the
         // calls after the change.
         const nlohmann::json list = await(api().get(addonsPath())).json()["addons"];
         nlohmann::json reversed = nlohmann::json::array();
         for (auto it = list.rbegin(); it != list.rend(); ++it) reversed.push_back(*it);
         backend->script("GET", addonsPath(), {.status = 200, .body = {{"addons", reversed}}});
       },
       1, 1},
      {"the add-on list is gone (404)",
       [&] {
         // Removes the reversed list of the case before. The 404 is scripted for one request,
         // which the check uses up; the rebuilt cell then makes the second.
         backend->clearScripts();
         backend->script("GET", addonsPath(), {.status = 404, .times = 1});
       },
       1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    backend->clearCalls();
    await(refreshCatalogueSetup(*container));
    // Waits for a possible rebuild to finish before counting. A cell that was not rebuilt answers
    // without a new request.
    await(container->read(catalogueConfigurationProvider.future()));
    // The sync may fail here; the case is only about how many requests were made.
    try {
      await(container->read(stremioAddonSyncProvider.future()));
    } catch (const std::exception&) {
    }
    EXPECT_EQ(backend->count("GET", configPath()), c.configGets);
    EXPECT_EQ(backend->count("GET", addonsPath()), c.addonGets);
  }
}

TEST_F(CatalogueSetup, TwoResumesShareOneCheck) {
  standin::setCatalogueConfig(backend->db(), kConfiguredProfile, configWith("Cosy"));
  configuration();
  syncAddons();
  backend->clearCalls();
  // The delay keeps the first check unfinished while the second begins; otherwise they could run
  // one after the other and the test would prove nothing.
  backend->script("GET", configPath(), {.delay = std::chrono::milliseconds(100), .times = 1});
  auto first = refreshCatalogueSetup(*container);
  auto second = refreshCatalogueSetup(*container);
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(backend->count("GET", configPath()), 1u);
  EXPECT_EQ(backend->count("GET", addonsPath()), 1u);
}

// Both texts hold the same two add-ons, with the array and the keys of "b" in another order. The
// add-on fingerprint ignores both differences, while the plain one still depends on the array
// order.
TEST(CatalogueSetupSnapshots, FingerprintsIgnoreKeyAndAddonOrder) {
  const nlohmann::json a = nlohmann::json::parse(R"([{"id":"b","x":{"q":1,"p":2}},{"id":"a"}])");
  const nlohmann::json b = nlohmann::json::parse(R"([{"id":"a"},{"x":{"p":2,"q":1},"id":"b"}])");
  EXPECT_EQ(CatalogueSetupSnapshots::addonFingerprint(a),
            CatalogueSetupSnapshots::addonFingerprint(b));
  EXPECT_NE(CatalogueSetupSnapshots::fingerprint(a), CatalogueSetupSnapshots::fingerprint(b));
  CatalogueSetupSnapshots snapshots;
  // Remembering that there is no configuration is kept as "null", which differs from never having
  // remembered one. The add-ons of the same profile are held separately and stay unset.
  snapshots.rememberConfiguration("p", std::nullopt);
  EXPECT_EQ(snapshots.rememberedConfiguration("p"), "null");
  EXPECT_FALSE(snapshots.rememberedAddons("p").has_value());
}

}  // namespace
}  // namespace ombrix::test
