// Home for a viewer who signs in on this device with a profile and a
// source the account already holds, its catalogue never sent to the
// backend before: the first import, then the backend's TMDB matching, bring
// the hero and the popular rows in the same session, without a restart.
#include <gtest/gtest.h>

#include "app/home/home_hero_model.h"
#include "app/home/home_tab_model.h"
#include "providers/disclaimer_cells.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using test::await;
using test::processEventsUntil;

class ReturningViewerHomeWalk : public test::AppWalk {};

TEST_F(ReturningViewerHomeWalk, TheFirstImportBringsTheHeroAndPopularRowsWithoutARestart) {
  knowThePanelsTitles();
  const std::string user = signUp("returning.viewer@example.com");
  const std::string profile = standin::insertProfile(backend->db(), user, {{"name", "Ana"}}, 1000);
  standin::insertSource(backend->db(), user,
                        {{"name", "Panel"},
                         {"xtream_host", panel.baseUrl()},
                         {"xtream_username", panel.options().username},
                         {"xtream_password", panel.options().password}});
  await(TokenStorage::saveDefaultProfile(profile));
  await(TokenStorage::setPref(kDisclaimerAcceptedKey, "true"));
  launch();
  ASSERT_TRUE(at("/home"));
  ASSERT_TRUE(uncovered(std::chrono::seconds(60)));
  ASSERT_TRUE(processEventsUntil([&] {
    return homeRowShows("recentMovies") && homeRowShows("popularMovies") &&
           homeRowShows("popularSeries") &&
           homeTab()->hero()->view() == HomeHeroModel::View::slider;
  })) << homeState();
  EXPECT_GT(homeTab()->hero()->count(), 1);
}

}  // namespace
}  // namespace ombrix
