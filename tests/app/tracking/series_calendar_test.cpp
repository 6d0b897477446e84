// The release calendar: its request, its weeks and reloads in the model,
// and the real screen driven with keys and the mouse.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/qml_modules.h"
#include "app/tracking/series_calendar_model.h"
#include "providers/series_freshness_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"
#include "tracking_fixture.h"

namespace ombrix {
namespace {

using Kind = SeriesCalendarModel::Kind;

const QUrl kCalendarScreen =
    moduleQmlUrl(QStringLiteral("Ombrix.Tracking"), QStringLiteral("SeriesCalendarScreen.qml"));

class SeriesCalendarScreenTest : public test::TrackingTest {
 protected:
  void SetUp() override {
    TrackingTest::SetUp();
    standin::followSeriesForTests(backend->db(), profile, 1396, "Breaking", std::nullopt);
    standin::followSeriesForTests(backend->db(), profile, 2000, "Alpha", std::nullopt);
    standin::announceSeriesEpisodeForTests(
        backend->db(), {1396, 12, 103, "2026-03-05", std::string("The Long Night"), std::nullopt});
    standin::announceSeriesEpisodeForTests(
        backend->db(), {1396, 1, 5, "2026-03-06T21:00:00Z", std::string(""), std::string("")});
    // Enough cards on the week's Sunday that its header can stand at 8 %.
    for (int e = 1; e <= 8; ++e) {
      standin::announceSeriesEpisodeForTests(
          backend->db(), {2000, 2, e, "2026-03-08", std::nullopt, std::nullopt});
    }
  }
  void TearDown() override {
    scene.reset();
    model.reset();
    TrackingTest::TearDown();
  }

  std::unique_ptr<SeriesCalendarModel> makeModel(bool tv = false) {
    SeriesCalendarServices services;
    services.container = container.get();
    services.clock = &clock;
    services.open = [this](const std::string& route) { opened.push_back(route); };
    services.tv = tv;
    auto made = std::make_unique<SeriesCalendarModel>(services);
    made->start();
    return made;
  }
  void openModel() {
    model = makeModel();
    ASSERT_TRUE(test::processEventsUntil([&] { return model->kind() == Kind::content; }));
  }
  QVariantMap day(int i) const { return model->days().at(i).toMap(); }

  std::unique_ptr<SeriesCalendarModel> model;
  std::unique_ptr<test::QuickScene> scene;
  QQmlEngine engine;
  std::vector<std::string> opened;
};

TEST_F(SeriesCalendarScreenTest, AsksForTheWindowPastTheCacheEachTimeItOpens) {
  openModel();
  ASSERT_EQ(calendarRequests(), 1u);
  const auto calls = backend->calls();
  const auto asked = std::find_if(calls.begin(), calls.end(), [](const standin::RecordedCall& c) {
    return c.path.ends_with("/series-calendar");
  });
  ASSERT_NE(asked, calls.end());
  EXPECT_EQ(asked->path, "/profiles/" + profile + "/series-calendar");
  // In this order on the wire (the stand-in's record sorts them).
  EXPECT_EQ(answers->count("/series-calendar?from=2026-02-26&to=2026-04-16&language=en"), 1u);
  EXPECT_EQ(model->key(), (SeriesCalendarKey{"2026-02-26", "en", profile, "2026-04-16"}));

  // The cell goes with the screen; reopening asks again.
  const SeriesCalendarKey key = model->key();
  model.reset();
  EXPECT_TRUE(
      test::processEventsUntil([&] { return !container->exists(seriesCalendarProvider(key)); }));
  openModel();
  EXPECT_EQ(calendarRequests(), 2u);

  // Another language is another request.
  auto french = container->listen(seriesCalendarProvider({key.from, "fr", profile, key.to}),
                                  [](const state::AsyncValue<ombrix::SeriesCalendar>&) {});
  ASSERT_TRUE(test::processEventsUntil([&] { return calendarRequests() == 3u; }));
}

TEST_F(SeriesCalendarScreenTest, ShowsTheCurrentWeekWithTodaySelected) {
  openModel();
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Mar 2"));
  EXPECT_EQ(model->selectedDayIndex(), 3);
  EXPECT_TRUE(day(3).value("today").toBool());
  EXPECT_EQ(day(3).value("header").toString(), QStringLiteral("Thursday, March 5"));
  EXPECT_EQ(day(3).value("weekday").toString(), QStringLiteral("THU"));
  const QVariantList thursday = day(3).value("episodes").toList();
  ASSERT_EQ(thursday.size(), 1);
  EXPECT_EQ(thursday[0].toMap().value("tag").toString(), QStringLiteral("S12 · E103"));
  EXPECT_EQ(thursday[0].toMap().value("key").toString(), QStringLiteral("1396:12:103"));
  // A UTC evening keeps its UTC day; an empty name shows the fallback.
  const QVariantList friday = day(4).value("episodes").toList();
  ASSERT_EQ(friday.size(), 1);
  EXPECT_EQ(friday[0].toMap().value("tag").toString(), QStringLiteral("S01 · E05"));
  EXPECT_EQ(friday[0].toMap().value("name").toString(), QStringLiteral("Episode"));
  EXPECT_FALSE(day(2).value("hasEpisodes").toBool());
  EXPECT_EQ(model->weekEpisodeCount(), 10);
  EXPECT_EQ(model->status(), SeriesCalendarModel::Status::none);
  EXPECT_FALSE(model->reloadPending());

  model->openEpisode(1396);
  EXPECT_EQ(opened, (std::vector<std::string>{"/detail/series/1396"}));
}

// The day cells count in the digits of the week's title above them, in
// every language; the episode tag keeps its fixed Latin form.
TEST_F(SeriesCalendarScreenTest, DayNumbersFollowTheWeekTitlesDigits) {
  struct Case {
    AppLocale locale;
    QString monday, thursday;
  };
  const std::vector<Case> cases{{{"en", ""}, QStringLiteral("2"), QStringLiteral("5")},
                                {{"de", ""}, QStringLiteral("2"), QStringLiteral("5")},
                                {{"ar", ""}, QStringLiteral("٢"), QStringLiteral("٥")}};
  struct BackToEnglish {
    ~BackToEnglish() { AppLocalizations::instance().setLocale({"en", ""}); }
  } backToEnglish;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name());
    AppLocalizations::instance().setLocale(c.locale);
    openModel();
    EXPECT_EQ(day(0).value("dayOfMonth").toString(), c.monday);
    EXPECT_EQ(day(3).value("dayOfMonth").toString(), c.thursday);
    EXPECT_TRUE(model->weekTitle().contains(c.monday)) << model->weekTitle().toStdString();
    const QVariantList thursday = day(3).value("episodes").toList();
    ASSERT_EQ(thursday.size(), 1);
    EXPECT_EQ(thursday[0].toMap().value("tag").toString(), QStringLiteral("S12 · E103"));
    model.reset();
  }
}

TEST_F(SeriesCalendarScreenTest, StatusLineEmptyWeekAndReloadWhileRefreshing) {
  standin::setSeriesCalendarStatusForTests(backend->db(), profile, 2, 1);
  openModel();
  EXPECT_EQ(model->status(), SeriesCalendarModel::Status::partial);
  EXPECT_EQ(model->statusText(), QStringLiteral("Some series could not be updated"));
  model->moveWeek(1);
  EXPECT_EQ(model->weekEpisodeCount(), 0);
  EXPECT_EQ(model->emptyTitle(), QStringLiteral("No episodes announced this week"));
  EXPECT_EQ(model->emptySubtitle(), QStringLiteral("Updating release dates"));

  // The wait restarts with each rebuild (the page change above).
  ASSERT_TRUE(model->reloadPending());
  clock.advance(Millis(4999));
  QCoreApplication::processEvents();
  EXPECT_EQ(calendarRequests(), 1u);
  // Only failures left for the next answer: 905 s. (Set before the request
  // goes, so that the stand-in cannot answer it with the earlier status.)
  standin::setSeriesCalendarStatusForTests(backend->db(), profile, 0, 1);
  clock.advance(Millis(1));
  ASSERT_TRUE(test::processEventsUntil([&] { return calendarRequests() == 2u; }));
  // The shown data stays until the answer.
  EXPECT_EQ(model->kind(), Kind::content);
  EXPECT_EQ(model->status(), SeriesCalendarModel::Status::partial);
  ASSERT_TRUE(test::processEventsUntil([&] {
    return model->status() == SeriesCalendarModel::Status::partial && model->reloadPending();
  }));
  clock.advance(Millis(904999));
  QCoreApplication::processEvents();
  EXPECT_EQ(calendarRequests(), 2u);
  clock.advance(Millis(1));
  ASSERT_TRUE(test::processEventsUntil([&] { return calendarRequests() == 3u; }));

  // Nothing left to refresh: no timer.
  standin::setSeriesCalendarStatusForTests(backend->db(), profile, 0, 0);
  model->retry();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->status() == SeriesCalendarModel::Status::none; }));
  EXPECT_FALSE(model->reloadPending());
}

TEST_F(SeriesCalendarScreenTest, AFailedLoadShowsTheErrorUntilARetryAnswers) {
  backend->script("GET", "/profiles/" + profile + "/series-calendar",
                  standin::Fault{.status = 500, .times = 1});
  model = makeModel();
  ASSERT_TRUE(test::processEventsUntil([&] { return model->kind() == Kind::failed; }));
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Mar 2"));
  model->retry();
  ASSERT_TRUE(test::processEventsUntil([&] { return model->kind() == Kind::content; }));
  EXPECT_EQ(model->weekEpisodeCount(), 10);

  EXPECT_EQ(SeriesCalendarModel::episodeTag(1, 5), QStringLiteral("S01 · E05"));
  EXPECT_EQ(SeriesCalendarModel::episodeTag(12, 103), QStringLiteral("S12 · E103"));
}

TEST_F(SeriesCalendarScreenTest, PagesWithArrowsKeysAndDragsInTheScene) {
  model = makeModel();
  scene = std::make_unique<test::QuickScene>(
      engine, kCalendarScreen, 1280, 800,
      QVariantMap{{"model", QVariant::fromValue(static_cast<QObject*>(model.get()))}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  ASSERT_TRUE(test::processEventsUntil([&] { return model->kind() == Kind::content; }));
  scene->frame();
  scene->settle();

  // A tap on a day of the current week selects it.
  scene->click(scene->find("calendarDay4"));
  EXPECT_EQ(model->selectedDayIndex(), 4);

  QQuickItem* previous = scene->find("calendarPreviousWeek");
  QQuickItem* next = scene->find("calendarNextWeek");
  ASSERT_TRUE(previous && next);

  // The first page: the week of Monday 23 February, 23 to 25 dimmed.
  scene->click(previous);
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Feb 23"));
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_FALSE(previous->activeFocusOnTab());
  for (int i = 0; i < 7; ++i) {
    QQuickItem* cell = scene->find("calendarDay" + QString::number(i));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->isEnabled(), i >= 3) << i;
    EXPECT_EQ(cell->opacity() < 1, i < 3) << i;
  }
  EXPECT_EQ(model->selectedDayIndex(), 3);
  // Clicking a dimmed day does nothing.
  scene->click(scene->find("calendarDay0"));
  EXPECT_EQ(model->selectedDayIndex(), 3);

  // Keys: Enter on the next arrow pages on, seven times to the last page.
  int pages = 1;
  next->forceActiveFocus();
  while (next->isEnabled()) {
    scene->tap(Qt::Key_Return);
    ++pages;
    ASSERT_LE(pages, 8);
  }
  EXPECT_EQ(pages, 8);
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Apr 13"));
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(scene->find("calendarDay" + QString::number(i))->isEnabled(), i <= 3) << i;
  EXPECT_TRUE(previous->isEnabled());

  // Drags: 47 px does nothing, 48 px to the right shows the previous week.
  QQuickItem* area = scene->find("calendarArea");
  const QPointF middle = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
  scene->drag(middle, middle + QPointF(47, 0));
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Apr 13"));
  scene->drag(middle, middle + QPointF(48, 0));
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Apr 6"));
  scene->drag(middle, middle - QPointF(60, 0));
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Apr 13"));

  // Back to the current week; a tap on Sunday scrolls its header to 8 %.
  for (int i = 0; i < 6; ++i) model->moveWeek(-1);
  EXPECT_EQ(model->weekTitle(), QStringLiteral("Week of Mar 2"));
  scene->frame();
  auto* list = qobject_cast<QQuickItem*>(scene->find("calendarDays"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->property("contentY").toReal(), 0);
  scene->click(scene->find("calendarDay6"));
  EXPECT_EQ(model->selectedDayIndex(), 6);
  QObject* scroll = list->findChild<QObject*>("calendarDayScroll");
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->property("duration").toInt(), 240);
  EXPECT_TRUE(scroll->property("running").toBool());
  QQuickItem* sunday = scene->find("calendarSection6");
  ASSERT_TRUE(sunday);
  const qreal target = sunday->y() - list->height() * 0.08;
  ASSERT_GT(target, 0);
  ASSERT_TRUE(test::processEventsUntil([&] { return !scroll->property("running").toBool(); }));
  EXPECT_NEAR(list->property("contentY").toReal(), target, 1.0);

  // A card opens its series.
  scene->frame();
  QQuickItem* card = scene->find("calendarEpisode_2000:2:1");
  ASSERT_TRUE(card);
  scene->click(card);
  EXPECT_EQ(opened, (std::vector<std::string>{"/detail/series/2000"}));
}

// The screen in a window that moves the focus by arrows, as the application's.
const char* kTvCalendarScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Tracking
Item {
    id: root
    required property SeriesCalendarModel calendar
    DirectionalFocusTraversal {}
    SeriesCalendarScreen {
        anchors.fill: parent
        model: root.calendar
        focus: true
    }
}
)";

// The TV form: the first focus lands on the selected day's strip cell,
// choosing a day with episodes moves the focus to its first card, and the
// cards stand in two columns.
TEST_F(SeriesCalendarScreenTest, OnTvTheFocusStartsOnTodayAndAChosenDayLeadsToItsFirstCard) {
  test::TvModeOverride tvMode(true);
  model = makeModel(true);
  scene = std::make_unique<test::QuickScene>(
      engine, QByteArray(kTvCalendarScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/tracking/TvCalendar.qml")),
      1920, 1080, QVariantMap{{"calendar", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  ASSERT_TRUE(test::processEventsUntil([&] { return model->kind() == Kind::content; }));
  ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "calendarDay3"; }))
      << scene->focusedName().toStdString();

  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  ASSERT_EQ(scene->focusedName(), "calendarDay6");
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(model->selectedDayIndex(), 6);
  ASSERT_TRUE(test::processEventsUntil([&] {
    return scene->focusedName() == "calendarEpisode_2000:2:1";
  })) << scene->focusedName().toStdString();
  QQuickItem* first = scene->find("calendarEpisode_2000:2:1");
  QQuickItem* second = scene->find("calendarEpisode_2000:2:2");
  ASSERT_TRUE(first && second);
  EXPECT_DOUBLE_EQ(first->y(), second->y()) << "two columns";
  EXPECT_NEAR(second->x() - first->x(), first->width() + 12, 0.5);

  // A day without episodes keeps the focus on the strip.
  scene->find("calendarDay5")->forceActiveFocus();
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(model->selectedDayIndex(), 5);
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "calendarDay5");
}

}  // namespace
}  // namespace ombrix
