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

#include <algorithm>

#include "app/home/home_tab_model.h"
#include "app/kit/live_channel_tiles_model.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/live_tab_model.h"
#include "core/player/mpv_video_item.h"
#include "core/player/player_screen_state.h"
#include "core/player/unified_player.h"
#include "providers/home_layout_cells.h"
#include "providers/live_browse_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_walk.h"
#include "support/home_feed_probe.h"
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

  LiveTabModel* liveTab() {
    QQuickItem* view = visible("liveTabView");
    return view ? view->property("model").value<LiveTabModel*>() : nullptr;
  }
  // The first tile of the feed of `entryId`, once it shows tiles.
  QQuickItem* firstTile(const QString& entryId) {
    QQuickItem* feed = visible("liveTabFeed-" + entryId);
    if (!feed) return nullptr;
    QQuickItem* list = visibleUnder(feed, "liveTabList");
    if (!list || list->property("count").toInt() == 0) return nullptr;
    QQuickItem* tile = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, 0));
    return tile;
  }
  HomeTabModel* homeTab() { return test::homeTabOf(visible("homeTab")); }
  bool homeRowShows(const std::string& section) { return test::homeRowShows(homeTab(), section); }
  // What the feed shows, for a failure's message.
  std::string homeState() {
    HomeTabModel* tab = homeTab();
    if (!tab) return "no home tab";
    std::string out = "state " + std::to_string(static_cast<int>(tab->state())) + ", hero " +
                      std::to_string(static_cast<int>(tab->hero()->view())) + ":";
    for (const HomeFeedEntry& e : tab->plan().entries) {
      HomeSectionModel* m = tab->sectionModel(e.key);
      out += " " + e.key + (m ? "=" + std::to_string(static_cast<int>(m->view())) : "");
    }
    return out;
  }
  std::optional<std::string> liveSelection() {
    return content()->container().read(liveBrowseProvider).selectedCategoryId;
  }
  // The list of the feed of `entryId`.
  QQuickItem* feedList(const QString& entryId) {
    QQuickItem* feed = visible("liveTabFeed-" + entryId);
    return feed ? visibleUnder(feed, "liveTabList") : nullptr;
  }
  LiveTabFeedModel* feedModel(const QString& entryId) {
    QQuickItem* feed = visible("liveTabFeed-" + entryId);
    return feed ? feed->property("feed").value<LiveTabFeedModel*>() : nullptr;
  }
  // The player on screen, once it holds the keys.
  PlayerScreenState* playerScreen() {
    QQuickItem* root = visible("playerRootFocus");
    if (!root || !root->hasActiveFocus() || !root->parentItem()) return nullptr;
    return root->parentItem()->property("screen").value<PlayerScreenState*>();
  }
  // The id of the live channel the player plays now.
  static std::string playing(const PlayerScreenState& screen) {
    const auto& channels = screen.liveChannels();
    return screen.liveChannelIndex() < channels.size() ? channels[screen.liveChannelIndex()].id
                                                       : std::string();
  }
  // Waits for the player to draw a decoded frame of `channelId`: once the
  // player holding the keys plays that channel's address, its video view
  // draws a frame more.
  void expectFrameOf(const std::string& channelId) {
    std::optional<int> framesBefore;
    std::string path;
    PlayerScreenState* screen = nullptr;
    MpvVideoItem* video = nullptr;
    EXPECT_TRUE(processEventsUntil(
        [&] {
          if (!framesBefore) {
            screen = playerScreen();
            if (!screen || playing(*screen) != channelId || !screen->resolvedLiveUrl())
              return false;
            path = test::await(screen->player()->getProperty("path")).value_or("");
            if (path != *screen->resolvedLiveUrl()) return false;
            QQuickItem* root = visible("playerRootFocus");
            video =
                root ? qobject_cast<MpvVideoItem*>(visibleUnder(root->parentItem(), "playerVideo"))
                     : nullptr;
            if (!video) return false;
            framesBefore = video->framesRendered();
          }
          return video->framesRendered() > *framesBefore;
        },
        15s))
        << "playing " << (screen ? playing(*screen) : "nothing") << " at " << path << " ("
        << (screen && screen->resolvedLiveUrl() ? *screen->resolvedLiveUrl() : "") << "), frames "
        << (video ? video->framesRendered() : -1) << ", focus " << focusedName().toStdString();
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
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto state = await(syncStates->byId(sourceId));
        return state && state->lastSyncAt.has_value();
      },
      30s));
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));

  // Home: the hero, the popular and the recently added rows; a card opens
  // its title, and back returns home.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return homeRowShows("recentMovies") && homeRowShows("recentSeries") &&
               homeRowShows("popularMovies") && homeRowShows("popularSeries") &&
               homeTab()->hero()->view() == HomeHeroModel::View::slider;
      },
      30s))
      << homeState();
  // (The row's view comes a frame or two after its model.) It lies below
  // the hero and the popular rows: the feed is scrolled to its first card,
  // found again before each click (the feed makes and places its rows as
  // it scrolls).
  const auto recentCardInView = [&]() -> QQuickItem* {
    QQuickItem* feed = visible("homeFeed");
    if (!feed) return nullptr;
    QQuickItem* recent = visible("homeSection-recentMovies");
    QQuickItem* card = recent ? visibleUnder(recent, "contentCard-0") : nullptr;
    // Without the row (not made yet, beyond the feed's cache), half a page
    // down; else the card's middle to the window's.
    qreal by = feed->height() / 2;
    if (card) {
      const qreal top = card->mapToScene(QPointF(0, 0)).y();
      if (top >= 0 && top + card->height() <= window->height()) return card;
      by = top + card->height() / 2 - window->height() / 2.0;
    }
    const qreal origin = feed->property("originY").toReal();
    const qreal end = origin + feed->property("contentHeight").toReal() - feed->height();
    const qreal y = feed->property("contentY").toReal() + by;
    feed->setProperty("contentY", std::clamp(y, origin, std::max(origin, end)));
    frame();
    return nullptr;
  };
  ASSERT_TRUE(processEventsUntil([&] { return recentCardInView() != nullptr; }, 20s));
  // (Clicked again while the first import's cover still takes the click.)
  const QString home = location();
  ASSERT_TRUE(processEventsUntil(
      [&] {
        if (location() != home) return true;
        if (QQuickItem* card = recentCardInView()) click(card);
        return location() != home;
      },
      20s));
  EXPECT_TRUE(location().startsWith("/channel/")) << location().toStdString();
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home", 10s));
  // A section hidden through the layout notifier stays hidden after the
  // restart below.
  test::await(content()
                  ->container()
                  .read(hiddenHomeSectionIdsProvider.notifier())
                  .toggle("recentSeries", {}));
  ASSERT_TRUE(processEventsUntil([&] { return !homeTab()->sectionModel("recentSeries"); }));

  // The Live tab opens on the live home; a category chip (clicked) shows
  // its channels, and Enter on a channel plays it.
  ASSERT_TRUE(processEventsUntil([&] { return visible("side-navigation-live") != nullptr; }, 20s));
  // (Clicked again while the first import's cover still takes the click.)
  ASSERT_TRUE(processEventsUntil(
      [&] {
        if (!liveTab()) click(visible("side-navigation-live"));
        return liveTab() && liveTab()->status() == LiveTabModel::Status::content;
      },
      20s));
  EXPECT_EQ(liveTab()->selectedEntry(), kLiveTabHomeId);
  EXPECT_FALSE(liveTab()->headerShown());
  ASSERT_GT(liveTab()->entries()->count(), 2);
  const QString category = QString::fromStdString(liveTab()->entries()->ids()[2]);
  ASSERT_TRUE(processEventsUntil([&] { return visible("liveChip-" + category) != nullptr; }));
  click(visible("liveChip-" + category));
  ASSERT_TRUE(processEventsUntil([&] { return firstTile(category) != nullptr; }, 20s));
  EXPECT_EQ(liveSelection(), category.toStdString());
  EXPECT_TRUE(liveTab()->headerShown());
  // By keys: Enter on the focused tile opens it in the player.
  firstTile(category)->forceActiveFocus(Qt::TabFocusReason);
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player", 2s));
  // Closed at once, before the first frame, once the player holds the keys
  // (it opens just after its route): back on the same chip.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        auto* root = visible("playerRootFocus");
        return root && root->hasActiveFocus();
      },
      10s))
      << focusedName().toStdString();
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return firstTile(category) != nullptr; }, 10s));
  EXPECT_EQ(liveSelection(), category.toStdString());

  // By keys: down the list (which scrolls to keep the focused tile shown),
  // Enter plays the tile's channel, channel-down zaps to the next channel
  // of the category, Back returns to the chip at the same scroll place.
  LiveTabFeedModel* feed = feedModel(category);
  ASSERT_TRUE(feed);
  ASSERT_GE(feed->tiles()->channels().size(), 14u);
  QQuickItem* list = feedList(category);
  firstTile(category)->forceActiveFocus(Qt::TabFocusReason);
  for (int i = 0; i < 12; ++i) tap(Qt::Key_Down);
  ASSERT_EQ(list->property("currentIndex").toInt(), 12);
  frame();
  const qreal place = list->property("contentY").toReal();
  ASSERT_GT(place, 0) << "the list did not scroll";
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player", 2s));
  ASSERT_TRUE(processEventsUntil([&] { return playerScreen() != nullptr; }, 10s))
      << focusedName().toStdString();
  const std::vector<Channel>& shown = feed->tiles()->channels();
  expectFrameOf(shown[12].id);
  ASSERT_TRUE(processEventsUntil([&] { return playerScreen() != nullptr; }, 10s))
      << focusedName().toStdString();
  tap(Qt::Key_ChannelDown);
  expectFrameOf(shown[13].id);
  ASSERT_TRUE(playerScreen());
  EXPECT_EQ(playerScreen()->liveChannels().size(), shown.size()) << "zapping outside the category";
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return feedList(category) != nullptr; }, 10s));
  EXPECT_EQ(liveSelection(), category.toStdString());
  EXPECT_EQ(liveTab()->selectedEntry(), category.toStdString());
  list = feedList(category);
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
  ASSERT_TRUE(at("/player", 2s));
  EXPECT_EQ(list->property("currentIndex").toInt(), clicked);
  const qreal left = list->property("contentY").toReal();
  ASSERT_TRUE(processEventsUntil([&] { return playerScreen() != nullptr; }, 10s));
  expectFrameOf(shown[static_cast<size_t>(clicked)].id);
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return feedList(category) != nullptr; }, 10s));
  EXPECT_EQ(liveSelection(), category.toStdString());
  list = feedList(category);
  frame();
  EXPECT_EQ(list->property("contentY").toReal(), left);

  // A restart: the same preference file and database, nothing else kept.
  quit();
  openPreferences();
  launch();
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s))
      << homeShown();
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));
  EXPECT_EQ(visible("profileSelectionScreen"), nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return homeTab() && homeRowShows("recentMovies"); }, 30s))
      << homeState();
  EXPECT_FALSE(homeTab()->sectionModel("recentSeries")) << "the hidden section stays hidden";
}

}  // namespace
}  // namespace ombrix
