// The coming-soon titles on the stand-in backend: asked 3 s after the build,
// without the titles the local catalogue holds, never for a kids profile.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "backend/routes.h"
#include "base/async/clock.h"
#include "providers/coming_soon_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class ComingSoonCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("soon@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    for (int64_t id : {501, 502}) {
      backend->db().run(
          "INSERT INTO tmdb_titles (type, name, year, tmdb_id, title) VALUES ('movie', ?, 2027, ?, ?)",
          {"Soon " + std::to_string(id), id, "Soon " + std::to_string(id)});
    }
  }
  void TearDown() override {
    // The container exists once open() has run, so a test that ends earlier has nothing to
    // dispose.
    if (container) test::await(container->dispose());
    container.reset();
    test::BackendTest::TearDown();
  }
  void open() {
    std::vector<state::ProviderOverride> overrides{
        standinClientOverride(), currentProfileProvider.overrideWithData(profile),
        test::appDatabaseIn(dir.path()),
        sourcesProvider.overrideWithData(
            ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}}))};
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    auto db = container->read(appDatabaseProvider);
    // Of the two backend titles only 502 gets a row here, tied to it by tmdb_id, so 501 is the one
    // left to expect.
    test::await(db->batch([](db::Connection& c) {
      c.prepare("INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
                "cleaned_name, search_name, tmdb_id, source_order, added_at, stream_url) VALUES "
                "('own', 's1', 'own', 'movie', 'Soon 502', 'Soon 502', 'soon 502', 502, 0, 0, "
                "'http://x/own')")
          .run();
      return 0;
    }));
  }
  size_t asks() { return backend->count("GET", "/profiles/" + profile.id + "/coming-soon"); }

  FakeClock clock;
  std::string user;
  Profile profile;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(ComingSoonCells, AskedAfterThreeSecondsWithoutTheOwnedTitles) {
  open();
  auto listening = container->listen(comingSoonProvider, [](const auto&) {});
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // 2900 ms stops just short of the 3 s wait and must leave the count at 0; the further 100 ms
  // make exactly 3000 ms.
  clock.advance(2900ms);
  EXPECT_EQ(asks(), 0u);
  clock.advance(100ms);
  const std::vector<ChannelRef> items = test::await(container->read(comingSoonProvider.future()));
  EXPECT_EQ(asks(), 1u);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->id, "coming_soon_501");
  EXPECT_EQ(items[0]->tmdbId, 501);
}

TEST_F(ComingSoonCells, AKidsProfileGetsNothing) {
  // Set before open(), which hands the profile to the container.
  profile.isKids = true;
  profile.kidsAge = 7;
  open();
  auto listening = container->listen(comingSoonProvider, [](const auto&) {});
  // 5 s is past the wait, so a count of 0 means no request at all, not one still to come.
  clock.advance(5s);
  EXPECT_TRUE(test::await(container->read(comingSoonProvider.future())).empty());
  EXPECT_EQ(asks(), 0u);
}

}  // namespace
}  // namespace ombrix
