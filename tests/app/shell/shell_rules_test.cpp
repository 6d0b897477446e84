// The main shell's rules without views: the visible menu, the dock's scroll
// rule, the banner texts and source summary, the TMDB progress, and the
// rail and dock measures.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "app/shell/dock_scroll_tracker.h"
#include "app/shell/shell_banners.h"
#include "app/shell/shell_layout.h"
#include "core/sync/tmdb_enrichment.h"
#include "models/app_menu_item.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using enum AppMenuItem;

// On desktop the candidates are home, movies, series and live; TV adds lists and search. Hidden
// items are taken out, explicitly shown ones put in, and live drops out when its argument is
// false. Whole vectors are compared, so the order counts as much as the membership.
TEST(MenuCustomization, VisibleItemsFollowTheCandidatesAndTheHiddenAndShownSets) {
  struct Case {
    const char* name;
    MenuCustomization menu;
    bool isTv;
    bool live;
    std::vector<AppMenuItem> expected;
  };
  MenuCustomization shownLists;
  // Off TV, lists joins the menu because it is named here, while calendar stays out although it is
  // named too.
  shownLists.explicitlyShown = {lists, calendar};
  MenuCustomization hiddenSeries;
  hiddenSeries.hidden = {series};
  MenuCustomization reordered;
  // The order ranks items but admits none: all seven are listed, yet the desktop case gets just
  // live, series, home and movies.
  reordered.order = {live, series, home, movies, lists, search, calendar};
  MenuCustomization allTabsHidden;
  allTabsHidden.hidden = {home, movies, series, live};
  // With the four tabs hidden, lists is all that is left, and home returns ahead of it although it
  // is hidden.
  allTabsHidden.explicitlyShown = {lists};
  MenuCustomization everythingHidden;
  // Nothing is left here, so the result falls back to home and movies, against their own hidden
  // entries.
  everythingHidden.hidden = {home, movies, series, live, lists};
  const Case cases[] = {
      {"default desktop", {}, false, true, {home, movies, series, live}},
      {"without live", {}, false, false, {home, movies, series}},
      {"default TV", {}, true, true, {home, movies, series, live, lists, search}},
      {"explicitly shown lists; calendar only on TV",
       shownLists,
       false,
       true,
       {home, movies, series, live, lists}},
      {"hidden series", hiddenSeries, false, true, {home, movies, live}},
      {"the stored order", reordered, false, true, {live, series, home, movies}},
      {"no tab gets home in front", allTabsHidden, false, true, {home, lists}},
      {"empty becomes home and movies", everythingHidden, false, true, {home, movies}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.menu.visibleFor(c.isTv, c.live), c.expected) << c.name;
  }
}

// Turning compact needs both distances at once. From an anchor of 0, offsets 30 and 60 are already
// 28 or more below it but less than 80 from the top; 80 meets both. On the way back from 350, 323
// is 27 up and keeps the dock compact, while 322 is 28 up and expands it.
TEST(DockScrollTracker, FollowsTheScrollRuleWithItsAnchor) {
  // Each step: offset, user scroll, compact afterwards.
  struct Step {
    double offset;
    bool user;
    bool compact;
  };
  struct Case {
    const char* name;
    // The steps of a case form one continuous scroll. In the last case 150 expands the dock and
    // becomes the new anchor, so 170 (20 below) stays full and 178 (28 below) turns compact.
    // Measured from the old anchor of 0, 170 would already be compact.
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a programmatic scroll before any user scroll does nothing",
       {{200, false, false}, {400, false, false}}},
      {"slowly down: compact only at 80 and 28 below the shallowest point",
       {{0, true, false},
        {30, true, false},
        {60, true, false},
        {79, true, false},
        {80, true, true}}},
      {"28 below but not yet 80 from the top stays full", {{40, true, false}, {70, true, false}}},
      {"back up by 28 from the deepest point expands",
       {{0, true, false},
        {300, true, true},
        {350, true, true},
        {323, true, true},
        {322, true, false}}},
      {"within 24 of the top always expands",
       {{0, true, false}, {200, true, true}, {24, true, false}}},
      {"the anchor restarts after each change",
       {{0, true, false},
        {200, true, true},
        {150, true, false},
        {170, true, false},
        {178, true, true}}},
  };
  for (const auto& c : cases) {
    // The anchor and the compact state carry over from step to step, so each case needs its own
    // tracker.
    DockScrollTracker tracker;
    int i = 0;
    for (const auto& step : c.steps) {
      tracker.update(step.offset, step.user);
      EXPECT_EQ(tracker.compact(), step.compact) << c.name << ", step " << i;
      ++i;
    }
  }
}

TEST(DockScrollTracker, MetricsChangesNearTheTopExpandAndAResetForgetsTheAnchor) {
  // The tracker's update returns true when it changes the compact state, as at 20, and false when
  // it leaves it alone, as at 500. Leaving out the second argument means the scroll is not the
  // user's.
  DockScrollTracker tracker;
  tracker.update(0, true);
  tracker.update(300, true);
  // The expansion below would prove nothing if the dock were still full, so the test stops here in
  // that case.
  ASSERT_TRUE(tracker.compact());
  // A programmatic offset of 20 (the feed shrank) expands it.
  EXPECT_TRUE(tracker.update(20));
  EXPECT_FALSE(tracker.compact());
  tracker.reset();
  EXPECT_FALSE(tracker.anchor().has_value());
  EXPECT_FALSE(tracker.update(500));  // not the user's: no anchor, nothing happens
}

SyncProgressEvent event(SyncPhase phase, std::optional<int64_t> processed,
                        std::optional<int64_t> total) {
  SyncProgressEvent e;
  e.phase = phase;
  e.processed = processed;
  e.total = total;
  return e;
}

// The counter needs both numbers and a total above zero: 120 of 0 and a missing processed count
// show the label alone, while 0 of 1 still counts. Without an event the text is that of the
// download phase, and analyze, complete and error share the label of upsert.
TEST(ShellBanners, SyncTextIsThePhaseLabelAndTheCounter) {
  // The locale lives in a shared instance, so each test that compares English text sets it itself
  // and does not depend on the order of the tests.
  AppLocalizations::instance().setLocale({"en", ""});
  struct Case {
    std::optional<SyncProgressEvent> latest;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, "Downloading"},
      {event(SyncPhase::download, 120, 500), "Downloading 120/500"},
      {event(SyncPhase::download, 120, 0), "Downloading"},
      {event(SyncPhase::parse, std::nullopt, 10), "Parsing"},
      {event(SyncPhase::credentials, 0, 1), "Connecting 0/1"},
      {event(SyncPhase::upsert, 5, 9), "Storing 5/9"},
      {event(SyncPhase::push, std::nullopt, std::nullopt), "Updating recommendations"},
      {event(SyncPhase::analyze, 1, 2), "Storing 1/2"},
      {event(SyncPhase::complete, std::nullopt, std::nullopt), "Storing"},
      {event(SyncPhase::error, std::nullopt, std::nullopt), "Storing"},
  };
  for (const auto& c : cases) EXPECT_EQ(syncBannerText(c.latest).toStdString(), c.text);
}

// Halves round up: 0.125 is 12.5 % and reads 13%, while 0.994 is 99.4 % and reads 99%. Zero still
// shows a percentage; 1.0 and a missing value do not.
TEST(ShellBanners, TmdbTextAddsTheRoundedPercentageBelowOne) {
  AppLocalizations::instance().setLocale({"en", ""});
  struct Case {
    std::optional<double> progress;
    const char* text;
  };
  const Case cases[] = {
      {0.426, "Enriching artwork\u2026 43%"}, {0.125, "Enriching artwork\u2026 13%"},
      {0.0, "Enriching artwork\u2026 0%"},    {0.994, "Enriching artwork\u2026 99%"},
      {1.0, "Enriching artwork\u2026"},       {std::nullopt, "Enriching artwork\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(tmdbBannerText(c.progress).toStdString(), c.text);
}

TEST(ShellBanners, SummaryReadsFreshFlagsAndKeepsTheLastTmdbValueWhileLoading) {
  // The clock is a fixed value handed to the function, so the age limits can be tested exactly.
  const DateTime now = DateTime::utc(2026, 5, 1, 12);
  const DateTime fresh = now.subtract(9min);
  // An age of exactly ten minutes already counts as stale.
  const DateTime stale = now.subtract(10min);
  // Four of the five arguments are bools passed by position, so a swapped pair still compiles and
  // changes the case silently.
  auto source = [](bool content, bool live, bool tmdb, bool matched, std::optional<DateTime> at) {
    return SourceSyncFlags{content, live, tmdb, matched, at};
  };
  struct Case {
    const char* name;
    std::optional<std::vector<SourceSyncFlags>> sources;
    bool loading;
    // This counts only while loading is true: the empty list and the already matched source both
    // pass true here without loading and still expect false.
    bool lastTmdb;
    // The first value has three states: unset without a list, false for an empty list, true
    // otherwise. The second needs a content or live sync with a fresh update time; TMDB matching
    // alone does not set it. For the third, one source still matching without a first match is
    // enough.
    ShellSourceSummary expected;
  };
  const Case cases[] = {
      {"no list yet", std::nullopt, true, false, {std::nullopt, false, false}},
      {"empty list", std::vector<SourceSyncFlags>{}, false, true, {false, false, false}},
      {"content sync, fresh",
       std::vector{source(true, false, false, false, fresh)},
       false,
       false,
       {true, true, false}},
      {"live sync, stale",
       std::vector{source(false, true, false, false, stale)},
       false,
       false,
       {true, false, false}},
      {"sync without an update time",
       std::vector{source(true, true, true, false, std::nullopt)},
       false,
       false,
       {true, false, false}},
      {"TMDB matching before the first match",
       std::vector{source(false, false, false, false, fresh),
                   source(false, false, true, false, fresh)},
       false,
       false,
       {true, false, true}},
      {"TMDB matching after the first match",
       std::vector{source(false, false, true, true, fresh)},
       false,
       true,
       {true, false, false}},
      {"loading keeps the last TMDB value",
       std::vector{source(false, false, false, false, fresh)},
       true,
       true,
       {true, false, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(summarizeSources(c.sources, c.loading, c.lastTmdb, now), c.expected) << c.name;
  }
}

// Counts are summed over the sources before dividing, not averaged per source: (30 + 20) matched
// of (60 + 40) gives 0.5, even though the second source has no total of its own. With no film or
// series rows the result is 1.0, which also avoids dividing by zero, and 30 matched of 10 is
// capped at 1.0.
TEST(TmdbEnrichmentProgress, SharesMatchedFilmAndSeriesRowsOfTheActiveSources) {
  using Breakdown = std::vector<std::pair<std::string, int64_t>>;
  struct Case {
    std::vector<Breakdown> breakdowns;
    double expected;
  };
  const Case cases[] = {
      {{}, 1.0},
      {{{{"live", 300}}}, 1.0},
      {{{{"movie", 100}, {"movie_with_tmdb", 25}}}, 0.25},
      {{{{"movie", 60}, {"movie_with_tmdb", 30}, {"series", 40}}, {{"series_with_tmdb", 20}}}, 0.5},
      {{{{"movie", 10}, {"movie_with_tmdb", 30}}}, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(tmdbEnrichmentProgress(c.breakdowns), c.expected);
}

TEST(ShellLayout, RailMeasures) {
  EXPECT_EQ(ShellLayout::railExpandedWidth(false, 14), 248);
  EXPECT_EQ(ShellLayout::railExpandedWidth(true, 14), 224);
  EXPECT_EQ(ShellLayout::railExpandedWidth(true, 16.8), 248);
  EXPECT_EQ(ShellLayout::railWidth(248, 0), 88);
  // The width runs linearly from 88 to the expanded width: 88 + (248 − 88) × 0.5 = 168.
  EXPECT_EQ(ShellLayout::railWidth(248, 0.5), 168);
  EXPECT_EQ(ShellLayout::railWidth(248, 1), 248);
  EXPECT_EQ(ShellLayout::railItemHeight(false, 14), 46);
  EXPECT_EQ(ShellLayout::railItemHeight(true, 13), 42);
  // Row height does not scale with the text: doubling the size from 14 to 28 adds just 5.
  EXPECT_EQ(ShellLayout::railItemHeight(false, 28), 51);
  EXPECT_EQ(ShellLayout::railProfileItemHeight(false, 14, 11), 52);
  EXPECT_EQ(ShellLayout::railProfileItemHeight(false, 28, 22), 76.5);
  // Labels start fading in once 22 % of the widening has passed.
  EXPECT_EQ(ShellLayout::railLabelOpacity(0), 0);
  EXPECT_EQ(ShellLayout::railLabelOpacity(0.22), 0);
  EXPECT_GT(ShellLayout::railLabelOpacity(0.25), 0);
  EXPECT_EQ(ShellLayout::railLabelOpacity(1), 1);
}

TEST(ShellLayout, TvRailOrnamentStrip) {
  struct Case {
    const char* theme;
    double height;
  };
  const Case cases[] = {{"origin", 0},     {"graphite", 0}, {"halloween", 64}, {"pride", 64},
                        {"summer", 64},    {"winter", 64},  {"christmas", 40}, {"newYear", 40},
                        {"valentine", 40}, {"autumn", 40}};
  for (const Case& c : cases)
    EXPECT_EQ(ShellLayout::railOrnamentHeight(c.theme), c.height) << c.theme;
  EXPECT_EQ(ShellLayout::railOrnamentClipWidth(64), 56);    // the rail's width less 8
  EXPECT_EQ(ShellLayout::railOrnamentClipWidth(300), 240);  // at most the drawing
  // Here 4 less 8 would be negative, so the width stops at zero.
  EXPECT_EQ(ShellLayout::railOrnamentClipWidth(4), 0);
}

TEST(ShellLayout, DockMeasures) {
  struct Case {
    double window;
    int count;
    double full;
    double compact;
  };
  // The full width is the window less 32, at most 520: 400 gives 368 and 1000 gives 520. The
  // compact width grows by 56 per destination, from 234 for four to 290 for five, but never
  // exceeds the full width, hence 268 in the 300 window.
  const Case cases[] = {{400, 5, 368, 290}, {300, 5, 268, 268}, {1000, 4, 520, 234}};
  for (const auto& c : cases) {
    const double full = ShellLayout::dockFullWidth(c.window);
    EXPECT_EQ(full, c.full) << c.window;
    EXPECT_EQ(ShellLayout::dockCompactWidth(c.count, full), c.compact) << c.window;
  }
  EXPECT_EQ(ShellLayout::dockFullHeight(1), 56);
  EXPECT_EQ(ShellLayout::dockCompactHeight(1), 48);
  EXPECT_GT(ShellLayout::dockFullHeight(1.6), 56);
  EXPECT_GT(ShellLayout::dockCompactHeight(1.6), 48);
  // The highlight: centred for one destination; −1 … +1 across five.
  EXPECT_EQ(ShellLayout::dockHighlightAlignment(0, 1), 0);
  // The position is 2 × index / (count − 1) − 1, so index 2 of 5 gives 4 / 4 − 1 = 0. A single
  // destination would divide by zero and needs its own case.
  EXPECT_EQ(ShellLayout::dockHighlightAlignment(0, 5), -1);
  EXPECT_EQ(ShellLayout::dockHighlightAlignment(2, 5), 0);
  EXPECT_EQ(ShellLayout::dockHighlightAlignment(4, 5), 1);
  // High contrast draws the highlight and the border stronger.
  EXPECT_GT(ShellLayout::dockHighlightOpacity(true), ShellLayout::dockHighlightOpacity(false));
  EXPECT_GT(ShellLayout::dockBorderWidth(true), ShellLayout::dockBorderWidth(false));
}

}  // namespace
}  // namespace ombrix
