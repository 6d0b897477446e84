// The Home tab's model over its cells: the feed follows the stored order
// and hidden set as the sheet writes them, an unrelated change rebuilds
// nothing, a section keeps its model (and its row's state) when another
// moves, sections show their rows, and the add-on rails come and go with
// the add-ons.
#include <gtest/gtest.h>

#include "app/home/home_tab_fixture.h"

namespace ombrix {
namespace {

using Ids = std::vector<std::string>;
using test::HomeFeedContent;

// Each test opens a whole Home over fixed feed cells, acts through the sheet, the hero or a row,
// then compares the tab's plan, its section models and the openings the fixture recorded. The
// sheet and the tab share one provider container, and a sheet edit is given settleHome to reach
// the plan before anything is compared. openHome settles by itself. It also destroys the earlier
// tab and container first, so a model pointer must not be used across two openings.
class HomeTab : public test::HomeTabTest {};

TEST_F(HomeTab, TheFeedFollowsTheStoredOrderAndTheHiddenSet) {
  // The key carries the profile id that openHome selects, so this is the order the opened tab
  // reads.
  openHome(feed(), {{"profile_pref." + std::string(test::kMenuP1) + ".home_section_order",
                     "popularSeries,popularMovies"}});
  ASSERT_EQ(tab->state(), HomeTabModel::State::list);
  const Ids keys = entryKeys();
  // Stops on a short plan, because keys[3] below would read past its end.
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(keys[0], "featured");
  EXPECT_EQ(keys[1], "expirationBanner");
  EXPECT_EQ(keys[2], "popularSeries");
  EXPECT_EQ(keys[3], "popularMovies");
  EXPECT_EQ(keys.back(), "reorderButton");
  // The expiration banner and the reorder button are entries of the plan but have no row id.
  EXPECT_EQ(tab->plan().rowIds, (Ids{"home_featured", "home_popularSeries", "home_popularMovies"}));

  HomeSectionModel* movies = tab->sectionModel("popularMovies");
  ASSERT_TRUE(movies);
  EXPECT_EQ(movies->view(), HomeSectionModel::View::row);
  ASSERT_TRUE(movies->row());
  EXPECT_EQ(movies->row()->title(), "Popular Movies");
  EXPECT_EQ(movies->row()->rowId(), "home_popularMovies");
  ContentRowModel* moviesRow = movies->row();

  // Positions here count in the sheet's own order, so 0 there becomes entry 2 of the feed, behind
  // the featured entry and the banner.
  sheet->move(indexOf("popularMovies"), 0);
  settleHome();
  EXPECT_EQ(entryKeys()[2], "popularMovies");
  EXPECT_EQ(tab->sectionModel("popularMovies"), movies) << "the moved section keeps its model";
  EXPECT_EQ(movies->row(), moviesRow) << "and its row (its state)";

  // The index is looked up again because the move above changed it.
  sheet->toggleVisibility(indexOf("popularMovies"));
  settleHome();
  const Ids hidden = entryKeys();
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "popularMovies"), 0);
  EXPECT_EQ(tab->plan().rowIds, (Ids{"home_featured", "home_popularSeries"}));
  EXPECT_EQ(tab->heroAtTop(), true) << "the hidden popular films still feed the hero";
}

// The hero's live slide reaches the home tab's live opening (the
// application's `navigateToLiveTv`) with its title and no channel list.
TEST_F(HomeTab, TheHerosLiveSlideOpensLiveTvWithoutAList) {
  Content content = feed(2, 0);
  content.movies[0].type = "live";
  content.movies[0].name = "News One";
  openHome(content);
  ASSERT_GE(tab->hero()->count(), 2);
  const auto& heroItems = tab->hero()->items();
  // The live slide is searched for, so the test does not depend on where the hero places it.
  const auto live = std::find_if(heroItems.begin(), heroItems.end(),
                                 [](const Channel& c) { return c.type == "live"; });
  ASSERT_NE(live, heroItems.end());
  tab->hero()->open(static_cast<int>(live - heroItems.begin()));
  ASSERT_EQ(lives.size(), 1u);
  EXPECT_EQ(lives[0].channelId, content.movies[0].id);
  EXPECT_EQ(lives[0].channels, 0u);
  EXPECT_EQ(lives[0].title, "News One");
  // Live TV goes through the openLive service, so no route may be pushed as well.
  EXPECT_TRUE(pushed.empty());
}

TEST_F(HomeTab, AnUnrelatedChangeRebuildsNoEntry) {
  openHome(feed());
  // Opening may itself rebuild, so later counts are compared with this one and not with zero.
  const int before = tab->rebuilds();
  HomeSectionModel* series = tab->sectionModel("popularSeries");
  // A style of an add-on catalogue that is not installed.
  sheet->setStyle("stremio:org.none:movie:top", static_cast<int>(HomeCardStyle::wide));
  settleHome();
  EXPECT_EQ(tab->rebuilds(), before);
  sheet->setStyle("popularMovies", static_cast<int>(HomeCardStyle::large));
  settleHome();
  EXPECT_EQ(tab->rebuilds(), before + 1) << "a shown section's style rebuilds it";
  EXPECT_EQ(tab->sectionModel("popularSeries"), series);
  EXPECT_EQ(tab->sectionModel("popularMovies")->cardStyle(),
            static_cast<int>(HomeCardStyle::large));
}

TEST_F(HomeTab, AddOnRailsShowAsRowsOfTheirSection) {
  StremioAddonEntry addon{.id = "inst1", .addonId = "org.cinema", .name = "Cinema"};
  StremioCatalogRail rail{.title = "Top",
                          .addonId = "org.cinema",
                          .installationId = "inst1",
                          .type = "movie",
                          .catalogId = "top"};
  // 25 previews exceed the 20 the row shows, which is what makes See All appear below.
  for (int i = 0; i < 25; ++i) {
    rail.previews.push_back(StremioMetaPreview{.id = "tt10" + std::to_string(i), .name = "P"});
  }
  HomeFeedContent withAddon = feed();
  withAddon.addons = {addon};
  withAddon.movieRails = {rail};
  openHome(withAddon);
  HomeSectionModel* addons = tab->sectionModel("stremioCatalogs");
  ASSERT_TRUE(addons);
  ASSERT_EQ(addons->view(), HomeSectionModel::View::rails);
  ASSERT_EQ(addons->railModels().size(), 1u);
  ContentRowModel* row = addons->railModels()[0].get();
  EXPECT_EQ(row->rowId(), "home_inst1:movie:top");
  EXPECT_EQ(row->shape().shownItems, 20u);
  EXPECT_TRUE(row->shape().seeAll);
  row->seeAll();
  // The path names the add-on by its addonId, while the query carries the installation id that
  // also begins the row id.
  EXPECT_EQ(pushed, (Ids{"/stremio-catalog/org.cinema/movie/top?installation=inst1"}));
  const Ids& rows = tab->plan().rowIds;
  EXPECT_NE(std::find(rows.begin(), rows.end(), "home_inst1:movie:top"), rows.end());

  // The rail stays in the content, so only the missing add-on can remove the section.
  withAddon.addons.clear();
  openHome(withAddon);
  EXPECT_FALSE(tab->sectionModel("stremioCatalogs")) << "no enabled add-on, no add-on section";
  // A colon marks an add-on row here, as in home_inst1:movie:top; the built-in row ids have none.
  for (const std::string& id : tab->plan().rowIds) EXPECT_EQ(id.find(':'), std::string::npos);
}

TEST_F(HomeTab, NoContentAndAFreshSourceWaitsThenShowsTheEmptyState) {
  Source fresh;
  fresh.id = "s1";
  fresh.isActive = true;
  // 30,000,000 microseconds put the source 30 seconds before the fake clock, still young enough to
  // wait; the 61 seconds used below are past the limit.
  fresh.createdAt =
      DateTime::fromMicrosecondsSinceEpoch(clock.now().microsecondsSinceEpoch() - 30'000'000, true);
  openHome({.sources = {fresh}});
  EXPECT_EQ(tab->state(), HomeTabModel::State::waiting);
  fresh.createdAt =
      DateTime::fromMicrosecondsSinceEpoch(clock.now().microsecondsSinceEpoch() - 61'000'000, true);
  openHome({.sources = {fresh}});
  EXPECT_EQ(tab->state(), HomeTabModel::State::empty);
  // The banner entry stays even in the empty state, while the hero and the reorder button go.
  EXPECT_EQ(entryKeys(), (Ids{"expirationBanner"}));
}

}  // namespace
}  // namespace ombrix
