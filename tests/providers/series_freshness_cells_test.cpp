// Series freshness in a state container: the background entry and a whole
// pass over the stand-in backend, the stand-in panel (as an Xtream source
// and as a playlist), the real catalogue sync and the lease rows.
#include "providers/series_freshness_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/notifications/series_episode_notification_service.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "data/local/app_database.h"
#include "providers/local_database_cells.h"
#include "providers/series_freshness_background_cells.h"
#include "support/two_panel_sources.h"

namespace ombrix::test {
namespace {

TEST(SeriesFreshnessBackground, UnknownTasksAndSignedOutRunsTouchNothing) {
  TokenStorage::resetForTesting();
  StartupCache::resetForTesting();
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  int initialised = 0;
  int containers = 0;
  std::vector<std::string> lines;
  SeriesFreshnessBackgroundEnvironment environment;
  environment.initializeProcess = [&] { ++initialised; };
  environment.onContainerCreated = [&] { ++containers; };
  environment.print = [&](const std::string& line) { lines.push_back(line); };

  EXPECT_TRUE(await(seriesFreshnessBackgroundDispatcher("com.example.other", environment)));
  EXPECT_EQ(initialised, 0);
  // No stored tokens: true, and no container was built.
  EXPECT_TRUE(await(seriesFreshnessBackgroundDispatcher(kSeriesFreshnessTaskName, environment)));
  EXPECT_EQ(initialised, 1);
  EXPECT_EQ(containers, 0);
  EXPECT_TRUE(lines.empty());
  // Switched off: true as well.
  await(SeriesEpisodeCheckSettings::setEnabled(false));
  EXPECT_TRUE(await(runSeriesFreshnessBackgroundRefresh(environment)));
  EXPECT_EQ(containers, 0);
  registerSeriesFreshnessBackgroundTask();  // nothing is scheduled on this desktop

  // The desktop shows no new-episode notification and never reports a tap.
  int taps = 0;
  auto subscription = SeriesEpisodeNotificationService::instance().taps().listen(
      {[&](const SeriesEpisodeNotificationPayload&) { ++taps; }, {}, {}});
  EXPECT_TRUE(await(SeriesEpisodeNotificationService::instance().notifyNewEpisodes("p", {}, {})));
  EXPECT_FALSE(SeriesEpisodeNotificationService::instance().takePendingSeriesTap());
  EXPECT_EQ(taps, 0);
  TokenStorage::resetForTesting();
}

// One profile with the panel as an Xtream source and its export as a
// playlist, both synced; the followed series is the panel's first.
class SeriesFreshnessPass : public TwoPanelTest {
 protected:
  void SetUp() override {
    TwoPanelTest::SetUp();
    startTwoPanels("fresh@example.com", tinyPanel());
    playlistSource = standin::insertSource(
        backend->db(), owner,
        {{"name", "Playlist"},
         {"source_type", "m3u"},
         // Another host name than the panel's: the two hosts hold leases of their own.
         {"url", "http://localhost:" + std::to_string(first->port()) +
                     "/get.php?username=demo&password=demo&type=m3u_plus"}});
    syncBothPanels();
    if (HasFatalFailure()) return;
    syncPlaylist();
    if (HasFatalFailure()) return;
    seriesName = first->catalogue().series(0).name;
    // The catalogue knows the series by its TMDB id on both sources.
    auto db = container->read(appDatabaseProvider);
    await(db->execute(
        "UPDATE local_channels SET tmdb_id = ? WHERE type = 'series' AND raw_name LIKE ? AND "
        "source_id IN (?, ?)",
        {db::SqlValue(int64_t{1399}), db::SqlValue(seriesName + "%"), db::SqlValue(firstSource),
         db::SqlValue(playlistSource)}));
    standin::followSeriesForTests(backend->db(), profileId, 1399, seriesName, std::nullopt);
  }

  void syncPlaylist() {
    std::shared_ptr<SourceActions> actions = await(container->read(sourceActionsProvider.future()));
    Source source;
    source.id = playlistSource;
    source.sourceType = SourceKind::m3u;
    std::optional<SyncProgress> last;
    state::StreamSubscription following =
        actions->syncWithProgress(playlistSource, source).listen({[&](const SyncProgress& p) {
          if (p.isTerminal()) last = p;
        }});
    ASSERT_TRUE(processEventsUntil([&] { return last.has_value(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(last->result) << last->message.value_or("");
  }

  std::string playlistSource;
  std::string seriesName;
};

TEST_F(SeriesFreshnessPass, ReportsEachOriginAndThrottlesTheNextPass) {
  const std::string reconcile = "/profiles/" + profileId + "/series-freshness/reconcile";
  backend->clearCalls();
  const DateTime next = await(refreshSeriesFreshnessIn(*container));
  EXPECT_EQ(backend->count("POST", reconcile), 2u);
  const std::set<std::string> keys = {"1:1", "1:2", "1:3", "2:1", "2:2", "2:3"};
  EXPECT_EQ(standin::observedEpisodeKeys(backend->db(), profileId, 1399, "xtream", firstSource),
            keys);
  EXPECT_EQ(standin::observedEpisodeKeys(backend->db(), profileId, 1399, "m3u", playlistSource),
            keys);
  EXPECT_LE(next, DateTime::systemNow().add(std::chrono::hours(6)));
  // Nothing left to retry; the hosts rest.
  EXPECT_EQ(
      TokenStorage::sharedPrefs().get(SeriesFreshnessLocalState::pendingRetriesKey(profileId)),
      std::optional<std::string>("[]"));

  // Due again at once, but within 30 minutes of the last attempt: nothing observed.
  standin::followSeriesForTests(backend->db(), profileId, 1399, seriesName, std::nullopt);
  const size_t infoCalls = first->requestCount("get_series_info");
  backend->clearCalls();
  await(refreshSeriesFreshnessIn(*container));
  EXPECT_EQ(backend->count("POST", reconcile), 0u);
  EXPECT_EQ(first->requestCount("get_series_info"), infoCalls);
}

}  // namespace
}  // namespace ombrix::test
