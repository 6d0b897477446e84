/*
 * Builds the data and servers the search benchmarks share once per process, and hands out provider
 * containers wired to them. searchCatalogue and searchPeers each keep a function-local static, so
 * the first call pays for the setup and later calls return the same object. searchContainer joins
 * the two: the database and source ids come from the catalogue, the backend address, profile id
 * and add-on entry from the peers, and each goes into a cell override. Creating the peers also
 * sets the API base URL and the saved tokens for the whole process.
 */
#pragma once

// The search benchmarks' world: 300,000 local items in three sources
// (160,000 films and 40,000 series in two, 100,000 live channels over three),
// the stand-in backend with 6,000 titles and a signed-in profile, and an
// add-on whose film catalogue answers 100 hits to any search, on loopback.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/api/api_config.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "fixtures/test_http_server.h"
#include "providers/api_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/backend_fixture.h"

namespace ombrix::bench {

inline CatalogueBenchFixture& searchCatalogue() {
  // The lambda is called on the spot, so the options are filled in only when the static is first
  // initialised.
  static CatalogueBenchFixture fixture([] {
    CatalogueBenchOptions o;
    o.live = 100000;
    o.films = 160000;
    o.series = 40000;
    o.liveSources = 3;
    o.guideRows = 200000;
    o.folder = "ombrix-bench-search-engine";
    return o;
  }());
  return fixture;
}

// The stand-in backend with 6,000 titles, a signed-in account and its
// profile; an add-on whose film catalogue answers 100 hits to any search.
struct SearchPeers {
  std::unique_ptr<standin::StandinBackend> backend;
  test::TestHttpServer addon;
  std::string profileId;
  StremioAddonEntry entry;

  // The steps depend on each other: the backend must be up before its address is set and the
  // account registered, token storage must be configured before tokens are saved, and the profile
  // row needs the registered user's id.
  SearchPeers() {
    backend = test::startStandinBackend();
    ApiConfig::setBaseUrl(backend->baseUrl());
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const test::RegisteredAccount account =
        test::registerAccount(backend->baseUrl(), "bench-search@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    StartupCache::setHasTokens(true);
    profileId = standin::insertProfile(backend->db(), account.userId, {{"name", "Bench"}}, 1000);
    static const char* words[] = {"Marble", "River", "Summer", "Maze", "Night", "Ocean"};
    // The six words take turns, 1,000 titles each, so "mar" fits the Marble titles and "ma" the
    // Maze ones as well. Every fourth title is a series: i = 6 becomes the film "Marble 6" with id
    // 100006 and popularity 8994. Popularity falls by one per title, down to 3001, so no two
    // titles tie.
    for (int i = 0; i < 6000; ++i) {
      const std::string name = std::string(words[i % 6]) + " " + std::to_string(i);
      backend->db().run(
          "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, "
          "overview, rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES (?, ?, "
          "2000, ?, '[18]', ?, '', '', 70, ?, '/p.jpg', '/b.jpg')",
          {i % 4 == 0 ? "series" : "movie", name, int64_t{100'000 + i}, name, int64_t{9000 - i}});
    }
    // The nested braces matter: a list of string-keyed pairs becomes a JSON object, and the extra
    // pair of braces around it makes the array that holds it. With one level fewer, "catalogs"
    // would be an object instead of an array of one.
    const nlohmann::json manifest = {
        {"id", "org.ombrix.bench.search"},
        {"name", "Bench Search"},
        {"version", "1.0.0"},
        {"resources", {"catalog"}},
        {"types", {"movie"}},
        {"catalogs", {{{"type", "movie"}, {"id", "hits"}, {"extra", {{{"name", "search"}}}}}}}};
    nlohmann::json metas = nlohmann::json::array();
    // Each name begins with "Mar", so the hits fit both benchmark queries, "mar" and "ma".
    for (int i = 0; i < 100; ++i)
      metas.push_back({{"id", "tt" + std::to_string(5'000'000 + i)},
                       {"type", "movie"},
                       {"name", "Mar add-on " + std::to_string(i)}});
    addon.json("/manifest.json", manifest);
    addon.on("GET", "/catalog/*", test::Reply::json({{"metas", metas}}));
    entry.id = "bench-addon";
    entry.transportUrl = addon.baseUrl() + "/manifest.json";
    // Parsed from the same JSON the add-on serves, so the entry and the served manifest agree.
    entry.manifest = StremioManifest::fromJson(manifest);
    entry.addonId = entry.manifest.id;
    entry.name = entry.manifest.name;
  }
};

inline SearchPeers& searchPeers() {
  static SearchPeers p;
  return p;
}

// A container over that world; `extra` overrides more cells.
inline std::unique_ptr<state::ProviderContainer> searchContainer(
    std::vector<state::ProviderOverride> extra = {}) {
  auto& cat = searchCatalogue();
  auto& p = searchPeers();
  Profile profile;
  profile.id = p.profileId;
  profile.name = "Bench";
  std::vector<Source> sources;
  for (const std::string& id : cat.liveSourceIds())
    sources.push_back(Source{.id = id, .isActive = true});
  std::vector<state::ProviderOverride> overrides{
      backendClientProvider.overrideWith([base = p.backend->baseUrl()](state::Ref&) {
        BackendClientOptions options;
        options.baseUrl = base;
        return std::make_shared<BackendClient>(std::move(options));
      }),
      appDatabaseProvider.overrideWithValue(cat.db),
      currentProfileProvider.overrideWithData(profile),
      sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)),
      stremioAddonsProvider.overrideWithData({p.entry}),
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>())};
  for (state::ProviderOverride& o : extra) overrides.push_back(std::move(o));
  // Each call makes a new container over the same database and servers. The caller owns it and
  // runs its dispose() to the end before letting it go.
  return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

}  // namespace ombrix::bench
