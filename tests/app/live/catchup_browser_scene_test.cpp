// The catch-up browser as a new user meets it: the stand-in panel synced,
// the browser's categories and channels, one channel's programme sheet and
// one of yesterday's programmes playing over the real engine; with the
// desktop's keys, the remote's keys in TV mode, and the mouse.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/live/catchup_channels_model.h"
#include "app/live/catchup_programs_sheet_model.h"
#include "app/live/live_epg_grid_model.h"
#include "app/live/live_tab_model.h"
#include "app/live/programme_details_model.h"
#include "core/player/catchup_launch.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "providers/catchup_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/live_tv_navigation_cells.h"
#include "providers/player_screen_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"
#include "support/two_panel_sources.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// The host gives out a model and no view: onSheetRequested builds the QML sheet around that model
// and destroys it on closed. The walk relies on this, since it takes "catchupProgramRows" no
// longer being found as proof that the sheet has gone.
const char* kBrowserScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live
Item {
    id: root
    required property CatchupChannelsModel browser
    required property CatchupProgramsSheetHost sheets
    CatchupChannelsView {
        anchors.fill: parent
        model: root.browser
        focus: true
    }
    Connections {
        target: root.sheets
        function onSheetRequested(model) {
            const sheet = sheetComponent.createObject(root, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: sheetComponent
        CatchupProgramsSheet {}
    }
}
)";

// The parameter of the suite. remoteKeys is the value that turns TV mode on in SetUp; the other
// two run the desktop layout and differ in how the walk operates it.
enum class Input { desktopKeys, remoteKeys, mouse };

// The sheet's play callback and launchContext write what happened into played, chained and engine,
// and walkToPlayback waits on those fields. A test has to fill sheets and browser before it walks,
// because the walk dereferences browser at once.
class CatchupBrowserScene : public test::TwoPanelTest, public ::testing::WithParamInterface<Input> {
 protected:
  void SetUp() override {
    // TV mode is set before the backend, the panels and the models are built, and TearDown lifts
    // it after they are gone, so no part of a test runs under two modes.
    tv.emplace(GetParam() == Input::remoteKeys);
    AppLocalizations::instance().setLocale({"en", ""});
    // Names the set-up of a base further up than TwoPanelTest, then starts the panels by hand with
    // the small demo panel. Whatever TwoPanelTest::SetUp does by itself is not run here.
    BackendTest::SetUp();
    startTwoPanels("catchup-browser@example.com", test::smallDemoPanel());
    // A fatal assertion inside a helper returns from that helper alone. Without this check the
    // sync would go on with panels that did not start.
    if (HasFatalFailure()) return;
    syncBothPanels();
  }
  void TearDown() override {
    // The player goes first, as its state was built from services of the container. The browser
    // and the sheet host hold the container as a raw pointer, so they are gone before the base
    // class tears down.
    presentation.discard();
    browser.reset();
    sheets.reset();
    TwoPanelTest::TearDown();
    tv.reset();
  }

  QCoro::Task<void> play(QObject* view, CatchupProgram program,
                         std::optional<CatchupProgram> next) {
    // Copied before the next line moves `next` away; the walk reads it afterwards to check which
    // programme would follow.
    chained = next;
    auto navigating = navigateToCatchup(launchContext(view), std::move(program), std::move(next));
    co_await std::move(navigating);
  }

  // Launches from `view` into the player over the real engine, without
  // video or audio output.
  LaunchContext launchContext(QObject* view) {
    LaunchContext c;
    c.view = view;
    // Takes the place of pushing a player page: the request is noted, then the same kind of screen
    // state is opened in the fixture's presentation. `played` is set before an engine exists, so a
    // test that has seen `played` still has to wait for frames.
    c.pushPlayer = [this](PlaybackRequest request) -> QCoro::Task<void> {
      played = request;
      PlayerScreenServices services = playerScreenServices(*container);
      // The presentation belongs to the fixture and not to this call, so the player stays open
      // after the launching coroutine and TearDown can discard it.
      services.presentation = &presentation;
      // Runs when the player code asks for an engine, not here. Until then `engine` is null, which
      // decodingFrames has to allow for.
      services.createPlayer = [this] {
        auto player = std::shared_ptr<MpvPlayer>(
            createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
        // A second owner beside the player screen, which lets the test read the engine's
        // properties directly. It also keeps the engine object alive after the presentation is
        // discarded, until the fixture itself goes.
        engine = player;
        return std::static_pointer_cast<UnifiedPlayer>(player);
      };
      const PlayerScreen screen = PlayerScreen::fromRequest(request);
      // The builder holds its own copies of the services and the screen, so it does not depend on
      // this frame's locals. The state is started before it is handed over as a plain QObject.
      auto opening = presentation.open([services, screen]() -> std::unique_ptr<QObject> {
        auto state = std::make_unique<PlayerScreenState>(screen, services);
        state->start();
        return state;
      });
      co_await std::move(opening);
    };
    // Messages are dropped, so a launch that ends in a message instead of a player shows up in the
    // tests as `played` staying empty until the wait runs out.
    c.showMessage = [](const QString&, std::chrono::milliseconds) {};
    return c;
  }

  // Asks the engine itself for its frame counter, so a player that opened but decodes nothing does
  // not pass. A missing engine, a missing property and an empty text all count as not yet; "0" is
  // still false, "12" is true.
  bool decodingFrames() {
    if (!engine) return false;
    const std::optional<std::string> frames =
        test::await(engine->getProperty("estimated-frame-number"));
    return frames && !frames->empty() && std::stoll(*frames) > 0;
  }

  // Tabs until `name` has the focus (at most 30 steps).
  bool tabTo(test::QuickScene& scene, const QString& name) {
    // The focus is compared before each Tab, so a control that already has it costs no key press.
    // After the last press the return line decides, and callers print the focus they ended on.
    for (int i = 0; i < 30 && scene.focusedName() != name; ++i) scene.tap(Qt::Key_Tab);
    return scene.focusedName() == name;
  }

  // From the browser shown: the last category, its first channel, yesterday,
  // its first programme, which plays with decoded frames.
  void walkToPlayback(test::QuickScene& scene, Input input) {
    // Being a void helper, it can use the ASSERT macros, but a failure leaves this function only.
    // Both callers make it their last statement, so nothing runs on after a broken walk.
    const bool remote = input == Input::remoteKeys;
    ASSERT_TRUE(processEventsUntil(
        [&] { return browser->status() == CatchupChannelsModel::Status::ready; }, 20s));
    const int categories = static_cast<int>(browser->categoryNames().size());
    ASSERT_GE(categories, 1);
    // Index of the last chip: with 3 categories it is 2. With a single category it is 0, and the
    // walk then picks the one already selected.
    const int category = categories - 1;
    // The first feed has to be loaded before a key or click goes out, so that the input meets a
    // view that has its rows.
    ASSERT_TRUE(processEventsUntil(
        [&] { return browser->feedStatus() == CatchupChannelsModel::Status::ready; }, 20s));
    scene.settle();

    // The last category.
    if (remote) {
      // More presses than needed on purpose of reaching the end from wherever the selection
      // stands. With 3 categories and the first selected, 4 presses go out: two move to index 2
      // and the others leave it there.
      for (int i = 0; i < categories + 1; ++i) scene.tap(Qt::Key_Right);
    } else if (input == Input::desktopKeys) {
      // On the desktop moving the focus does not choose a category; the chip is focused by Tab and
      // then pressed with Space.
      ASSERT_TRUE(tabTo(scene, QStringLiteral("catchupCategory_%1").arg(category)))
          << scene.focusedName().toStdString();
      scene.tap(Qt::Key_Space);
    } else {
      scene.click(scene.find(QStringLiteral("catchupCategory_%1").arg(category)));
    }
    ASSERT_TRUE(processEventsUntil(
        [&] {
          // The index alone is not enough, as the feed of the new category may still be loading.
          // The list must also hold a channel, or there would be no "catchupChannel_0" to open
          // below.
          return browser->selectedIndex() == category &&
                 browser->feedStatus() == CatchupChannelsModel::Status::ready &&
                 !browser->shownChannels().empty();
        },
        20s));
    scene.settle();

    // Its first channel.
    if (input == Input::mouse) {
      scene.click(scene.find(QStringLiteral("catchupChannel_0")));
    } else {
      // The remote has no Tab, so in TV mode the view has to bring the focus to the first channel
      // by itself, and the wait below checks that it does. After the Tab walk on the desktop that
      // wait passes at once.
      if (!remote) {
        ASSERT_TRUE(tabTo(scene, QStringLiteral("catchupChannel_0")))
            << scene.focusedName().toStdString();
      }
      ASSERT_TRUE(processEventsUntil(
          [&] { return scene.focusedName() == QStringLiteral("catchupChannel_0"); }, 5s))
          << scene.focusedName().toStdString();
      // Each input confirms with its own key: Select is the remote's centre button, Return the
      // keyboard's.
      scene.tap(remote ? Qt::Key_Select : Qt::Key_Return);
    }
    QQuickItem* rows = nullptr;
    ASSERT_TRUE(processEventsUntil(
        [&] {
          // Looked up anew on each pass, since the sheet is created on request and nothing of that
          // name exists before. Visibility is asked too, as an item may exist before it shows.
          rows = scene.find("catchupProgramRows");
          return rows && rows->isVisible();
        },
        30s));
    scene.settle();

    // Yesterday, then its first programme.
    if (remote) {
      // In TV mode the opened sheet is expected to focus its first programme without a key.
      ASSERT_TRUE(processEventsUntil(
          [&] { return scene.focusedName() == QStringLiteral("catchupProgram_0"); }, 5s))
          << scene.focusedName().toStdString();
      // Right switches to the day before. The first row bears the same name on both days, so the
      // scene settles before the next wait, which could otherwise be met by today's row.
      scene.tap(Qt::Key_Right);
      scene.settle();
      ASSERT_TRUE(processEventsUntil(
          [&] { return scene.focusedName() == QStringLiteral("catchupProgram_0"); }, 5s));
      scene.tap(Qt::Key_Select);
    } else if (input == Input::desktopKeys) {
      // Days are numbered from the newest, so 1 is the day before the newest one. Space chooses
      // it, and the Tab walk then goes on to its first row.
      ASSERT_TRUE(tabTo(scene, QStringLiteral("catchupDay_1")));
      scene.tap(Qt::Key_Space);
      ASSERT_TRUE(tabTo(scene, QStringLiteral("catchupProgram_0")));
      scene.tap(Qt::Key_Return);
    } else {
      scene.click(scene.find(QStringLiteral("catchupDay_1")));
      scene.settle();
      scene.click(scene.find(QStringLiteral("catchupProgram_0")));
    }

    // Playback starts after the sheet's own closing step, through the event loop, so it has to be
    // waited for. Past this point play() has run and `chained` holds its answer.
    ASSERT_TRUE(processEventsUntil([&] { return played.has_value(); }, 10s));
    EXPECT_TRUE(processEventsUntil([&] { return scene.find("catchupProgramRows") == nullptr; }, 5s))
        << "the sheet closes before playback";
    // Rows run from the latest to the earliest, and the programme to follow is the row above. Row
    // 0 has none above it, so nothing may be chained.
    EXPECT_FALSE(chained) << "a day's first row has no next programme";
    EXPECT_TRUE(processEventsUntil([&] { return decodingFrames(); }, 20s)) << "decoded frames";
  }

  // Optional, so that SetUp and TearDown decide when the override starts and ends, not the order
  // of the members.
  std::optional<test::TvModeOverride> tv;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<MpvPlayer> engine;
  std::unique_ptr<CatchupChannelsModel> browser;
  std::unique_ptr<CatchupProgramsSheetHost> sheets;
  // Empty until a launch reaches pushPlayer; the tests take its filling as the moment playback was
  // asked for.
  std::optional<PlaybackRequest> played;
  // Means something after a launch only: it is empty both when no programme follows and when
  // play() was not called.
  std::optional<CatchupProgram> chained;
  // Counts the calls of the copy picker in the guide test, where it serves the failure message.
  int picked = 0;
};

TEST_P(CatchupBrowserScene, OneOfYesterdaysProgrammesPlays) {
  const Input input = GetParam();
  const bool remote = input == Input::remoteKeys;
  // The fixture owns both models and the scene gets raw pointers. The scene is a local of the
  // test, so it is gone before TearDown deletes them.
  sheets = std::make_unique<CatchupProgramsSheetHost>(CatchupProgramsSheetServices{
      .container = container.get(),
      .play =
          [this](QObject* view, CatchupProgram program, std::optional<CatchupProgram> next) {
            return play(view, std::move(program), std::move(next));
          },
      .tv = remote});
  browser = std::make_unique<CatchupChannelsModel>(
      CatchupChannelsServices{.container = container.get(), .tv = remote});

  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kBrowserScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/BrowserUnderTest.qml")),
      1280, 800,
      QVariantMap{{"browser", QVariant::fromValue(browser.get())},
                  {"sheets", QVariant::fromValue(sheets.get())}});
  // Covers a QML error and a required property left unset alike: either way there is no root
  // object, and the error text says why.
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  walkToPlayback(scene, input);
}

// The tab receives the browser as its replayModel, so the channels shown behind the Replay switch
// come from the very model walkToPlayback watches.
const char* kLiveTabScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live
Item {
    id: root
    required property LiveTabModel tab
    required property CatchupChannelsModel browser
    required property CatchupProgramsSheetHost sheets
    LiveTabView {
        anchors.fill: parent
        model: root.tab
        replayModel: root.browser
        reducedMotion: true
        focus: true
    }
    Connections {
        target: root.sheets
        function onSheetRequested(model) {
            const sheet = sheetComponent.createObject(root, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: sheetComponent
        CatchupProgramsSheet {}
    }
}
)";

// The same road from the Live tab: its Replay switch (not in TV mode, where
// the tab is the guide) leads to the browser.
TEST_P(CatchupBrowserScene, FromTheLiveTabsReplaySwitch) {
  const Input input = GetParam();
  // The skip leaves the test here with sheets and browser still null; TearDown runs all the same,
  // and resetting an empty pointer does nothing.
  if (input == Input::remoteKeys) GTEST_SKIP() << "the TV Live tab has no switch";
  sheets = std::make_unique<CatchupProgramsSheetHost>(CatchupProgramsSheetServices{
      .container = container.get(),
      .play = [this](QObject* view, CatchupProgram program, std::optional<CatchupProgram> next) {
        return play(view, std::move(program), std::move(next));
      }});
  browser =
      std::make_unique<CatchupChannelsModel>(CatchupChannelsServices{.container = container.get()});
  // Declared before the engine and the scene, hence destroyed after them, while the container
  // still exists.
  LiveTabModel tab({.container = container.get()});

  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kLiveTabScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/LiveTabUnderTest.qml")),
      1280, 800,
      QVariantMap{{"tab", QVariant::fromValue(&tab)},
                  {"browser", QVariant::fromValue(browser.get())},
                  {"sheets", QVariant::fromValue(sheets.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("liveModeReplay") != nullptr; }, 20s));
  scene.settle();
  // Fixes the starting point, so that replayShown below can be put down to the switch.
  EXPECT_EQ(tab.liveMode(), LiveTabModel::LiveMode::live);
  if (input == Input::mouse) {
    scene.click(scene.find("liveModeReplay"));
  } else {
    // From the category chips up to the switch, then over to Replay.
    ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName().startsWith("liveChip-"); }, 5s))
        << scene.focusedName().toStdString();
    // Up from the chips lands on the mode in force, Live; Right then moves the focus to Replay
    // without switching, and Return makes the choice.
    scene.tap(Qt::Key_Up);
    EXPECT_EQ(scene.focusedName(), "liveModeLive");
    scene.tap(Qt::Key_Right);
    EXPECT_EQ(scene.focusedName(), "liveModeReplay");
    scene.tap(Qt::Key_Return);
  }
  ASSERT_TRUE(processEventsUntil([&] { return tab.replayShown(); }));
  // The switch having flipped does not mean that the browser has its chips; the walk looks them up
  // by name, so the first one must exist.
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("catchupCategory_0") != nullptr; }, 20s));
  walkToPlayback(scene, input);
}

const char* kLiveGuideScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live
Item {
    id: root
    required property LiveTabModel tab
    required property ProgrammeDetailsHost details
    LiveTabView {
        anchors.fill: parent
        model: root.tab
        reducedMotion: true
        focus: true
    }
    Connections {
        target: root.details
        function onDetailsRequested(model) {
            const sheet = detailsSheet.createObject(root, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: detailsSheet
        ProgrammeDetailsSheet {}
    }
}
)";

// The guide of the Live tab as a new user tries it, keys only: a category,
// the display mode stepped to the guide, back to a programme that ended
// inside the archive, Enter, Replay in its details plays it; the grid keeps
// its selection throughout.
TEST_P(CatchupBrowserScene, AProgrammeOfTheGuideReplaysFromItsDetails) {
  if (GetParam() != Input::desktopKeys) GTEST_SKIP() << "keys on the desktop only";
  // Awaited before the tab is built: the test needs a programme that has already ended, which the
  // channel's own now-and-next pair does not contain.
  test::await(container->read(epgRefreshProvider.notifier()).refreshActiveSources());
  ProgrammeDetailsHost details(ProgrammeDetailsServices{
      .container = container.get(),
      .replay = [this](QObject* view, std::optional<std::string> liveCategoryId, Channel channel,
                       EpgProgram programme, std::optional<EpgReplay> chosen) {
        // One context serves both the replay services and the launch, so playback ends in this
        // fixture's pushPlayer. This path does not go through play(), and `chained` stays empty.
        const LaunchContext context = launchContext(view);
        EpgReplayServices replay = epgReplayServices(
            *container, context,
            liveQualityServices(*container,
                                [this](LiveQualityPickerRequest request)
                                    -> QCoro::Task<std::optional<QualityVariant>> {
                                  // The copy picker, where the panels' copies ask for one.
                                  ++picked;
                                  // Answers for the user with the first copy offered, which
                                  // supposes that the list is not empty.
                                  co_return request.variants.front();
                                }),
            std::move(liveCategoryId));
        return navigateToEpgReplay(context, std::move(replay), std::move(channel),
                                   std::move(programme), std::move(chosen));
      }});
  LiveTabModel tab({.container = container.get()});
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kLiveGuideScene),
      QUrl::fromLocalFile(
          QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/LiveGuideUnderTest.qml")),
      1280, 800,
      QVariantMap{{"tab", QVariant::fromValue(&tab)}, {"details", QVariant::fromValue(&details)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  // A category chip, then the mode button twice: list, grid, guide.
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName().startsWith("liveChip-"); }, 20s))
      << scene.focusedName().toStdString();
  // (Past the live home and the favourites: ids of their own kind.)
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // At most one step per pass, and the focus is read again afterwards, since the key may
        // already have moved it. A chip without "__" ends the loop and is not stepped over.
        if (scene.focusedName().contains("__")) scene.tap(Qt::Key_Right);
        return !scene.focusedName().contains("__");
      },
      10s))
      << scene.focusedName().toStdString();
  // Kept by name, because the focus moves on to the mode button and has to find its way back to
  // this same chip.
  const QString category = scene.focusedName();
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return tab.headerShown(); }, 10s))
      << scene.focusedName().toStdString() << " " << tab.selectedEntry();
  ASSERT_TRUE(tabTo(scene, "liveTabModeButton")) << scene.focusedName().toStdString();
  scene.tap(Qt::Key_Space);
  // Each press advances one mode, so the next one waits until the model has taken the last; the
  // grid lies between the list and the guide.
  ASSERT_TRUE(processEventsUntil([&] { return tab.mode() == LiveDisplayMode::grid; }));
  scene.tap(Qt::Key_Space);
  ASSERT_TRUE(processEventsUntil([&] { return tab.mode() == LiveDisplayMode::epg; }));
  QQuickItem* grid = nullptr;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        grid = scene.find("liveEpgGrid");
        return grid && grid->isVisible();
      },
      10s));
  // The view holds the grid's model, so it is read from the item's property; a property of another
  // type would give null, which the assertion catches.
  LiveEpgGridModel* model = grid->property("model").value<LiveEpgGridModel*>();
  ASSERT_TRUE(model);

  // Back on the chips, down into the grid; its first row's programme on
  // air shows from the guide.
  ASSERT_TRUE(tabTo(scene, category)) << scene.focusedName().toStdString();
  scene.tap(Qt::Key_Down);
  // When the wait fails, the streamed lambda walks from the focused item up through its parents
  // and prints class and object name of each, showing where the focus went.
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "liveEpgGrid"; }, 5s)) << [&] {
    std::string path;
    for (QQuickItem* i = scene.focused(); i; i = i->parentItem())
      path +=
          std::string(i->metaObject()->className()) + ":" + i->objectName().toStdString() + " < ";
    return path;
  }();
  // Until the guide's programmes come, the row shows the channel's own
  // programme on air and the next one only.
  std::vector<LiveEpgGridSlot> rowSlots;
  std::vector<LiveEpgGridSlot>::const_iterator onAir;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // The clock is read on each pass, so a programme that ends during the wait does not leave
        // the search on a stale one. The iterator points into rowSlots, and both are renewed
        // together.
        const auto now = static_cast<double>(DateTime::systemNow().millisecondsSinceEpoch());
        rowSlots = model->slotsOf(0);
        onAir = std::find_if(rowSlots.cbegin(), rowSlots.cend(),
                             [&](const LiveEpgGridSlot& s) { return s.contains(now); });
        // Finding the programme on air is not enough: it must have one before it. With slots (on
        // air, next) the wait goes on; with (ended, on air, next) it ends, and std::prev below is
        // valid.
        return onAir != rowSlots.cend() && onAir != rowSlots.cbegin();
      },
      30s))
      << "a programme ended before the one on air, of " << rowSlots.size();
  const EpgProgram past = std::prev(onAir)->program;

  // Back to it, Enter: its details offer Replay.
  scene.tap(Qt::Key_Left);
  // One step left moves the selection to the start of the earlier programme, not by a fixed span
  // of time.
  ASSERT_EQ(model->selection().time, static_cast<double>(past.startTime.millisecondsSinceEpoch()));
  // A copy taken before the details open; the later comparisons are against this, not against the
  // live selection.
  const LiveEpgGridModel::Selection selected = model->selection();
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] {
        QQuickItem* replay = scene.find("programmeDetailsReplay");
        return replay && replay->isVisible();
      },
      20s));
  scene.settle();
  ASSERT_TRUE(tabTo(scene, "programmeDetailsReplay")) << scene.focusedName().toStdString();
  scene.tap(Qt::Key_Return);

  // The programme plays.
  ASSERT_TRUE(processEventsUntil([&] { return played.has_value(); }, 20s))
      << "picked " << picked << ", focus " << scene.focusedName().toStdString();
  // The player's title has to contain the programme's title and may hold more, hence a search
  // instead of equality.
  EXPECT_NE(played->title().find(past.title), std::string::npos) << played->title();
  EXPECT_TRUE(processEventsUntil([&] { return decodingFrames(); }, 20s)) << "decoded frames";

  // The player leaves: the grid has kept its selection.
  presentation.discard();
  // Once the player is gone the details must be gone too, and the grid must have the focus back,
  // which may take some passes of the event loop.
  EXPECT_TRUE(processEventsUntil([&] { return scene.find("programmeDetailsFrame") == nullptr; }));
  EXPECT_EQ(model->selection(), selected);
  EXPECT_TRUE(scene.find("liveEpgGrid")->isVisible());
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "liveEpgGrid"; }, 5s))
      << scene.focusedName().toStdString();

  // Enter opens the same programme again; Escape closes its details back
  // to the grid, the selection still on it.
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] {
        QQuickItem* replay = scene.find("programmeDetailsReplay");
        return replay && replay->isVisible();
      },
      20s));
  scene.settle();
  // This time the details are left without a choice; selection and focus must come back just as
  // they did after a replay.
  scene.tap(Qt::Key_Escape);
  EXPECT_TRUE(processEventsUntil([&] { return scene.find("programmeDetailsFrame") == nullptr; }));
  EXPECT_TRUE(processEventsUntil([&] { return scene.focusedName() == "liveEpgGrid"; }, 5s))
      << scene.focusedName().toStdString();
  EXPECT_EQ(model->selection(), selected);
}

// Each TEST_P above is run once per value; those that make no sense for an input skip themselves.
INSTANTIATE_TEST_SUITE_P(Inputs, CatchupBrowserScene,
                         ::testing::Values(Input::desktopKeys, Input::remoteKeys, Input::mouse));

}  // namespace
}  // namespace ombrix
