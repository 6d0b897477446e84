/*
 * Checks that the local database cells all work on one shared database and that the guide refresh
 * service is replaced only when it should be. The fixture opens the database through a counting
 * factory and replaces the auth notifier, so a test publishes a sign-in state and reads the
 * service cell again to see whether it was rebuilt. The last test builds its own container with a
 * fixed source list and calls the callbacks the service holds. The containers are disposed before
 * the fixture whose directory holds the database files.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "data/local/local_db_test_support.h"
#include "providers/epg_preview_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/local_database_cells.h"

namespace ombrix {
namespace {

using test::await;

// The sign-in state, set by the test.
class TestAuth : public AuthNotifier {
 public:
  // Starts signed out without consulting any stored session, so each test begins from the same
  // state.
  AuthState build(state::Ref&) override { return AuthState{AuthStatus::unauthenticated}; }
  void set(AuthState next) { setState(std::move(next)); }
};

// The optional failure allows two states that differ in loginFailure alone, which is how the tests
// tell a relevant auth change from an irrelevant one.
AuthState signedIn(const std::string& userId, std::optional<LoginFailure> failure = std::nullopt) {
  AuthState s{AuthStatus::authenticated, User{userId, userId + "@example.com"}};
  s.loginFailure = failure;
  return s;
}

struct DatabaseCellsTest : ::testing::Test {
  DatabaseCellsTest() {
    std::vector<state::ProviderOverride> overrides;
    // The factory captures this and counts its runs, so a cell that caused a second database to
    // open would show up in databasesBuilt.
    overrides.push_back(appDatabaseProvider.overrideWith([this](state::Ref& ref) {
      ++databasesBuilt;
      return openAppDatabase(ref, options());
    }));
    overrides.push_back(authProvider.overrideWith([] { return std::make_shared<TestAuth>(); }));
    // A null client: these cells are built and used here without a backend.
    overrides.push_back(backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // A test may dispose the container itself to observe the effect, so disposal is repeated only if
  // it is still due.
  ~DatabaseCellsTest() override {
    if (!container->isDisposed()) await(container->dispose());
  }
  AppDatabaseOptions options() {
    AppDatabaseOptions o;
    o.documentsDirectory = fixture.dir.path() / "data";
    o.temporaryDirectory = fixture.dir.path() / "tmp";
    o.telemetry = &fixture.telemetry;
    return o;
  }
  // The cast holds only because the constructor overrides authProvider with a TestAuth.
  TestAuth& auth() { return static_cast<TestAuth&>(container->read(authProvider.notifier())); }

  test::LocalDbFixture fixture;
  int databasesBuilt = 0;
  // Declared last and so destroyed first, while the fixture and the counter its factory refers to
  // still exist.
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(DatabaseCellsTest, EveryCellSharesOneDatabaseThatClosesWithTheContainer) {
  auto channels = container->read(localChannelRepositoryProvider);
  // Reading a cell twice gives the same object, not a new repository on the same database.
  EXPECT_EQ(container->read(localChannelRepositoryProvider), channels);
  auto database = container->read(appDatabaseProvider);
  container->read(localAppMetaRepositoryProvider);
  container->read(localSourceSyncStateRepositoryProvider);
  container->read(localDetailCacheRepositoryProvider);
  container->read(localCategoryRepositoryProvider);
  container->read(localEpgRepositoryProvider);
  container->read(localAccountRepositoryProvider);
  container->read(localSourceContentSyncStateRepositoryProvider);
  auto wipe = container->read(localDataWipeServiceProvider);
  // Compares addresses: the service must refer to the very database the cell holds.
  EXPECT_EQ(&container->read(localEpgRefreshServiceProvider)->dependencies().database,
            database.get());
  EXPECT_EQ(databasesBuilt, 1);

  // The cells work on that database.
  await(container->read(localAppMetaRepositoryProvider)->put("cache:x", "1"));
  await(wipe->wipeCatalogue());
  EXPECT_FALSE(await(container->read(localAppMetaRepositoryProvider)->get("cache:x")));

  EXPECT_FALSE(database->isClosed());
  await(container->dispose());
  // The test still holds its own pointer here, so it is the container's disposal that closes the
  // database, not the release of the last reference.
  EXPECT_TRUE(database->isClosed());
  EXPECT_EQ(databasesBuilt, 1);
}

TEST_F(DatabaseCellsTest, GuideServiceFollowsOnlyTheSignInStatusAndUser) {
  auto first = container->read(localEpgRefreshServiceProvider);
  // Status and user stay as they were and only the failure differs, so the service must be the
  // same object.
  auth().set(AuthState{AuthStatus::unauthenticated, std::nullopt, LoginFailure::credentials});
  EXPECT_EQ(container->read(localEpgRefreshServiceProvider), first);

  auth().set(signedIn("u1"));
  auto second = container->read(localEpgRefreshServiceProvider);
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->isDisposed());
  // A disposed service refreshes nothing.
  EXPECT_EQ(await(first->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::failed);

  // A new failure message of the same signed-in user changes nothing.
  auth().set(signedIn("u1", LoginFailure::network));
  EXPECT_EQ(container->read(localEpgRefreshServiceProvider), second);

  // Sign-out and sign-in again: a new service each time.
  auth().set(AuthState{AuthStatus::unauthenticated});
  // The read between the two changes matters: it yields the service of the signed-out state, which
  // is then compared with those of u1 and u2.
  auto third = container->read(localEpgRefreshServiceProvider);
  auth().set(signedIn("u2"));
  auto fourth = container->read(localEpgRefreshServiceProvider);
  EXPECT_NE(third, second);
  EXPECT_NE(fourth, third);
  EXPECT_TRUE(second->isDisposed() && third->isDisposed());
  EXPECT_FALSE(fourth->isDisposed());

  // Sign-in, registration and sign-out invalidate it explicitly too.
  installLocalEpgRefreshInvalidation(*container);
  // Nothing about the auth state changes here, so only the hook can account for the new service.
  AuthSessionHooks::instance().invalidateLocalEpgRefresh();
  auto fifth = container->read(localEpgRefreshServiceProvider);
  EXPECT_NE(fifth, fourth);
  EXPECT_TRUE(fourth->isDisposed());
  // The hooks live in a process-wide instance, so the callback tied to this container is emptied
  // before the container goes away.
  AuthSessionHooks::instance().invalidateLocalEpgRefresh = {};
  EXPECT_EQ(databasesBuilt, 1);
}

TEST(DatabaseCellsLookup, GuideCallbacksReadTheCurrentCells) {
  test::LocalDbFixture fixture;
  AppDatabaseOptions o;
  o.documentsDirectory = fixture.dir.path() / "data";
  o.temporaryDirectory = fixture.dir.path() / "tmp";
  o.telemetry = &fixture.telemetry;
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(
      appDatabaseProvider.overrideWith([o](state::Ref& ref) { return openAppDatabase(ref, o); }));
  overrides.push_back(authProvider.overrideWith([] { return std::make_shared<TestAuth>(); }));
  overrides.push_back(backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>()));
  // One source has a guide address and the other has none, which gives the lookup below two
  // different successful answers.
  overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
      std::nullopt,
      {Source{.id = "s1", .epgUrl = "https://guide.example/s1.xml"}, Source{.id = "s2"}})));
  state::ProviderContainer container(std::move(overrides));

  auto service = container.read(localEpgRefreshServiceProvider);
  const auto& deps = service->dependencies();
  EXPECT_EQ(await(deps.epgUrlFor("s1")), "https://guide.example/s1.xml");
  // A known source without a guide gives an empty result, whereas an unknown id throws.
  EXPECT_EQ(await(deps.epgUrlFor("s2")), std::nullopt);
  // A source of another profile is not in the list.
  EXPECT_THROW(await(deps.epgUrlFor("other-profile-source")), StateError);
  EXPECT_TRUE(deps.scratch);

  await(deps.onEpgPreview("s1", {LocalEpgProgramsRowPatch::insert(
                                    "p", "s1", "tvg", "Now", DateTime::fromSecondsSinceEpoch(0),
                                    DateTime::fromSecondsSinceEpoch(60))}));
  const auto previews = container.read(epgPreviewProvider);
  ASSERT_EQ(previews->size(), 1u);
  // Previews are keyed by source and guide channel together, here "s1" and "tvg".
  EXPECT_EQ(previews->at(LocalEpgRepository::batchKey("s1", "tvg"))->title, "Now");
  await(deps.onEpgRefresh());
  await(deps.onEpgRefresh());
  // The counter goes up by one for each completed refresh: two calls, value 2.
  EXPECT_EQ(container.read(liveEpgRefreshProvider), 2);

  // After a rebuild the old service's callbacks are cut off.
  container.invalidate(localEpgRefreshServiceProvider);
  container.read(localEpgRefreshServiceProvider);
  // deps refers into the old service, which the service variable keeps alive, so the call reaches
  // a valid callback that now refuses to run.
  EXPECT_THROW(await(deps.onEpgRefresh()), StateError);
  await(container.dispose());
}

}  // namespace
}  // namespace ombrix
