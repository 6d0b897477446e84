#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/routes.h"
#include "base/async/clock.h"
#include "core/api/swr.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

size_t entries(const std::filesystem::path& dir) {
  if (!std::filesystem::exists(dir)) return 0;
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// The response cache and swr over the stand-in backend, on a fake clock.
class ResponseCache : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    CacheService::configure(dir / "http-cache");
    owner = signUp("ada@example.com");
  }
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  http::HttpResponse get(const std::string& path, bool (*policy)(http::HttpRequest&)) {
    http::HttpRequest request = http::HttpRequest::get(path);
    if (policy) policy(request);
    return await(api(clock).send(std::move(request)));
  }
  size_t profileGets() { return backend->count("GET", "/profiles"); }

  // A cell that reads "/profiles" through swr; counts its builds.
  void makeCell(SwrOptions options) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride(&clock));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    auto builds = builds_;
    cell = std::make_unique<state::FutureProvider<std::string>>(
        [builds, options](state::Ref& ref) -> QCoro::Task<std::string> {
          ++*builds;
          auto client = ref.read(backendClientProvider);
          auto reading = swr(ref, client, "/profiles", options);
          const http::HttpResponse response = co_await reading;
          co_return response.body;
        });
    subscription = container->listen(*cell, [](const auto&) {});
  }
  std::string cellValue() { return await(container->read(cell->future())); }
  // Waits for `gets` requests of "/profiles" and `builds` builds of the
  // cell, then checks that no further request or build follows.
  void settle(size_t gets, int builds) {
    ASSERT_TRUE(processEventsUntil([&] { return profileGets() >= gets && *builds_ >= builds; }));
    EXPECT_FALSE(processEventsUntil([&] { return profileGets() > gets || *builds_ > builds; },
                                    milliseconds(150)));
  }

  TempDir dir;
  FakeClock clock;
  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<state::FutureProvider<std::string>> cell;
  state::ProviderSubscription subscription;
  std::shared_ptr<int> builds_ = std::make_shared<int>(0);
};

TEST_F(ResponseCache, ContentCacheAnswersFromAYoungCopyAndFallsBackToAnOldOne) {
  EXPECT_TRUE(CacheService::fromNetwork(get("/profiles", &CacheService::contentCache)).value());
  ASSERT_EQ(profileGets(), 1u);
  clock.advance(hours(24 * 7));  // exactly 7 days: still fresh
  EXPECT_FALSE(CacheService::fromNetwork(get("/profiles", &CacheService::contentCache)).value());
  EXPECT_EQ(profileGets(), 1u);

  clock.advance(milliseconds(1));
  backend->script("GET", "/profiles", {.status = 503});
  const auto stale = get("/profiles", &CacheService::contentCache);
  EXPECT_EQ(profileGets(), 2u);
  EXPECT_EQ(stale.status, 200);
  EXPECT_FALSE(CacheService::fromNetwork(stale).value());
  // The default policy falls back too; noCache never does.
  EXPECT_EQ(get("/profiles", nullptr).status, 200);
  EXPECT_THROW(get("/profiles", &CacheService::noCache), http::HttpException);
}

TEST_F(ResponseCache, EntriesAreKeptPerAccountAndSurviveATokenRefresh) {
  get("/profiles", nullptr);
  EXPECT_EQ(entries(dir / "http-cache"), 1u);
  // The same account with a fresh token reads the same entry.
  const auto pair = await(http::HttpClient({backend->baseUrl()})
                              .post("/auth/login", nlohmann::json{{"email", "ada@example.com"},
                                                                  {"password", "correct horse"}}))
                        .json()["tokens"];
  await(TokenStorage::saveTokens(pair["access_token"], pair["refresh_token"]));
  get("/profiles", nullptr);
  EXPECT_EQ(entries(dir / "http-cache"), 1u);
  // Another account gets its own.
  signUp("bo@example.com");
  get("/profiles", nullptr);
  EXPECT_EQ(entries(dir / "http-cache"), 2u);
  // No credential in any entry.
  for (const auto& e : std::filesystem::directory_iterator(dir / "http-cache")) {
    std::ifstream in(e.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find(*TokenStorage::cachedAccessToken()), std::string::npos);
  }
}

TEST_F(ResponseCache, AnAnswerOverFiveMebibytesIsNotKept) {
  backend->script("GET", "/big",
                  {.status = 200, .body = std::string(CacheService::kMaxEntryBytes, 'x')});
  EXPECT_EQ(get("/big", nullptr).status, 200);
  EXPECT_EQ(entries(dir / "http-cache"), 0u);
}

TEST_F(ResponseCache, TimestampKeysSortTheirParameters) {
  EXPECT_EQ(swrTimestampKey("/profiles/p/sources", {}), "swr_ts:/profiles/p/sources");
  EXPECT_EQ(swrTimestampKey("/x", {{"b", "2"}, {"a", "1 2"}}), "swr_ts:/x?a=1 2&b=2");
  EXPECT_EQ(swrTimestampKey("/x", {{"a", "1 2"}, {"b", "2"}}), "swr_ts:/x?a=1 2&b=2");
}

TEST_F(ResponseCache, JsonEqualityIgnoresKeyOrderOnly) {
  using J = nlohmann::json;
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {{R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})", true},
                        {R"([1,2])", R"([2,1])", false},
                        {R"({"a":1})", R"({"a":1.0})", false},
                        {R"({"a":{}})", R"({"a":[]})", false},
                        {R"({"a":null})", R"({})", false},
                        {R"("x")", R"("x")", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(jsonEquals(J::parse(c.a), J::parse(c.b)), c.equal) << c.a << " vs " << c.b;
  }
}

TEST_F(ResponseCache, SwrRevalidatesAfterEveryCallWithoutAPeriod) {
  makeCell({});
  EXPECT_EQ(nlohmann::json::parse(cellValue())["profiles"].size(), 0u);
  settle(2, 1);  // the first answer and one revalidation; same body: no recompute

  // A changed list recomputes the cell once, from the fresh copy.
  standin::insertProfile(backend->db(), owner, {{"name", "Ada"}}, 1000);
  container->invalidate(*cell);
  EXPECT_EQ(nlohmann::json::parse(cellValue())["profiles"].size(), 0u);  // the kept copy first
  settle(4, 3);
  EXPECT_EQ(nlohmann::json::parse(cellValue())["profiles"].size(), 1u);
}

TEST_F(ResponseCache, SwrWithAPeriodRevalidatesOnlyOldCopies) {
  SwrOptions options;
  options.revalidateAfter = hours(1);
  makeCell(options);
  cellValue();  // from the network: stamped, nothing more
  settle(1, 1);
  EXPECT_TRUE(await(TokenStorage::getPref("swr_ts:/profiles")).has_value());

  container->invalidate(*cell);  // a kept copy with a young stamp
  cellValue();
  settle(1, 2);

  clock.advance(hours(1));  // the stamp is old now
  container->invalidate(*cell);
  cellValue();
  settle(2, 3);
}

TEST_F(ResponseCache, SwrWithoutTheCacheSendsOnlyThePlainRequest) {
  CacheService::disableForTesting();
  makeCell({});
  cellValue();
  container->invalidate(*cell);
  cellValue();
  settle(2, 2);
}

}  // namespace
}  // namespace ombrix::test
