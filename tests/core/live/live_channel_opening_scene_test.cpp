// Opening a live channel end to end: two stand-in panels serving the same
// catalogue synced as two sources, tiles over the first page of a category
// both carry, the live quality picker, and the player over the real engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlEngine>

#include "app/kit/content_quick_actions_model.h"
#include "app/kit/live_channel_quick_actions.h"
#include "app/kit/live_channel_tiles_model.h"
#include "app/kit/live_quality_picker.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_input.h"
#include "core/player/player_screen_state.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/live_tv_navigation_cells.h"
#include "providers/local_database_cells.h"
#include "providers/player_screen_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/two_panel_sources.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

// The tests find tiles and the focus by object name, so the "liveTile-" prefix and the index must
// match what they look for. The list holds the focus from the start, which lets arrow keys work
// without a click. The required properties have no defaults: a scene created without them in its
// property map fails to load.
const char* kTilesScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Item {
    id: root
    required property LiveChannelTilesModel tiles
    required property LiveQualityPicker picker
    ListView {
        id: list
        objectName: "liveTileList"
        anchors.fill: parent
        model: root.tiles
        focus: true
        keyNavigationEnabled: true
        delegate: LiveChannelTile {
            tiles: root.tiles
            width: ListView.view.width
            objectName: "liveTile-" + index
        }
    }
    LiveQualityPickerMenu { picker: root.picker }
}
)";

// The tiles beside another control, with the application's item menus and
// the live quality picker: arrow keys that a tile does not take move the
// focus to whatever lies that way.
const char* kTileMenusScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Item {
    id: root
    required property LiveChannelTilesModel tiles
    required property LiveQualityPicker picker
    required property ContentQuickActionsHost menus
    DirectionalFocusTraversal {}
    TVBackHandler {}
    ListView {
        id: list
        objectName: "liveTileList"
        width: 800
        height: parent.height
        model: root.tiles
        focus: true
        keyNavigationEnabled: true
        delegate: LiveChannelTile {
            tiles: root.tiles
            width: ListView.view.width
            objectName: "liveTile-" + index
        }
    }
    Rectangle {
        objectName: "besideTiles"
        x: 900
        y: 0
        width: 200
        height: 200
        activeFocusOnTab: true
        color: activeFocus ? "red" : "grey"
    }
    LiveQualityPickerMenu { picker: root.picker }
    Connections {
        target: root.menus
        function onSheetRequested(model) {
            const sheet = sheetComponent.createObject(root, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: sheetComponent
        ContentQuickActionsSheet {}
    }
}
)";

// One set of options serves both panels, so category names agree across the two sources and the
// join in sharedCategory() finds a pair.
tools::XtreamPanelOptions panelOptions() {
  tools::XtreamPanelOptions o = test::smallDemoPanel();
  o.categoryCount = 1;  // the four channels in one category
  o.username = "demo";
  o.password = "demo";
  return o;
}

// The bool parameter is the TV override: false runs the desktop form, true the TV form. The
// fixture carries the tiles, the picker and the player presentation, while context() links them by
// handing the navigation code a push callback.
class LiveOpeningScene : public test::TwoPanelTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The platform override and the locale are set before the backend starts. English matters
  // because a test compares the translated text "2 qualities". A fatal assertion inside
  // startTwoPanels() only leaves that function, hence the HasFatalFailure() check before syncing.
  void SetUp() override {
    PlatformUtils::setTVOverride(GetParam());
    AppLocalizations::instance().setLocale({"en", ""});
    BackendTest::SetUp();
    startTwoPanels("live-opening@example.com", panelOptions());
    if (HasFatalFailure()) return;
    syncBothPanels();
  }
  // The player and then the tiles go before the base teardown, since their services and callbacks
  // read the container. Clearing the override last keeps the TV setting from leaking into later
  // tests.
  void TearDown() override {
    presentation.discard();
    tiles.reset();
    TwoPanelTest::TearDown();
    PlatformUtils::setTVOverride(std::nullopt);
  }

  // The ids of the live category of the first panel's first category name
  // in both sources, joined as a merged category.
  std::string sharedCategory() {
    // The self-join pairs categories by name and type, one bound to each source, and takes the
    // pair that comes first in the first source's display order. Ids "a1" and "b7" would come back
    // as "a1,b7", the merged form that firstPage() splits again.
    const auto rows = await(container->read(appDatabaseProvider)
                                ->select("SELECT a.id, b.id FROM local_categories a JOIN "
                                         "local_categories b ON a.name = b.name AND a.type = "
                                         "b.type WHERE a.type = 'live' AND a.source_id = ? AND "
                                         "b.source_id = ? ORDER BY a.display_order LIMIT 1",
                                         {firstSource, secondSource}));
    // A value-returning function can't use ASSERT_EQ, so a missing pair is recorded here and an
    // empty string returned.
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? std::string() : rows[0][0].asText() + "," + rows[0][1].asText();
  }

  // The first page of the category's live groups as tiles.
  std::vector<Channel> firstPage(const std::string& merged) {
    // Splits at the first comma, so "a1,b7" gives "a1" and "b7". This relies on exactly two ids
    // and on no comma within an id.
    std::vector<std::string> ids;
    ids.push_back(merged.substr(0, merged.find(',')));
    ids.push_back(merged.substr(merged.find(',') + 1));
    LocalLiveChannelRepository repository(*container->read(appDatabaseProvider));
    const std::vector<LiveCategoryGroup> groups =
        await(repository.findLiveGroupedAcrossCategories(ids, true, 60, std::nullopt));
    std::vector<Channel> out;
    out.reserve(groups.size());
    for (const LiveCategoryGroup& g : groups) {
      // The number of copies belongs to the group, not to the local channel row, so it is copied
      // onto the channel for the tiles to use.
      out.push_back(channelFromLocal(g.channel).copyWith({.qualityVariantCount = g.variantCount}));
    }
    return out;
  }

  // Builds a context whose pushPlayer opens the real player screen state. It holds pointers into
  // the fixture and so must not outlive it.
  LaunchContext context() {
    LaunchContext c;
    c.view = &view;
    // The captured this lives in the lambda object and not in the coroutine frame, so each use of
    // it comes before the co_await. The push is counted on entry, ahead of the player's existence.
    c.pushPlayer = [this](PlaybackRequest request) -> QCoro::Task<void> {
      ++pushes;
      PlayerScreenServices services = playerScreenServices(*container);
      services.presentation = &presentation;
      // Replaces the player factory with a real engine that has no video or audio output. The
      // fixture keeps a second reference so that decodingFrames() can query the engine directly.
      services.createPlayer = [this] {
        auto player = std::shared_ptr<MpvPlayer>(
            createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
        engine = player;
        return std::static_pointer_cast<UnifiedPlayer>(player);
      };
      const PlayerScreen screen = PlayerScreen::fromRequest(request);
      // The factory captures services and screen by value, so it doesn't depend on this call's
      // locals when the presentation runs it. The state is started before ownership is handed
      // over.
      auto opening = presentation.open([services, screen]() -> std::unique_ptr<QObject> {
        auto state = std::make_unique<PlayerScreenState>(screen, services);
        state->start();
        return state;
      });
      co_await std::move(opening);
    };
    return c;
  }

  // Null while no player screen is open, which is why the tests poll it to learn that one has
  // appeared.
  PlayerScreenState* player() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // The engine has decoded pictures of the channel.
  bool decodingFrames() {
    // A missing or empty property counts as no pictures yet. The empty check must precede stoll,
    // which throws on empty text. "0" gives false, "12" gives true.
    if (!engine) return false;
    const std::optional<std::string> frames = await(engine->getProperty("estimated-frame-number"));
    return frames && !frames->empty() && std::stoll(*frames) > 0;
  }

  PersistentPlayerPresentation presentation;
  // Set by the factory in context(), so it follows the player created last.
  std::shared_ptr<MpvPlayer> engine;
  std::unique_ptr<LiveChannelTilesModel> tiles;
  LiveQualityPicker picker;
  QObject view;
  // Calls of pushPlayer, counted even if no player comes up.
  int pushes = 0;
};

// Walks from tile to picker to player with keys, then changes channel and reopens the third tile.
// It checks that the copy chosen in the picker replaces the tile's own copy in the player's
// channel list and is remembered.
TEST_P(LiveOpeningScene, TheThirdTilesOtherCopyPlaysAndChannelDownPlaysTheFourth) {
  const bool tv = GetParam();
  const std::string merged = sharedCategory();
  const std::vector<Channel> page = firstPage(merged);
  ASSERT_GE(page.size(), 4u);
  ASSERT_EQ(page[2].qualityVariantCount, 2) << "one copy per panel";

  LiveChannelTilesModel::Services s;
  // The callback reads tiles through the fixture when it runs, because the model doesn't exist yet
  // when the callback is built. The whole tile row goes along as the channel list, which is what
  // makes channel-down reach the fourth tile.
  s.activate = [this, merged](int, const Channel& channel) {
    navigateToLiveTv(
        context(),
        liveTvNavigationServices(
            *container, [this](LiveQualityPickerRequest r) { return picker.show(std::move(r)); }),
        channel, tiles->channels(), channel.name, merged);
  };
  tiles = std::make_unique<LiveChannelTilesModel>(LiveChannelTilesModel::Layout::Row, s);
  tiles->setLiveCategoryId(merged);
  tiles->setChannels(page);

  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kTilesScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/core/live/TilesUnderTest.qml")),
      1280, 800,
      QVariantMap{{"tiles", QVariant::fromValue(tiles.get())},
                  {"picker", QVariant::fromValue(&picker)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.settle();
  ASSERT_EQ(scene.focusedName(), "liveTile-0");
  scene.tap(Qt::Key_Down);
  scene.tap(Qt::Key_Down);
  ASSERT_EQ(scene.focusedName(), "liveTile-2");
  // Television remotes send Select, while the desktop run uses Return.
  const int select = tv ? Qt::Key_Select : Qt::Key_Return;
  scene.tap(select);
  // Waits for the focus as well as for the picker: a key sent before a row has the focus would
  // still go to the tile.
  ASSERT_TRUE(processEventsUntil([&] {
    return picker.shown() && scene.focusedName().startsWith(QStringLiteral("liveQualityRow-"));
  })) << scene.focusedName().toStdString();
  ASSERT_EQ(picker.shownRows().rows.size(), 2u);
  // The other panel's copy: the row that is not the tile's source.
  const int other = picker.shownRows().rows[0].variant.sourceId == page[2].sourceId ? 1 : 0;
  // Copied before the row is chosen, because the id is compared long after the picker has closed.
  const std::string otherId = picker.shownRows().rows[static_cast<size_t>(other)].variant.channelId;
  // Steps towards the wanted row from wherever the picker put the focus: down for row 1, up for
  // row 0.
  while (scene.focusedName() != QStringLiteral("liveQualityRow-%1").arg(other)) {
    scene.tap(other == 1 ? Qt::Key_Down : Qt::Key_Up);
  }
  scene.tap(select);
  ASSERT_TRUE(processEventsUntil([&] { return player() != nullptr; }, 10s));
  // The two seconds run from the moment the player screen exists, not from the key press.
  EXPECT_TRUE(processEventsUntil([&] { return decodingFrames(); }, 2s))
      << "decoded frames within 2 s";
  PlayerScreenState* state = player();
  ASSERT_TRUE(state);
  // Fatal, because the next line reads element 2 of the list.
  ASSERT_EQ(state->liveChannelIndex(), 2u);
  EXPECT_EQ(state->liveChannels()[2].id, otherId) << "the chosen copy in place of the tile's";

  // Goes straight to the player's input object, as the scene contains only the tiles and the
  // picker.
  state->input()->handleKeyPress(Qt::Key_ChannelDown, false);
  // Frames alone could still belong to the third channel, so index and id must have moved too. The
  // fourth entry keeps its tile's own id: only the chosen channel was replaced.
  EXPECT_TRUE(processEventsUntil(
      [&] {
        return state->liveChannelIndex() == 3u && state->liveChannels()[3].id == page[3].id &&
               state->isPlaying() && decodingFrames();
      },
      20s))
      << "channel-down plays the fourth tile's channel";

  // Opening it again asks nothing: the saved copy plays.
  presentation.discard();
  // The fixture's own reference would otherwise keep the old engine alive after the screen is
  // gone.
  engine.reset();
  const int before = pushes;
  tiles->tapped(2);
  ASSERT_TRUE(processEventsUntil([&] { return pushes == before + 1; }, 10s));
  EXPECT_FALSE(picker.shown());
  // A separate wait is needed because the push is counted before the player is created.
  ASSERT_TRUE(processEventsUntil([&] { return player() != nullptr; }, 10s));
  EXPECT_EQ(player()->liveChannels()[player()->liveChannelIndex()].id, otherId);
}

// Opens the tile's menu in each way the platform offers, then checks that Right and Left are
// handled by the tile row and don't move the focus away.
TEST_P(LiveOpeningScene, TileQuickActionsAndTheArrowKeysTheListKeeps) {
  const bool tv = GetParam();
  const std::string merged = sharedCategory();
  const std::vector<Channel> page = firstPage(merged);
  ASSERT_GE(page.size(), 4u);

  // Declared ahead of the scene and therefore destroyed after it, so the QML side never holds a
  // pointer to a dead host.
  ContentQuickActionsHost menus(QuickActionsServices{.container = container.get()});
  LiveChannelQuickActionsServices live;
  live.quality = liveQualityServices(
      *container, [this](LiveQualityPickerRequest r) { return picker.show(std::move(r)); });
  LiveChannelQuickActionsHost liveMenus(live);
  std::vector<int> returned;
  LiveChannelTilesModel::Services s;
  // Claims "next" for each row. Without it, Right would be free to move the focus to the rectangle
  // beside the list.
  s.holdNext = [](int) { return true; };
  s.returnOnPrevious = [&](int row) { returned.push_back(row); };
  tiles = std::make_unique<LiveChannelTilesModel>(LiveChannelTilesModel::Layout::Row, s);
  tiles->setLiveCategoryId(merged);
  tiles->setChannels(page);

  test::QmlEngine qml;
  test::QuickScene scene(qml, QByteArray(kTileMenusScene),
                         QUrl::fromLocalFile(QStringLiteral(
                             OMBRIX_SOURCE_DIR "/tests/core/live/TileMenusUnderTest.qml")),
                         1280, 800,
                         QVariantMap{{"tiles", QVariant::fromValue(tiles.get())},
                                     {"picker", QVariant::fromValue(&picker)},
                                     {"menus", QVariant::fromValue(&menus)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.settle();
  scene.tap(Qt::Key_Down);
  scene.tap(Qt::Key_Down);
  ASSERT_EQ(scene.focusedName(), "liveTile-2");

  // The tile's menu, with "Change quality" for its two copies.
  const auto menuShown = [&] {
    // The quality entry stands for the whole menu. Five seconds leave room for the hold time on
    // TV.
    return processEventsUntil([&] { return scene.find("quickAction_quality") != nullptr; }, 5s);
  };
  // Waits until the entry is gone, since the sheet is destroyed only after it signals closed. A
  // leftover entry would make the next menuShown() succeed at once.
  const auto closeMenu = [&] {
    scene.click(scene.find("quickActionsClose"));
    return processEventsUntil([&] { return scene.find("quickAction_quality") == nullptr; });
  };
  if (tv) {
    // The key stays down while waiting and is released only after the menu shows, so it is the
    // hold that opens it and not a tap.
    scene.press(Qt::Key_Select);
    ASSERT_TRUE(menuShown()) << "select held for 550 ms";
    scene.release(Qt::Key_Select);
    ASSERT_TRUE(closeMenu());
  } else {
    scene.click(scene.find("liveTile-2"), Qt::RightButton);
    ASSERT_TRUE(menuShown()) << "a right click";
    ASSERT_TRUE(closeMenu());
    // Using the sheet may have taken the focus, and the menu key acts on the focused tile.
    scene.find("liveTile-2")->forceActiveFocus();
    scene.tap(Qt::Key_Menu);
    ASSERT_TRUE(menuShown()) << "the context-menu key";
    EXPECT_EQ(scene.find("quickAction_quality")->property("subtitle").toString(), "2 qualities");
    ASSERT_TRUE(closeMenu());
  }
  EXPECT_EQ(pushes, 0) << "no channel opened";

  // "Next" is held: the focus stays; "previous" runs the list's way back.
  scene.find("liveTile-2")->forceActiveFocus();
  // The rectangle starts at x 900, right of the 800 wide list, so it is where directional
  // traversal could go if the tile let the key through.
  scene.tap(Qt::Key_Right);
  EXPECT_EQ(scene.focusedName(), "liveTile-2");
  scene.tap(Qt::Key_Left);
  // Exactly one entry, row 2: a single press runs the callback once.
  EXPECT_EQ(returned, (std::vector<int>{2}));
  EXPECT_EQ(scene.focusedName(), "liveTile-2");
}

// Runs each test twice, with the suffix Desktop or Tv in its name.
INSTANTIATE_TEST_SUITE_P(DesktopAndTv, LiveOpeningScene, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Tv" : "Desktop");
                         });

}  // namespace
}  // namespace ombrix
