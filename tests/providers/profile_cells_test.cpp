#include "providers/profile_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "base/async/clock.h"
#include "core/startup/startup_cache.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// The ids are well-formed UUIDs because the selection ignores an id that is not one; the
// resolution table shows this with "abc". kC is never put into a list, so it serves as the stale
// id.
constexpr const char* kA = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr const char* kC = "16fd2706-8baf-433b-82eb-8c7fada847da";

// The age is set independently of the kids flag, so a test can build a profile that has an age but
// is no kids profile. The fixed creation time keeps two calls with the same arguments equal in
// content.
Profile profile(const std::string& id, bool hasPin = false, bool kids = false,
                std::optional<int64_t> kidsAge = std::nullopt) {
  Profile p;
  p.id = id;
  p.name = "P-" + id.substr(0, 4);
  p.hasPin = hasPin;
  p.isKids = kids;
  p.kidsAge = kidsAge;
  p.createdAt = DateTime::utc(2026, 1, 1);
  return p;
}

// Keeps the order of the list, so comparing the result also checks the order of the profiles.
std::vector<std::string> idsOf(const std::vector<Profile>& profiles) {
  std::vector<std::string> ids;
  for (const auto& p : profiles) ids.push_back(p.id);
  return ids;
}

// ---- the list against the stand-in backend

class ProfileListCells : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("ada@example.com");
  }
  // The container goes first, while the backend its providers talk to still exists. It can be null
  // here, since it is built on first use and some tests reset it.
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Builds the container on first use and again after a test has reset it. The new one has no
  // provider state, but finds what the earlier one wrote to the device, as a restart would.
  state::ProviderContainer& cells() {
    if (!container) {
      std::vector<state::ProviderOverride> overrides;
      overrides.push_back(standinClientOverride());
      container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    return *container;
  }
  // Waits for the load to finish and throws its error if it fails. While the provider is not
  // invalidated, a second call gets the result already held rather than a new load.
  ProfileList readList() { return await(cells().read(profilesProvider.future())); }
  // Writes straight to the backend's database, so neither the provider nor the response cache
  // learns of the profile before the next request.
  std::string addProfile(const std::string& id) {
    return standin::insertProfile(backend->db(), owner, {{"id", id}, {"name", "P"}}, 1000);
  }
  // Empty when the key was never stored; the tests that parse a list dereference the result and so
  // rely on a read having stored it.
  std::optional<std::string> pref(const std::string& key) {
    return await(TokenStorage::getPref(key));
  }

  // The account id from the sign-up, which a list must carry to count as this account's.
  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
};

// One read has to leave three things that agree: the account on the list itself, the owner's id
// under its own key, and the list as JSON. The fallback in later tests depends on the last two
// being written together.
TEST_F(ProfileListCells, TheListIsTaggedWithItsAccountAndKeptOnTheDevice) {
  addProfile(kA);
  const ProfileList list = readList();
  EXPECT_EQ(list.accountId(), owner);
  EXPECT_EQ(idsOf(list), std::vector<std::string>{kA});
  EXPECT_EQ(pref("profiles_last_known_owner"), owner);
  const auto kept = nlohmann::json::parse(*pref("profiles_last_known"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["id"], kA);
}

TEST_F(ProfileListCells, APublishedProfileStaysOverCachedAnswersUntilTheNetworkLacksIt) {
  TempDir dir;
  // From here on GET answers are kept, which is what lets a later rebuild see an answer older than
  // the published profile.
  CacheService::init(dir / "http-cache");
  addProfile(kA);
  EXPECT_EQ(idsOf(readList()), std::vector<std::string>{kA});

  // Created elsewhere: the server does not list it (yet).
  await(publishCreatedProfile(cells(), profile(kB)));
  // The baseline for the revalidation check further down, which wants at least one request beyond
  // it.
  const size_t before = backend->count("GET", "/profiles");
  // The rebuild answers from the kept copy, which predates the new profile.
  EXPECT_EQ(idsOf(readList()), (std::vector<std::string>{kA, kB}));
  EXPECT_EQ(nlohmann::json::parse(*pref("profiles_last_known")).size(), 2u);
  // Publishing again moves it to the end with its new data.
  Profile renamed = profile(kA).copyWith("Renamed", std::nullopt);
  // The kept list goes from A, B to B, A: the entry with the same id is replaced rather than
  // doubled, so the size stays 2.
  await(publishCreatedProfile(cells(), renamed));
  const auto republished = nlohmann::json::parse(*pref("profiles_last_known"));
  ASSERT_EQ(republished.size(), 2u);
  EXPECT_EQ(republished[0]["id"], kB);
  EXPECT_EQ(republished[1]["name"], "Renamed");
  // The rebuild's background revalidation reached the server; its answer
  // equals the kept copy, so it changes nothing.
  EXPECT_TRUE(processEventsUntil([&] { return backend->count("GET", "/profiles") >= before + 1; }));

  // A network answer without it drops it.
  await(CacheService::clear());
  // With the cache cleared the rebuild has to ask the server, whose database holds only A. That is
  // the answer that ends B's stay in the list.
  cells().invalidate(profilesProvider);
  EXPECT_EQ(idsOf(readList()), std::vector<std::string>{kA});
}

TEST_F(ProfileListCells, AnEmptyAnswerIsAskedOnceMoreBypassingTheCache) {
  // Without the response cache: exactly one more request.
  EXPECT_TRUE(readList().empty());
  // One first request plus one repeat. The repeat is empty too and is accepted, so an account
  // without profiles does not loop.
  EXPECT_EQ(backend->count("GET", "/profiles"), 2u);
  // An empty list still names its account; without that it could not be told from a list of
  // somebody else.
  EXPECT_EQ(readList().accountId(), owner);

  // With a kept empty answer and a profile created since, the second
  // request bypasses the kept copy.
  TempDir dir;
  CacheService::init(dir / "http-cache");
  cells().invalidate(profilesProvider);
  EXPECT_TRUE(readList().empty());
  // The cache still holds the empty answer. The rebuild below first gets that one, asks again past
  // the cache and finds A; a repeat served from the cache would leave the list empty.
  addProfile(kA);
  cells().invalidate(profilesProvider);
  EXPECT_EQ(idsOf(readList()), std::vector<std::string>{kA});
}

// The account changes between the request and its answer. The answer then belongs to nobody on
// screen, so it must neither be stored nor be replaced by the device copy, which is the old
// account's.
TEST_F(ProfileListCells, AnAccountSwitchInFlightFailsAsCancelledWithoutFallbackOrWrites) {
  addProfile(kA);
  readList();  // the device keeps A's list
  const auto keptBefore = pref("profiles_last_known");
  container.reset();

  // The delay holds the answer back long enough for the second sign-in to finish first; it applies
  // to one request.
  backend->script("GET", "/profiles", {.delay = std::chrono::milliseconds(400), .times = 1});
  // Forgets the request of the first read, so that a count of 1 below means the delayed one has
  // arrived.
  backend->clearCalls();
  // Not awaited yet: the read has to stay in flight while the tokens change.
  auto reading = cells().read(profilesProvider.future());
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("GET", "/profiles") >= 1; }));
  // Another account signs in meanwhile.
  http::HttpClient raw({backend->baseUrl()});
  const auto other =
      await(raw.post("/auth/register",
                     nlohmann::json{{"email", "bo@example.com"}, {"password", "correct horse"}}))
          .json();
  // This is the actual switch. The registration went through a separate client, so the app's own
  // session changes only when these tokens are saved.
  await(
      TokenStorage::saveTokens(other["tokens"]["access_token"], other["tokens"]["refresh_token"]));
  // Only the dedicated exception is caught; a plain network error or a returned list fails the
  // test.
  try {
    await(std::move(reading));
    FAIL() << "expected the account change";
  } catch (const ProfileAccountChanged& e) {
    EXPECT_EQ(e.kind(), http::HttpErrorKind::cancelled);
    ASSERT_NE(e.request(), nullptr);
  }
  // Both keys are compared, since a changed owner over an unchanged list would hand A's profiles
  // to the other account at the next fallback.
  EXPECT_EQ(pref("profiles_last_known"), keptBefore);
  EXPECT_EQ(pref("profiles_last_known_owner"), owner);
  EXPECT_TRUE(cells().read(profilesProvider).hasError());
}

TEST_F(ProfileListCells, ANetworkFailureFallsBackOnlyToTheSameAccountsLastList) {
  addProfile(kA);
  readList();
  container.reset();  // a new start: only the device copy remains
  // No `times` is given, and the second read below relies on the connection still being dropped.
  backend->script("GET", "/profiles", {.drop = true});
  const ProfileList fallback = readList();
  EXPECT_EQ(fallback.accountId(), owner);
  EXPECT_EQ(idsOf(fallback), std::vector<std::string>{kA});

  // The device copy belongs to another account: the failure stands.
  container.reset();
  // Only the owner changes and the stored list stays readable, so the owner alone decides whether
  // the copy may be used.
  await(TokenStorage::setPref("profiles_last_known_owner", "someone-else"));
  EXPECT_THROW(readList(), http::HttpException);
}

TEST_F(ProfileListCells, ScreensNeverSeeAnotherAccountsList) {
  std::vector<state::ProviderOverride> overrides;
  // The provider is fixed to a list of an account other than the one signed in by SetUp, a state
  // that can occur for a moment during a switch.
  overrides.push_back(
      profilesProvider.overrideWithData(ProfileList(std::string("other-account"), {profile(kA)})));
  state::ProviderContainer c(std::move(overrides));
  const auto shown = c.read(profilesStateProvider);
  // A foreign list shows as loading, with no value and no error, so a screen waits instead of
  // flashing wrong profiles.
  EXPECT_TRUE(shown.isLoading());
  EXPECT_FALSE(shown.hasValue());

  // The counterpart: the same profile under the signed-in account passes, so the loading state
  // above comes from the account id and nothing else.
  std::vector<state::ProviderOverride> mine;
  mine.push_back(profilesProvider.overrideWithData(ProfileList(owner, {profile(kA)})));
  state::ProviderContainer own(std::move(mine));
  EXPECT_EQ(idsOf(*own.read(profilesStateProvider).valueOrNull()), std::vector<std::string>{kA});
}

// ---- selection and resolution (no backend)

class ProfileSelection : public ::testing::Test {
 protected:
  // Fresh in-memory stores for each test. The start-up cache is cleared too, because a new
  // container takes its first selection from it.
  void SetUp() override {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    StartupCache::resetForTesting();
  }
  void TearDown() override {
    TokenStorage::resetForTesting();
    StartupCache::resetForTesting();
  }
  // A container whose profile list is `profiles`, or fails when none.
  std::unique_ptr<state::ProviderContainer> withProfiles(
      std::optional<std::vector<Profile>> profiles, Clock& clock = Clock::system()) {
    std::vector<state::ProviderOverride> overrides;
    // The provider's function holds its own copy of the list, so it can run again after this
    // helper has returned. It is a coroutine, so the exception arrives through the future, as a
    // failed request would.
    overrides.push_back(
        profilesProvider.overrideWith([profiles](state::Ref&) -> QCoro::Task<ProfileList> {
          if (!profiles) throw http::HttpException(http::HttpErrorKind::connectionError, "offline");
          co_return ProfileList(std::string("acct"), *profiles);
        }));
    // The clock is handed over by reference. Callers with a fake one declare it before the
    // container, so it outlives it.
    return std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
};

// The order is: the selected id, the stored default, the last used id if that profile has no PIN,
// then a sole profile without a PIN. A PIN stops the automatic choices but not the first two. If
// the list fails, a valid stored id yields a placeholder so that the app can start offline.
TEST_F(ProfileSelection, TheCurrentProfileIsResolvedInOrder) {
  struct Case {
    const char* name;
    // No value means the load throws; an empty vector means it succeeds without profiles. The two
    // lead to different results when an id is stored.
    std::optional<std::vector<Profile>> profiles;  // none: the list fails
    std::optional<std::string> selected, stored, lastUsed;
    std::string expected;  // a profile id, "placeholder:<id>", or the error text
  };
  // Both have a PIN, so with this list a profile can only come from an explicit selection or the
  // stored default.
  const std::vector<Profile> two = {profile(kA, true), profile(kB, true)};
  const std::vector<Case> cases = {
      {"selected with a PIN", two, kB, kA, kA, kB},
      {"a selected id that is no UUID is ignored", std::vector{profile("abc"), profile(kB)}, "abc",
       std::nullopt, kB, kB},
      {"stored default even with a PIN", two, std::nullopt, kA, kB, kA},
      {"last used without a PIN", std::vector{profile(kA, true), profile(kB)}, std::nullopt,
       std::nullopt, kB, kB},
      {"last used with a PIN", two, std::nullopt, std::nullopt, kA, "No profile selected"},
      {"stale stored ids", two, kC, kC, kC, "No profile selected"},
      {"the only profile without a PIN", std::vector{profile(kA)}, std::nullopt, std::nullopt,
       std::nullopt, kA},
      {"the only profile with a PIN", std::vector{profile(kA, true)}, std::nullopt, std::nullopt,
       std::nullopt, "No profile selected"},
      {"no profiles", std::vector<Profile>{}, std::nullopt, kA, kA, "No profile available"},
      {"offline with a stored default", std::nullopt, std::nullopt, kA, kB,
       std::string("placeholder:") + kA},
      {"offline with a last used id", std::nullopt, std::nullopt, std::nullopt, kB,
       std::string("placeholder:") + kB},
      {"offline with an invalid stored id", std::nullopt, std::nullopt, "abc", std::nullopt,
       "No profile available"},
      {"offline without stored ids", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       "No profile available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Storage is replaced for each row, or an id saved by one row would decide the next.
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    if (c.stored) await(TokenStorage::saveDefaultProfile(*c.stored));
    if (c.lastUsed) await(TokenStorage::saveLastUsedProfile(*c.lastUsed));
    // The start-up selection (select() would also record it as last used).
    StartupCache::setProfileId(c.selected);
    // A stopped clock makes the placeholder's creation time exact, as it is compared with
    // `clock.now()` below.
    FakeClock clock(DateTime::utc(2026, 5, 1, 12).toLocal());
    auto container = withProfiles(c.profiles, clock);
    try {
      const Profile current = await(container->read(currentProfileProvider.future()));
      // Tests for a prefix; "placeholder:" is 12 characters long, so `substr(12)` leaves the bare
      // id.
      if (c.expected.rfind("placeholder:", 0) == 0) {
        EXPECT_EQ(current.id, c.expected.substr(12));
        EXPECT_EQ(current.name, "Profile");
        EXPECT_FALSE(current.isKids || current.hasPin || current.avatarUrl || current.isActive ||
                     current.kidsAge);
        EXPECT_EQ(current.createdAt, clock.now());
      } else {
        EXPECT_EQ(current.id, c.expected);
      }
    } catch (const StateError& e) {
      // This also catches a row that should have given a profile, since an error text never equals
      // an id. The reverse is covered above: a profile's id never equals the expected error text.
      EXPECT_EQ(e.what(), c.expected);
    }
  }
}

// The epoch numbers the selections, so that results of an earlier one can be told apart. It runs 0
// at the start, 0 after selecting A again, 1 after B, and 3 after two clears.
TEST_F(ProfileSelection, SelectingRaisesTheEpochOnlyForAnotherIdAndClearingAlways) {
  StartupCache::setProfileId(std::string(kA));
  auto container = withProfiles(std::vector{profile(kA), profile(kB)});
  auto epoch = [&] { return container->read(profileSelectionEpochProvider); };
  EXPECT_EQ(container->read(selectedProfileIdProvider), kA);
  EXPECT_EQ(TokenStorage::activePreferenceProfile(), kA);
  // Taking over the start-up profile is no selection, so counting starts at 0 although A is
  // already active.
  EXPECT_EQ(epoch(), 0);

  auto& selection = container->read(selectedProfileIdProvider.notifier());
  selection.select(kA);
  EXPECT_EQ(epoch(), 0);
  // Selecting the same id leaves the epoch alone but still records the profile as last used. That
  // write ends some time after `select` returns, hence the polling.
  EXPECT_TRUE(processEventsUntil(
      [] { return await(TokenStorage::getLastUsedProfile()) == std::optional<std::string>(kA); }));
  selection.select(kB);
  EXPECT_EQ(epoch(), 1);
  EXPECT_EQ(TokenStorage::activePreferenceProfile(), kB);
  EXPECT_EQ(StartupCache::profileId(), kB);

  await(TokenStorage::saveDefaultProfile(kA));
  selection.clear();
  selection.clear();
  // From 1 to 3: the second clear counts although nothing was selected any more.
  EXPECT_EQ(epoch(), 3);
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::nullopt);
  EXPECT_EQ(TokenStorage::activePreferenceProfile(), std::nullopt);
  EXPECT_EQ(StartupCache::profileId(), std::nullopt);
  // The stored default comes back at once.
  EXPECT_EQ(await(container->read(currentProfileProvider.future())).id, kA);
}

TEST_F(ProfileSelection, KidsAgeOfTheCurrentProfile) {
  struct Case {
    Profile current;
    std::optional<int64_t> expected;
  };
  // The flag decides first: an age of 12 without it gives no value, 12 with it gives 12, and the
  // flag without an age gives the default.
  const Case cases[] = {{profile(kA), std::nullopt},
                        {profile(kA, false, false, 12), std::nullopt},
                        {profile(kA, false, true, 12), 12},
                        {profile(kA, false, true), kDefaultKidsAge}};
  for (const Case& c : cases) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(currentProfileProvider.overrideWithData(c.current));
    state::ProviderContainer container(std::move(overrides));
    // `currentKidsAge` needs a Ref, which exists only inside a provider, so a small provider
    // passes its own on.
    const state::Provider<std::optional<int64_t>> probe(
        [](state::Ref& ref) { return currentKidsAge(ref); });
    EXPECT_EQ(container.read(probe), c.expected);
  }
}

// ---- scopes

TEST_F(ProfileSelection, AScopeMatchesOnlyItsEpochProfileAndSettledState) {
  using V = state::AsyncValue<Profile>;
  const V settledA = V::data(profile(kA));
  // Stands for the moment after a selection, when the current profile is being loaded again and A
  // is the last one known.
  const V reloadingA = settledA.asLoading(true);
  const V nothingYet = V::loading();
  // Ids as plain texts (null: none).
  auto id = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
  struct Case {
    const char* scopeId;
    int64_t scopeEpoch;
    int64_t epoch;
    // A pointer, so that the rows share the three states declared above.
    const V* current;
    const char* selected;
    bool expected;
  };
  // With equal epochs the current profile must carry the scope's id. During a reload the selected
  // id has a say as well: with A reloading and B selected the scope of A fails, while with A or
  // nothing selected it holds.
  const Case cases[] = {
      {kA, 1, 1, &settledA, kA, true},
      {kA, 0, 1, &settledA, kA, false},             // the epoch moved
      {kB, 1, 1, &settledA, kB, false},             // not yet the current profile
      {kA, 1, 1, &reloadingA, kB, false},           // right after select(B)
      {kA, 1, 1, &reloadingA, kA, true},            // reloading the same profile
      {kA, 1, 1, &reloadingA, nullptr, true},       // nothing selected
      {nullptr, 1, 1, &nothingYet, nullptr, true},  // nothing yet on either side
      {kA, 1, 1, &nothingYet, kA, false},
  };
  for (const Case& c : cases) {
    const ProfileStateScope scope{id(c.scopeId), c.scopeEpoch};
    EXPECT_EQ(scope.matches(c.epoch, *c.current, id(c.selected)), c.expected)
        << (c.scopeId ? c.scopeId : "-") << "@" << c.scopeEpoch;
  }
}

// A cell's own build, once the cell has rebuilt, is never current again,
// even for the same profile and epoch.
TEST_F(ProfileSelection, AScopeOfARebuiltCellIsStale) {
  StartupCache::setProfileId(std::string(kA));
  auto container = withProfiles(std::vector{profile(kA)});
  ASSERT_EQ(await(container->read(currentProfileProvider.future())).id, kA);
  // Keeps each build's Ref alive past the rebuild, so the first one can still be asked afterwards.
  // The vector is shared because the provider's function holds its own pointer to it.
  auto builds = std::make_shared<std::vector<std::shared_ptr<state::Ref>>>();
  const state::Provider<int> cell([builds](state::Ref& ref) {
    builds->push_back(ref.shared_from_this());
    return static_cast<int>(builds->size());
  });
  auto sub = container->listen(cell, [](const auto&) {});
  // Epoch 0 since nothing is selected after the start, so profile and epoch match in all three
  // checks and only the build differs.
  const ProfileStateScope scope{std::string(kA), 0};
  EXPECT_TRUE(isCurrent(scope, *builds->back(), /*subscribe=*/false));
  container->invalidate(cell);
  // Reading forces the pending rebuild; the value 2 proves that a second build ran before the old
  // Ref is judged.
  ASSERT_EQ(container->read(cell), 2);
  EXPECT_FALSE(isCurrent(scope, *builds->front(), /*subscribe=*/false));
  EXPECT_TRUE(isCurrent(scope, *builds->back(), /*subscribe=*/false));
}

TEST_F(ProfileSelection, AResultOfAnEarlierSelectionIsNeverShown) {
  StartupCache::setProfileId(std::string(kA));
  FakeClock clock;
  auto container = withProfiles(std::vector{profile(kA), profile(kB)}, clock);
  // A per-profile cell that takes a second to load, and its screen companion.
  const state::FutureProvider<ProfileScopedList<std::string>> items(
      [](state::Ref& ref) -> QCoro::Task<ProfileScopedList<std::string>> {
        // Read before the first suspension, so the result bears the epoch it was started under.
        // Read after the delay, it could put a newer epoch on an older profile's items.
        const int64_t epoch = ref.watch(profileSelectionEpochProvider);
        auto currentTask = ref.watch(currentProfileProvider.future());
        Clock& c = ref.clock();
        const Profile current = co_await currentTask;
        co_await c.delay(std::chrono::seconds(1));
        // Thrown after the delay, so B passes through the loading state before it fails.
        if (current.id == kB) throw StateError("B failed");
        co_return ProfileScopedList<std::string>(ProfileStateScope{current.id, epoch},
                                                 {"item of " + current.id});
      });
  // Refers to `items` by reference, so `items` has to outlive this provider; both live to the end
  // of the test.
  const state::Provider<state::AsyncValue<ProfileScopedList<std::string>>> shown(
      [&items](state::Ref& ref) { return profileScopedRead(ref, ref.watch(items)); });
  auto sub = container->listen(shown, [](const auto&) {});
  // Completes one load. The timer must exist before the clock is advanced, otherwise the step
  // would pass before the delay starts and the load would hang.
  auto settle = [&] {
    EXPECT_TRUE(processEventsUntil([&] { return clock.pendingTimers() > 0; }));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(processEventsUntil([&] { return !container->read(items).isLoading(); }));
  };
  settle();
  ASSERT_TRUE(container->read(shown).hasValue());

  auto& selection = container->read(selectedProfileIdProvider.notifier());
  selection.select(kB);
  auto value = container->read(shown);
  // The epoch is now 1 while the items still carry 0, so they are withheld and the screen sees
  // plain loading.
  EXPECT_TRUE(value.isLoading());
  EXPECT_FALSE(value.hasValue());
  // B fails: the error without A's data.
  settle();
  value = container->read(shown);
  EXPECT_TRUE(value.hasError());
  EXPECT_FALSE(value.hasValue());
  EXPECT_TRUE(container->read(items).hasValue());  // the cell itself still holds A's data

  // Back to A before anything finished: A's old result stays hidden.
  selection.select(kA);
  value = container->read(shown);
  // The profile id matches again, but the items have epoch 0 and the selection has 2. Comparing
  // ids alone would show them here.
  EXPECT_FALSE(value.hasValue());
  settle();
  value = container->read(shown);
  ASSERT_TRUE(value.hasValue());
  EXPECT_EQ(value.valueOrNull()->scope()->epoch, 2);

  // To B and back to A while nothing has loaded: the result of the earlier
  // A stays hidden until the load of the latest selection ends.
  selection.select(kB);
  // The third and fourth selections. The items shown last carry epoch 2, so they are hidden
  // although A was and is the profile.
  selection.select(kA);
  EXPECT_FALSE(container->read(shown).hasValue());
  settle();
  value = container->read(shown);
  ASSERT_TRUE(value.hasValue());
  EXPECT_EQ(value.valueOrNull()->scope()->epoch, 4);
}

// The filter acts only on a value that names a scope. A payload type without one, and a scoped
// list whose scope is empty, both go through even though a profile list is at hand.
TEST_F(ProfileSelection, ValuesWithoutAScopePassUnchanged) {
  auto container = withProfiles(std::vector{profile(kA)});
  const state::Provider<state::AsyncValue<std::vector<int>>> plain([](state::Ref& ref) {
    return profileScopedRead(ref, state::AsyncValue<std::vector<int>>::data({1}));
  });
  const state::Provider<state::AsyncValue<ProfileScopedList<int>>> untagged([](state::Ref& ref) {
    return profileScopedRead(ref,
                             state::AsyncValue<ProfileScopedList<int>>::data({std::nullopt, {1}}));
  });
  EXPECT_TRUE(container->read(plain).hasValue());
  EXPECT_TRUE(container->read(untagged).hasValue());
}

}  // namespace
}  // namespace ombrix::test
