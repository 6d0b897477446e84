// Loopback throughput of the HTTP client: a large body into a file, and
// small JSON answers one at a time and 16 at once.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench_timing.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace {

using ombrix::http::HttpClient;
using ombrix::http::HttpClientOptions;
using ombrix::http::HttpRequest;
using ombrix::http::HttpResponse;
using ombrix::http::ResponseType;
using ombrix::test::BodySource;
using ombrix::test::Reply;
using ombrix::test::TestHttpServer;

// 256 MiB, or 268,435,456 bytes. The route, the length check and the throughput figure all use
// this one value, so they change together.
constexpr uint64_t kBigBody = 256ull << 20;

// The first call starts the server and later calls return the same one, so every benchmark in the
// process shares its address and routes.
TestHttpServer& server() {
  static TestHttpServer instance([] {
    TestHttpServer::Options options;
    options.threads = 64;
    return options;
  }());
  // The static initialiser runs once, so the routes are registered before any caller gets the
  // server and are not added again on later calls.
  static bool routed = [] {
    Reply big = Reply::bytes(BodySource::pattern(kBigBody));
    big.chunkSize = 512 << 10;
    instance.on("GET", "/big", big);
    nlohmann::json item = {{"id", 42}, {"name", "Channel one"}, {"group", "News"}, {"hd", true}};
    instance.json("/item", item);
    return true;
  }();
  (void)routed;
  return instance;
}

HttpClientOptions options() {
  HttpClientOptions o;
  o.baseUrl = server().baseUrl();
  // Equal to the Arg(16) of the concurrent benchmark; a larger Arg would also measure the effect
  // of this limit.
  o.maxConnectionsPerHost = 16;
  return o;
}

void BM_DownloadToFile(benchmark::State& state) {
  HttpClient client(options());
  ombrix::test::TempDir dir;
  HttpRequest request = HttpRequest::get("/big");
  request.responseType = ResponseType::file;
  request.saveTo = dir / "big.bin";
  for (auto _ : state) {
    const HttpResponse response = ombrix::test::await(client.send(request));
    // The byte count below assumes a full body per iteration, so a short one would inflate the
    // throughput; it is reported as an error instead.
    if (uint64_t(response.bodyBytes) != kBigBody) state.SkipWithError("short body");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kBigBody));
}
BENCHMARK(BM_DownloadToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SmallJsonSequential(benchmark::State& state) {
  HttpClient client(options());
  ombrix::test::await(client.get("/item"));  // opens the connection
  for (auto _ : state) {
    const HttpResponse response = ombrix::test::await(client.get("/item"));
    // Parsing is inside the timed loop, so the figure covers the request and the decoding of its
    // JSON.
    benchmark::DoNotOptimize(response.json());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallJsonSequential)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The client is held by reference across suspensions, so it must outlive the task; both callers
// await the task while their client is in scope.
QCoro::Task<void> fetchMany(HttpClient& client, int count) {
  std::vector<QCoro::Task<HttpResponse>> tasks;
  tasks.reserve(size_t(count));
  for (int i = 0; i < count; ++i) tasks.push_back(client.get("/item"));  // eager: all in flight
  for (auto& t : tasks) {
    HttpResponse response = co_await std::move(t);
    nlohmann::json parsed = response.json();
    benchmark::DoNotOptimize(parsed);
  }
}

void BM_SmallJsonConcurrent(benchmark::State& state) {
  HttpClient client(options());
  const int concurrency = int(state.range(0));
  ombrix::test::await(fetchMany(client, concurrency));  // opens the connections
  for (auto _ : state) ombrix::test::await(fetchMany(client, concurrency));
  // One iteration is a whole batch: 10 iterations at 16 count as 160 items, which makes the item
  // rate comparable with the sequential run, while the time shown is per batch.
  state.SetItemsProcessed(state.iterations() * concurrency);
}
BENCHMARK(BM_SmallJsonConcurrent)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
