// A response-cache hit: a kept 100 KB JSON answer served from its entry file
// under the content-cache policy, without a request.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "base/async/clock.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "core/api/cache_service.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"

namespace {

using ombrix::CacheService;
using ombrix::http::HttpClient;
using ombrix::http::HttpRequest;
using ombrix::http::HttpResponse;
using ombrix::test::TestHttpServer;

// About 100 KB of catalogue-like JSON.
nlohmann::json hundredKilobytes() {
  nlohmann::json items = nlohmann::json::array();
  // The whole array is written out again at each step to learn its size, which is slow but happens
  // before the timing. It stops at the first size of 100,000 bytes or more.
  while (items.dump().size() < size_t{100} * 1000) {
    const auto i = items.size();
    items.push_back({{"id", i},
                     {"name", "Channel number " + std::to_string(i)},
                     {"poster", "https://img.example/p/" + std::to_string(i) + ".jpg"},
                     {"rating", 7.5}});
  }
  return {{"items", items}};
}

void BM_ContentCacheHit100KB(benchmark::State& state) {
  TestHttpServer server;
  const nlohmann::json body = hundredKilobytes();
  server.json("/popular", body);
  // The first answer below must come from the network, so each run of this function needs a
  // directory that does not hold the entry yet.
  CacheService::init(ombrix::bench::freshDir("ombrix-response-cache-bench") / "http-cache");
  HttpClient client({server.baseUrl()});
  client.addInterceptor(CacheService::interceptor(server.baseUrl(), ombrix::Clock::system()));
  // The path, query and policy are the same at each call, so the requests in the loop ask for the
  // entry that the first one stored.
  auto request = [] {
    HttpRequest r = HttpRequest::get("/popular", {{"page", "1"}});
    CacheService::contentCache(r);
    return r;
  };
  const HttpResponse first = ombrix::bench::runToEnd(client.send(request()));
  // An answer that does not tell its origin counts as a failure in both checks: here the default
  // is false, in the loop it is true.
  if (!CacheService::fromNetwork(first).value_or(false)) state.SkipWithError("not stored");
  for (auto _ : state) {
    const HttpResponse hit = ombrix::bench::runToEnd(client.send(request()));
    if (CacheService::fromNetwork(hit).value_or(true)) state.SkipWithError("not a hit");
    benchmark::DoNotOptimize(hit.body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * first.body.size()));
  state.counters["body_bytes"] = static_cast<double>(first.body.size());
  CacheService::disableForTesting();
}
// Wall time sets the iteration count and the byte rate. Only the aggregates of the five
// repetitions are reported, not the single runs.
BENCHMARK(BM_ContentCacheHit100KB)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
