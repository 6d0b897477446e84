// The tracking entry against the stand-in (in a real scene, by mouse and
// keys), the episode-check switch over the preference store, and the
// new-episode badge's geometry.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/kit/new_episode_badge_layout.h"
#include "app/kit/snack_bar_host.h"
#include "app/qml_modules.h"
#include "app/tracking/series_episode_checks_toggle_model.h"
#include "app/tracking/series_tracking_action_model.h"
#include "core/preferences/token_storage.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "providers/series_freshness_cells.h"
#include "support/quick_scene.h"
#include "tracking_fixture.h"

namespace ombrix {
namespace {

using test::await;

const QUrl kTrackingAction =
    moduleQmlUrl(QStringLiteral("Ombrix.Tracking"), QStringLiteral("SeriesTrackingAction.qml"));

// Puts one tracking action model and its QML entry into a real scene. The model works on the
// fixture's container and reports through the messenger, so a test can follow a click from the
// tile to the backend row and to the message shown.
class SeriesTracking : public test::TrackingTest {
 protected:
  void TearDown() override {
    // The scene is given a raw pointer to the model, and the model works on the container, so they
    // go in this order, before the base class disposes of the container.
    scene.reset();
    action.reset();
    TrackingTest::TearDown();
  }
  // May be called again in one test: the old scene goes first because it points at the model being
  // replaced. The new model is started before its scene is built but has not necessarily loaded by
  // the return, so callers wait for shown() before they click.
  void host(QString type, qint64 tmdbId) {
    scene.reset();
    action = std::make_unique<SeriesTrackingActionModel>(
        SeriesTrackingServices{container.get(), &messenger}, std::move(type), tmdbId);
    action->start();
    scene = std::make_unique<test::QuickScene>(
        engine, kTrackingAction, 500, 120,
        QVariantMap{{"model", QVariant::fromValue(static_cast<QObject*>(action.get()))}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  }
  std::string ignoredPath() const {
    return "/profiles/" + profile + "/series-freshness/1396/ignored";
  }
  // Reads the row from the backend's own database, so a label that turned ahead of the answer
  // cannot pass for a saved change. No row counts as not ignored.
  bool ignoredOnBackend() const {
    const auto rows = backend->db().query(
        "SELECT ignored FROM series_freshness WHERE profile_id = ? AND tmdb_id = 1396", {profile});
    return !rows.empty() && rows.front()[0].integer != 0;
  }

  // Runs on the fixture's fake clock, so a test decides when a message times out. It belongs to
  // the fixture and not to the action, so it stays usable after the action is gone.
  SnackBarHost messenger{clock};
  std::unique_ptr<SeriesTrackingActionModel> action;
  std::unique_ptr<test::QuickScene> scene;
  QQmlEngine engine;
};

TEST_F(SeriesTracking, ShowsOnlyForCoveredSeries) {
  // A followed series (eligible), an unknown one (neither), items that are
  // no series or have no TMDB id.
  standin::followSeriesForTests(backend->db(), profile, 1396, "Breaking", std::nullopt);
  struct Case {
    const char* type;
    qint64 tmdbId;
    bool shown;
  };
  // Series 1396 comes back as a movie and as a live item, so in those rows only the type can be
  // what hides the entry.
  const Case cases[] = {{"series", 1396, true},
                        {"series", 77, false},
                        {"series", 0, false},
                        {"movie", 1396, false},
                        {"live", 1396, false}};
  for (const Case& c : cases) {
    SeriesTrackingActionModel model(SeriesTrackingServices{container.get(), &messenger}, c.type,
                                    c.tmdbId);
    model.start();
    // For the hidden rows the wait below is meant to run out after 500 ms, which is why its result
    // is dropped. The comparison after it decides, and by then a late answer has had time to show
    // the entry.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    (void)test::processEventsUntil([&] { return model.shown(); }, std::chrono::milliseconds(500));
    EXPECT_EQ(model.shown(), c.shown) << c.type << " " << c.tmdbId;
  }
  // Stopped but not covered: "Resume following".
  await(container->read(seriesFreshnessRepositoryProvider)->ignoreSeries(profile, 55));
  SeriesTrackingActionModel stopped(SeriesTrackingServices{container.get(), &messenger}, "series",
                                    55);
  stopped.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return stopped.shown(); }));
  EXPECT_EQ(stopped.label(), QStringLiteral("Resume following"));
}

// Takes one series through a slow stop that succeeds, its undo, and a slow stop that the backend
// refuses. In both stops the label turns before the answer arrives, and only the refusal turns it
// back.
TEST_F(SeriesTracking, StopsWithUndoAndPutsBackARefusedChange) {
  standin::followSeriesForTests(backend->db(), profile, 1396, "Breaking", std::nullopt);
  host("series", 1396);
  ASSERT_TRUE(test::processEventsUntil([&] { return action->shown(); }));
  QQuickItem* tile = scene->root();
  // The entry appears with the preference: clicks land once it is laid out.
  ASSERT_TRUE(test::processEventsUntil([&] { return tile->isVisible() && tile->height() > 0; }));
  scene->frame();
  EXPECT_EQ(action->label(), QStringLiteral("Stop following this series"));

  // A slow answer: the label turns at once and the ring shows meanwhile.
  backend->script("PUT", ignoredPath(),
                  standin::Fault{.delay = std::chrono::milliseconds(400), .times = 1});
  scene->click(tile);
  EXPECT_EQ(action->label(), QStringLiteral("Resume following"));
  EXPECT_TRUE(action->busy());
  QQuickItem* ring = scene->find("seriesTrackingBusy");
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_EQ(ring->width(), 20);
  // A second tap meanwhile finds no action.
  scene->click(tile);
  ASSERT_TRUE(test::processEventsUntil([&] { return !action->busy(); }));
  // Two clicks but one PUT: the tap made while busy was dropped, not queued for later.
  EXPECT_EQ(backend->count("PUT", ignoredPath()), 1u);
  EXPECT_TRUE(ignoredOnBackend());
  EXPECT_FALSE(ring->isVisible());
  EXPECT_EQ(action->label(), QStringLiteral("Resume following"));
  EXPECT_EQ(messenger.message(),
            QStringLiteral("This series will no longer appear in Continue Watching"));
  EXPECT_EQ(messenger.actionLabel(), QStringLiteral("Undo"));

  // Undo resumes following and says so for 2 s.
  messenger.pressAction();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return messenger.message() == QStringLiteral("You're following this series again"); }));
  EXPECT_FALSE(ignoredOnBackend());
  EXPECT_EQ(action->label(), QStringLiteral("Stop following this series"));
  // The fake clock has not moved since the message appeared, so 1999 ms leaves it one short of its
  // limit and the next millisecond reaches it.
  clock.advance(Millis(1999));
  EXPECT_TRUE(messenger.shown());
  clock.advance(Millis(1));
  EXPECT_FALSE(messenger.shown());

  // Refused by the backend, by keyboard this time.
  // Slow too, so that the turned label is seen before the refusal puts it back.
  backend->script(
      "PUT", ignoredPath(),
      standin::Fault{.status = 500, .delay = std::chrono::milliseconds(400), .times = 1});
  tile->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(action->label(), QStringLiteral("Resume following"));
  ASSERT_TRUE(test::processEventsUntil([&] { return !action->busy(); }));
  EXPECT_EQ(action->label(), QStringLiteral("Stop following this series"));
  EXPECT_EQ(messenger.message(), QStringLiteral("Couldn't update tracking for this series"));
  EXPECT_FALSE(ignoredOnBackend());
}

TEST_F(SeriesTracking, UndoAfterTheSheetClosedChangesNothing) {
  standin::followSeriesForTests(backend->db(), profile, 1396, "Breaking", std::nullopt);
  host("series", 1396);
  ASSERT_TRUE(test::processEventsUntil([&] { return action->shown(); }));
  action->toggle();
  ASSERT_TRUE(test::processEventsUntil([&] { return !action->busy(); }));
  // Closes the sheet while the message with its Undo is still up, so the press below comes when
  // the model that offered it no longer exists.
  scene.reset();
  action.reset();
  messenger.pressAction();
  // There is no event to wait for when nothing should happen, so a few rounds of the event loop
  // give an unwanted request the chance to go out before the count.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(backend->count("DELETE", ignoredPath()), 0u);
  EXPECT_TRUE(ignoredOnBackend());
}

TEST_F(SeriesTracking, EpisodeCheckSwitchSavesAndStartsOneRun) {
  int runs = 0;
  SeriesEpisodeChecksToggleModel toggle([&] { ++runs; }, &messenger);
  EXPECT_TRUE(toggle.busy());
  // The model is busy from its construction. If this call took effect, the checks after loading
  // would find the switch off or a stored key.
  toggle.setEnabled(false);  // inert until the stored value is read
  toggle.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return !toggle.busy(); }));
  EXPECT_TRUE(toggle.enabled());  // nothing stored: on
  // Reading the default must not write it: the key appears only once the user makes a choice.
  EXPECT_FALSE(prefs->contains(SeriesEpisodeCheckSettings::kKey));

  toggle.setEnabled(false);
  ASSERT_TRUE(test::processEventsUntil([&] { return !toggle.busy(); }));
  EXPECT_FALSE(toggle.enabled());
  // Asks the settings instead of the model, which shows that the choice reached the store.
  // Switching off starts no run; only the later switch back on takes the counter from 0 to 1.
  EXPECT_FALSE(await(SeriesEpisodeCheckSettings::isEnabled()));
  EXPECT_EQ(runs, 0);

  toggle.setEnabled(true);
  ASSERT_TRUE(test::processEventsUntil([&] { return !toggle.busy(); }));
  EXPECT_TRUE(toggle.enabled());
  EXPECT_TRUE(await(SeriesEpisodeCheckSettings::isEnabled()));
  EXPECT_EQ(runs, 1);
}

// The counts sit at the edges of the drawing rules: 0 and -1 hide the badge, 12 and 100 both get
// two back cards, and 100 is shortened to 99+ on the label while the accessible name keeps the
// full number.
TEST(NewEpisodeBadge, DrawsItsStackForTheCount) {
  struct Case {
    int count;
    bool shown;
    const char* label;
    int width;
    int height;
    int backCards;
    const char* name;
  };
  const Case cases[] = {{0, false, "", 0, 0, 0, ""},
                        {-1, false, "", 0, 0, 0, ""},
                        {1, true, "+1", 32, 23, 0, "1 new episode"},
                        {2, true, "+2", 35, 26, 1, "2 new episodes"},
                        {12, true, "+12", 46, 29, 2, "12 new episodes"},
                        {100, true, "99+", 46, 29, 2, "100 new episodes"}};
  // No fixture sets the language here, and the accessible names compared below are English text.
  AppLocalizations::instance().setLocale({"en", ""});
  QQmlEngine engine;
  for (const Case& c : cases) {
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Kit\nItem { NewEpisodeBadge { "
        "objectName: \"badge\"; count: " +
        QByteArray::number(c.count) + " } }";
    test::QuickScene scene(engine, qml, QUrl(QStringLiteral("qrc:/badge.qml")), 100, 60);
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    scene.frame();
    QQuickItem* badge = scene.find("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->isVisible(), c.shown) << c.count;
    // A hidden badge is checked for visibility only; the zero sizes and empty texts in its row are
    // not compared.
    if (!c.shown) continue;
    EXPECT_EQ(badge->width(), c.width) << c.count;
    EXPECT_EQ(badge->height(), c.height) << c.count;
    QQuickItem* front = scene.find("newEpisodeFrontCard");
    ASSERT_TRUE(front);
    // Each back card takes 3 px from the front card's width and moves it down by 3 px. For a count
    // of 12 the badge is 46 px wide with two back cards, so the front card is 46 - 6 = 40 px wide
    // and starts at y = 6.
    EXPECT_EQ(front->width(), c.width - 3 * c.backCards) << c.count;
    EXPECT_EQ(front->y(), 3 * c.backCards) << c.count;
    EXPECT_EQ(scene.find("newEpisodeLabel")->property("text").toString(),
              QString::fromLatin1(c.label));
    int backs = 0;
    // The back cards share one object name, so they are counted among the badge's direct children;
    // a lookup by name could not tell how many there are.
    for (QQuickItem* child : badge->childItems())
      backs += child->objectName() == QLatin1String("newEpisodeBackCard");
    EXPECT_EQ(backs, c.backCards) << c.count;
    auto* layout = badge->property("layout").value<NewEpisodeBadgeLayout*>();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->accessibleName(), QString::fromLatin1(c.name));
  }
}

}  // namespace
}  // namespace ombrix
