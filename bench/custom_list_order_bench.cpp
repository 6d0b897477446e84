// A custom list of 2,000 entries (films by source reference and TMDB id)
// served by the loopback stand-in backend, hydrated against a catalogue of
// 100,000 rows in a real database: the order snapshot (20 uncached pages of
// 100, every entry resolved) should stay under 1.5 s; hydrating one
// protocol-4 page of 50 entries under 30 ms median. Baseline of the same
// run: the 20 page requests alone.
#include <benchmark/benchmark.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_timing.h"
#include "catalogue_bench_fixture.h"
#include "core/api/api_config.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/custom_list_order_cells.h"
#include "providers/custom_list_page_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/backend_fixture.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

// Used for the backend's profile row, the current profile's cell and the request path alike, so
// that all three mean the same profile.
constexpr const char* kProfile = "5c6d7e8f-9a0b-4c1d-8e2f-3a4b5c6d7e8f";
constexpr int kEntries = 2000;

bench::CatalogueBenchFixture& listCatalogue() {
  static bench::CatalogueBenchFixture fixture([] {
    bench::CatalogueBenchOptions o;
    // With 1,000 live channels and 20,000 series these films make up the 100,000 rows.
    o.live = 1000;
    o.films = 79000;
    o.series = 20000;
    o.guideRows = 1000;
    o.folder = "ombrix-bench-custom-list";
    return o;
  }());
  return fixture;
}

// A film row of the fixture with a TMDB id (100,000 + its number).
int listFilm(int i) {
  // Starts 7 apart, then steps over numbers divisible by 5 or leaving 3 when divided by 4: i = 2
  // gives 15, then 16; i = 7 gives 50, 51, then 52. At most two steps are taken, fewer than the 7
  // between starts, so no film is listed twice. The last entry, i = 1999, is film 13,994, far from
  // the wrap at 70,000.
  int film = 1 + i * 7 % 70000;
  while (film % 5 == 0 || film % 4 == 3) ++film;
  return film;
}

// Names one film in two ways, by TMDB id and by source reference: i = 7 is film 52, so 100052
// along with s1 and m52. The numbering and the split into even and odd have to follow the
// catalogue's own rows for both to point at the same film.
nlohmann::json entryBody(int i) {
  const int film = listFilm(i);
  return {{"tmdb_id", 100'000 + film},
          {"content_type", "movie"},
          {"source_id", film % 2 == 0 ? "s1" : "s2"},
          {"source_local_ref", "m" + std::to_string(film)}};
}

// Prepares the backend, then the cells that read from it. The order counts: the profile needs the
// account's user id, the list needs the profile, and the tokens are saved before a client sends
// anything.
struct ListProfile {
  ListProfile() {
    backend = test::startStandinBackend(test::standinTestOptions());
    ApiConfig::setBaseUrl(backend->baseUrl());
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const auto account = test::registerAccount(backend->baseUrl(), "lists-bench@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    standin::insertProfile(backend->db(), account.userId, {{"id", kProfile}, {"name", "L"}}, 1000);
    listId = standin::insertCustomList(backend->db(), account.userId, kProfile, "Films", false);
    for (int i = 0; i < kEntries; ++i) {
      standin::insertCustomListItem(backend->db(), listId, "e" + std::to_string(i), entryBody(i));
    }
    std::vector<state::ProviderOverride> overrides;
    // If the catalogue is not built yet, this call fills its 100,000 rows here, outside the timed
    // runs.
    overrides.push_back(appDatabaseProvider.overrideWithValue(listCatalogue().db));
    overrides.push_back(
        backendClientProvider.overrideWith([base = backend->baseUrl()](state::Ref&) {
          BackendClientOptions o;
          o.baseUrl = base;
          return std::make_shared<BackendClient>(std::move(o));
        }));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kProfile, "L"};
        }));
    std::vector<Source> sources;
    for (const std::string& id : listCatalogue().liveSourceIds()) {
      sources.push_back({.id = id, .isActive = true});
    }
    overrides.push_back(
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The first 50 entries in the shape of a server answer, made locally so that hydrating them
    // can be timed without a request.
    for (int i = 0; i < 50; ++i) {
      nlohmann::json entry = entryBody(i);
      entry["item_id"] = "e" + std::to_string(i);
      entry["added_at"] = "2026-01-01T00:00:00Z";
      entry["channel_name"] = nullptr;
      page.push_back(ResolvedSubscriptionItem::fromJson(entry));
    }
  }

  // The 20 pages of 100 as the snapshot asks for them, without hydration.
  QCoro::Task<size_t> readPagesOnly() {
    std::shared_ptr<BackendClient> client = container->read(backendClientProvider);
    size_t entries = 0;
    // Pages count from 1. The division drops a remainder, so kEntries has to stay a multiple of
    // 100 for every entry to be read.
    for (int number = 1; number <= kEntries / 100; ++number) {
      auto sending = client->send(http::HttpRequest::get(
          std::string("/profiles/") + kProfile + "/lists/" + listId + "/items",
          {{"v", "4"}, {"limit", "100"}, {"page", std::to_string(number)}}));
      // The next page is asked for only after this one has been answered and decoded, so the times
      // of the 20 requests add up.
      http::HttpResponse response = co_await std::move(sending);
      auto decoding = BackendClient::json(std::move(response));
      const nlohmann::json answer = co_await std::move(decoding);
      entries += answer["items"].size();
    }
    co_return entries;
  }

  std::unique_ptr<standin::StandinBackend> backend;
  std::unique_ptr<state::ProviderContainer> container;
  std::string listId;
  std::vector<ResolvedSubscriptionItem> page;
};

// Kept until the process ends: its server and cells outlive the event loop.
ListProfile& listProfile() {
  static auto* profile = new ListProfile;
  return *profile;
}

void BM_OrderSnapshotOf2000Entries(benchmark::State& state) {
  ListProfile& p = listProfile();
  auto actions = p.container->read(customListOrderActionsProvider);
  // The second function checks the result: it returns a text when the result is unusable and null
  // when it is good.
  bench::timeEachRun(
      state, [&] { return actions->loadItems(p.listId); },
      [](const CustomListOrderSnapshot& snapshot) -> const char* {
        if (snapshot.entries.size() != kEntries) return "incomplete snapshot";
        size_t resolved = 0;
        for (const auto& entry : snapshot.entries) resolved += entry.channel.has_value();
        // Half is the floor, 1,000 of 2,000: a snapshot that left most entries unresolved could be
        // quick for the wrong reason.
        return resolved < kEntries / 2 ? "too few entries resolved" : nullptr;
      });
}
BENCHMARK(BM_OrderSnapshotOf2000Entries)->Apply(bench::fiveRunsInMilliseconds);

// Measures the share of requests and decoding in the snapshot; what the snapshot takes beyond it
// is roughly the cost of resolving the entries.
void BM_OrderPagesWithoutHydration(benchmark::State& state) {
  ListProfile& p = listProfile();
  bench::timeEachRun(
      state, [&] { return p.readPagesOnly(); },
      [](size_t entries) -> const char* {
        return entries != kEntries ? "pages incomplete" : nullptr;
      });
}
BENCHMARK(BM_OrderPagesWithoutHydration)->Apply(bench::fiveRunsInMilliseconds);

void BM_HydrateOnePageOf50(benchmark::State& state) {
  ListProfile& p = listProfile();
  bench::timeEachRun(
      state, [&] { return hydrateCustomListEntries(*p.container, p.page); },
      [](const std::vector<ResolvedSubscriptionItem>& entries) -> const char* {
        size_t resolved = 0;
        for (const auto& entry : entries) resolved += entry.channel.has_value();
        // 25 of the 50, the same half as for the snapshot.
        return resolved < 25 ? "too few entries resolved" : nullptr;
      });
}
BENCHMARK(BM_HydrateOnePageOf50)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
