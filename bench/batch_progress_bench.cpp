// Batch progress of a long episode list against the stand-in backend: 500
// episode rows of an M3U series read from the card states of the history
// (no request of their own) beside the per-episode fallback of a backend
// without card states (four requests in flight), and 500 ordinary ids in
// one batch request.
#include <benchmark/benchmark.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "bench_timing.h"
#include "core/api/api_config.h"
#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace {

using namespace ombrix;
using ombrix::bench::runToEnd;

// The inserted profile row, the selected profile and the history paths below share this id, so
// progress is written and read for one profile.
constexpr const char* kBatchProfile = "7b1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr int kEpisodes = 500;

struct BatchBench {
  BatchBench() {
    backend = test::startStandinBackend(test::standinTestOptions());
    ApiConfig::setBaseUrl(backend->baseUrl());
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    const auto account = test::registerAccount(backend->baseUrl(), "batch-bench@example.com");
    runToEnd(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    standin::insertProfile(backend->db(), account.userId, {{"id", kBatchProfile}, {"name", "B"}},
                           1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // The address is captured by value, so the override does not refer back to this object when
    // the container creates its client.
    overrides.push_back(
        backendClientProvider.overrideWith([base = backend->baseUrl()](state::Ref&) {
          BackendClientOptions o;
          o.baseUrl = base;
          return std::make_shared<BackendClient>(std::move(o));
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(kBatchProfile);
    // Waiting for the profile here keeps its loading out of the first timed batch.
    runToEnd(container->read(currentProfileProvider.future()));

    BackendClientOptions o;
    o.baseUrl = backend->baseUrl();
    BackendClient writer(o);
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 0; i < kEpisodes; ++i) {
      const std::string id = "ep" + std::to_string(i);
      // Fifty episodes make a season: i = 0 gives S01E01, i = 50 gives S02E01 and i = 499 gives
      // S10E50.
      const int season = 1 + i / 50;
      const int episode = 1 + i % 50;
      char name[64];
      std::snprintf(name, sizeof name, "Long Show S%02dE%02d", season, episode);
      auto row =
          LocalChannelsRowPatch::insert(id, "src", "ref-" + id, "series", name, "Long Show", i);
      row.streamUrl = "http://panel.test/" + id + ".mkv";
      rows.push_back(std::move(row));
      episodeIds.push_back(id);
      filmIds.push_back("film" + std::to_string(i));
      // i = 0, 3, … 498 get progress, which is 167 episodes and 167 films; the other ids have no
      // history.
      if (i % 3 == 0) {
        const std::string path = std::string("/profiles/") + kBatchProfile + "/history/";
        // The source and reference repeat those of the episode's local row, which ties the history
        // entry to that row.
        runToEnd(writer.post(path + id, nlohmann::json{{"progress_seconds", 60 + i},
                                                       {"duration_seconds", 2400},
                                                       {"source_id", "src"},
                                                       {"source_local_ref", "ref-" + id}}));
        // Films are posted without a source, and they get no local row either, so they stand for
        // ordinary ids.
        runToEnd(writer.post(path + filmIds.back(), nlohmann::json{{"progress_seconds", 60 + i},
                                                                   {"duration_seconds", 6000}}));
      }
    }
    runToEnd(container->read(localChannelRepositoryProvider)->diffApply(std::move(rows), "src"));
  }

  // One fresh load of the batch of `ids`; the number of entries.
  size_t load(const std::vector<std::string>& ids) {
    // Both the card identities and the batch group are dropped, since otherwise a later iteration
    // could be answered from what an earlier one loaded.
    container->invalidate(watchedCardIdentitiesProvider);
    container->invalidateGroup(batchProgressRefreshGroup);
    return runToEnd(container->read(batchProgressProvider(batchProgressKey(ids)).future())).size();
  }
  size_t historyRequests() {
    size_t n = 0;
    // The comparison adds 0 or 1 per call. The card-states path contains "/history/" too, so that
    // request is counted along with the per-episode ones.
    for (const auto& call : backend->calls()) n += call.path.find("/history/") != std::string::npos;
    return n;
  }

  test::TempDir dir;
  std::unique_ptr<standin::StandinBackend> backend;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<std::string> episodeIds;
  std::vector<std::string> filmIds;
};

// Kept until the process ends: its server and cells outlive the event loop.
BatchBench& batchBench() {
  // Built on the first call, which each benchmark makes before its timed loop, so the setup is not
  // measured and later benchmarks reuse it.
  static auto* bench = new BatchBench;
  return *bench;
}

void runBatch(benchmark::State& state, const std::vector<std::string>& ids) {
  BatchBench& b = batchBench();
  size_t entries = 0;
  size_t requests = 0;
  for (auto _ : state) {
    // Clearing the log for each iteration makes the counters describe the last load alone, without
    // the setup's posts or earlier loads.
    b.backend->clearCalls();
    entries = b.load(ids);
    requests = b.historyRequests();
  }
  state.counters["entries"] = double(entries);
  state.counters["requests"] = double(requests);
}

void BM_EpisodeBatchFromCardStates(benchmark::State& state) {
  BatchBench& b = batchBench();
  // Each benchmark starts from an unscripted backend, so its result does not depend on which
  // others ran before it.
  b.backend->clearScripts();
  runBatch(state, b.episodeIds);
}
BENCHMARK(BM_EpisodeBatchFromCardStates)->Apply(bench::fiveRunsInMilliseconds);

// The baseline: the same rows from a backend without card states.
void BM_EpisodeBatchPerEpisodeFallback(benchmark::State& state) {
  BatchBench& b = batchBench();
  b.backend->clearScripts();
  // A 404 for the card states is what sends the load down the per-episode path; the path has to
  // name the same profile as the container.
  b.backend->script("GET", std::string("/profiles/") + kBatchProfile + "/history/card-states",
                    standin::Fault{.status = 404});
  runBatch(state, b.episodeIds);
  b.backend->clearScripts();
}
BENCHMARK(BM_EpisodeBatchPerEpisodeFallback)->Apply(bench::fiveRunsInMilliseconds);

void BM_FilmBatchInOneRequest(benchmark::State& state) {
  BatchBench& b = batchBench();
  b.backend->clearScripts();
  runBatch(state, b.filmIds);
}
BENCHMARK(BM_FilmBatchInOneRequest)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
