/*
 * Renders the statistics, recap and badge pages from canned answers. For each form a
 * StatsShotStage builds a provider container whose overrides return the JSON samples, stay
 * suspended or throw. Two screen models are started on that container, the event loop is pumped so
 * the answers can arrive, and the caller's shoot function draws the QML pages over the models. The
 * TV override is set before a stage is built, and the models are destroyed before the stage they
 * read from. The sample days and the stage's clock share one date, 30 January 2026.
 */
#include "stats_shots.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QTimer>

#include "app/stats/recap_screen_model.h"
#include "app/stats/stats_screen_model.h"
#include "base/async/clock.h"
#include "providers/stats_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

using nlohmann::json;

enum class StatsShotState { data, loading, failed, heatmap };

// Subtracts in sys_days, so month and year ends need no special care: 0 gives 30 January 2026 and
// 30 gives 31 December 2025. The base date is also the day of the stage's clock; moving one
// without the other would shift the sample days away from the time the models are given.
std::string statsShotDay(int back) {
  const auto day = std::chrono::year_month_day{
      std::chrono::sys_days(std::chrono::year_month_day{
          std::chrono::year(2026), std::chrono::month(1), std::chrono::day(30)}) -
      std::chrono::days(back)};
  return calendarDayText(day);
}

ProfileStats statsShotStats(bool withDays) {
  json days = json::array();
  // Goes from the oldest day to the clock's day, 30 entries. The factor cycles through 0 to 8: 29
  // days back gives 203 % 9 = 5, so 4,500 seconds, while 0, 9, 18 and 27 days back give days with
  // nothing watched. With withDays false the array stays empty, which is how the heatmap form is
  // produced.
  for (int back = 29; back >= 0 && withDays; --back) {
    days.push_back({{"date", statsShotDay(back)}, {"seconds", 900 * ((back * 7) % 9)}});
  }
  auto title = [](const char* id, const char* name, const char* type, int64_t seconds) {
    return json{
        {"channel_id", id}, {"name", name}, {"type", type}, {"total_time_seconds", seconds}};
  };
  // These totals agree with each other and with the badge progress below: 27 movies and 15 series
  // make 42 items, 187,260 seconds is 52 hours and one minute, and the current streak is 4. Change
  // them together, or the page and its badges contradict each other.
  return ProfileStats::fromJson(
      {{"total_watch_time_seconds", 187'260},
       {"total_items_watched", 42},
       {"movies_watched", 27},
       {"series_watched", 15},
       {"episodes_watched", 96},
       {"current_streak", 4},
       {"max_streak", 11},
       {"favorite_genres", json::array({{{"name", "Drama"}, {"count", 12}}})},
       {"top_genres_by_time", json::array({{{"name", "Drama"}, {"seconds", 64'800}},
                                           {{"name", "Comedy"}, {"seconds", 36'000}},
                                           {{"name", "Thriller"}, {"seconds", 28'800}},
                                           {{"name", "Documentary"}, {"seconds", 14'400}},
                                           {{"name", "Animation"}, {"seconds", 7'200}}})},
       {"watch_time_by_day", days},
       {"most_watched_channels", json::array({title("603", "The Long Night", "movie", 21'960),
                                              title("1399", "Harbour Lights", "series", 18'000),
                                              title("27205", "Northern Line", "movie", 9'000),
                                              title("live-4", "City News 24", "live", 5'400),
                                              title("66732", "Second Summer", "series", 2'700),
                                              title("550", "Quiet Rooms", "movie", 1'200)})}});
}

AchievementStatus statsShotBadges() {
  // Mixes unlocked badges with locked ones that carry progress. The progress of movie_buff has no
  // unit, and festival_goer is the only entry that brings its own name and description, so both
  // optional shapes pass through the parser.
  return AchievementStatus::fromJson(json::parse(R"({"achievements": [
      {"key": "first_steps", "tier": "common", "unlocked": true},
      {"key": "on_fire", "tier": "rare", "progress": {"current": 4, "target": 7, "unit": "days"}},
      {"key": "binge_watcher", "tier": "epic", "unlocked": true},
      {"key": "time_lord", "tier": "legendary",
       "progress": {"current": 52, "target": 500, "unit": "hours"}},
      {"key": "night_owl", "tier": "rare", "unlocked": true},
      {"key": "perfectionist", "tier": "epic", "unlocked": true},
      {"key": "movie_buff", "tier": "rare", "progress": {"current": 27, "target": 50}},
      {"key": "veteran", "tier": "legendary", "progress": {"current": 120, "target": 180,
       "unit": "days"}},
      {"key": "festival_goer", "name": "Festival Goer", "tier": "rare", "unlocked": true,
       "description": "A film from each festival of the season."}]})"));
}

json statsShotRecap() {
  auto title = [](const char* id, const char* name, const char* type, int64_t seconds) {
    return json{
        {"channel_id", id}, {"name", name}, {"type", type}, {"total_time_seconds", seconds}};
  };
  // The watched time is 15 hours against 12 in the previous period, a rise of a quarter, and the
  // period itself is 31 days long. Two movies are listed although five are counted, so the list is
  // a top selection and not the whole.
  return {{"dominant_genre", {{"name", "Drama"}, {"seconds", 18'000}}},
          {"total_watch_time_seconds", 54'000},
          {"movies_watched", 5},
          {"series_watched", 3},
          {"top_movies", json::array({title("603", "The Long Night", "movie", 9'000),
                                      title("27205", "Northern Line", "movie", 5'400)})},
          {"top_series", json::array({title("1399", "Harbour Lights", "series", 12'600),
                                      title("66732", "Second Summer", "series", 5'400),
                                      title("1402", "Falling Stars", "series", 1'200)})},
          {"max_streak_days", 6},
          {"period_total_seconds", 31 * 86'400},
          {"previous_period_time_seconds", 43'200}};
}

// Owns what the models of one form read. Members are destroyed in reverse order, so the container
// goes before the gate that its provider functions point at; keep gate declared above container.
struct StatsShotStage {
  explicit StatsShotStage(StatsShotState state) {
    std::vector<state::ProviderOverride> overrides;
    // The gate is not started here, so a coroutine awaiting its timeout stays suspended and its
    // provider keeps loading. Members are already constructed when this body runs, so taking the
    // address is valid.
    QTimer* never = &gate;
    overrides.push_back(
        profileStatsProvider.overrideWith(state::FutureProvider<ProfileStats>::family<StatsKey>(
            [state, never](state::Ref&, StatsKey) -> QCoro::Task<ProfileStats> {
              if (state == StatsShotState::loading) co_await qCoro(never, &QTimer::timeout);
              if (state == StatsShotState::failed) throw std::runtime_error("offline");
              co_return statsShotStats(state != StatsShotState::heatmap);
            })));
    overrides.push_back(
        statsHeatmapProvider.overrideWith(state::FutureProvider<HeatmapData>::family<int64_t>(
            [](state::Ref&, int64_t weeks) -> QCoro::Task<HeatmapData> {
              HeatmapData data;
              for (int back = static_cast<int>(weeks) * 7 - 1; back >= 0; --back) {
                // Two patterns overlap to leave gaps: 13 days back gives 600 * 5 = 3,000 seconds,
                // 2 days back is zeroed by the first test, and 16 days back is zero because 16 % 8
                // is.
                data.days.push_back({statsShotDay(back), back % 6 == 2 ? 0 : 600 * (back % 8)});
              }
              co_return data;
            })));
    overrides.push_back(statsAchievementsProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<AchievementStatus> { co_return statsShotBadges(); }));
    overrides.push_back(
        statsRecapProvider.overrideWith(state::FutureProvider<RecapStats>::family<RecapKey>(
            [state, never](state::Ref&, RecapKey) -> QCoro::Task<RecapStats> {
              if (state == StatsShotState::loading) co_await qCoro(never, &QTimer::timeout);
              if (state == StatsShotState::failed) throw std::runtime_error("offline");
              co_return RecapStats::fromJson(statsShotRecap());
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    services.container = container.get();
    services.clock = &clock;
    services.language = "en";
  }
  ~StatsShotStage() {
    // Lets a held answer end before the cells go.
    gate.start(0);
    // The timeout is delivered only by the event loop, and the resumed coroutine may need further
    // passes to finish. Without them it would still be waiting when the container goes.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // A copy would share trouble: the provider functions keep the address of this object's gate, and
  // services keeps the address of its container.
  StatsShotStage(const StatsShotStage&) = delete;
  StatsShotStage& operator=(const StatsShotStage&) = delete;

  FakeClock& clock = shotClock(DateTime::local(2026, 1, 30, 20, 30));
  QTimer gate;
  std::unique_ptr<state::ProviderContainer> container;
  StatsScreenServices services;
};

// Pumps a set number of passes rather than waiting for an answer, since the loading form gets none
// while its stage lives.
void settleShot() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace

bool shootStatsScreens(const ShootFile& shoot) {
  const QString statsPage = QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stats/StatsScreen.qml");
  const QString recapPage = QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stats/RecapScreen.qml");
  const QString badgePage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/StatsBadgeShot.qml");
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    const QString prefix = tv ? QStringLiteral("tv-") : QString();
    struct Form {
      StatsShotState state;
      const char* name;
    };
    const std::vector<Form> forms = tv ? std::vector<Form>{{StatsShotState::data, "data"}}
                                       : std::vector<Form>{{StatsShotState::data, "data"},
                                                           {StatsShotState::loading, "loading"},
                                                           {StatsShotState::failed, "error"},
                                                           {StatsShotState::heatmap, "heatmap"}};
    for (const Form& form : forms) {
      // The stage comes first so that the models, declared after it, are destroyed before its
      // destructor releases held answers and drops the container.
      StatsShotStage stage(form.state);
      StatsScreenModel stats(stage.services);
      stats.start();
      RecapScreenModel recap(stage.services, RecapShareServices{});
      recap.start();
      settleShot();
      for (const auto& [width, height] : sizes) {
        const QString size = QString("%1x%2").arg(width).arg(height);
        // The &= operator does not short-circuit, so a failed shot still lets the rest be taken.
        // The variant holds a plain pointer to a local model, valid only within this iteration.
        // Names come out like stats-error-500x900 or tv-stats-data-1920x1080.
        ok &= shoot(statsPage, {{"model", QVariant::fromValue(&stats)}}, width, height,
                    prefix + "stats-" + form.name + "-" + size, nullptr);
        // The recap override answers this form just as it answers the data form, so a recap here
        // would repeat the same content under another name.
        if (form.state == StatsShotState::heatmap) continue;
        ok &= shoot(recapPage, {{"model", QVariant::fromValue(&recap)}}, width, height,
                    prefix + "recap-" + form.name + "-" + size, nullptr);
        if (form.state == StatsShotState::data) {
          ok &= shoot(badgePage, {{"model", QVariant::fromValue(&stats)}}, width, height,
                      prefix + "stats-badge-dialog-" + size, "badgeShot");
        }
      }
      settleShot();
    }
  }
  // Leaves no TV override behind for code that runs later in the same process.
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
