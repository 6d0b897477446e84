// The refresh schedule screen's model on the stand-in backend, and the
// schedule rules behind its rows and the cards' summary.
#include "sources_page_fixture.h"

#include "app/sources/source_refresh_schedule_model.h"
#include "app/sources/source_refresh_schedule_rules.h"
#include "core/sync/catalog_background_sync_settings.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix::test {
namespace {

// Holds one schedule model at a time on the container of the base fixture. openSchedule() has to
// run before rowValues() or changeTo(), which both read `schedule`.
class RefreshScheduleTest : public SourcesPageFixture {
 protected:
  // Replaces the model of an earlier call, so a reference returned before is no longer valid. The
  // wait uses EXPECT because ASSERT cannot be used in a function that returns a value.
  SourceRefreshScheduleModel& openSchedule(const std::string& id) {
    SourceRefreshScheduleServices services;
    services.container = container.get();
    services.showToast = [this](const QString& text) { toasts.push_back(text); };
    schedule = std::make_unique<SourceRefreshScheduleModel>(services, QString::fromStdString(id));
    schedule->start();
    EXPECT_TRUE(processEventsUntil(
        [&] { return schedule->view() != SourceRefreshScheduleModel::View::Loading; }));
    return *schedule;
  }
  QStringList rowValues() const {
    QStringList out;
    for (const QVariant& r : schedule->rows()) out.push_back(r.toMap().value("value").toString());
    return out;
  }
  // Picks `days` in the frequency dialog of `kind` (a custom text when
  // `custom` is given).
  void changeTo(RefreshKind kind, int days, const QString& custom = {}) {
    // The task stays pending until the dialog is answered, so it is held here and awaited only
    // after the choice; awaiting it at once would wait for an answer that never comes.
    auto change = schedule->changeKind(kind);
    ASSERT_FALSE(schedule->choiceRows().isEmpty());
    schedule->pickFrequency(days);
    // This choice leads to a second step for free text, which opens a little later and has to be
    // waited for before the text is saved.
    if (days == kOtherRefreshFrequency) {
      ASSERT_TRUE(processEventsUntil([&] { return schedule->customOpen(); }));
      schedule->saveCustom(custom);
    }
    await(std::move(change));
  }
  std::unique_ptr<SourceRefreshScheduleModel> schedule;
};

TEST_F(RefreshScheduleTest, SwitchingAnXtreamSourceOnSendsTheDefaultIntervals) {
  addXtream("a1", "Living room", "http://127.0.0.1:9");
  SourceRefreshScheduleModel& model = openSchedule("a1");
  EXPECT_FALSE(model.scheduleOn());
  EXPECT_TRUE(model.rows().isEmpty());
  await(model.switchSchedule(true));
  const nlohmann::json body = lastBody("PUT", "/auto-sync");
  EXPECT_EQ(body["enabled"], true);
  // The general interval goes out next to the three of each kind, and the rows below show only the
  // latter, in the order live, movies, series.
  EXPECT_EQ(body["auto_sync_every_days"], 7);
  EXPECT_EQ(body["auto_sync_live_every_days"], 14);
  EXPECT_EQ(body["auto_sync_movie_every_days"], 3);
  EXPECT_EQ(body["auto_sync_series_every_days"], 7);
  EXPECT_EQ(body["auto_sync_live_on_startup"], false);
  EXPECT_TRUE(model.scheduleOn());
  EXPECT_EQ(rowValues(), (QStringList{"Every 14 days", "Every 3 days", "Every 7 days"}));

  // A frequency chosen in the dialog, then "At every app start".
  changeTo(RefreshKind::movie, 1);
  EXPECT_EQ(lastBody("PUT", "/auto-sync")["auto_sync_movie_every_days"], 1);
  // Zero days means "At every app start" rather than an interval.
  changeTo(RefreshKind::series, 0);
  EXPECT_EQ(rowValues(), (QStringList{"Every 14 days", "Every day", "At every app start"}));
  EXPECT_EQ(sourceRefreshScheduleSummary(AppLocalizations::instance(), *model.workingCopy()),
            "Live: Every 14 days, Movies: Every day, Series: At every app start");
  // The value already in force sends nothing.
  server->clearCalls();
  // Live is already at 14 days. The recorded calls were cleared just before, so that the earlier
  // PUTs to the same path do not count.
  changeTo(RefreshKind::live, 14);
  EXPECT_EQ(server->count("PUT", profilePath("/sources/a1/auto-sync")), 0u);
}

TEST_F(RefreshScheduleTest, PlaylistsAndSwitchingOffSendTheirOwnShape) {
  addPlaylist("p1", "Playlist", "http://127.0.0.1:9/list.m3u");
  SourceRefreshScheduleModel& model = openSchedule("p1");
  await(model.switchSchedule(true));
  nlohmann::json body = lastBody("PUT", "/auto-sync");
  EXPECT_EQ(body["enabled"], true);
  EXPECT_EQ(body["auto_sync_every_days"], 7);
  // A playlist has one catalogue and so one row and one interval. The intervals by kind are left
  // out, although the startup flags are still sent.
  EXPECT_FALSE(body.contains("auto_sync_live_every_days"));
  EXPECT_EQ(body["auto_sync_movie_on_startup"], false);
  EXPECT_EQ(body["auto_sync_series_on_startup"], false);
  EXPECT_EQ(rowValues(), QStringList{"Every 7 days"});

  // Background sync on, then the schedule off: no interval, flags false,
  // and background sync goes off with it.
  await(model.storeBackgroundSync(true));
  EXPECT_TRUE(model.backgroundSync());
  await(model.switchSchedule(false));
  body = lastBody("PUT", "/auto-sync");
  EXPECT_EQ(body["enabled"], false);
  EXPECT_FALSE(body.contains("auto_sync_every_days"));
  EXPECT_EQ(body["auto_sync_live_on_startup"], false);
  EXPECT_FALSE(model.scheduleOn());
  // Background sync may go off only after the switch has been awaited, hence the wait. The stored
  // setting is read as well, to show that more than the model's own flag changed.
  ASSERT_TRUE(processEventsUntil([&] { return !model.backgroundSync(); }));
  EXPECT_FALSE(await(CatalogBackgroundSyncSettings::isEnabled("p1", kSourcesPageProfile)));
}

TEST_F(RefreshScheduleTest, ARefusedSaveRestoresTheRowsAndSaysSo) {
  standin::insertSource(server->db(), userId,
                        {{"id", "a1"},
                         {"name", "Five"},
                         {"source_type", "xtream"},
                         {"xtream_host", "http://127.0.0.1:9"},
                         {"auto_sync_every_days", 5}});
  SourceRefreshScheduleModel& model = openSchedule("a1");
  // Only the general interval is stored, and all three kinds fall back to its 5 days.
  EXPECT_EQ(rowValues(), (QStringList{"Every 5 days", "Every 5 days", "Every 5 days"}));
  // Refuses a single save; the model handles the failure itself, so the await inside changeTo()
  // does not throw.
  server->script("PUT", profilePath("/sources/a1/auto-sync"), {.status = 500, .times = 1});
  changeTo(RefreshKind::live, 30);
  EXPECT_EQ(rowValues(), (QStringList{"Every 5 days", "Every 5 days", "Every 5 days"}));
  EXPECT_EQ(toasts, std::vector<QString>{
                        "Couldn’t save the refresh frequency. The previous value was restored."});
  EXPECT_FALSE(model.busy());
}

TEST_F(RefreshScheduleTest, CustomFrequenciesOutsideOneTo365AreRefused) {
  addXtream("a1", "Living room", "http://127.0.0.1:9");
  SourceRefreshScheduleModel& model = openSchedule("a1");
  await(model.switchSchedule(true));
  // Puts series on "At every app start", which has no day count of its own, so the prefill below
  // has to fall back to 1.
  changeTo(RefreshKind::series, 0);
  auto change = model.changeKind(RefreshKind::series);
  model.pickFrequency(int(kOtherRefreshFrequency));
  ASSERT_TRUE(processEventsUntil([&] { return model.customOpen(); }));
  EXPECT_EQ(model.customPrefill(), "1");  // from "At every app start"
  for (const QString& text : {QString("0"), QString("366"), QString("")}) {
    // A refused text leaves the dialog open and the task pending, which is why the loop can go on
    // with the same `change` and 365, the upper limit, can still complete it.
    model.saveCustom(text);
    EXPECT_TRUE(model.customOpen()) << text.toStdString();
    EXPECT_EQ(model.customError(), "Enter a number from 1 to 365.");
  }
  model.saveCustom("365");
  await(std::move(change));
  EXPECT_EQ(lastBody("PUT", "/auto-sync")["auto_sync_series_every_days"], 365);
  EXPECT_EQ(lastBody("PUT", "/auto-sync")["auto_sync_series_on_startup"], false);
}

TEST_F(RefreshScheduleTest, AnUnknownSourceCannotBeEdited) {
  // No source has this id, and the model has to end in Error instead of staying in Loading.
  SourceRefreshScheduleModel& model = openSchedule("missing");
  EXPECT_EQ(model.view(), SourceRefreshScheduleModel::View::Error);
}

TEST(RefreshScheduleRules, SummariesAndDaysFollowTheFlags) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const auto make = [](bool xtream) {
    Source s;
    s.id = "s";
    s.userId = "u";
    s.createdAt = DateTime::utc(2026, 1, 1);
    s.sourceType = xtream ? SourceKind::xtream : SourceKind::m3u;
    return s;
  };
  Source none = make(true);
  EXPECT_EQ(sourceRefreshScheduleSummary(l10n, none), "Auto-sync disabled");
  Source five = make(true);
  // With the general interval alone the summary takes its short form, "5d" for each kind;
  // intervals set by kind give the long form further down.
  five.autoSyncEveryDays = 5;
  EXPECT_EQ(sourceRefreshScheduleSummary(l10n, five), "Live 5d, Movies 5d, Series 5d");
  Source playlist = make(false);
  playlist.autoSyncEveryDays = 3;
  // For a playlist the live flag speaks for the whole catalogue: it wins over the 3 days, so
  // refreshDaysFor() gives 0.
  playlist.autoSyncLiveOnStartup = true;
  EXPECT_EQ(refreshDaysFor(playlist, RefreshKind::catalogue), 0);
  EXPECT_EQ(sourceRefreshScheduleSummary(l10n, playlist), "At every app start");
  Source films = make(true);
  films.autoSyncEveryDays = 7;
  films.autoSyncLiveEveryDays = 14;
  films.autoSyncMovieEveryDays = 3;
  films.autoSyncSeriesEveryDays = 7;
  // The flag outranks the interval of the same kind, so the 3 days for movies do not show.
  films.autoSyncMovieOnStartup = true;
  EXPECT_EQ(sourceRefreshScheduleSummary(l10n, films),
            "Live: Every 14 days, Movies: At every app start, Series: Every 7 days");
  EXPECT_EQ(refreshFrequencyLabel(l10n, 1), "Every day");
  // "At every app start" keeps the interval in place; every change writes
  // the general interval.
  const Source started = withChangedRefreshKind(make(true), RefreshKind::movie, 0);
  EXPECT_TRUE(started.autoSyncMovieOnStartup);
  // The source had no interval at all, and the change fills the general one with the default of 7.
  EXPECT_EQ(started.autoSyncEveryDays, 7);
  EXPECT_EQ(parseCustomRefreshDays("1"), 1);
  // The whole text has to be a number; leading digits are not enough.
  EXPECT_EQ(parseCustomRefreshDays("12a"), std::nullopt);
}

}  // namespace
}  // namespace ombrix::test
