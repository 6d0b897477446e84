// Collection catalogues: which configured collections the profile can use
// (what counts as installed), and the TMDB ids of a collection page read
// from the local catalogue add-on through the shared queue, with the
// stand-in backend answering IMDb look-ups and the real add-on catalogue
// cache keeping the result.
#include "providers/collection_catalogue_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "core/stremio/stremio_addon_client.h"
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_client.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;
using TmdbIds = std::vector<int64_t>;

// ---- the active configuration

constexpr const char* kCollectionProfile = "8d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f6a";
constexpr const char* kUrlA = "https://a.example/manifest.json";
constexpr const char* kUrlB = "https://b.example/manifest.json";

// Two add-ons and three collections that depend on the first, the second or both. For extA a
// manifest id and a version are configured; extB has neither, so its own id serves as the manifest
// id. The collections keep their order in the result, which the expected lists rely on.
CatalogueConfiguration configuredCollections() {
  CatalogueConfiguration config;
  config.transportUrls = {{"extA", kUrlA}, {"extB", kUrlB}};
  config.manifestIds = {{"extA", "org.a"}};  // extB: its own id
  config.manifestVersions = {{"extA", "0.9"}};
  auto collection = [](const std::string& id, std::vector<CollectionCatalog> catalogs) {
    IptvCollectionDefinition c;
    c.id = id;
    c.title = "Title " + id;
    c.sectionId = "s";
    c.sectionTitle = "Section";
    c.catalogs = std::move(catalogs);
    // A configured id that must be gone from the active configuration; without it the last check
    // on "mixed" would prove nothing.
    c.movieTmdbIds = {1};
    return c;
  };
  config.collections = {
      collection("onlyA", {{"extA", "top", "movie", std::nullopt}}),
      collection("onlyB", {{"extB", "top", "movie", std::nullopt}}),
      collection("mixed", {{"extA", "gone", "movie", std::nullopt},
                           {"extA", "top", "series", "Drama"},
                           {"extB", "top", "movie", std::nullopt}}),
  };
  return config;
}

// An installed add-on whose manifest declares "top" for movies and series but not "gone". Its
// version 2.0.0 differs from the configured 0.9, so the test can tell which of the two was used.
StremioAddonEntry addonEntry(std::string url, std::string manifestId,
                             std::vector<std::string> resources, bool enabled = true) {
  StremioAddonEntry entry;
  entry.id = "install-" + manifestId;
  entry.addonId = manifestId;
  entry.transportUrl = std::move(url);
  entry.isEnabled = enabled;
  entry.manifest = StremioManifest::fromJson(
      {{"id", manifestId},
       {"name", manifestId},
       {"version", "2.0.0"},
       {"resources", resources},
       {"types", {"movie", "series"}},
       {"catalogs", {{{"type", "movie"}, {"id", "top"}}, {{"type", "series"}, {"id", "top"}}}}});
  return entry;
}

// Inputs for one run of activeFor(). By default the add-on sync belongs to the current profile and
// succeeds, so a case needs to name just what it changes.
struct ActiveSetup {
  CatalogueConfiguration config;
  std::string syncedProfile = kCollectionProfile;
  std::vector<StremioAddonEntry> addons;
  bool syncFails = false;
};

// Computes the active configuration in a container of its own, so no state passes from one case to
// the next. All four inputs are replaced, and the provider under test is the one part that runs as
// it is.
CatalogueConfiguration activeFor(const ActiveSetup& setup) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(catalogueConfigurationProvider.overrideWith(
      [config = setup.config](state::Ref&) -> QCoro::Task<CatalogueConfiguration> {
        co_return config;
      }));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{kCollectionProfile, "C"};
  }));
  overrides.push_back(stremioAddonSyncProvider.overrideWith(
      [setup](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
        // Makes any wait for the sync visible, as the exception would then come out of
        // activeFor().
        if (setup.syncFails) throw std::runtime_error("the add-on sync was awaited");
        co_return setup.syncedProfile;
      }));
  overrides.push_back(stremioAllAddonsProvider.overrideWith(
      [addons = setup.addons](state::Ref&) -> QCoro::Task<std::vector<StremioAddonEntry>> {
        co_return addons;
      }));
  state::ProviderContainer container(std::move(overrides));
  // Keeps the provider in use while its future is awaited.
  auto listening = container.listen(activeCatalogueConfigurationProvider, [](const auto&) {});
  return await(container.read(activeCatalogueConfigurationProvider.future()));
}

std::vector<std::string> collectionIds(const CatalogueConfiguration& config) {
  std::vector<std::string> out;
  for (const auto& c : config.collections) out.push_back(c.id);
  return out;
}

// An add-on counts when its URL and manifest id match exactly, it is enabled and it offers nothing
// beyond catalogues and metadata. If extA fails one of these, "onlyA" loses its sole catalogue and
// disappears, while "mixed" lives on through extB.
TEST(ActiveCatalogueConfiguration, OnlyInstalledCatalogueOnlyAddOnsCount) {
  const std::vector<std::string> catalogueOnly{"catalog", "meta"};
  const StremioAddonEntry a = addonEntry(kUrlA, "org.a", catalogueOnly);
  // The manifest id is "extB" because the configuration names no other for this add-on.
  const StremioAddonEntry b = addonEntry(kUrlB, "extB", {"catalog"});
  struct Case {
    const char* name;
    std::vector<StremioAddonEntry> addons;
    std::vector<std::string> collections;
  };
  // In the case with two entries for the same URL, the first offers subtitles and does not fit, so
  // the search goes on to the second. The result lacks "onlyB" because extB is not installed
  // there.
  const Case cases[] = {
      {"both installed", {a, b}, {"onlyA", "onlyB", "mixed"}},
      {"a trailing slash is another URL",
       {addonEntry(std::string(kUrlA) + "/", "org.a", catalogueOnly), b},
       {"onlyB", "mixed"}},
      {"a disabled add-on",
       {addonEntry(kUrlA, "org.a", catalogueOnly, false), b},
       {"onlyB", "mixed"}},
      {"an add-on that also offers streams",
       {addonEntry(kUrlA, "org.a", {"catalog", "stream"}), b},
       {"onlyB", "mixed"}},
      {"another manifest id",
       {addonEntry(kUrlA, "org.other", catalogueOnly), b},
       {"onlyB", "mixed"}},
      {"the first fitting entry counts",
       {addonEntry(kUrlA, "org.a", {"subtitles"}), a},
       {"onlyA", "mixed"}},
      {"nothing installed", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogueConfiguration active =
        activeFor({configuredCollections(), kCollectionProfile, c.addons});
    EXPECT_EQ(collectionIds(active), c.collections);
  }

  const CatalogueConfiguration both =
      activeFor({configuredCollections(), kCollectionProfile, {a, b}});
  // The installed versions and ids replace the configured ones.
  EXPECT_EQ(both.manifestVersions,
            (std::map<std::string, std::string>{{"extA", "2.0.0"}, {"extB", "2.0.0"}}));
  EXPECT_EQ(both.manifestIds,
            (std::map<std::string, std::string>{{"extA", "org.a"}, {"extB", "extB"}}));
  // "gone" is declared by no installed manifest: dropped from its collection.
  const auto& mixed = both.collections.at(2);
  // Of the three catalogues of "mixed" the undeclared one is removed, and the remaining two keep
  // their order: the series of extA, then the movies of extB.
  ASSERT_EQ(mixed.catalogs.size(), 2u);
  EXPECT_EQ(mixed.catalogs[0].catalogId, "top");
  EXPECT_EQ(mixed.catalogs[0].type, "series");
  EXPECT_EQ(mixed.title, "Title mixed");
  // The configured id 1 is not carried over into the active collection.
  EXPECT_TRUE(mixed.movieTmdbIds.empty());
}

TEST(ActiveCatalogueConfiguration, AnotherProfilesSyncAndNoCollections) {
  const StremioAddonEntry a = addonEntry(kUrlA, "org.a", {"catalog"});
  // The add-on would fit, but the list was synced for another profile, so none of it may be used
  // and the result is empty.
  EXPECT_TRUE(activeFor({configuredCollections(), "another-profile", {a}}).empty());

  CatalogueConfiguration bare = configuredCollections();
  bare.collections.clear();
  // The sync is set to fail here, so getting the same configuration back proves that the lack of
  // collections is noticed before the sync is awaited.
  ActiveSetup setup{bare, kCollectionProfile, {}, true};
  EXPECT_EQ(activeFor(setup), bare) << "returned as it came, without the add-on sync";
}

// ---- the catalogue client and the cache coordinates

TEST(CollectionCatalogRequests, CatalogueAddressesAndCacheIds) {
  // The address is built from the manifest URL without its last part, or from a base with a
  // trailing slash. Extras follow in the order search, skip, genre, percent-encoded and joined by
  // "&"; without extras that path segment is left out.
  const std::string base = "http://127.0.0.1:9/manifest.json";
  EXPECT_EQ(StremioAddonClient::catalogUrl(base, "movie", "top", {}),
            "http://127.0.0.1:9/catalog/movie/top.json");
  EXPECT_EQ(StremioAddonClient::catalogUrl(base, "movie", "top", {"a b", 100, "Sci-Fi & Fantasy"}),
            "http://127.0.0.1:9/catalog/movie/top/"
            "search=a%20b&skip=100&genre=Sci-Fi%20%26%20Fantasy.json");
  EXPECT_EQ(StremioAddonClient::catalogUrl("http://h/x/", "series", "t",
                                           {std::nullopt, std::nullopt, "Drama"}),
            "http://h/x/catalog/series/t/genre=Drama.json");

  const CollectionCatalog catalog{"ext", "top", "movie", std::nullopt};
  // The type stands before the catalogue id in the key, although the struct takes them the other
  // way round. An absent genre is written as an empty string.
  EXPECT_EQ(catalog.key(), R"(["ext","movie","top",""])");
  struct Case {
    std::string version;
    int64_t skip;
    std::string id;
  };
  // Without a version and a skip the cache id is the bare catalogue key. Otherwise the key becomes
  // a string inside a new array, followed by the version, and by the skip when it is not 0. So
  // skip 20 without a version gives three elements with an empty one in the middle, and it cannot
  // be confused with a version alone.
  const Case cases[] = {
      {"", 0, R"(["ext","movie","top",""])"},
      {"2.1.0", 100, R"(["[\"ext\",\"movie\",\"top\",\"\"]","2.1.0",100])"},
      {"2.1.0", 0, R"(["[\"ext\",\"movie\",\"top\",\"\"]","2.1.0"])"},
      {"", 20, R"(["[\"ext\",\"movie\",\"top\",\"\"]","",20])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collectionCatalogCacheId({"u", catalog, c.version, c.skip}), c.id)
        << c.version << " " << c.skip;
  }
  EXPECT_EQ((CollectionCatalogRequest{"u", catalog, "", 0}),
            (CollectionCatalogRequest{"u", {"ext", "top", "movie", ""}, "", 0}))
      << "an absent genre and an empty one share a key";
}

// ---- collection pages from the local add-on

class CollectionPages : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    signUp("cole@example.com");
    open();
  }
  void TearDown() override {
    close();
    BackendTest::TearDown();
  }
  // Starts a new container on the same directory, so what was written to the database is still
  // there while everything held in memory is gone. Tests use this to tell a cached result from a
  // repeated request.
  void open(std::chrono::milliseconds receiveTimeout = StremioAddonClient::kCatalogReceiveTimeout) {
    close();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(stremioAddonClientProvider.overrideWith([receiveTimeout](state::Ref&) {
      StremioAddonLimits limits;
      // A short limit lets a test provoke a time-out without a long wait.
      limits.catalogReceive = receiveTimeout;
      return std::make_shared<StremioAddonClient>(std::make_shared<http::HttpClient>(), limits);
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void close() {
    // Subscriptions belong to the container and are dropped before it is disposed. The check that
    // follows is needed because open() calls this before the first container exists.
    subscriptions.clear();
    if (container) await(container->dispose());
    container.reset();
  }
  // With the defaults the request has no version and no skip, so its cache id equals the catalogue
  // key.
  CollectionCatalogRequest page(int64_t skip = 0, std::string version = "") const {
    return {addons.base("catalogue") + "/manifest.json",
            {"ext", "top", "movie", std::nullopt},
            std::move(version),
            skip};
  }
  QCoro::Task<TmdbIds> idsTask(const CollectionCatalogRequest& request) {
    // The subscription is kept until close(), so the provider is not dropped while its request is
    // running. The task is returned without being awaited, which lets a test start several pages
    // at once.
    subscriptions.push_back(
        container->listen(collectionCatalogIdsProvider(request), [](const auto&) {}));
    return container->read(collectionCatalogIdsProvider(request).future());
  }
  TmdbIds ids(const CollectionCatalogRequest& request) { return await(idsTask(request)); }
  std::shared_ptr<LocalStremioCatalogCacheRepository> cache() {
    return container->read(localStremioCatalogCacheRepositoryProvider);
  }

  test::TempDir dir;
  test::LocalSubtitleAddons addons;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
};

TEST_F(CollectionPages, ItemsBecomeTmdbIdsOnceEachAndAreCached) {
  // The backend knows 42 as a movie and 43 as a series. The second contradicts the type "movie"
  // that the add-on gives, and the backend's answer wins.
  standin::setImdbTitle(backend->db(), "tt0000042", 42, "movie");
  standin::setImdbTitle(backend->db(), "tt0000043", 43, "series");
  addons.scriptCatalogue("catalogue",
                         {{"metas",
                           {{{"id", "tt0000007"}, {"type", "series"}, {"moviedb_id", 7}},
                            {{"id", "tt0000042"}, {"type", "movie"}},
                            {{"id", "imdb:tt0000043"}, {"type", "movie"}},
                            {{"id", "tt0000044"}, {"type", "movie"}},
                            {{"id", "no-imdb"}, {"type", "movie"}},
                            {{"id", "tmdb:500000"}, {"type", "movie"}}}},
                          {"count", 594}});
  // A cached entry that is not a list is read past.
  await(cache()->put("collection:" + page().transportUrl, "movie", page().catalog.key(), "{bad"));

  const TmdbIds got = ids(page());
  // 600 items: the first 500 are the six above and generated items 0 … 493;
  // 7 is a series, 43 a series on the backend, 44 unknown, "no-imdb" has
  // no IMDb id, and 500000 comes again as generated item 0.
  TmdbIds expected{42, 500000};
  // Starts at 1, because generated item 0 has the id 500000, which is already in the list. That
  // makes 2 + 493 = 495 ids from the 500 items looked at.
  for (int64_t n = 1; n <= 493; ++n) expected.push_back(500000 + n);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(addons.catalogueStats("catalogue")["requests"], 1);

  // Another page of the same catalogue and another version have their own entries.
  close();
  // A new container has no loaded pages, so the unchanged request count below shows that the ids
  // came from the database.
  open();
  EXPECT_EQ(ids(page()), expected) << "from the cache";
  EXPECT_EQ(addons.catalogueStats("catalogue")["requests"], 1);
  // The scripted items lead every page, so 42 and 500000 take the first two places and the first
  // generated item, 500000 + 100, is at index 2.
  EXPECT_EQ(ids(page(100, "1.0.0")).at(2), 500100) << "generated items from the skip on";
  EXPECT_EQ(addons.catalogueStats("catalogue")["requests"], 2);
  EXPECT_TRUE(await(cache()->get("collection:" + page().transportUrl, "movie",
                                 collectionCatalogCacheId(page(100, "1.0.0")))));
}

// All ten pages are requested before the first is awaited, so the queue alone limits how many run
// together. The delay of 150 ms keeps requests open long enough to overlap.
TEST_F(CollectionPages, TenPagesAtOnceRunFourAtATimeInArrivalOrder) {
  addons.scriptCatalogue("catalogue", {{"count", 3}, {"delayMs", 150}});
  std::vector<QCoro::Task<TmdbIds>> pages;
  for (int64_t skip = 0; skip < 10; ++skip) pages.push_back(idsTask(page(skip)));
  for (auto& p : pages) EXPECT_EQ(await(std::move(p)).size(), 3u);
  const json stats = addons.catalogueStats("catalogue");
  EXPECT_EQ(stats["requests"], 10);
  // Exactly four: a higher number would mean that the limit is not kept, a lower one that pages
  // wait needlessly.
  EXPECT_EQ(stats["maxInFlight"], 4);
  const auto& events = stats["events"];
  // Position of an event in the add-on's log, or the length of the log if it is absent.
  const auto at = [&](const std::string& e) {
    return std::find(events.begin(), events.end(), e) - events.begin();
  };
  // With four places taken, "start 5" has to wait until one is given back, so it comes after "end
  // 1".
  EXPECT_LT(at("end 1"), at("start 5")) << events.dump();
  EXPECT_EQ(container->read(catalogueQueueProvider)->running(), 0);
}

// Answers are cut off after 300 ms, and a scripted delay of 1500 ms is well beyond that. A
// time-out leads to one second attempt and no third.
TEST_F(CollectionPages, ATimeOutIsTriedOnceMoreOtherFailuresNot) {
  open(std::chrono::milliseconds(300));
  struct Case {
    const char* name;
    json script;
    bool succeeds;
    int requests;
  };
  // The delays apply to successive requests: {1500, 0} lets the first time out and the second
  // answer at once, so the page succeeds with two requests. With {1500, 1500} both time out and
  // the error reaches the caller.
  const Case cases[] = {
      {"a time-out, then an answer", {{"count", 2}, {"delaysMs", {1500, 0}}}, true, 2},
      {"two time-outs", {{"count", 2}, {"delaysMs", {1500, 1500}}}, false, 2},
  };
  int64_t skip = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addons.scriptCatalogue("catalogue", c.script);
    // A new skip for each case gives it its own provider and cache entry, so the result of the
    // case before cannot answer it.
    const CollectionCatalogRequest request = page(++skip);
    if (c.succeeds) {
      EXPECT_EQ(ids(request).size(), 2u);
    } else {
      try {
        ids(request);
        // Reached when no exception was thrown; without it a page that wrongly succeeds would go
        // unnoticed.
        ADD_FAILURE() << "expected a time-out";
      } catch (const http::HttpException& e) {
        EXPECT_EQ(e.kind(), http::HttpErrorKind::receiveTimeout);
      }
      // A failure leaves no cache entry, so a later load asks the add-on again instead of finding
      // an empty list.
      EXPECT_FALSE(await(cache()->get("collection:" + request.transportUrl, "movie",
                                      collectionCatalogCacheId(request))));
    }
    EXPECT_EQ(addons.catalogueStats("catalogue")["requests"], c.requests);
  }

  // An add-on that serves no catalogue: its 404 fails the page at once.
  CollectionCatalogRequest missing = page();
  missing.transportUrl = addons.base("subs") + "/manifest.json";
  EXPECT_THROW(ids(missing), http::HttpException);
  // Failed pages give their place in the queue back as well; otherwise four of them would block it
  // for good.
  EXPECT_EQ(container->read(catalogueQueueProvider)->running(), 0);
}

}  // namespace
}  // namespace ombrix
