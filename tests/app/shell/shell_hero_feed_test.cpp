// The phone app bar over the Home hero follows the real featured cell, fed
// by the popular titles the stand-in backend answers: with featured titles
// it takes the hero's form until the feed passes the hero, without them
// never. The hero keeps its place (its loading frame) while the local
// titles that stand in for the popular list give way to the backend's.
#include <gtest/gtest.h>

#include <set>

#include "app/home/home_hero_model.h"
#include "app/shell/main_shell_model.h"
#include "backend/routes.h"
#include "providers/first_setup_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

class ShellHeroFeed : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    const std::string user = signUp("hero@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
  }
  void TearDown() override {
    model.reset();
    listening = {};
    if (container) test::await(container->dispose());
    container.reset();
    test::BackendTest::TearDown();
  }

  // A popular film of the stand-in's catalogue the profile owns, with a
  // local copy in the app's catalogue.
  void popularFilm(int64_t tmdbId, const std::string& title) {
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES ('movie', ?, 2001, "
        "?, '[18]', ?, ?, '', 70, ?, '/p.jpg', '/b.jpg')",
        {title, tmdbId, title, title, 1000 - tmdbId});
    backend->db().run(
        "INSERT INTO user_catalog (profile_id, source_id, type, tmdb_id) VALUES (?, 'x', "
        "'movie', ?)",
        {profile.id, tmdbId});
    films.push_back({tmdbId, title});
  }

  // The cells over the stand-in backend and the local catalogue of `films`.
  void makeContainer() {
    std::vector<state::ProviderOverride> o{
        standinClientOverride(),
        test::appDatabaseIn(dir.path()),
        currentProfileProvider.overrideWithData(profile),
        sourcesProvider.overrideWithData(
            ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})),
        stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}),
        hiddenChannelIdsProvider.overrideWith([](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>();
        }),
        homeHiddenSectionsProvider.overrideWithValue(
            std::optional<HomeSectionIdSet>(HomeSectionIdSet(std::nullopt, {"recommendations"}))),
        currentFirstSetupProvider.overrideWithValue(std::optional<FirstSetup>{}),
    };
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    auto db = container->read(appDatabaseProvider);
    test::await(db->batch([rows = films](db::Connection& c) {
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, tmdb_id, source_rating, source_order, added_at, stream_url) "
          "VALUES (?1, 's1', ?1, 'movie', ?2, ?2, lower(?2), ?3, 5, 0, 0, 'http://x/' || ?1)");
      for (const auto& [tmdbId, title] : rows) {
        ch.bindText(1, "local-" + std::to_string(tmdbId)).bindText(2, title).bindInt(3, tmdbId);
        ch.run();
      }
      return 0;
    }));
  }

  // The shell on a phone-sized window over the real featured cell, once
  // the popular lists were asked and (`withTitles`) the hero has titles.
  void open(bool withTitles) {
    makeContainer();
    listening = container->listen(
        homeFeaturedChannelsProvider("en"), [](const std::vector<ChannelRef>&) {}, false);
    ASSERT_TRUE(test::processEventsUntil([&] {
      return !container->read(homeFeaturedLoadingProvider) &&
             backend->count("GET", "/profiles/" + profile.id + "/popular_v3") >= 2 &&
             (!withTitles || !container->read(homeFeaturedChannelsProvider("en")).empty());
    }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    MainShellServices services;
    services.push = [](const std::string&) {};
    services.closeApplication = [] {};
    services.clearResponseCache = []() -> QCoro::Task<void> { co_return; };
    services.invalidateContent = [] {};
    services.setLiveCategory = [](const std::string&) {};
    services.guardKidsProfileExit = []() -> QCoro::Task<bool> { co_return true; };
    services.afterFrame = [](const std::function<void()>& fn) { fn(); };
    services.now = [] { return DateTime::utc(2026, 5, 1, 12); };
    model = std::make_unique<MainShellModel>(std::move(services), [this] {
      MainShellInputs in;
      in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
      in.addons = std::vector<StremioAddonEntry>{};
      // As the application reads it.
      in.heroItems = !container->read(homeFeaturedChannelsProvider("en")).empty();
      return in;
    });
    model->setWidth(390);
    model->setHeight(844);
    model->inputsChanged();
  }

  Profile profile;
  std::vector<std::pair<int64_t, std::string>> films;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription listening;
  std::unique_ptr<MainShellModel> model;
};

TEST_F(ShellHeroFeed, TheAppBarHoldsTheHeroFormWithFeaturedTitles) {
  popularFilm(101, "Alpha");
  popularFilm(102, "Bravo");
  ASSERT_NO_FATAL_FAILURE(open(true));
  model->feedScrolled(0, 0, true);
  EXPECT_TRUE(model->overHero());
  model->feedScrolled(0, 2000, true);
  EXPECT_FALSE(model->overHero()) << "the feed passed the hero";
  model->feedScrolled(0, 0, true);
  EXPECT_TRUE(model->overHero());
}

TEST_F(ShellHeroFeed, WithoutFeaturedTitlesItNeverDoes) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  EXPECT_TRUE(container->read(homeFeaturedChannelsProvider("en")).empty());
  model->feedScrolled(0, 0, true);
  EXPECT_FALSE(model->overHero());
}

TEST_F(ShellHeroFeed, TheHeroKeepsItsPlaceWhileStandInsGiveWayToTheBackendsTitles) {
  popularFilm(101, "Alpha");
  popularFilm(102, "Bravo");
  // The backend's popular lists come late; the local films (which have no
  // artwork) stand in at once.
  backend->script("GET", "/profiles/" + profile.id + "/popular_v3*",
                  standin::Fault{.delay = std::chrono::milliseconds(1500)});
  makeContainer();
  HomeHeroModel::Services services;
  services.container = container.get();
  HomeHeroModel hero(services, HeroSliderController::Options{});
  std::vector<HomeHeroModel::View> views{hero.view()};
  QObject::connect(&hero, &HomeHeroModel::viewChanged, [&] {
    if (views.back() != hero.view()) views.push_back(hero.view());
  });
  ASSERT_TRUE(test::processEventsUntil([&] { return hero.view() == HomeHeroModel::View::slider; },
                                       std::chrono::seconds(20)));
  EXPECT_EQ(hero.count(), 2);
  // Its loading frame until the slider: never nothing (which would let the
  // rows below take its place and move when it comes).
  for (size_t i = 0; i + 1 < views.size(); ++i)
    EXPECT_EQ(views[i], HomeHeroModel::View::loading) << "view " << i << " of " << views.size();
}

}  // namespace
}  // namespace ombrix
