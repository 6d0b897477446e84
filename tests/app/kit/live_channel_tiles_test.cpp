// The live channel tiles' texts, clock and inputs, and the live quality
// picker's rows, without QML.
#include <gtest/gtest.h>

#include "app/kit/live_channel_tiles_model.h"
#include "app/kit/live_quality_picker.h"
#include "base/async/clock.h"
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
