// The application as a new user meets it, in its real window against the
// stand-in backend and the stand-in Xtream panel: the disclaimer, sign-up,
// onboarding with the panel as a new Xtream source, the first profile and
// home (the hero, the popular and recently added rows, a card that opens
// its title, a section hidden); then a restart (the same preference file
// and database) enters the default profile and opens home again, the
// hidden section still hidden. Driven with keys, and the mouse
// where a person would reach for it. The panel serves the quick demo media,
// so that live channels play in libmpv: a channel opened from a chip of the
// Live tab shows a decoded frame, channel-down zaps to the next channel of
// the category (a frame of its own), and Back returns to the same chip at
// the same scroll place.
#include <gtest/gtest.h>

#include "app/home/home_tab_model.h"
#include "core/player/player_screen_state.h"
#include "providers/home_layout_cells.h"
#include "providers/live_browse_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_walk.h"
#include "support/xtream_panels.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

// The tiny panel with twenty live channels in each of its two categories
// (enough for a list that scrolls) and media that decode.
tools::XtreamPanelOptions walkPanel() {
  tools::XtreamPanelOptions o = test::tinyPanel();
  o.liveCount = 40;
  o.mediaDir = test::quickDemoMedia();
  return o;
}

class NewUserWalk : public test::AppWalk {
 protected:
  NewUserWalk() : AppWalk(walkPanel()) {}

  // The player on screen, once it holds the keys.
  PlayerScreenState* playerScreen() {
    QQuickItem* root = visible("playerRootFocus");
    if (!root || !root->hasActiveFocus() || !root->parentItem()) return nullptr;
    return root->parentItem()->property("screen").value<PlayerScreenState*>();
  }
  std::optional<std::string> liveSelection() {
    return content()->container().read(liveBrowseProvider).selectedCategoryId;
  }
};

TEST_F(NewUserWalk, SignUpOnboardWithAPanelReachHomeAndComeBackAfterARestart) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("NewUserWalk.SignUpOnboardWithAPanelReachHomeAndComeBackAfterARestart",
                           "1280x800x24"))
    return;
  // The backend knows the panel's titles: its popular answer names them.
  knowThePanelsTitles();
  launch();
  signUpAndOnboard("new.viewer@example.com", panel);
  if (HasFatalFailure()) return;
  EXPECT_EQ(backend->db().query("SELECT id FROM users", {}).size(), 1u);

  const auto profiles = backend->db().query("SELECT id, name FROM profiles", {});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0][1].text, "Ada");
  const std::string profileId = profiles[0][0].text;
  const auto sources = backend->db().query("SELECT xtream_host, id FROM sources", {});
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0][0].text, panel.baseUrl());
  // The first import finishes and is recorded (a restart in the middle of
  // it would be a new process, not this one's leftovers).
  const auto syncStates = content()->container().read(localSourceSyncStateRepositoryProvider);
  const std::string sourceId = sources[0][1].text;
  ASSERT_TRUE(processEventsUntil([&] {
    const auto state = await(syncStates->byId(sourceId));
    return state && state->lastSyncAt.has_value();
  }));
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));

  // Home: the hero, the popular and the recently added rows; a card opens
  // its title, and back returns home.
  ASSERT_TRUE(processEventsUntil([&] {
    return homeRowShows("recentMovies") && homeRowShows("recentSeries") &&
           homeRowShows("popularMovies") && homeRowShows("popularSeries") &&
           homeTab()->hero()->view() == HomeHeroModel::View::slider;
  })) << homeState();
  // (The row's view comes a frame or two after its model.) It lies below
  // the hero and the popular rows: the feed is scrolled to its first card.
  const auto recentCardInView = [&] {
    return homeCardInView(QStringLiteral("recentMovies"), QStringLiteral("contentCard-0"));
  };
  ASSERT_TRUE(processEventsUntil([&] { return recentCardInView() != nullptr; }));
  // (Clicked again while the first import's cover still takes the click.)
  const QString home = location();
  ASSERT_TRUE(processEventsUntil([&] {
    if (location() != home) return true;
    if (QQuickItem* card = recentCardInView()) click(card);
    return location() != home;
  }));
  EXPECT_TRUE(location().startsWith("/channel/")) << location().toStdString();
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home"));
  // A section hidden through the layout notifier stays hidden after the
  // restart below.
  test::await(content()
                  ->container()
                  .read(hiddenHomeSectionIdsProvider.notifier())
                  .toggle("recentSeries", {}));
  ASSERT_TRUE(processEventsUntil([&] { return !homeTab()->sectionModel("recentSeries"); }));

  // The Live tab opens on the live home; a category chip (clicked) shows
  // its channels, and Enter on a channel plays it.
  ASSERT_TRUE(processEventsUntil([&] { return visible("side-navigation-live") != nullptr; }));
  // (Clicked again while the first import's cover still takes the click.)
  ASSERT_TRUE(processEventsUntil([&] {
    if (!liveTab()) click(visible("side-navigation-live"));
    return liveTab() && liveTab()->status() == LiveTabModel::Status::content;
  }));
  EXPECT_EQ(liveTab()->selectedEntry(), kLiveTabHomeId);
  EXPECT_FALSE(liveTab()->headerShown());
  ASSERT_GT(liveTab()->entries()->count(), 2);
  const QString category = QString::fromStdString(liveTab()->entries()->ids()[2]);
  ASSERT_TRUE(processEventsUntil([&] { return visible("liveChip-" + category) != nullptr; }));
  click(visible("liveChip-" + category));
  ASSERT_TRUE(processEventsUntil([&] { return firstLiveTile(category) != nullptr; }));
  EXPECT_EQ(liveSelection(), category.toStdString());
  EXPECT_TRUE(liveTab()->headerShown());
  // By keys: Enter on the focused tile opens it in the player.
  firstLiveTile(category)->forceActiveFocus(Qt::TabFocusReason);
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  // Closed at once, before the first frame, once the player holds the keys
  // (it opens just after its route): back on the same chip.
  ASSERT_TRUE(processEventsUntil([&] {
    auto* root = visible("playerRootFocus");
    return root && root->hasActiveFocus();
  })) << focusedName().toStdString();
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return firstLiveTile(category) != nullptr; }));
  EXPECT_EQ(liveSelection(), category.toStdString());

  // By keys: down the list (which scrolls to keep the focused tile shown),
  // Enter plays the tile's channel, channel-down zaps to the next channel
  // of the category, Back returns to the chip at the same scroll place.
  LiveTabFeedModel* feed = liveFeedModel(category);
  ASSERT_TRUE(feed);
  ASSERT_GE(feed->tiles()->channels().size(), 14u);
  QQuickItem* list = liveFeedList(category);
  firstLiveTile(category)->forceActiveFocus(Qt::TabFocusReason);
  for (int i = 0; i < 12; ++i) tap(Qt::Key_Down);
  ASSERT_EQ(list->property("currentIndex").toInt(), 12);
  frame();
  const qreal place = list->property("contentY").toReal();
  ASSERT_GT(place, 0) << "the list did not scroll";
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  ASSERT_TRUE(processEventsUntil([&] { return playerScreen() != nullptr; }))
      << focusedName().toStdString();
  // A copy: the feed gives its tiles a new list whenever the guide or the
  // catalogue refreshes them.
  const std::vector<Channel> shown = feed->tiles()->channels();
  EXPECT_TRUE(liveFramesDrawnOf(shown[12].id));
  ASSERT_TRUE(processEventsUntil([&] { return playerScreen() != nullptr; }))
      << focusedName().toStdString();
  tap(Qt::Key_ChannelDown);
  EXPECT_TRUE(liveFramesDrawnOf(shown[13].id));
  ASSERT_TRUE(playerScreen());
  EXPECT_EQ(playerScreen()->liveChannels().size(), shown.size()) << "zapping outside the category";
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return liveFeedList(category) != nullptr; }));
  EXPECT_EQ(liveSelection(), category.toStdString());
  EXPECT_EQ(liveTab()->selectedEntry(), category.toStdString());
  list = liveFeedList(category);
  frame();
  EXPECT_EQ(list->property("contentY").toReal(), place);

  // By the mouse: the wheel scrolls the list back up a little, a click on a
  // tile plays it (the tile becomes the list's current one), and Back
  // returns to the place the list had then.
  const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
  QWheelEvent wheel(middle, window->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &wheel);
  ASSERT_TRUE(processEventsUntil([&] {
    return !list->property("moving").toBool() && list->property("contentY").toReal() < place;
  }));
  const qreal wheeled = list->property("contentY").toReal();
  QQuickItem* tile = nullptr;
  QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, tile),
                            Q_ARG(qreal, list->width() / 2),
                            Q_ARG(qreal, wheeled + list->height() / 2));
  ASSERT_TRUE(tile);
  const int clicked = tile->property("index").toInt();
  click(tile);
  ASSERT_TRUE(at("/player"));
  EXPECT_EQ(list->property("currentIndex").toInt(), clicked);
  const qreal left = list->property("contentY").toReal();
  ASSERT_TRUE(processEventsUntil([&] { return playerScreen() != nullptr; }));
  EXPECT_TRUE(liveFramesDrawnOf(shown[static_cast<size_t>(clicked)].id));
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return liveFeedList(category) != nullptr; }));
  EXPECT_EQ(liveSelection(), category.toStdString());
  list = liveFeedList(category);
  frame();
  EXPECT_EQ(list->property("contentY").toReal(), left);

  // A restart: the same preference file and database, nothing else kept.
  quit();
  openPreferences();
  launch();
  ASSERT_TRUE(at("/home"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; })) << homeShown();
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));
  EXPECT_EQ(visible("profileSelectionScreen"), nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return homeTab() && homeRowShows("recentMovies"); }))
      << homeState();
  EXPECT_FALSE(homeTab()->sectionModel("recentSeries")) << "the hidden section stays hidden";
}

}  // namespace
}  // namespace ombrix
