/*
 * Renders the release calendar and the badge row to images from fixed data and a fixed clock, so
 * repeated runs show the same week. Each calendar form gets its own stage, whose provider
 * overrides answer the model's requests, and the model is started, settled and moved to its week
 * before the shots. The TV override is global state: it is set for each calendar pass and cleared
 * before the badge shots. A failed shot turns the result false, but the remaining shots still run.
 */
#include "tracking_shots.h"

#include <QCoreApplication>

#include "app/tracking/series_calendar_model.h"
#include "base/async/clock.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

using nlohmann::json;

enum class CalendarShotState { data, partial, failed };

// The dates, 2 to 7 March 2026, lie in the week of the stage's clock, Thursday 5 March. The rows
// also cover layout cases: two episodes on one day, a three-digit episode number, an empty episode
// name and a very long one. Partial differs from data only in its counts, 2 refreshing and 1
// failed.
json calendarShotAnswer(CalendarShotState state) {
  auto row = [](int64_t tmdbId, const char* title, int season, int episode, const char* day,
                const char* name) {
    return json{{"tmdb_id", tmdbId},       {"series_title", title},     {"poster_url", ""},
                {"season_number", season}, {"episode_number", episode}, {"episode_name", name},
                {"air_date", day}};
  };
  return {{"items", json::array({row(1399, "Harbour Lights", 3, 4, "2026-03-02", "Low Tide"),
                                 row(66732, "Second Summer", 1, 5, "2026-03-05", "The Fair"),
                                 row(1402, "Falling Stars", 12, 103, "2026-03-05", ""),
                                 row(1396, "Northern Line", 2, 7, "2026-03-07",
                                     "A Long Way Round Through the Valley of Small Towns")})},
          {"followed_series_count", 4},
          {"refreshing_count", state == CalendarShotState::partial ? 2 : 0},
          {"failed_count", state == CalendarShotState::partial ? 1 : 0}};
}

struct CalendarShotStage {
  // The parameter shares its name with the namespace; name lookup before :: skips variables, so
  // state::Ref still finds the namespace.
  explicit CalendarShotStage(CalendarShotState state) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{.id = "shot", .name = "Ana"};
        }));
    // The key is ignored, so each requested week gets the same rows. The throw is stored in the
    // returned task and reaches the provider as a failed load.
    overrides.push_back(seriesCalendarProvider.overrideWith(
        state::FutureProvider<SeriesCalendar>::family<SeriesCalendarKey>(
            [state](state::Ref&, SeriesCalendarKey) -> QCoro::Task<SeriesCalendar> {
              if (state == CalendarShotState::failed) throw std::runtime_error("offline");
              co_return SeriesCalendar::fromJson(calendarShotAnswer(state));
            },
            state::autoDispose())));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    services.container = container.get();
    services.clock = &clock;
    services.language = "en";
  }
  // Default member initialisers run before the constructor body, so the clock is already bound
  // when the container takes it. Services holds plain pointers to both, so the stage must outlive
  // any model built on it.
  FakeClock& clock = shotClock(DateTime::local(2026, 3, 5, 10, 0));
  std::unique_ptr<state::ProviderContainer> container;
  SeriesCalendarServices services;
};

void settleShot() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace

bool shootTrackingViews(const ShootFile& shoot) {
  const QString page =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/tracking/SeriesCalendarScreen.qml");
  const QString badges = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/BadgeRowShot.qml");
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    const QString prefix = tv ? QStringLiteral("tv-") : QString();
    struct Form {
      CalendarShotState state;
      const char* name;
      // Two steps from 5 March lead to the middle of the month, past the last row on 7 March,
      // which leaves that week empty.
      int weeks;  // pages forward from the current week
    };
    const std::vector<Form> forms =
        tv ? std::vector<Form>{{CalendarShotState::data, "week", 0}}
           : std::vector<Form>{{CalendarShotState::data, "week", 0},
                               {CalendarShotState::partial, "partial", 0},
                               {CalendarShotState::partial, "empty-week", 2},
                               {CalendarShotState::failed, "error", 0}};
    for (const Form& form : forms) {
      CalendarShotStage stage(form.state);
      stage.services.tv = tv;
      SeriesCalendarModel calendar(stage.services);
      calendar.start();
      // Lets the load started by start() arrive through the event loop before the week is moved
      // and the page drawn.
      settleShot();
      for (int i = 0; i < form.weeks; ++i) calendar.moveWeek(1);
      for (const auto& [width, height] : sizes) {
        const QString size = QString("%1x%2").arg(width).arg(height);
        ok &= shoot(page, {{"model", QVariant::fromValue(&calendar)}}, width, height,
                    prefix + "series-calendar-" + form.name + "-" + size, nullptr);
      }
      // Handles events still queued by the shots while the model and its stage are alive.
      settleShot();
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}}) {
    ok &= shoot(badges, {}, width, height,
                QString("new-episode-badges-%1x%2").arg(width).arg(height), nullptr);
  }
  return ok;
}

}  // namespace ombrix
