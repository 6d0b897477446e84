// The live player's channel overlays over a fake engine and the fake clock:
// typed channel numbers, the channel list overlay, the channel row with its
// quality variants, and the extension of the zapping list to its category.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/async/async.h"
#include "core/live/live_saved_quality_match.h"
#include "core/player/live_channel_entries_model.h"
#include "core/player/live_tv_channel_list_state.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;

// These tests open a live player on a fake engine, press its keys or toggle its overlays, and
// judge the result by the engine's list of opens and the screen's channel index. `OverlayScreen`
// supplies the services the overlays call and records what they ask for. Time is driven by hand: a
// test moves the fake clock with `advance`, which then runs the event loop so coroutines and
// queued work can finish. Anything a callback should return is set in the fixture's fields before
// the action that reads it. A few tests skip the player and build the list model or matching
// function directly.
Channel overlayEntry(int n, std::string source = "s1") {
  Channel c;
  c.id = "ov-" + std::to_string(n);
  c.sourceId = std::move(source);
  c.name = "Channel " + std::to_string(n);
  c.type = "live";
  c.streamUrl = "http://panel.test/live/" + std::to_string(n) + ".ts";
  return c;
}

std::vector<Channel> overlayEntries(int count, int from = 0) {
  std::vector<Channel> list;
  for (int i = from; i < from + count; ++i) list.push_back(overlayEntry(i));
  return list;
}

// A live player screen over a zapping list, with a live category of its
// own (`category`) behind the overlay services.
struct OverlayScreen {
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  std::vector<Channel> category;
  bool categoryFails = false;
  int categoryReads = 0;
  size_t guidedCount = 0;
  std::vector<std::pair<size_t, std::optional<std::string>>> published;
  std::vector<QualityVariant> variants;
  std::optional<LiveQualityPreference> savedQuality;

  // The callbacks capture `this` and read the fields when called, so a test may change `category`,
  // `categoryFails` or `savedQuality` between two actions and the next call sees the new value.
  // The fixture must stay in place while the screen lives.
  PlayerScreenServices services() {
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    // The same engine is handed out on each call, so `opens` gathers the whole history of a
    // screen: one entry after opening, two after a completed switch.
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.live.prioritisedVariants = [this](std::string) -> QCoro::Task<std::vector<QualityVariant>> {
      std::vector<QualityVariant> copy = variants;
      co_return copy;
    };
    s.live.overlays.categoryChannels = [this](std::string) -> QCoro::Task<std::vector<Channel>> {
      // Counted before the failure is thrown, so a failed read counts as well; the retry test
      // relies on this when it expects 2.
      ++categoryReads;
      if (categoryFails) throw std::runtime_error("database is locked");
      std::vector<Channel> copy = category;
      co_return copy;
    };
    s.live.overlays.attachGuide = [this](const std::vector<Channel>& channels,
                                         size_t from) -> QCoro::Task<std::vector<Channel>> {
      // Counts the entries from `from` to the end. A list of 15 grown to 200 adds 200 - 15 = 185.
      // The subtraction is unsigned, so `from` must not exceed the size.
      guidedCount += channels.size() - from;
      co_return channels;
    };
    s.live.overlays.publishLiveList = [this](std::vector<Channel> channels,
                                             const std::optional<std::string>& id) {
      published.emplace_back(channels.size(), id);
    };
    s.live.overlays.savedLiveQuality =
        [this](std::string) -> QCoro::Task<std::optional<LiveQualityPreference>> {
      std::optional<LiveQualityPreference> copy = savedQuality;
      co_return copy;
    };
    return s;
  }

  // Opens the screen through the presentation, as a caller of the player would, and returns once
  // the engine has had its first open. `list` must not be empty and `index` must lie inside it,
  // because the entry is read unchecked. The presentation keeps the state; callers get a plain
  // pointer to it.
  PlayerScreenState* openList(std::vector<Channel> list, int index = 0,
                              std::optional<std::string> categoryId = "cat-1") {
    PlayerScreen screen;
    screen.isLive = true;
    // Copied rather than moved, since the lines below still read the chosen entry from `list`.
    screen.liveChannels = list;
    screen.liveInitialIndex = index;
    screen.liveCategoryId = std::move(categoryId);
    screen.streamUrl = list[index].streamUrl;
    screen.channelId = list[index].id;
    screen.title = list[index].name;
    auto opening = presentation.open([this, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, services());
      state->start();
      return state;
    });
    await(std::move(opening));
    EXPECT_TRUE(waitForOpens(1));
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Waits up to five real seconds without moving the fake clock. It accepts more opens than `n`,
  // so tests that rule out an extra open also check the exact size.
  bool waitForOpens(size_t n) {
    return test::processEventsUntil([&] { return engine->opens.size() >= n; }, 5s);
  }
  // Runs the event loop several times because one queued step can queue another, as a coroutine
  // resuming does. The fake clock stands still, so debounce timers don't fire here.
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  void advance(Millis d) {
    clock.advance(d);
    settle();
  }
  std::string lastOpen() const { return engine->opens.empty() ? "" : engine->opens.back().url; }
};

// ---- Typed channel numbers ----

TEST(ChannelNumberEntry, DigitsWithin900MsSwitchToThatPositionOfTheList) {
  struct Case {
    const char* typed;
    int count;
    std::optional<size_t> to;
  } cases[] = {{"12", 30, 11}, {"0", 30, std::nullopt}, {"40", 30, std::nullopt},
               {"007", 30, 6}, {"30", 30, 29},          {"99999999999999999999", 30, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OverlayScreen f;
    PlayerScreenState* s = f.openList(overlayEntries(c.count));
    PlayerChannelOverlays& overlays = *s->channelOverlays();
    const std::string typed = c.typed;
    for (size_t i = 0; i < typed.size(); ++i) {
      // Qt numbers its digit keys in a row, so '7' - '0' = 7 added to `Key_0` gives `Key_7`.
      EXPECT_TRUE(s->input()->handleKeyPress(Qt::Key_0 + (typed[i] - '0'), false));
      // Each gap is one millisecond short of the limit, and the digits still accumulate, so every
      // key restarts the wait. For the twenty nines the gaps add up to 19 * 899 = 17081 ms without
      // the entry being committed early.
      if (i + 1 < typed.size()) f.advance(899ms);
    }
    EXPECT_EQ(overlays.numberPadDigits().toStdString(), typed);
    EXPECT_TRUE(s->controls()->visible()) << "typing shows the controls";
    f.advance(899ms);
    EXPECT_EQ(overlays.numberPadDigits().toStdString(), typed) << "900 ms after the last digit";
    f.advance(1ms);
    EXPECT_TRUE(overlays.numberPadDigits().isEmpty());
    // Committing the number doesn't open the channel yet: the switch goes through the zapping
    // debounce, which has to pass as well.
    f.advance(PlayerLiveZapping::kSwitchDebounce);
    if (c.to) {
      ASSERT_TRUE(f.waitForOpens(2));
      EXPECT_EQ(s->liveChannelIndex(), *c.to);
      EXPECT_EQ(f.lastOpen(), overlayEntry(static_cast<int>(*c.to)).streamUrl);
    } else {
      // There is no event to wait for when nothing should happen, so the queue is drained before
      // checking that the first open is still the sole one.
      f.settle();
      EXPECT_EQ(f.engine->opens.size(), 1u);
      EXPECT_EQ(s->liveChannelIndex(), 0u);
    }
  }
}

// Qt reports a keypad digit with the same key code as the main row and marks it by a modifier, so
// one mapping from the code covers both. Other keys give no digit.
TEST(ChannelNumberEntry, KeypadAndMainRowDigitsOnly) {
  EXPECT_EQ(PlayerChannelOverlays::digitFromKey(Qt::Key_7), QStringLiteral("7"));
  EXPECT_EQ(PlayerChannelOverlays::digitFromKey(Qt::Key_0), QStringLiteral("0"));
  EXPECT_FALSE(PlayerChannelOverlays::digitFromKey(Qt::Key_A));
  EXPECT_FALSE(PlayerChannelOverlays::digitFromKey(Qt::Key_F1));
}

// ---- The channel list overlay ----

TEST(ChannelListOverlay, ChoosingSwitchesAtOnceAndCancelsAPendingDebouncedSwitch) {
  OverlayScreen f;
  PlayerScreenState* s = f.openList(overlayEntries(20), 3);
  PlayerChannelOverlays& overlays = *s->channelOverlays();
  // Moves the target from 3 to 4 but leaves the engine on 3 until the debounce ends. The list is
  // opened inside that window to set the two switches against each other.
  s->input()->handleKeyPress(Qt::Key_Down, false);  // a debounced switch to 4
  ASSERT_TRUE(s->liveZapping()->debouncePending());
  overlays.toggleChannelList();
  ASSERT_TRUE(overlays.channelListShown());
  EXPECT_FALSE(s->controls()->layerShown());
  LiveTvChannelListState* list = overlays.channelList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->cursor(), 3) << "the cursor starts at the playing channel";
  // While the list is open the player's keys leave it alone.
  EXPECT_FALSE(s->input()->handleKeyPress(Qt::Key_5, false));
  EXPECT_TRUE(overlays.numberPadDigits().isEmpty());
  // A press and an auto-repeat each move the cursor one row, 3 to 4 to 5. The player itself
  // doesn't switch until Return.
  EXPECT_TRUE(list->handleKey(Qt::Key_Down, false));
  EXPECT_TRUE(list->handleKey(Qt::Key_Down, true));
  EXPECT_EQ(list->cursor(), 5);
  EXPECT_TRUE(list->handleKey(Qt::Key_Return, false));
  EXPECT_FALSE(overlays.channelListShown());
  EXPECT_FALSE(s->liveZapping()->debouncePending());
  // The fake clock hasn't moved since Return, so this open can't come from a debounce timer.
  ASSERT_TRUE(f.waitForOpens(2)) << "no wait";
  EXPECT_EQ(s->liveChannelIndex(), 5u);
  // Well past the debounce: had the switch to 4 survived, a third open would appear and the index
  // would leave 5.
  f.advance(1s);
  EXPECT_EQ(f.engine->opens.size(), 2u) << "the debounced switch to 4 never runs";
  EXPECT_EQ(s->liveChannelIndex(), 5u);
}

TEST(ChannelListOverlay, KeysStopAtTheEndsSelectOncePerPressAndCloseOnBackOrGuide) {
  OverlayScreen f;
  PlayerScreenState* s = f.openList(overlayEntries(3));
  PlayerChannelOverlays& overlays = *s->channelOverlays();
  for (int closeKey : {Qt::Key_Escape, Qt::Key_Back, Qt::Key_Guide}) {
    // Each round opens the list anew and fetches its state again. The cursor is back at the
    // playing channel, 0, although the previous round left it on row 2.
    overlays.toggleChannelList();
    LiveTvChannelListState* list = overlays.channelList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->handleKey(Qt::Key_Up, false)) << "swallowed at the top";
    EXPECT_EQ(list->cursor(), 0);
    // One press and three repeats on three rows: 0, 1, 2, then 2 twice more. The cursor doesn't
    // wrap round.
    for (int i = 0; i < 4; ++i) list->handleKey(Qt::Key_Down, i > 0);
    EXPECT_EQ(list->cursor(), 2) << "stops at the last row";
    // Handled but without effect, so an Enter key still held down from opening the list can't
    // choose a channel. An unrelated key such as A returns false and is left to others.
    EXPECT_TRUE(list->handleKey(Qt::Key_Return, true)) << "a repeat is swallowed";
    EXPECT_TRUE(overlays.channelListShown());
    EXPECT_FALSE(list->handleKey(Qt::Key_A, false));
    EXPECT_TRUE(list->handleKey(closeKey, false));
    EXPECT_FALSE(overlays.channelListShown()) << closeKey;
  }
  // Back through the player closes it too.
  overlays.toggleChannelList();
  EXPECT_TRUE(s->input()->handleKeyPress(Qt::Key_Escape, false));
  EXPECT_FALSE(overlays.channelListShown());
  EXPECT_EQ(f.engine->opens.size(), 1u);
}

TEST(ChannelListOverlay, TheCursorRowScrollsIntoView) {
  OverlayScreen f;
  PlayerScreenState* s = f.openList(overlayEntries(200), 56);
  s->channelOverlays()->toggleChannelList();
  LiveTvChannelListState& list = *s->channelOverlays()->channelList();
  // Rows are 68 high, so 200 of them in a view of 600 can scroll to 13000. The cursor's row spans
  // 3808 to 3876. From 0 it lies below the view and moves up to the bottom edge, 3876 - 600 =
  // 3276; from 5000 it lies above and goes to the top edge, 3808. With a limit of 100, the 3276 is
  // cut to 100.
  const double max = 200 * 68 - 600;
  EXPECT_EQ(list.cursorScrollOffset(0, 600, max), 57 * 68 - 600) << "row 57 at the bottom";
  EXPECT_EQ(list.cursorScrollOffset(56 * 68 - 10, 600, max), 56 * 68 - 10) << "already shown";
  EXPECT_EQ(list.cursorScrollOffset(5000, 600, max), 56 * 68) << "above the view: at the top";
  EXPECT_EQ(list.cursorScrollOffset(0, 600, 100), 100) << "clamped";
}

TEST(ChannelListOverlay, AnEmptyListShowsNoRowsAndIgnoresEnter) {
  FakeClock clock;
  const std::vector<Channel> none;
  // The explicit return type makes the lambda hand out the vector itself; without it the lambda
  // would return a copy. The vector therefore has to outlive the model.
  LiveChannelEntriesModel entries([&none]() -> const std::vector<Channel>& { return none; },
                                  [] { return size_t{0}; }, clock);
  int selected = 0;
  int closed = 0;
  LiveTvChannelListState list(
      &entries, [&selected](int) { ++selected; }, [&closed] { ++closed; });
  list.reset();
  EXPECT_EQ(entries.count(), 0) << "the header counts 0";
  // Keys are still consumed with no rows, so they don't fall through to the player, but the
  // selection callback isn't called. Escape keeps working, so an empty list can be left.
  EXPECT_TRUE(list.handleKey(Qt::Key_Return, false));
  EXPECT_TRUE(list.handleKey(Qt::Key_Down, false));
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(list.handleKey(Qt::Key_Escape, false));
  EXPECT_EQ(closed, 1);
}

TEST(ChannelListOverlay, ARowWithoutArtworkOrProgrammeShowsThePlaceholderAndItsTitleAlone) {
  FakeClock clock;
  std::vector<Channel> channels = {overlayEntry(1), overlayEntry(2)};
  // A logo is enough for a picture when the channel has no other artwork; the first row has none
  // and yields an empty address.
  channels[1].logoUrl = "http://img.test/2.png";
  LiveChannelEntriesModel entries([&channels]() -> const std::vector<Channel>& { return channels; },
                                  [] { return size_t{0}; }, clock);
  const QModelIndex bare = entries.index(0);
  EXPECT_EQ(entries.data(bare, LiveChannelEntriesModel::NumberRole).toInt(), 1);
  EXPECT_EQ(entries.data(bare, LiveChannelEntriesModel::TitleRole).toString(), "Channel 1");
  EXPECT_TRUE(entries.data(bare, LiveChannelEntriesModel::ImageUrlRole).toString().isEmpty())
      << "the placeholder icon";
  EXPECT_TRUE(entries.data(bare, LiveChannelEntriesModel::ProgrammeRole).toString().isEmpty())
      << "the title alone";
  EXPECT_EQ(entries.data(entries.index(1), LiveChannelEntriesModel::ImageUrlRole).toString(),
            "http://img.test/2.png");
}

// ---- The channel row ----

TEST(ChannelRow, CentresCardsSnapsToTheNearerAndCascadesOnlyTheFirstTime) {
  OverlayScreen f;
  PlayerScreenState* s = f.openList(overlayEntries(80), 39);
  PlayerChannelOverlays& overlays = *s->channelOverlays();
  overlays.toggleSwipeChannelRow();
  PlayerChannelRowState* row = overlays.channelRow();
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->cascade());
  EXPECT_FALSE(s->controls()->layerShown());
  // Cards are 152 apart, so card 39 is centred at 5928. Indexes past the end are held at the last
  // card, which is why 200 gives the offset of 79.
  EXPECT_EQ(row->centredOffset(39), 39 * 152);
  EXPECT_EQ(row->centredOffset(0), 0);
  EXPECT_EQ(row->centredOffset(79), 79 * 152) << "the last card can stand in the middle";
  EXPECT_EQ(row->centredOffset(200), 79 * 152);
  // The offset is divided by 152 and rounded, then held to the row's cards. 5998 is 39.46 cards
  // and stays on 39, 6008 is 39.53 and goes to 40. Exactly half a card, 76, goes up to 1, while 75
  // stays on 0.
  struct Snap {
    double offset;
    int card;
  } snaps[] = {{39 * 152 + 70, 39}, {39 * 152 + 80, 40}, {76, 1}, {75, 0}, {-40, 0}, {1e6, 79}};
  for (const Snap& c : snaps) EXPECT_EQ(row->nearestIndex(c.offset), c.card) << c.offset;
  // The inset is half the width left beside one card, (1280 - 152) / 2 = 564, which lets the first
  // and last cards reach the middle. A view narrower than a card would give a negative inset, so
  // it becomes 0.
  EXPECT_EQ(row->sideInset(1280), (1280 - 152) / 2.0);
  EXPECT_EQ(row->sideInset(100), 0);
  // The delay grows with the card's position but is held down for far ones: at the pace of card 3,
  // 45 a card, card 20 would wait 900 instead of 250.
  EXPECT_EQ(row->cascadeDelay(3), 135);
  EXPECT_EQ(row->cascadeDelay(20), 250);
  // The progress counter ticks every second on the injected clock.
  f.advance(3s);
  EXPECT_EQ(row->progressTick(), 3);
  // Keys: Left and Right move the cursor, Escape closes; nothing switches.
  EXPECT_TRUE(row->handleKey(Qt::Key_Right, false));
  EXPECT_EQ(row->cursor(), 40);
  EXPECT_TRUE(row->handleKey(Qt::Key_Escape, false));
  EXPECT_FALSE(overlays.channelRowShown());
  EXPECT_TRUE(s->controls()->visible()) << "closing shows the controls";
  // The first row was closed with its cursor on 40, yet the new one starts at 39: moving the
  // cursor without a tap leaves no trace.
  overlays.toggleSwipeChannelRow();
  ASSERT_TRUE(overlays.channelRow());
  EXPECT_FALSE(overlays.channelRow()->cascade()) << "only the first showing cascades";
  EXPECT_EQ(overlays.channelRow()->cursor(), 39) << "a new row starts at the playing card";
  EXPECT_TRUE(s->input()->handleKeyPress(Qt::Key_Back, false));
  EXPECT_FALSE(overlays.channelRowShown());
  f.advance(1s);
  EXPECT_EQ(f.engine->opens.size(), 1u);
}

TEST(ChannelRow, ATapSwitchesAfterTheWaitOrStraightToTheSavedVariant) {
  QualityVariant hd{.channelId = "ov-5-hd", .sourceId = "s2", .quality = "HD"};
  QualityVariant fhd{.channelId = "ov-5-fhd", .sourceId = "s1", .quality = "FHD"};
  {
    // One variant: the row closes at once and the switch follows the wait.
    OverlayScreen f;
    // With one variant there is nothing to choose, so the tap takes the ordinary debounced route.
    // The row closes during `settle`, before the clock moves, and the open comes at 249 + 1 = 250
    // ms.
    f.variants = {hd};
    PlayerScreenState* s = f.openList(overlayEntries(10));
    s->channelOverlays()->toggleSwipeChannelRow();
    s->channelOverlays()->channelRow()->tapCard(5);
    f.settle();
    EXPECT_FALSE(s->channelOverlays()->channelRowShown());
    f.advance(249ms);
    EXPECT_EQ(f.engine->opens.size(), 1u);
    f.advance(1ms);
    ASSERT_TRUE(f.waitForOpens(2));
    EXPECT_EQ(s->liveChannelIndex(), 5u);
  }
  {
    // A saved quality that matches: straight to that variant.
    OverlayScreen f;
    f.variants = {hd, fhd};
    // The saved "fhd" has to match the variant's "FHD", so letter case is ignored. The index then
    // changes without any clock movement, which shows the debounce is bypassed.
    f.savedQuality = LiveQualityPreference{"fhd", "s1"};
    PlayerScreenState* s = f.openList(overlayEntries(10));
    const uint64_t generation = s->contentGeneration();
    s->channelOverlays()->toggleSwipeChannelRow();
    s->channelOverlays()->channelRow()->tapCard(5);
    f.settle();
    EXPECT_EQ(s->liveChannelIndex(), 5u);
    EXPECT_GT(s->contentGeneration(), generation);
    EXPECT_EQ(s->activeChannelId(), std::optional<std::string>("ov-0")) << "what played before";
    EXPECT_FALSE(s->channelOverlays()->channelRowShown());
    EXPECT_FALSE(s->liveZapping()->debouncePending());
  }
  {
    // No match: the picker opens; cancelling it changes nothing.
    OverlayScreen f;
    f.variants = {hd, fhd};
    // Neither HD nor FHD matches, so the user has to decide. The full second that follows would
    // also expose a debounced switch queued behind the picker.
    f.savedQuality = LiveQualityPreference{"4K", "s1"};
    PlayerScreenState* s = f.openList(overlayEntries(10));
    s->channelOverlays()->toggleSwipeChannelRow();
    s->channelOverlays()->channelRow()->tapCard(5);
    f.advance(1s);
    ASSERT_EQ(s->panels()->kind(), PlayerPanels::Kind::Quality)
        << "the picker over the channel's versions";
    // Closing the panel without a choice counts as cancelling: the row stays open for another tap
    // and the playing channel is kept.
    s->panels()->close();
    f.settle();
    EXPECT_EQ(s->liveChannelIndex(), 0u);
    EXPECT_TRUE(s->channelOverlays()->channelRowShown());
    EXPECT_EQ(s->controls()->openPanelCount(), 0) << "the panel closed after the picker";
    EXPECT_EQ(f.engine->opens.size(), 1u);
  }
}

TEST(ChannelRow, MatchSavedQualityPrefersTheSameSource) {
  const std::vector<QualityVariant> variants = {
      {.channelId = "a", .sourceId = "s1", .quality = "HD"},
      {.channelId = "b", .sourceId = "s2", .quality = "FHD"},
      {.channelId = "c", .sourceId = "s3", .quality = "fhd"}};
  // Quality has to match first; the source then picks among the matches. FHD with s3 gives "c"
  // although "b" comes earlier, an unknown or empty source falls back to the first match, "b", and
  // an empty quality matches nothing even where the source exists.
  struct Case {
    LiveQualityPreference saved;
    std::optional<std::string> id;
  } cases[] = {{{"FHD", "s3"}, "c"},
               {{"FHD", "s9"}, "b"},
               {{"fhd", ""}, "b"},
               {{"4K", "s1"}, std::nullopt},
               {{"", "s1"}, std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<QualityVariant> match = matchSavedQuality(variants, c.saved);
    EXPECT_EQ(match ? std::optional(match->channelId) : std::nullopt, c.id)
        << c.saved.quality << "|" << c.saved.sourceId;
  }
}

// ---- Cards and rows ----

TEST(ChannelCard, TimesProgressAndTheProgrammeLine) {
  AppLocalizations::instance().setLocale({"en", ""});
  FakeClock clock;
  // The programme runs 90 minutes from 21:00, so at 21:45 it is 45 / 90 = 0.5 through.
  clock.setNow(DateTime::local(2026, 12, 19, 21, 45));
  Channel guided = overlayEntry(1);
  EpgProgram show;
  show.title = "Night News";
  show.startTime = DateTime::local(2026, 12, 19, 21, 0);
  show.endTime = DateTime::local(2026, 12, 19, 22, 30);
  guided.epg = ChannelEpg{.currentProgram = show};
  guided.coverUrl = "http://img.test/cover.png";
  Channel bare = overlayEntry(2);
  Channel poster = overlayEntry(3);
  poster.tmdbPosterUrl.base = "http://img.test/poster.png";
  poster.coverUrl = "";
  std::vector<Channel> list = {guided, bare, poster};
  size_t current = 1;
  // Both lambdas return the test's own variables, so the model sees the list and the playing index
  // as they stand at each call.
  LiveChannelEntriesModel model([&]() -> const std::vector<Channel>& { return list; },
                                [&] { return current; }, clock);
  auto at = [&](int row, LiveChannelEntriesModel::Role role) {
    return model.data(model.index(row), role);
  };
  EXPECT_EQ(at(0, LiveChannelEntriesModel::StartTextRole).toString(), "21:00");
  EXPECT_EQ(at(0, LiveChannelEntriesModel::EndTextRole).toString(), "22:30");
  EXPECT_TRUE(at(0, LiveChannelEntriesModel::HasTimesRole).toBool());
  EXPECT_DOUBLE_EQ(model.progress(0), 0.5);
  EXPECT_EQ(at(0, LiveChannelEntriesModel::ProgrammeLineRole).toString(), "Night News");
  EXPECT_EQ(at(0, LiveChannelEntriesModel::ImageUrlRole).toString(), "http://img.test/cover.png");
  // The two programme roles differ without a guide: the card's line falls back to a localised
  // text, which is why the locale is fixed above, while the plain role stays empty.
  EXPECT_EQ(at(1, LiveChannelEntriesModel::ProgrammeLineRole).toString(), "Live broadcast");
  EXPECT_EQ(at(1, LiveChannelEntriesModel::ProgrammeRole).toString(), "");
  EXPECT_FALSE(at(1, LiveChannelEntriesModel::HasTimesRole).toBool());
  EXPECT_EQ(model.progress(1), 0);
  EXPECT_EQ(at(1, LiveChannelEntriesModel::ImageUrlRole).toString(), "");
  EXPECT_EQ(at(2, LiveChannelEntriesModel::ImageUrlRole).toString(), "http://img.test/poster.png");
  EXPECT_EQ(at(1, LiveChannelEntriesModel::NumberRole).toInt(), 2);
  EXPECT_TRUE(at(1, LiveChannelEntriesModel::PlayingRole).toBool());
  // Nothing but the clock changes, so progress is worked out on demand. 120 of 90 minutes would be
  // 1.33 and is held at 1.
  clock.setNow(DateTime::local(2026, 12, 19, 23, 0));
  EXPECT_EQ(model.progress(0), 1) << "clamped after the end";
  EXPECT_EQ(channelCardTime(DateTime::local(2026, 1, 2, 9, 5)), "09:05");
  EXPECT_EQ(channelCardTime(std::nullopt), "");
}

// ---- Extending the list to its category ----

TEST(LiveCategoryExtension, APrefixOfItsCategoryGrowsToTheWholeCategoryOnce) {
  // Either overlay can start the extension, so both go through the same checks on a fresh screen.
  for (bool throughRow : {false, true}) {
    SCOPED_TRACE(throughRow ? "row" : "list");
    OverlayScreen f;
    f.category = overlayEntries(200);
    PlayerScreenState* s = f.openList(overlayEntries(15), 2);
    PlayerChannelOverlays& overlays = *s->channelOverlays();
    throughRow ? overlays.toggleSwipeChannelRow() : overlays.toggleChannelList();
    f.settle();
    ASSERT_EQ(s->liveChannels().size(), 200u);
    EXPECT_EQ(s->liveChannels()[199].id, "ov-199");
    EXPECT_EQ(overlays.entries()->count(), 200);
    EXPECT_EQ(f.guidedCount, 185u) << "only the new entries get their programmes";
    ASSERT_EQ(f.published.size(), 1u);
    EXPECT_EQ(f.published[0], std::make_pair(size_t{200}, std::optional<std::string>("cat-1")));
    // The loaded entries are the start of the category, so growing the list keeps every position
    // and the playing index needs no correction.
    EXPECT_EQ(s->liveChannelIndex(), 2u);
    overlays.closeSwipeRowOrChannelList();
    overlays.toggleChannelList();
    f.settle();
    EXPECT_EQ(f.categoryReads, 1) << "at most once per screen";
  }
}

TEST(LiveCategoryExtension, OnlyAPrefixWithoutAddonChannelsIsExtendedAndFailuresRetry) {
  struct Case {
    const char* name;
    std::vector<Channel> list;
    std::optional<std::string> categoryId;
    int reads;
  };
  std::vector<Channel> withAddon = overlayEntries(15);
  withAddon[4].sourceId = "stremio-live:addon";
  std::vector<Channel> grouped = overlayEntries(15);
  grouped[3].id = "other-copy";
  grouped[3].liveGroupKey = "group-3";
  // Entries 5 to 19 can be told apart from the category's start only after reading it, hence one
  // read; the mismatch is remembered and the second opening doesn't read again. The other two
  // cases are decided from the screen's own data, before any read.
  const Case cases[] = {{"not the beginning", overlayEntries(15, 5), "cat-1", 1},
                        {"add-on channel", withAddon, "cat-1", 0},
                        {"no category", overlayEntries(15), std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayScreen f;
    f.category = overlayEntries(200);
    PlayerScreenState* s = f.openList(c.list, 0, c.categoryId);
    s->channelOverlays()->toggleChannelList();
    f.settle();
    // Closes the list, then opens the row, giving the extension a second chance to start.
    s->channelOverlays()->toggleChannelList();
    s->channelOverlays()->toggleSwipeChannelRow();
    f.settle();
    EXPECT_EQ(s->liveChannels().size(), 15u);
    EXPECT_EQ(f.categoryReads, c.reads);
    EXPECT_TRUE(f.published.empty());
  }
  {
    // Another copy of the same group agrees with the category's entry.
    OverlayScreen f;
    f.category = overlayEntries(200);
    // The ids at position 3 differ, "other-copy" against "ov-3", so the shared group key is what
    // makes the two lists agree.
    f.category[3].liveGroupKey = "group-3";
    PlayerScreenState* s = f.openList(grouped);
    s->channelOverlays()->toggleChannelList();
    f.settle();
    EXPECT_EQ(s->liveChannels().size(), 200u);
  }
  {
    // A failed read lets the next opening try again.
    OverlayScreen f;
    f.category = overlayEntries(200);
    f.categoryFails = true;
    PlayerScreenState* s = f.openList(overlayEntries(15));
    s->channelOverlays()->toggleChannelList();
    f.settle();
    // The failed read clears the started mark, and the short list stays usable meanwhile.
    EXPECT_FALSE(s->channelOverlays()->categoryExtensionStarted());
    EXPECT_EQ(s->liveChannels().size(), 15u);
    f.categoryFails = false;
    // The list is still open from before, so the first toggle closes it and the second makes the
    // new attempt.
    s->channelOverlays()->toggleChannelList();
    s->channelOverlays()->toggleChannelList();
    f.settle();
    EXPECT_EQ(f.categoryReads, 2);
    EXPECT_EQ(s->liveChannels().size(), 200u);
  }
}

}  // namespace
}  // namespace ombrix
