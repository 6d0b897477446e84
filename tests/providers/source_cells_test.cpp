#include "providers/source_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "backend/routes.h"
#include "core/api/backend_interceptors.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "providers/auth_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "providers/source_share_cells.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// A fixed id lets the tests build the request path and the preferences key from it.
constexpr const char* kSourcesProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Signed in as the account the test names.
class SignedInAuth : public AuthNotifier {
 public:
  explicit SignedInAuth(std::string userId) : userId_(std::move(userId)) {}
  // Answers as authenticated at once, without a request, so the cells see an account from their
  // first build.
  AuthState build(state::Ref&) override {
    return AuthState{AuthStatus::authenticated, User{userId_, userId_ + "@example.com"}};
  }

 private:
  std::string userId_;
};

// A signed-in account with one profile on the stand-in; the source cells
// over a client of the stand-in.
class SourceCells : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Reset before the sign-up, so that nothing an earlier test left behind is seen here.
    SourceShareAccess::instance().reset();
    StartupCache::resetForTesting();
    owner = signUp("ada@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kSourcesProfile}, {"name", "P"}}, 1000);
  }
  void TearDown() override {
    // The container goes first, while the backend still runs, and is null when a test never called
    // cells(). The shared state is reset after that, so whatever the disposal still changes is
    // wiped as well.
    if (container) await(container->dispose());
    container.reset();
    SourceShareAccess::instance().reset();
    // The sink is static and would otherwise last beyond this test.
    ServerDateInterceptor::setSink(nullptr);
    StartupCache::resetForTesting();
    BackendTest::TearDown();
  }
  state::ProviderContainer& cells() {
    // Built on first use, so a test can fill the preferences, the cache or the backend before any
    // cell loads. Later calls return the same container.
    if (!container) {
      std::vector<state::ProviderOverride> overrides;
      overrides.push_back(standinClientOverride());
      overrides.push_back(localSourceSyncStateRepositoryProvider.overrideWithValue(nullptr));
      // The factory holds its own copy of the owner's id and does not refer back to the fixture.
      overrides.push_back(
          authProvider.overrideWith([id = owner] { return std::make_shared<SignedInAuth>(id); }));
      container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    return *container;
  }
  std::string addSource(const std::string& id, const std::string& userId,
                        const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json source = {{"id", id}, {"source_type", "m3u"}, {"url", "http://l.example/" + id}};
    // Keys in extra replace the defaults: a source_type of xtream takes the place of m3u, and a
    // url given there replaces the one made from the id.
    source.update(extra);
    return standin::insertSource(backend->db(), userId, source);
  }
  std::vector<std::string> idsOf(const std::vector<Source>& sources) {
    // The order is kept, so comparing the ids also checks the order of the list.
    std::vector<std::string> ids;
    ids.reserve(sources.size());
    for (const Source& s : sources) ids.push_back(s.id);
    return ids;
  }
  std::string profilePath() const {
    return std::string("/profiles/") + kSourcesProfile + "/sources";
  }

  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
};

// With the backend stalled, a profile's device copy answers once the
// one-second limits have passed.
TEST_F(SourceCells, AStalledBackendFallsBackToTheDeviceCopy) {
  Source copy = Source::fromJson({{"id", "kept"},
                                  {"user_id", owner},
                                  {"name", "Kept"},
                                  {"url", "http://l.example/kept"},
                                  {"is_active", true},
                                  {"created_at", "2026-01-01T00:00:00.000Z"}});
  // Stored before the first use of cells(), so the copy is there when the source cell loads. The
  // key ends in the profile id, which gives each profile its own copy.
  await(
      prefs->set(std::string("sources_last_known_") + kSourcesProfile, sourcesDeviceCopy({copy})));
  standin::Fault stall;
  // Longer than the four seconds allowed below, so a list that waited for this answer would miss
  // the limit.
  stall.delay = std::chrono::seconds(5);
  backend->script("GET", profilePath(), stall);

  const auto started = std::chrono::steady_clock::now();
  const ProfileScopedList<Source> list = await(cells().read(sourcesProvider.future()));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(idsOf(list), std::vector<std::string>{"kept"});
  ASSERT_TRUE(list.scope());
  EXPECT_EQ(list.scope()->profileId, kSourcesProfile);
}

// An empty answer while the account is known to have sources is asked once
// more, past the response cache.
TEST_F(SourceCells, AnEmptyAnswerWithTheHintIsAskedAgainOnce) {
  TempDir cacheDir;
  // With the cache on, a kept empty answer could be served to the second request. Finding s1 shows
  // that the repeat went past it.
  CacheService::init(cacheDir.path());
  await(StartupCache::setHasSourcesHint(true));
  addSource("s1", owner);
  standin::Fault empty;
  empty.status = 200;
  empty.body = {{"sources", nlohmann::json::array()}};
  // The fault covers one request; the second one reaches the real row.
  empty.times = 1;
  backend->script("GET", profilePath(), empty);

  const ProfileScopedList<Source> list = await(cells().read(sourcesProvider.future()));
  EXPECT_EQ(idsOf(list), std::vector<std::string>{"s1"});
  // One empty answer and one repeat make two requests, and there is no third.
  EXPECT_EQ(backend->count("GET", profilePath()), 2u);
}

// Loading an Xtream source with its password leaves the password in no
// device copy: neither the preferences nor the response cache, which never
// keeps the lists; offline, the device copies answer them.
TEST_F(SourceCells, NoDeviceCopyHoldsTheXtreamPassword) {
  TempDir cacheDir;
  CacheService::init(cacheDir.path());
  const std::string other = registerAccount(backend->baseUrl(), "bob@example.com").userId;
  // The password stands in two places, its own field and the query of the url, so dropping the
  // field alone would not remove it.
  addSource("x1", owner,
            {{"source_type", "xtream"},
             {"xtream_host", "http://panel.example"},
             {"xtream_username", "ada"},
             {"xtream_password", "pw-4711"},
             {"url", "http://panel.example/get.php?username=ada&password=pw-4711&type=m3u_plus"}});
  addSource("lent", other,
            {{"source_type", "xtream"},
             {"xtream_password", "pw-4711"},
             {"url", "http://panel.example/get.php?username=bob&password=pw-4711"}});
  // The far expiry date keeps the share in force while the test runs.
  standin::shareSource(backend->db(), "lent", owner, "2099-01-01T00:00:00.000Z");

  auto lifecycle = cells().listen(sourceShareLifecycleProvider, [](const auto&) {});
  const ProfileScopedList<Source> list = await(cells().read(sourcesProvider.future()));
  ASSERT_EQ(list.size(), 2u);
  // Both sources carry the same password, so this check does not depend on which one comes last.
  EXPECT_EQ(list.back().xtreamPassword, "pw-4711");  // the backend's own answer keeps it
  const AccountScopedList<Source> account = await(cells().read(userSourcesProvider.future()));
  EXPECT_EQ(account.size(), 2u);
  const std::vector<std::string> keys{std::string("sources_last_known_") + kSourcesProfile,
                                      "account_sources_last_known_" + owner,
                                      "source_share_leases_" + owner};
  // The copies may be written after the reads have returned, so the test waits for all three keys.
  // Reading a key that is not there yet would dereference an empty optional below.
  ASSERT_TRUE(processEventsUntil([&] {
    return std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return prefs->contains(k); });
  }));
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const std::string stored = *prefs->get(key);
    // Both the field name and the value are looked for, because the value could also survive
    // inside a url, where the field name does not appear.
    EXPECT_EQ(stored.find("xtream_password"), std::string::npos);
    EXPECT_EQ(stored.find("pw-4711"), std::string::npos);
  }
  for (const auto& entry : std::filesystem::directory_iterator(cacheDir.path())) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    // No trace of the path means that the list answers were not cached at all, not merely cached
    // without the password.
    EXPECT_EQ(stored.find("/sources"), std::string::npos);
    EXPECT_EQ(stored.find("xtream_password"), std::string::npos);
    EXPECT_EQ(stored.find("pw-4711"), std::string::npos);
    // The mask drops the set-id and sticky bits, then the rest must be exactly read and write for
    // the owner (0600).
    EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // Online, the backend answers: whoever edits a source from the list gets
  // its real connection.
  cells().invalidate(userSourcesProvider);
  const AccountScopedList<Source> online = await(cells().read(userSourcesProvider.future()));
  ASSERT_EQ(online.size(), 2u);
  EXPECT_EQ(online.back().xtreamPassword, "pw-4711");

  // Offline, the device copies answer, without the password.
  standin::Fault down;
  down.status = 503;
  // Both routes fail, the profile's list and the account's, so neither can supply a fresh answer.
  backend->script("GET", profilePath(), down);
  backend->script("GET", "/users/me/sources", down);
  cells().invalidate(userSourcesProvider);
  const AccountScopedList<Source> offline = await(cells().read(userSourcesProvider.future()));
  ASSERT_EQ(offline.size(), 2u);
  for (const Source& source : offline) {
    // The password is absent, which is not the same as being an empty string.
    EXPECT_EQ(source.xtreamPassword, std::nullopt);
    EXPECT_EQ(source.url.find("pw-4711"), std::string::npos) << source.url;
  }
  // Looked up by id, so the check does not rely on the order of the list.
  const auto own = std::find_if(offline.begin(), offline.end(),
                                [](const Source& source) { return source.id == "x1"; });
  ASSERT_NE(own, offline.end());
  // The parameter stays and loses its value: password=pw-4711 becomes password=, and the type
  // after it is untouched.
  EXPECT_EQ(own->url, "http://panel.example/get.php?username=ada&password=&type=m3u_plus");
}

// An account that received a share loads its list, though the shared source
// carries its owner's id.
TEST_F(SourceCells, AnAccountWithAReceivedShareLoadsItsList) {
  const std::string other = registerAccount(backend->baseUrl(), "bob@example.com").userId;
  addSource("own", owner);
  addSource("lent", other);
  standin::shareSource(backend->db(), "lent", owner, "2099-01-01T00:00:00.000Z");
  const AccountScopedList<Source> list = await(cells().read(userSourcesProvider.future()));
  EXPECT_EQ(list.accountId(), owner);
  // The received source comes first although it was inserted second, so front() below is the one
  // that must carry share data.
  EXPECT_EQ(idsOf(list), (std::vector<std::string>{"lent", "own"}));
  EXPECT_TRUE(list.front().share);

  // A list of another account's own sources is still refused.
  EXPECT_THROW(accountSourceSnapshot(owner, {Source{.id = "x", .userId = other}}), StateError);
  // With no account given, the sources must agree on one owner. These two differ and are refused,
  // while an empty list has nothing to disagree on and passes.
  EXPECT_THROW(accountSourceSnapshot(std::nullopt, {Source{.id = "x", .userId = owner},
                                                    Source{.id = "y", .userId = other}}),
               StateError);
  EXPECT_TRUE(accountSourceSnapshot(std::nullopt, {}).empty());
}

// When the source question fails and there is no add-on, the stored hint
// answers (true without one), and it is left as it was.
TEST_F(SourceCells, HasSourcesLeansOnTheHintWhenUndecided) {
  standin::Fault down;
  down.status = 503;
  backend->script("GET", "/users/me/sources", down);
  EXPECT_TRUE(await(cells().read(hasSourcesProvider.future())));
  // SetUp left no hint, so the true above was a default. It must not be stored, or a guess would
  // later pass for knowledge.
  EXPECT_EQ(StartupCache::hasSourcesHint(), std::nullopt);

  // With false stored, the same failure now gives false: the hint goes before the default.
  await(StartupCache::setHasSourcesHint(false));
  cells().invalidate(hasSourcesProvider);
  EXPECT_FALSE(await(cells().read(hasSourcesProvider.future())));

  backend->clearScripts();
  // The question can be answered again, and the row outweighs the false hint.
  addSource("s1", owner);
  cells().invalidate(hasSourcesProvider);
  EXPECT_TRUE(await(cells().read(hasSourcesProvider.future())));
  // The hint is written apart from the answer, so the test waits for it.
  EXPECT_TRUE(processEventsUntil([] { return StartupCache::hasSourcesHint() == true; }));
}

// Every backend answer carries the backend's date, which moves the share
// server clock forward only.
TEST_F(SourceCells, BackendDatesSetTheShareServerClock) {
  backend->shiftDate(std::chrono::hours(2));
  // Read before any list, so the share access cell exists when the first dated answer arrives.
  cells().read(sourceShareAccessProvider);
  await(cells().read(userSourcesProvider.future()));
  SourceShareAccess& access = SourceShareAccess::instance();
  // The lead is two hours, and 119 minutes leaves room for the whole seconds of an HTTP date and
  // for the time the request takes.
  EXPECT_GT(access.serverNow().difference(DateTime::systemNow()), std::chrono::minutes(119));
  // The next answer carries an earlier date than the first one, and the clock has to keep its
  // lead.
  backend->shiftDate(std::chrono::hours(-2));
  // Without this the list would not be requested again and no second date would arrive.
  cells().invalidate(userSourcesProvider);
  await(cells().read(userSourcesProvider.future()));
  EXPECT_GT(access.serverNow().difference(DateTime::systemNow()), std::chrono::minutes(119));
}

// Outgoing shares always come from the backend, never from the response cache.
TEST_F(SourceCells, OutgoingSharesAreListedFromTheNetwork) {
  TempDir cacheDir;
  CacheService::init(cacheDir.path());
  const RegisteredAccount bob = registerAccount(backend->baseUrl(), "bob@example.com");
  addSource("mine", owner);
  const std::string share =
      standin::shareSource(backend->db(), "mine", bob.userId, "2099-01-01T00:00:00.000Z");
  const std::vector<SourceShare> listed =
      await(cells().read(sourceSharesProvider("mine").future()));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].recipientEmail, "bob@example.com");

  // The recipient gives up the share through a separate client, so the owner's cells learn nothing
  // of it. A kept answer would still list the share.
  http::HttpClient asBob({backend->baseUrl()});
  http::HttpRequest leave;
  leave.method = "DELETE";
  leave.url = "/users/me/source-shares/" + share;
  leave.header("Authorization", "Bearer " + bob.accessToken);
  EXPECT_EQ(await(asBob.send(std::move(leave))).status, 204);
  EXPECT_TRUE(await(cells().read(sourceShareActionsProvider)->list("mine")).empty());
}

TEST(SourceSignature, ActiveSourcesByIdAndCatalogueVersion) {
  // The inactive c is left out despite its version, the rest are sorted by id, and a source
  // without a version counts as 0: b, a, c become a:0|b:3.
  const std::vector<Source> sources{Source{.id = "b", .catalogVersion = 3, .isActive = true},
                                    Source{.id = "a", .isActive = true},
                                    Source{.id = "c", .catalogVersion = 9, .isActive = false}};
  EXPECT_EQ(sourceSignature(sources), "a:0|b:3");
  EXPECT_EQ(sourceSignature({}), "");
}

}  // namespace
}  // namespace ombrix::test
