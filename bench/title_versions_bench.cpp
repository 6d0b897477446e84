// The title data cells on the shared large catalogue (two sources, 60k live
// channels, 200k films, 40k series): a film's versions with their category
// names, and a person page whose 300 filmography entries are matched to the
// profile's copies (the backend answer served on loopback).

#include <set>
#include <string>

#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "fixtures/test_http_server.h"
#include "providers/actor_cells.h"
#include "providers/api_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/title_versions_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

// Used both as the current profile's id and in the path the test server answers, so the two must
// stay the same.
constexpr const char* kBenchProfile = "3a4b5c6d-7e8f-4091-a2b3-c4d5e6f7a8b9";

// Built on the first call and kept until the process exits, so both benchmarks share one catalogue
// and a filtered run still gets it.
bench::CatalogueBenchFixture& catalogue() {
  static bench::CatalogueBenchFixture fixture;
  return fixture;
}

// Joins the fixture's database to a fixed profile whose sources are the fixture's live source ids,
// all marked active. Hidden channels, hidden categories and add-ons are empty, so none of the
// catalogue is hidden from the queries. The fixture must outlive a container made with these
// overrides.
std::vector<state::ProviderOverride> catalogueOverrides(bench::CatalogueBenchFixture& cat) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(appDatabaseProvider.overrideWithValue(cat.db));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{kBenchProfile, "Bench"};
  }));
  std::vector<Source> sources;
  for (const std::string& id : cat.liveSourceIds()) sources.push_back({.id = id, .isActive = true});
  overrides.push_back(
      sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  overrides.push_back(hiddenCategoryNamesProvider.overrideWithData({}));
  overrides.push_back(stremioAddonsProvider.overrideWithData({}));
  return overrides;
}

// "m1" and "m3" are one title (TMDB id 100001) in two qualities.
void BM_FilmVersionsWithCategoryNames(benchmark::State& state) {
  auto& cat = catalogue();
  state::ProviderContainer container(catalogueOverrides(cat));
  const auto cell = channelQualityVariantsProvider("m1");
  // A first read outside the loop keeps one-time work, such as first use of the database, out of
  // the timing.
  runToEnd(container.read(cell.future()));
  for (auto _ : state) {
    // Without the invalidation the next read would hand back the value already held, and the loop
    // would time a lookup in place of the queries.
    container.invalidate(cell);
    const ChannelQualityVariants versions = runToEnd(container.read(cell.future()));
    // Guards against a fast but empty answer. The order matters: front() is reached only when the
    // list has an element.
    if (versions.variants.empty() || versions.variants.front().categoryNames.empty() ||
        versions.categoryNames.empty()) {
      state.SkipWithError("no version with category names");
    }
    benchmark::DoNotOptimize(versions);
  }
}
BENCHMARK(BM_FilmVersionsWithCategoryNames)->Apply(bench::fiveRunsInMilliseconds);

// 200 film and 100 series entries of the catalogue's TMDB ids (some of them
// repeated or unknown), hydrated into the profile's copies.
nlohmann::json personAnswer() {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 300; ++i) {
    // Two entries in three are films: i = 0 and 1 are films, i = 2 is a series, and so on, which
    // gives 200 and 100 over 300 entries.
    const bool film = i % 3 != 2;
    // Films count from 100,001 and series from 5,000,001, in steps of 7 that wrap at 1200. So i =
    // 2 is series 5,000,015, while i = 172 is film 100,005, since 172 × 7 = 1204 leaves 4.
    const int64_t id = (film ? 100'000 : 5'000'000) + 1 + (i * 7) % 1200;
    items.push_back({{"tmdb_id", id},
                     {"media_type", film ? "movie" : "series"},
                     {"title", "Title " + std::to_string(i)},
                     {"poster_url", "https://img.example/w185/" + std::to_string(i) + ".jpg"},
                     {"year", 1990 + i % 30},
                     {"rating", 6.5},
                     {"genres", {18, 35}}});
  }
  // The person's id is the 287 that the benchmark's route and cell parameters also name.
  return {{"person", {{"id", 287}, {"name", "Ada Marlowe"}, {"known_for", "Acting"}}},
          {"include_unowned", false},
          {"filmography_items", items},
          {"filmography", nlohmann::json::array()}};
}

void BM_PersonPageOf300FilmographyItems(benchmark::State& state) {
  auto& cat = catalogue();
  // The backend client reads its tokens from the preference store.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  // Declared before the container and so destroyed after it: the client's server is there for as
  // long as the cells are. The answer is built once, when the route is set, and not in the timed
  // loop.
  test::TestHttpServer server;
  // The path must match what the client asks for, made up of the profile's id and the actor's. A
  // change to either id has to be made here too.
  server.on("GET", std::string("/api/profiles/") + kBenchProfile + "/actors/287",
            test::Reply::json(personAnswer()));
  std::vector<state::ProviderOverride> overrides = catalogueOverrides(cat);
  // The base address is captured by value because the server's port is known only at run time and
  // the lambda runs later, when the cell is first read.
  overrides.push_back(backendClientProvider.overrideWith([base = server.url("/api")](state::Ref&) {
    BackendClientOptions options;
    options.baseUrl = base;
    return std::make_shared<BackendClient>(std::move(options));
  }));
  state::ProviderContainer container(std::move(overrides));
  const auto cell = actorProfileProvider(ActorProfileParams{287, "en"});
  // As with the film versions, the first read is left out of the timing.
  runToEnd(container.read(cell.future()));
  for (auto _ : state) {
    // Makes the next read build the person page again, matching the entries to the catalogue anew.
    container.invalidate(cell);
    const ActorProfile page = runToEnd(container.read(cell.future()));
    // The page must hold at least 100 of the 300 entries; with few matches the time would say
    // little about hydrating owned titles.
    if (page.filmography.size() < 100) state.SkipWithError("too few owned titles");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_PersonPageOf300FilmographyItems)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
