// The statistics screen and the recap screen: their states per range and
// period, their sections, the keyboard walk through the real scene, and
// the recap's export.
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

#include "app/kit/snack_bar_host.h"
#include "app/qml_modules.h"
#include "app/stats/recap_screen_model.h"
#include "app/stats/stats_screen_model.h"
#include "base/async/clock.h"
#include "providers/stats_cells.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using nlohmann::json;

const QUrl kStatsScreen =
    moduleQmlUrl(QStringLiteral("Ombrix.Stats"), QStringLiteral("StatsScreen.qml"));
const QUrl kRecapScreen =
    moduleQmlUrl(QStringLiteral("Ombrix.Stats"), QStringLiteral("RecapScreen.qml"));

// Builds a filled reply as JSON, so the tests also go through the parser. The three most watched
// entries have one type each (movie, live, series), which lets a test tell their routes apart.
ProfileStats fullStats(int genres = 5) {
  json genreList = json::array();
  for (int i = 0; i < genres; ++i) {
    // Genre i gets i + 1 hours: five genres add up to 15 hours, nine to 45.
    genreList.push_back({{"name", "Genre " + std::to_string(i)}, {"seconds", 3600 * (i + 1)}});
  }
  json days = json::array();
  for (int d = 1; d <= 30; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "2026-01-%02d", d);
    // Runs from 0 to 3600 seconds in a seven-day cycle: 6 January is the first day with the
    // longest time, 3600, and 7 January has none.
    days.push_back({{"date", date}, {"seconds", 600 * (d % 7)}});
  }
  return ProfileStats::fromJson(
      {{"total_watch_time_seconds", 90061},
       {"total_items_watched", 12},
       {"movies_watched", 8},
       {"series_watched", 4},
       {"episodes_watched", 20},
       {"current_streak", 3},
       {"max_streak", 9},
       {"top_genres_by_time", genreList},
       {"watch_time_by_day", days},
       {"most_watched_channels", json::array({{{"channel_id", "603"},
                                               {"name", "The Long Night"},
                                               {"type", "movie"},
                                               {"total_time_seconds", 7260}},
                                              {{"channel_id", "x-9"},
                                               {"name", "City News"},
                                               {"type", "live"},
                                               {"total_time_seconds", 45}},
                                              {{"channel_id", "1399"},
                                               {"name", "Harbour Lights"},
                                               {"type", "series"},
                                               {"total_time_seconds", 3600}}})}});
}

// The first badge is unlocked although it also carries progress, and the second has no "unlocked"
// field and counts as locked with 3 of 7 days. The badge tests rely on these two positions.
AchievementStatus someBadges() {
  return AchievementStatus::fromJson(json::parse(R"({"achievements": [
      {"key": "first_steps", "tier": "common", "unlocked": true,
       "progress": {"current": 1, "target": 1}},
      {"key": "on_fire", "tier": "rare", "progress": {"current": 3, "target": 7, "unit": "days"}},
      {"key": "time_lord", "tier": "legendary"},
      {"key": "night_owl", "tier": "epic", "unlocked": true}]})"));
}

// Runs the real models and QML scenes on a container whose four statistics providers answer from
// this fixture's members. Tests set the replies, open a screen with openStats or openRecap, and
// then read what was asked, opened, shown or revealed from the recording vectors.
class StatsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language and the row focus memory are shared by the process, so a value left by another
    // test could change the texts or the first focus.
    AppLocalizations::instance().setLocale({"en", ""});
    TvRowFocusMemory::clear();
  }
  void TearDown() override {
    // Lets a recap request held by holdRecap finish: the timer fires while the events are
    // processed, and the coroutine ends before the objects it uses are taken down.
    gate.start(0);
    QCoreApplication::processEvents();
    // Users go before what they use: the scene is bound to the models, and the models hold a plain
    // pointer to the container.
    scene.reset();
    stats.reset();
    recap.reset();
    if (container) test::await(container->dispose());
    TvRowFocusMemory::clear();
  }
  // The answers capture `this` and read the members when a request runs, so a test may change a
  // reply between two requests. Answers already held by the container stay as they were.
  void makeContainer() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        profileStatsProvider.overrideWith(state::FutureProvider<ProfileStats>::family<StatsKey>(
            [this](state::Ref&, StatsKey key) -> QCoro::Task<ProfileStats> {
              // Noted before the answer is made, so a request that throws is counted too.
              asked.push_back(key.range);
              co_return statsAnswer(key);
            })));
    overrides.push_back(
        statsHeatmapProvider.overrideWith(state::FutureProvider<HeatmapData>::family<int64_t>(
            [this](state::Ref&, int64_t weeks) -> QCoro::Task<HeatmapData> {
              heatmapWeeks.push_back(weeks);
              HeatmapData data;
              for (int d = 1; d <= weeks * 7; ++d) {
                // Counts back from 30 January 2026, the clock's day, which is the last entry. With
                // 12 weeks there are 84 entries, and the first is 83 days earlier, 8 November
                // 2025. The sum goes through sys_days, which carries over the ends of months and
                // years.
                const auto day = std::chrono::year_month_day{
                    std::chrono::sys_days(std::chrono::year_month_day{
                        std::chrono::year(2026), std::chrono::month(1), std::chrono::day(30)}) -
                    std::chrono::days(weeks * 7 - d)};
                data.days.push_back({calendarDayText(day), int64_t{300} * (d % 5)});
              }
              co_return data;
            })));
    overrides.push_back(statsAchievementsProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<AchievementStatus> {
          ++achievementRequests;
          co_return badges;
        }));
    overrides.push_back(
        statsRecapProvider.overrideWith(state::FutureProvider<RecapStats>::family<RecapKey>(
            [this](state::Ref&, RecapKey key) -> QCoro::Task<RecapStats> {
              askedPeriods.push_back(key.period);
              // The timer is not started before TearDown, so with holdRecap set the recap stays in
              // its loading state for the whole test.
              if (holdRecap) co_await qCoro(&gate, &QTimer::timeout);
              co_return RecapStats::fromJson(recapReply);
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  // Needs makeContainer first, as it takes the container's bare pointer. Navigation is only
  // recorded: routes go to `opened`, and leaving the page raises `left`.
  StatsScreenServices services() {
    StatsScreenServices s;
    s.container = container.get();
    s.clock = &clock;
    s.open = [this](const std::string& route) { opened.push_back(route); };
    s.leave = [this] { ++left; };
    s.language = "en";
    return s;
  }
  // With withScene false only the model runs, which is enough for tests that look at states and
  // requests and not at items.
  void openStats(int width = 1280, int height = 800, bool withScene = true) {
    makeContainer();
    stats = std::make_unique<StatsScreenModel>(services());
    stats->start();
    if (!withScene) return;
    // The page is wrapped so that directional traversal and the back handler are in the same scene
    // as it; the tests walk it with arrow keys and leave it with Escape. The model comes in
    // through `given`.
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Stats\nItem {\n"
        "  property StatsScreenModel given\n"
        "  DirectionalFocusTraversal {}\n"
        "  TVBackHandler {}\n"
        "  StatsScreen { objectName: \"statsScreen\"; anchors.fill: parent; model: parent.given }\n"
        "}\n";
    scene = std::make_unique<test::QuickScene>(
        qml_, qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/stats/Scene.qml")), width,
        height, QVariantMap{{"given", QVariant::fromValue(stats.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  // Loads the recap screen directly, without the wrapper that openStats uses, since the recap
  // tests call the model and do not send keys.
  void openRecap(int width = 1280, int height = 800) {
    makeContainer();
    recap = std::make_unique<RecapScreenModel>(services(), shareServices());
    recap->start();
    scene = std::make_unique<test::QuickScene>(
        qml_, kRecapScreen, width, height,
        QVariantMap{{"model", QVariant::fromValue(recap.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  RecapShareServices shareServices() {
    RecapShareServices s;
    s.temporaryDir = temp.path() / "tmp";
    // Only the temporary folder is made here. "Pictures" does not exist yet, so the share has to
    // create it before it can save there.
    std::filesystem::create_directories(s.temporaryDir);
    s.picturesDir = temp.path() / "Pictures";
    s.showToast = [this](const SnackBar& bar) { toasts.push_back(bar); };
    s.reveal = [this](const std::filesystem::path& folder) { revealed.push_back(folder); };
    return s;
  }
  // Pumps events until the selected range has its content. The result is false if that does not
  // happen in time, so callers assert it.
  bool statsShown() {
    return test::processEventsUntil([&] { return stats->kind() == stats_view::Kind::content; });
  }
  // Scrolls the statistics page to its end (the achievements).
  void scrollToEnd() {
    QQuickItem* content = scene->find("statsContent");
    // ASSERT macros return without a value, so a helper that uses them has to be void.
    ASSERT_TRUE(content);
    // The greatest offset is the content's height less the viewport's: 1500 px of content in a
    // 1080 px view gives 420. A page shorter than its view would give a negative offset, hence the
    // floor of 0.
    content->setProperty("contentY", std::max(0.0, content->property("contentHeight").toDouble() -
                                                       content->height()));
    scene->settle();
  }
  // Gives -1 for a repeater that is not in the scene, so a missing one cannot be taken for an
  // empty one.
  int visibleRepeaterCount(const QString& name) {
    QQuickItem* repeater = scene->find(name);
    return repeater ? repeater->property("count").toInt() : -1;
  }

  // Fixes "now" at the evening of 30 January 2026, which makes 2026-01 the latest recap month.
  // Members are destroyed in reverse order, so the clock and the engine, declared first, outlive
  // the container, the models and the scene that use them.
  FakeClock clock{DateTime::local(2026, 1, 30, 20, 30)};
  test::QmlEngine qml_;
  test::TempDir temp;
  QTimer gate;
  std::function<ProfileStats(const StatsKey&)> statsAnswer = [](const StatsKey&) {
    return fullStats();
  };
  AchievementStatus badges = someBadges();
  json recapReply = json::object();
  bool holdRecap = false;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<StatsScreenModel> stats;
  std::unique_ptr<RecapScreenModel> recap;
  std::unique_ptr<test::QuickScene> scene;
  // Holds the ranges in the order they were requested, not shown: a range answered from its cell
  // adds nothing.
  std::vector<std::string> asked;
  std::vector<std::string> askedPeriods;
  std::vector<int64_t> heatmapWeeks;
  int achievementRequests = 0;
  std::vector<std::string> opened;
  std::vector<SnackBar> toasts;
  std::vector<std::filesystem::path> revealed;
  int left = 0;
};

TEST_F(StatsScreenTest, ARangeAlreadyLoadedShowsAtOnceAndAFailedOneRetriesAlone) {
  int ninetyCalls = 0;
  statsAnswer = [&](const StatsKey& key) {
    // The counter moves only for "90d", because && stops at the first false operand. The first
    // such request fails and the second one, made by retry, succeeds.
    if (key.range == "90d" && ++ninetyCalls == 1) throw std::runtime_error("offline");
    return fullStats();
  };
  openStats(1280, 800, false);
  ASSERT_TRUE(statsShown());
  EXPECT_EQ(stats->rangeIndex(), 1) << "30 days at start";
  stats->selectRange(0);
  ASSERT_TRUE(statsShown());
  stats->selectRange(1);
  // No events are pumped between the selection and this check, so the content must be there within
  // the same call.
  EXPECT_EQ(stats->kind(), stats_view::Kind::content) << "at once, from the cell";
  EXPECT_EQ(asked, (std::vector<std::string>{"30d", "7d"}));

  stats->selectRange(2);
  ASSERT_TRUE(test::processEventsUntil([&] { return stats->kind() == stats_view::Kind::failed; }));
  stats->selectRange(1);
  EXPECT_EQ(stats->kind(), stats_view::Kind::content) << "30 days still shows";
  stats->selectRange(2);
  // Coming back to a failed range shows the failure again without a new request; the final list
  // has "90d" twice, once from the first selection and once from retry.
  EXPECT_EQ(stats->kind(), stats_view::Kind::failed) << "until retry";
  stats->retry();
  ASSERT_TRUE(statsShown());
  EXPECT_EQ(asked, (std::vector<std::string>{"30d", "7d", "90d", "90d"}));
}

TEST_F(StatsScreenTest, AnEmptyReplyShowsTheHeroTheSplitTheHeatmapAndTheAchievements) {
  // An empty object stands for a profile without history: each field takes the parser's default.
  statsAnswer = [](const StatsKey&) { return ProfileStats::fromJson(json::object()); };
  openStats();
  ASSERT_TRUE(statsShown());
  ASSERT_TRUE(test::processEventsUntil([&] {
    return stats->heatmapKind() == stats_view::Kind::content &&
           stats->achievementsKind() == stats_view::Kind::content;
  }));
  scene->settle();
  EXPECT_EQ(stats->genres(), stats_view::Genres::none);
  // Without times per day there is nothing to draw as bars, so the heatmap, which has its own
  // request, takes their place.
  EXPECT_EQ(stats->activity(), stats_view::Activity::heatmap);
  EXPECT_EQ(heatmapWeeks, std::vector<int64_t>{12});
  EXPECT_EQ(stats->watchTime(), "0m");
  EXPECT_EQ(stats->pills().size(), 1) << "only the items watched";
  for (const char* shown : {"statsWatchTime", "statsActivityTitle", "statsHeatmap",
                            "statsAchievementsTitle", "achievementsGrid"}) {
    QQuickItem* item = scene->find(shown);
    ASSERT_TRUE(item) << shown;
    EXPECT_TRUE(item->isVisible()) << shown;
  }
  EXPECT_FALSE(scene->find("statsGenresTitle")->isVisible());
  EXPECT_FALSE(scene->find("statsActivityBars")->isVisible());
  // The 84 days run from Saturday 8 November to Friday 30 January. Whether weeks begin on Sunday
  // or Monday, that is a part week, 11 full weeks and another part week: 13 columns, not 12.
  EXPECT_EQ(stats->heatmapColumns(), 13);
}

TEST_F(StatsScreenTest, NineGenresGiveEightSlicesAndLegendLinesAndTheTotalCountsTheNinth) {
  statsAnswer = [](const StatsKey&) { return fullStats(9); };
  openStats();
  ASSERT_TRUE(statsShown());
  scene->settle();
  EXPECT_EQ(stats->genres(), stats_view::Genres::donut);
  EXPECT_EQ(visibleRepeaterCount("genreDonutSlices"), 8);
  EXPECT_EQ(visibleRepeaterCount("genreLegend"), 8);
  EXPECT_EQ(stats->donutTotal(), "45h 0m") << "1 + 2 + … + 9 hours";
  double sweep = 0;
  for (const QVariant& slice : stats->donutSlices()) sweep += slice.toMap()["sweep"].toDouble();
  // Each of the eight slices leaves a gap of 2 degrees, so the sweeps add up to 344. They are
  // scaled to the shown genres; scaled to the total with the ninth genre they would leave a hole.
  EXPECT_NEAR(sweep, 360 - 8 * 2, 1e-6) << "the shown slices fill the ring but for the gaps";
  EXPECT_EQ(stats->activity(), stats_view::Activity::dayBars);
  const QVariantList bars = stats->activityBars();
  ASSERT_EQ(bars.size(), 30);
  EXPECT_EQ(bars[0].toMap()["label"].toString(), "1/1");
  // Index 5 is 6 January with 3600 seconds, the maximum. The scale ends 10% above it, at 3960, so
  // even the longest bar fills only about 0.909 of the height.
  EXPECT_NEAR(bars[5].toMap()["fraction"].toDouble(), 1 / 1.1, 1e-9) << "the longest day";
}

TEST_F(StatsScreenTest, BadgesFillEightColumnsAtFullHdAndOnlyLockedOnesShowProgress) {
  openStats(1920, 1080);
  ASSERT_TRUE(statsShown());
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return stats->achievementsKind() == stats_view::Kind::content; }));
  scene->settle();
  // The badges lie at the end of the page; they must be scrolled into the window before a click
  // can reach them.
  scrollToEnd();
  QQuickItem* grid = scene->find("achievementsGrid");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->property("columns").toInt(), 8);
  QQuickItem* tile = scene->find("badge-1");
  ASSERT_TRUE(tile);
  EXPECT_NEAR(tile->width() / tile->height(), 0.82, 1e-6);
  // A locked badge shows the padlock in place of its own icon, while the unlocked first badge
  // keeps its own.
  EXPECT_EQ(scene->find("badgeIcon-1")->property("glyph").toString(),
            lucide::glyph(lucide::lockKeyhole));
  EXPECT_EQ(scene->find("badgeIcon-0")->property("glyph").toString(), lucide::glyph(lucide::play));

  scene->click(tile);
  scene->settle();
  QQuickItem* progress = scene->find("badgeDialogProgress");
  ASSERT_TRUE(progress);
  EXPECT_TRUE(progress->isVisible());
  // The "days" unit in the reply turns 3 and 7 into "3d" and "7d".
  EXPECT_EQ(scene->find("badgeDialogProgressText")->property("text").toString(), "3d / 7d");
  // The dialog has to close first, or it would still cover the badge clicked next.
  scene->tap(Qt::Key_Escape);
  scene->settle();
  scene->click(scene->find("badge-0"));
  scene->settle();
  // This badge's reply has progress 1 of 1, so the line is hidden because the badge is unlocked,
  // not because the data is missing.
  EXPECT_FALSE(scene->find("badgeDialogProgress")->isVisible()) << "unlocked: no progress";
  EXPECT_EQ(scene->find("badgeDialogStatus")->property("text").toString(), "Unlocked");
}

TEST_F(StatsScreenTest, KeysWalkTheRangesTheRecapButtonAndABadgeDialog) {
  openStats();
  ASSERT_TRUE(statsShown());
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return stats->achievementsKind() == stats_view::Kind::content; }));
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "statsRange-1") << "the selected range takes focus";
  scene->tap(Qt::Key_Right);
  // Moving the focus does not select: the range changes only with Return.
  EXPECT_EQ(scene->focusedName(), "statsRange-2");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(stats->rangeIndex(), 2);
  ASSERT_TRUE(statsShown());
  scene->tap(Qt::Key_Left);
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "statsRange-0");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(stats->rangeIndex(), 0);
  ASSERT_TRUE(statsShown());
  scene->settle();

  // Three steps from range 0 reach range 3, the last place before Up leads to the recap button.
  // Range 0 stays selected.
  for (int i = 0; i < 3; ++i) scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "statsRange-3");
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "statsRecapButton");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(opened, std::vector<std::string>{"/stats/recap"});

  ASSERT_TRUE(test::processEventsUntil(
      [&] { return stats->achievementsKind() == stats_view::Kind::content; }));
  scene->settle();
  scene->tap(Qt::Key_Down);
  // How many stops lie between the ranges and the badges depends on the sections shown, so the
  // walk goes on until a badge has the focus. The limit of 12 ends it if the focus gets stuck.
  for (int i = 0; i < 12 && !scene->focusedName().startsWith("badge-"); ++i) {
    scene->tap(Qt::Key_Down);
  }
  ASSERT_TRUE(scene->focusedName().startsWith("badge-")) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  scene->settle();
  QQuickItem* dialog = scene->find("badgeDialogClose");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(scene->focusedName(), "badgeDialogClose");
  scene->tap(Qt::Key_Return);
  scene->settle();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(scene->focusedName().startsWith("badge-")) << "focus comes back to the badge";
  // With the dialog closed, Escape goes to the page and leaves it; `left` is still 0 up to here.
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(left, 1);
}

TEST_F(StatsScreenTest, OnTvTheFirstMostWatchedCardKeepsFocusOnLeftAndOpensItsTitle) {
  // Set before openStats, so the model and the scene are built in TV mode from the start.
  test::TvModeOverride tv;
  openStats(1920, 1080);
  ASSERT_TRUE(statsShown());
  scene->settle();
  // On TV the first focus goes to the most watched row, not to the selected range as on the
  // desktop.
  ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "mostWatchedCard-0"; }))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "mostWatchedCard-0");
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "mostWatchedCard-2");
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "mostWatchedCard-2") << "the last card keeps focus too";
  scene->tap(Qt::Key_Return);
  scene->tap(Qt::Key_Left);
  scene->tap(Qt::Key_Return);
  // The third card is a series and opens its detail page by id, while the second is a live channel
  // and opens under the channel route.
  EXPECT_EQ(opened, (std::vector<std::string>{"/detail/series/1399", "/channel/x-9"}));
  EXPECT_EQ(stats->mostWatchedFocusIndex(), 1) << "the row remembers its card";
}

TEST_F(StatsScreenTest, RecapStepsThroughPeriodsAndShowsItsAverages) {
  // 31 hours watched in a period of 31 days gives the average of 1.0 hour a day.
  recapReply = {{"total_watch_time_seconds", 31 * 3600}, {"period_total_seconds", 31 * 86400}};
  openRecap();
  ASSERT_TRUE(test::processEventsUntil([&] { return recap->kind() == stats_view::Kind::content; }));
  EXPECT_EQ(recap->periodText(), "2026-01");
  EXPECT_EQ(recap->dailyAverage(), "1.0h / day");
  EXPECT_FALSE(recap->canGoNext());
  EXPECT_FALSE(scene->find("recapNext")->isEnabled());
  recap->previous();
  // A step back from January crosses into the year before.
  EXPECT_EQ(recap->periodText(), "2025-12");
  EXPECT_EQ(recap->periodLabel(), "December 2025");
  EXPECT_TRUE(recap->canGoNext());
  recap->setMode(1);
  // Changing the mode starts at the current period, not at the one being viewed: from December
  // 2025 it goes to 2026, and back in month mode to 2026-01.
  EXPECT_EQ(recap->periodText(), "2026");
  EXPECT_FALSE(recap->canGoNext());
  recap->setMode(0);
  EXPECT_EQ(recap->periodText(), "2026-01");
  ASSERT_TRUE(test::processEventsUntil([&] { return recap->kind() == stats_view::Kind::content; }));
  EXPECT_EQ(askedPeriods, (std::vector<std::string>{"2026-01", "2025-12", "2026"}))
      << "a period already seen comes from its cell";
  recapReply = json::object();
  // Two steps are needed to see the new reply: 2025-12 was asked for earlier and keeps its old
  // answer, while 2025-11 is new and gets the empty one.
  recap->previous();
  recap->previous();
  ASSERT_TRUE(test::processEventsUntil([&] { return recap->kind() == stats_view::Kind::content; }));
  // The empty reply has no period length either, and the average still comes out as a plain zero
  // text.
  EXPECT_EQ(recap->dailyAverage(), "0m / day");
  EXPECT_FALSE(recap->hasChange());
  EXPECT_TRUE(recap->moviesChip().isEmpty());
}

TEST_F(StatsScreenTest, SharePressedTwiceWritesOneImageAtTwoAndAHalfTimesTheCard) {
  recapReply = {{"total_watch_time_seconds", 54000}, {"movies_watched", 2}};
  openRecap(900, 900);
  ASSERT_TRUE(test::processEventsUntil([&] { return recap->kind() == stats_view::Kind::content; }));
  // The image is compared with the card's size, so the layout must be final before the share
  // starts.
  scene->settle();
  QQuickItem* card = scene->find("recapCard");
  ASSERT_TRUE(card);
  QSignalSpy finished(recap.get(), &RecapScreenModel::shareFinished);
  recap->share(card);
  // Comes while the first share is still running and is dropped: it must add no file, no toast and
  // no second signal.
  recap->share(card);
  ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() >= 1; }));
  // One more turn of the event loop gives a second signal the chance to arrive before the count is
  // checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(finished.count(), 1) << "one share at a time";
  const std::filesystem::path written = temp.path() / "tmp" / "ombrix-recap-2026-01.png";
  ASSERT_TRUE(std::filesystem::exists(written));
  const QImage image(QString::fromStdString(written.string()));
  // The image is drawn at 2.5 times the card's size and rounded to whole pixels: a card 401 px
  // wide would give 1002.5, so 1003.
  EXPECT_EQ(image.width(), qRound(card->width() * 2.5));
  EXPECT_EQ(image.height(), qRound(card->height() * 2.5));
  const std::filesystem::path saved = temp.path() / "Pictures" / "ombrix-recap-2026-01.png";
  // The signal carries the path of the copy in Pictures, not that of the temporary image.
  EXPECT_EQ(finished[0][0].toString().toStdString(), saved.string());
  EXPECT_TRUE(std::filesystem::exists(saved));
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].content, "ombrix-recap-2026-01.png");
  ASSERT_TRUE(toasts[0].action);
  EXPECT_EQ(toasts[0].action->label, "Open");
  toasts[0].action->onPressed();
  // The toast's action reveals the folder that holds the image, not the image file itself.
  EXPECT_EQ(revealed, std::vector<std::filesystem::path>{temp.path() / "Pictures"});
  EXPECT_FALSE(recap->sharing());
}

TEST_F(StatsScreenTest, ShareWhileTheRecapLoadsEndsSilently) {
  // Must be set before the screen opens, because opening it sends the first recap request.
  holdRecap = true;
  openRecap();
  QSignalSpy finished(recap.get(), &RecapScreenModel::shareFinished);
  recap->share(scene->find("recapCard"));
  // Checked without pumping events: while the recap loads, share ends inside its own call.
  ASSERT_EQ(finished.count(), 1);
  // An empty path reports that nothing was saved; the caller still gets its signal, so it is not
  // left waiting.
  EXPECT_TRUE(finished[0][0].toString().isEmpty());
  EXPECT_FALSE(recap->sharing());
  EXPECT_TRUE(toasts.empty());
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "tmp" / "ombrix-recap-2026-01.png"));
}

}  // namespace
}  // namespace ombrix
