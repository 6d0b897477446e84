// The live channel tiles' texts, clock and inputs, and the live quality
// picker's rows, without QML.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/kit/live_channel_tiles_model.h"
#include "app/kit/live_quality_picker.h"
#include "base/async/clock.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_quality_picker_rows.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

Channel tileChannel(const std::string& id, std::string quality = "", int64_t copies = 1) {
  return Channel{.id = id,
                 .sourceId = "src-a",
                 .name = "Channel " + id,
                 .streamUrl = "http://panel.test/live/" + id + ".ts",
                 .type = "live",
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0, true),
                 .quality = std::move(quality),
                 .qualityVariantCount = copies};
}

Channel withProgramme(const Channel& c, DateTime start, DateTime end) {
  EpgProgram p;
  p.id = "p1";
  p.title = "Evening news";
  p.startTime = start;
  p.endTime = end;
  ChannelEpg epg;
  epg.currentProgram = p;
  return c.copyWith({.epg = epg});
}

QualityVariant copy(std::string id, std::string quality, std::string source,
                    std::string sourceName = "Panel") {
  QualityVariant v;
  v.channelId = std::move(id);
  v.quality = std::move(quality);
  v.sourceId = std::move(source);
  v.sourceName = std::move(sourceName);
  v.name = "News";
  return v;
}

std::vector<std::string> labels(const LiveQualityPickerRows& rows) {
  std::vector<std::string> out;
  for (const LiveQualityPickerRow& r : rows.rows) out.push_back(r.label);
  return out;
}

TEST(LiveChannelTile, TextsForCopiesQualityAndProgramme) {
  const DateTime now = DateTime::local(2026, 3, 2, 20, 30);
  struct Case {
    Channel channel;
    QString pill;
  };
  const std::vector<Case> cases = {{tileChannel("a", "", 3), QStringLiteral("3 qualities")},
                                   {tileChannel("b", "FHD ", 1), QStringLiteral("FHD")},
                                   {tileChannel("c", "", 1), QString()}};
  for (const Case& c : cases) {
    EXPECT_EQ(liveChannelTileTexts(c.channel, now, false, "en").qualityPill, c.pill)
        << c.channel.id;
  }
  const Channel airing = withProgramme(tileChannel("d"), DateTime::local(2026, 3, 2, 20, 5),
                                       DateTime::local(2026, 3, 2, 21, 0));
  const LiveChannelTileTexts t = liveChannelTileTexts(airing, now, true, "en");
  EXPECT_EQ(t.startTime, "20:05");
  EXPECT_EQ(t.endTime, "21:00");
  EXPECT_EQ(t.programmeLine, "Evening news");
  EXPECT_FALSE(t.guideLoading) << "programmes known: no placeholder";
  EXPECT_NEAR(t.progress, 25.0 / 55.0, 1e-6);
  EXPECT_TRUE(t.clockRuns);
  EXPECT_EQ(t.accessibleLabel, "Channel d, Evening news");
  const LiveChannelTileTexts bare = liveChannelTileTexts(tileChannel("e"), now, false, "en");
  EXPECT_FALSE(bare.hasCurrentProgramme);
  EXPECT_TRUE(bare.startTime.isEmpty());
  EXPECT_FALSE(bare.clockRuns);
}

TEST(LiveChannelTile, TheGuidePlaceholderShowsWhileTheSourceRefreshes) {
  FakeClock clock;
  bool refreshing = true;
  LiveChannelTilesModel::Services s;
  s.clock = &clock;
  s.guideLoading = [&](const std::string& source) { return refreshing && source == "src-a"; };
  LiveChannelTilesModel tiles(LiveChannelTilesModel::Layout::Row, s);
  tiles.setChannels({tileChannel("a")});
  EXPECT_TRUE(tiles.texts(0).guideLoading);
  EXPECT_EQ(tiles.texts(0).accessibleLabel, "Channel a");
  refreshing = false;
  tiles.refreshGuideState();
  EXPECT_FALSE(tiles.texts(0).guideLoading);
  EXPECT_EQ(tiles.texts(0).programmeLine, "Live broadcast");
  EXPECT_EQ(tiles.texts(0).accessibleLabel, "Channel a, Live broadcast");
}

TEST(LiveChannelTile, TheClockRunsOnlyWithProgrammesWhileTickersAreOn) {
  FakeClock clock(DateTime::local(2026, 3, 2, 20, 30));
  LiveChannelTilesModel::Services s;
  s.clock = &clock;
  LiveChannelTilesModel tiles(LiveChannelTilesModel::Layout::Compact, s);
  tiles.setChannels({tileChannel("a")});
  EXPECT_FALSE(tiles.clockRunning()) << "no programme";
  tiles.setChannels({withProgramme(tileChannel("a"), DateTime::local(2026, 3, 2, 20, 0),
                                   DateTime::local(2026, 3, 2, 21, 0))});
  EXPECT_TRUE(tiles.clockRunning());
  const double before = tiles.texts(0).progress;
  clock.advance(LiveChannelTilesModel::kClockPeriod);
  EXPECT_GT(tiles.texts(0).progress, before) << "a tick moves the progress";
  tiles.setTickersEnabled(false);
  EXPECT_FALSE(tiles.clockRunning());
  tiles.setTickersEnabled(true);
  EXPECT_TRUE(tiles.clockRunning());
}

struct TileInputs {
  FakeClock clock;
  std::vector<int> activated;
  int quickActions = 0;
  std::unique_ptr<LiveChannelTilesModel> tiles;
  TileInputs() {
    LiveChannelTilesModel::Services s;
    s.clock = &clock;
    s.activate = [this](int row, const Channel&) { activated.push_back(row); };
    s.quickActions = [this](const Channel&) { ++quickActions; };
    tiles = std::make_unique<LiveChannelTilesModel>(LiveChannelTilesModel::Layout::Row, s);
    tiles->setChannels({tileChannel("a"), tileChannel("b")});
  }
};

TEST(LiveChannelTile, DesktopKeysActivateOnPressAndOpenQuickActions) {
  TileInputs f;
  EXPECT_TRUE(f.tiles->keyPressed(0, Qt::Key_Return, 0, false));
  EXPECT_TRUE(f.tiles->keyPressed(1, Qt::Key_Enter, Qt::KeypadModifier, false));
  EXPECT_TRUE(f.tiles->keyPressed(1, Qt::Key_Enter, Qt::KeypadModifier, true));
  EXPECT_EQ(f.activated, (std::vector<int>{0, 1}));
  EXPECT_TRUE(f.tiles->keyPressed(0, Qt::Key_Menu, 0, false));
  EXPECT_TRUE(f.tiles->keyPressed(0, Qt::Key_F10, Qt::ShiftModifier, false));
  EXPECT_FALSE(f.tiles->keyPressed(0, Qt::Key_F10, 0, false));
  f.tiles->secondaryClicked(1);
  EXPECT_EQ(f.quickActions, 3);
  EXPECT_FALSE(f.tiles->keyPressed(0, Qt::Key_Down, 0, false)) << "left to the focus system";
}

TEST(LiveChannelTile, OnTvAHeldSelectOpensQuickActionsAndAShortPressActivatesOnRelease) {
  test::TvModeOverride tv;
  TileInputs f;
  ASSERT_TRUE(f.tiles->tv());
  EXPECT_TRUE(f.tiles->keyPressed(0, Qt::Key_Select, 0, false));
  f.clock.advance(549ms);
  EXPECT_TRUE(f.tiles->keyPressed(0, Qt::Key_Select, 0, true));
  EXPECT_TRUE(f.tiles->keyReleased(0, Qt::Key_Select, false));
  EXPECT_EQ(f.activated, (std::vector<int>{0}));
  EXPECT_EQ(f.quickActions, 0);

  EXPECT_TRUE(f.tiles->keyPressed(1, Qt::Key_Return, 0, false));
  f.clock.advance(550ms);
  EXPECT_EQ(f.quickActions, 1);
  EXPECT_TRUE(f.tiles->keyReleased(1, Qt::Key_Return, false));
  EXPECT_EQ(f.activated.size(), 1u) << "the long press does not open the channel";

  // Losing focus forgets the held key.
  f.tiles->keyPressed(1, Qt::Key_Select, 0, false);
  f.tiles->focusLost(1);
  f.clock.advance(1s);
  EXPECT_EQ(f.quickActions, 1);
  f.tiles->secondaryClicked(0);
  EXPECT_EQ(f.quickActions, 1) << "no secondary click on TV";
}

TEST(LiveChannelTile, ArrowKeysFollowTheListsMovesHoldsAndWayBack) {
  enum Given : unsigned {
    kHoldUp = 1,
    kHoldDown = 2,
    kHoldNext = 4,
    kVertical = 8,
    kHorizontal = 16,
    kBack = 32,
    kRtl = 64,
  };
  struct Case {
    const char* what;
    unsigned given;
    int key;
    bool taken;
    std::string ran;  // what the list's callbacks saw
  };
  const Case cases[] = {
      {"nothing given: the focus system moves", 0, Qt::Key_Up, false, ""},
      {"hold up keeps up", kHoldUp, Qt::Key_Up, true, ""},
      {"hold up leaves down", kHoldUp, Qt::Key_Down, false, ""},
      {"hold down keeps down", kHoldDown, Qt::Key_Down, true, ""},
      {"hold next keeps right", kHoldNext, Qt::Key_Right, true, ""},
      {"hold next leaves left", kHoldNext, Qt::Key_Left, false, ""},
      {"hold next keeps left in right-to-left", kHoldNext | kRtl, Qt::Key_Left, true, ""},
      {"vertical move: up", kVertical, Qt::Key_Up, true, "v0"},
      {"vertical move: down", kVertical, Qt::Key_Down, true, "v1"},
      {"vertical move wins over hold up", kVertical | kHoldUp, Qt::Key_Up, true, "v0"},
      {"vertical move leaves right", kVertical, Qt::Key_Right, false, ""},
      {"horizontal move: next", kHorizontal, Qt::Key_Right, true, "h1"},
      {"horizontal move: previous", kHorizontal, Qt::Key_Left, true, "h0"},
      {"horizontal move in right-to-left", kHorizontal | kRtl, Qt::Key_Left, true, "h1"},
      {"horizontal move wins over the way back", kHorizontal | kBack, Qt::Key_Left, true, "h0"},
      {"previous runs the way back", kBack, Qt::Key_Left, true, "back"},
      {"the way back in right-to-left", kBack | kRtl, Qt::Key_Right, true, "back"},
      {"the way back leaves next", kBack, Qt::Key_Right, false, ""},
  };
  for (const Case& c : cases) {
    for (const bool repeat : {false, true}) {
      std::string ran;
      LiveChannelTilesModel::Services s;
      const auto holding = [](bool on) {
        return on ? std::function<bool(int)>([](int row) { return row == 1; })
                  : std::function<bool(int)>();
      };
      s.holdUp = holding((c.given & kHoldUp) != 0);
      s.holdDown = holding((c.given & kHoldDown) != 0);
      s.holdNext = holding((c.given & kHoldNext) != 0);
      if ((c.given & kVertical) != 0) {
        s.verticalMove = [&](int, bool down) { ran += down ? "v1" : "v0"; };
      }
      if ((c.given & kHorizontal) != 0) {
        s.horizontalMove = [&](int, bool next) { ran += next ? "h1" : "h0"; };
      }
      if ((c.given & kBack) != 0) s.returnOnPrevious = [&](int) { ran += "back"; };
      s.layoutDirection = (c.given & kRtl) != 0 ? Qt::RightToLeft : Qt::LeftToRight;
      LiveChannelTilesModel tiles(LiveChannelTilesModel::Layout::Programme, s);
      tiles.setChannels({tileChannel("a"), tileChannel("b")});
      EXPECT_EQ(tiles.keyPressed(1, c.key, 0, repeat), c.taken) << c.what << " repeat " << repeat;
      EXPECT_EQ(ran, c.ran) << c.what << " repeat " << repeat;
    }
  }
  // Holds are per tile: the first tile is not held.
  LiveChannelTilesModel::Services s;
  s.holdDown = [](int row) { return row == 1; };
  LiveChannelTilesModel tiles(LiveChannelTilesModel::Layout::Row, s);
  tiles.setChannels({tileChannel("a"), tileChannel("b")});
  EXPECT_FALSE(tiles.keyPressed(0, Qt::Key_Down, 0, false));
}

TEST(LiveChannelTile, TheGuidePreviewStandsInForAMissingOrOtherProgramme) {
  FakeClock clock(DateTime::local(2026, 3, 2, 20, 30));
  EpgPreviewNotifier previews(clock);
  LiveChannelTilesModel::Services s;
  s.clock = &clock;
  s.guidePreviews = &previews;
  LiveChannelTilesModel tiles(LiveChannelTilesModel::Layout::Compact, s);
  Channel bare = tileChannel("a");
  bare.tvgId = "a.tv";
  Channel airing = withProgramme(tileChannel("b"), DateTime::local(2026, 3, 2, 20, 0),
                                 DateTime::local(2026, 3, 2, 21, 0));
  airing.tvgId = "b.tv";
  // Its own programme is the one the guide previews below.
  airing.epg->currentProgram->id = "pv-b.tv";
  airing.epg->currentProgram->sourceId = "src-a";
  airing.epg->currentProgram->tvgId = "b.tv";
  Channel other = tileChannel("c");
  other.tvgId = "c.tv";
  tiles.setChannels({bare, airing, other});
  LiveChannelTilesModel bareOnly(LiveChannelTilesModel::Layout::Row, s);
  bareOnly.setChannels({bare});
  ASSERT_FALSE(bareOnly.clockRunning());
  QSignalSpy changes(&tiles, &QAbstractItemModel::dataChanged);

  const auto preview = [](const char* tvg, const char* title, int fromHour, int fromMinute,
                          int toHour, int toMinute) {
    return LocalEpgProgramsRowPatch::insert(std::string("pv-") + tvg, "src-a", tvg, title,
                                            DateTime::local(2026, 3, 2, fromHour, fromMinute),
                                            DateTime::local(2026, 3, 2, toHour, toMinute));
  };
  previews.publish("src-a", {preview("a.tv", "Late show", 20, 15, 21, 10),
                             preview("b.tv", "Evening news", 20, 0, 21, 0),
                             preview("c.tv", "Tomorrow", 23, 0, 23, 30)});
  EXPECT_EQ(tiles.texts(0).programmeLine, "Late show");
  EXPECT_EQ(tiles.texts(0).startTime, "20:15");
  EXPECT_EQ(tiles.texts(0).endTime, "21:10");
  EXPECT_EQ(tiles.texts(1).programmeLine, "Evening news") << "the same schedule: its own";
  EXPECT_EQ(tiles.texts(2).programmeLine, "Live broadcast") << "not on air yet";
  EXPECT_TRUE(bareOnly.clockRunning()) << "the preview's programme runs the clock";
  ASSERT_EQ(changes.count(), 1) << "only the tile whose programme changed";
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);

  // Another schedule for the airing channel replaces its programme.
  changes.clear();
  previews.publish("src-a", {preview("a.tv", "Late show", 20, 15, 21, 10),
                             preview("b.tv", "Breaking", 20, 25, 20, 50)});
  EXPECT_EQ(tiles.texts(1).programmeLine, "Breaking");
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);

  // Once the preview ended the tile shows its own again, at the next tick.
  clock.advance(std::chrono::minutes(41));
  EXPECT_EQ(tiles.texts(0).programmeLine, "Live broadcast");
}

TEST(LiveQualityPickerRows, OrderLabelsAndTheSavedRow) {
  const auto one = liveQualityPickerRows(
      std::nullopt, std::nullopt, {{"s1", 0}},
      {copy("sd", "SD", "s1"), copy("fhd", "FHD", "s1"), copy("hd", "HD", "s1"),
       copy("4k", "4K", "s1"), copy("hevc", "HEVC", "s1")});
  EXPECT_EQ(labels(one), (std::vector<std::string>{"4K", "HEVC", "FHD", "HD", "SD"}));
  EXPECT_EQ(one.initialRow, 0);
  for (const auto& row : one.rows) EXPECT_FALSE(row.selected);

  const auto twins = liveQualityPickerRows(std::nullopt, std::nullopt, {},
                                           {copy("a", "HD", "s1"), copy("b", "HD", "s1")});
  EXPECT_EQ(labels(twins), (std::vector<std::string>{"HD · Panel", "HD · Panel"}));

  // Source order first, missing sources last; the saved row compares exactly.
  const auto sources =
      liveQualityPickerRows(std::string("HD"), std::string("s2"), {{"s1", 0}, {"s2", 1}},
                            {copy("x", "4K", "s9", "Nine"), copy("b", "HD", "s2", "Two"),
                             copy("a", "SD", "s1", "One"), copy("n", "", "s1", "One")});
  EXPECT_EQ(labels(sources),
            (std::vector<std::string>{"SD · One", "News · One", "HD · Two", "4K · Nine"}));
  EXPECT_EQ(sources.initialRow, 2);
  EXPECT_FALSE(liveQualityPickerRows(std::string("hd"), std::nullopt, {}, {copy("a", "HD", "s1")})
                   .rows[0]
                   .selected);
}

TEST(LiveQualityPicker, AnswersTheChosenRowOrNothingWhenDismissed) {
  LiveQualityPicker picker;
  LiveQualityPickerRequest request;
  request.savedQuality = "HD";
  request.variants = {copy("a", "HD", "s1"), copy("b", "FHD", "s1")};
  auto showing = picker.show(request);
  ASSERT_TRUE(picker.shown());
  EXPECT_EQ(picker.rows()->count(), 2);
  EXPECT_EQ(picker.rows()->selectedRow(), 1) << "FHD first, HD checked";
  picker.choose(0);
  const std::optional<QualityVariant> chosen = test::await(std::move(showing));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->channelId, "b");
  auto again = picker.show(request);
  picker.dismiss();
  EXPECT_FALSE(test::await(std::move(again)));
  EXPECT_FALSE(picker.shown());
}

}  // namespace
}  // namespace ombrix
