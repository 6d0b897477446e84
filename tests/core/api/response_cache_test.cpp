/*
 * Tests the HTTP response cache on disk and the swr helper that answers from a kept copy and
 * revalidates it. Responses go through the backend client into a temporary folder; the tests judge
 * the result by the backend's request counts and by the files in that folder. A fake clock decides
 * the age of copies, while requests and event processing run in real time. CacheService is global
 * state, so a test that runs without the fixture has to initialise it and, where it was left on,
 * turn it off again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/routes.h"
#include "backend/token_crypto.h"
#include "base/async/clock.h"
#include "base/crypto/digest.h"
#include "core/api/swr.h"
#include "support/backend_fixture.h"
#include "support/debug_lines.h"

namespace ombrix::test {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// A folder that does not exist counts as 0, where directory_iterator would throw.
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
    CacheService::init(dir / "http-cache");
    owner = signUp("ada@example.com");
  }
  // The container is disposed while the backend still runs, because its cell may have a
  // revalidation under way. It is null in tests that build no cell.
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  http::HttpResponse get(const std::string& path, bool (*policy)(http::HttpRequest&)) {
    http::HttpRequest request = http::HttpRequest::get(path);
    // A policy marks the request before it is sent; null leaves the client's default policy in
    // force.
    if (policy) policy(request);
    return await(api(clock).send(std::move(request)));
  }
  size_t profileGets() { return backend->count("GET", "/profiles"); }

  // A cell that reads "/profiles" through swr; counts its builds.
  void makeCell(const SwrOptions& options) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride(&clock));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    // The build function holds its own share of the counter, so it does not depend on the
    // fixture's lifetime.
    auto builds = builds_;
    cell = std::make_unique<state::FutureProvider<std::string>>(
        [builds, options](state::Ref& ref) -> QCoro::Task<std::string> {
          ++*builds;
          auto client = ref.read(backendClientProvider);
          // swr receives the cell's ref, which lets it have the cell built again when a
          // revalidation brings a different body.
          auto reading = swr(ref, client, "/profiles", options);
          const http::HttpResponse response = co_await reading;
          co_return response.body;
        });
    // The callback ignores values; the subscription is what matters, as it keeps a listener on the
    // cell.
    subscription = container->listen(*cell, [](const auto&) {});
  }
  std::string cellValue() { return await(container->read(cell->future())); }
  // Waits for `gets` requests of "/profiles" and `builds` builds of the
  // cell, then checks that no further request or build follows.
  void settle(size_t gets, int builds) {
    // Both numbers are totals since the start of the test, not increases since the last call. The
    // second wait is meant to time out, so a passing settle spends about 150 ms of real time.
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
  // The limit is inclusive: at 168 hours the copy still answers without a request, and one
  // millisecond later the backend is asked again.
  clock.advance(hours(24 * 7));  // exactly 7 days: still fresh
  EXPECT_FALSE(CacheService::fromNetwork(get("/profiles", &CacheService::contentCache)).value());
  EXPECT_EQ(profileGets(), 1u);

  clock.advance(milliseconds(1));
  backend->script("GET", "/profiles", {.status = 503});
  // The old copy is the second choice here. The request goes out first, which raises the count to
  // 2, and only its 503 brings the copy back with status 200.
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
  // The stored token changes but the account does not. A key built from the token itself would
  // leave a second file here.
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

// The same account and path on another backend address is another entry:
// its copies never answer for the first backend's.
TEST_F(ResponseCache, AnotherBackendAddressNeverAnswersFromTheFirstOnesCopies) {
  EXPECT_TRUE(CacheService::fromNetwork(get("/profiles", &CacheService::contentCache)).value());
  ASSERT_EQ(profileGets(), 1u);
  std::string other = backend->baseUrl();
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  BackendClientOptions options;
  options.baseUrl = other;
  options.clock = &clock;
  BackendClient second(options);
  http::HttpRequest request = http::HttpRequest::get("/profiles");
  CacheService::contentCache(request);
  // A young copy exists for the first address, yet this answer comes from the network.
  EXPECT_TRUE(CacheService::fromNetwork(await(second.send(std::move(request)))).value());
  EXPECT_EQ(profileGets(), 2u);
  EXPECT_EQ(entries(dir / "http-cache"), 2u);
}

TEST_F(ResponseCache, AnEntryOfExactlyFiveMebibytesIsKeptOneByteMoreIsNot) {
  // An entry's size is its content and its serialised headers.
  backend->script("GET", "/small", {.status = 200, .body = "x"});
  // The size of the stored headers counts towards the limit, so a small answer is fetched first to
  // learn the content type the backend sends.
  const std::string contentType = get("/small", nullptr).headers.value("content-type");
  const auto headerBytes =
      static_cast<int64_t>(nlohmann::json{{"content-type", contentType}}.dump().size());
  // Removes the entry of /small, which would otherwise be counted below.
  await(CacheService::clear());
  // The oversized round goes first because it leaves no file. In the other order the kept entry
  // would still be there when 0 is expected.
  for (const int64_t extra : {int64_t{1}, int64_t{0}}) {
    SCOPED_TRACE(extra);
    test::DebugLines lines;
    // The text is stored as a JSON string, hence 2 bytes for its quotes. With 40 bytes of headers
    // it would be 5242880 - 40 - 2 = 5242838 characters, which fills the limit exactly; extra = 1
    // gives the 5242881 in the log line.
    const int64_t text = CacheService::kMaxEntryBytes - headerBytes - 2 + extra;  // JSON quotes
    const std::string path = "/big" + std::to_string(extra);
    backend->script("GET", path,
                    {.status = 200, .body = std::string(static_cast<size_t>(text), 'x')});
    EXPECT_EQ(get(path, nullptr).status, 200);
    EXPECT_EQ(entries(dir / "http-cache"), extra ? 0u : 1u);
    EXPECT_EQ(lines.starting("[CacheService] Skipping cache for ").size(), extra ? 1u : 0u);
    if (extra) {
      EXPECT_EQ(lines.starting("[CacheService] Skipping cache for ")[0],
                "[CacheService] Skipping cache for /big1: 5242881 bytes exceeds limit");
    }
  }
}

// Whatever the policy, answers that carry source credentials never reach
// the disk and are never answered from it.
TEST_F(ResponseCache, SourceListsAndCredentialsAreNeverWritten) {
  const nlohmann::json secret = {
      {"sources",
       {{{"id", "s1"}, {"xtream_password", "pw-4711"}, {"url", "http://h/?password=pw-4711"}}}}};
  // Covers the list of a profile, a single source, the list of the account and both credential
  // addresses.
  const char* paths[] = {"/profiles/p.1/sources", "/profiles/p.1/sources/s1", "/users/me/sources",
                         "/profiles/p.1/sources/s1/credentials", "/sources/s1/credentials"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    backend->script("GET", path, {.status = 200, .body = secret});
    for (auto policy : {&CacheService::contentCache, &CacheService::networkRefresh}) {
      EXPECT_EQ(get(path, policy).status, 200);
    }
    EXPECT_EQ(entries(dir / "http-cache"), 0u);
    // The new script replaces the 200 answer. The failure reaches the caller as an exception,
    // since no earlier answer was kept to stand in for it.
    backend->script("GET", path, {.status = 503});
    EXPECT_THROW(get(path, &CacheService::networkRefresh), http::HttpException);
  }
  // A neighbour of the lists is kept.
  backend->script("GET", "/profiles/p.1/sources/s1/sync-status", {.status = 200, .body = "ok"});
  get("/profiles/p.1/sources/s1/sync-status", nullptr);
  EXPECT_EQ(entries(dir / "http-cache"), 1u);
}

// The entry of a request is named "ombrix-http-v2:" + SHA-256 of the JSON
// [scope, UUID v5 of its address].
TEST(ResponseCacheKeys, EntriesAreNamedByScopeAndAddress) {
  // This test does without the fixture, so it starts its own backend and cache and switches the
  // cache off at the end.
  auto backend = startStandinBackend();
  TempDir dir;
  CacheService::init(dir / "http-cache");
  ASSERT_TRUE(CacheService::enabled());
  // Carries both claims to show that user_id wins over sub.
  const std::string ownerToken =
      "e30." + standin::base64UrlEncode(R"({"user_id":"u-7","sub":"ignored"})") + ".sig";
  const std::string subToken = "e30." + standin::base64UrlEncode(R"({"sub":"u-8"})") + ".sig";
  struct Case {
    std::string authorization;
    std::string scope;
  };
  // The header is trimmed and the scheme matched without regard to case. Where no account can be
  // read from it, the whole header value becomes the scope, so two such credentials do not share
  // an entry.
  const Case cases[] = {{"", "anonymous"},
                        {"  Bearer " + ownerToken + " ", "account:u-7"},
                        {"bearer " + subToken, "account:u-8"},
                        {"Bearer not-a-token", "credential:Bearer not-a-token"},
                        {"Basic YTpi", "credential:Basic YTpi"}};
  backend->script("GET", "/catalogue-config", {.status = 200, .body = {{"a", 1}}});
  FakeClock clock;
  http::HttpClient client({backend->baseUrl()});
  client.addInterceptor(CacheService::interceptor(backend->baseUrl(), clock));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authorization);
    http::HttpRequest request = http::HttpRequest::get("/catalogue-config", {{"b", "1"}});
    if (!c.authorization.empty()) request.header("Authorization", c.authorization);
    ASSERT_EQ(await(client.send(std::move(request))).status, 200);
    // The address includes the query, so the same path with another value for b would get another
    // name.
    const std::string base = uuidV5("6ba7b811-9dad-11d1-80b4-00c04fd430c8",
                                    backend->baseUrl() + "/catalogue-config?b=1");
    const std::string name =
        "ombrix-http-v2:" + sha256Hex(nlohmann::json::array({c.scope, base}).dump());
    EXPECT_TRUE(std::filesystem::exists(dir / "http-cache" / name));
  }
  // One address under five scopes makes five files: no scope overwrites another's entry.
  EXPECT_EQ(entries(dir / "http-cache"), std::size(cases));
  CacheService::disableForTesting();
}

// Opening the store: the size guard, the earlier naming, one wipe-and-retry,
// then off.
TEST(ResponseCacheOpen, GuardsWipesAndTurnsOff) {
  TempDir dir;
  const auto cache = dir / "http-cache";
  // Writes one byte and stretches the file to the wanted size, so nearly 50 MiB need not be
  // written out.
  const auto sparse = [](const std::filesystem::path& file, uintmax_t size) {
    std::ofstream(file).put('x');
    std::filesystem::resize_file(file, size);
  };
  struct Case {
    uintmax_t second;  // beside a first entry of 50 MiB - 10 bytes
    bool wiped;
  };
  // The limit is 52428800 bytes and is itself allowed. 52428790 + 10 meets it and the files stay;
  // 52428790 + 11 = 52428801 exceeds it, and the store is wiped with a log line naming that size.
  for (const Case c : {Case{10, false}, Case{11, true}}) {
    SCOPED_TRACE(c.second);
    test::DebugLines lines;
    std::filesystem::create_directories(cache);
    sparse(cache / "ombrix-http-v2:a", CacheService::kMaxStoreBytes - 10);
    sparse(cache / "ombrix-http-v2:b", c.second);
    CacheService::init(cache);
    EXPECT_TRUE(CacheService::enabled());
    EXPECT_EQ(std::filesystem::exists(cache / "ombrix-http-v2:a"), !c.wiped);
    EXPECT_EQ(lines.starting("[CacheService] " + cache.string() + " is 52428801 bytes").size(),
              c.wiped ? 1u : 0u);
    std::filesystem::remove_all(cache);
  }

  // Files of the earlier naming go; anything else stays.
  std::filesystem::create_directories(cache);
  // 64 characters is the length of a SHA-256 in hex, here without the prefix that current entries
  // carry.
  const std::string oldName(64, 'a');
  std::ofstream(cache / oldName) << "{}";
  std::ofstream(cache / "ombrix-http-v2:c") << "{}";
  CacheService::init(cache);
  EXPECT_FALSE(std::filesystem::exists(cache / oldName));
  EXPECT_TRUE(std::filesystem::exists(cache / "ombrix-http-v2:c"));
  std::filesystem::remove_all(cache);

  // A file where the folder belongs: wiped, and the retry opens.
  {
    test::DebugLines lines;
    std::ofstream(cache) << "not a folder";
    CacheService::init(cache);
    EXPECT_TRUE(CacheService::enabled());
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_EQ(lines.starting("[CacheService] init failed (").size(), 1u);
  }

  // A folder that cannot exist: the cache stays off.
  test::DebugLines lines;
  // The parent is a regular file, so the folder cannot be created, and wiping the target does not
  // change that. The retry fails as well.
  std::ofstream(dir / "plain") << "x";
  CacheService::init(dir / "plain" / "http-cache");
  EXPECT_FALSE(CacheService::enabled());
  EXPECT_EQ(lines.starting("[CacheService] init retry failed (").size(), 1u);
  // While the cache is off, callers need no check of their own: the interceptor is null, the
  // policies return false, and clear and invalidateSourceLists still complete.
  EXPECT_EQ(CacheService::interceptor("http://127.0.0.1:9/api"), nullptr);
  http::HttpRequest request = http::HttpRequest::get("/profiles");
  EXPECT_FALSE(CacheService::noCache(request));
  EXPECT_FALSE(CacheService::networkRefresh(request));
  EXPECT_FALSE(CacheService::contentCache(request));
  await(CacheService::clear());
  await(CacheService::invalidateSourceLists("p"));
}

TEST_F(ResponseCache, TimestampKeysSortTheirParameters) {
  EXPECT_EQ(swrTimestampKey("/profiles/p/sources", {}), "swr_ts:/profiles/p/sources");
  // Values go into the key unescaped, so the space in "1 2" stays a space. Without parameters
  // there is no question mark either.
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
  // Array order, a missing key against null, and an empty object against an empty array all count
  // as differences. So do 1 and 1.0, which nlohmann's own == treats as equal; that operator cannot
  // replace jsonEquals.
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
  // Build 2 returns the kept copy and its revalidation, request 3, finds the new profile. That
  // triggers build 3, which reads the fresh copy and revalidates once more with request 4. The
  // body is then unchanged, so the chain ends at 4 requests and 3 builds.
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

  // At exactly one hour the stamp already counts as old, unlike the seven-day limit of
  // contentCache, which includes its last moment. The body is the same, so the extra request
  // causes no further build.
  clock.advance(hours(1));  // the stamp is old now
  container->invalidate(*cell);
  cellValue();
  settle(2, 3);
}

TEST_F(ResponseCache, SwrWithoutTheCacheSendsOnlyThePlainRequest) {
  // With no copy to answer from, a build waits for its one request and nothing is revalidated
  // afterwards: two builds, two requests.
  CacheService::disableForTesting();
  makeCell({});
  cellValue();
  container->invalidate(*cell);
  cellValue();
  settle(2, 2);
}

}  // namespace
}  // namespace ombrix::test
