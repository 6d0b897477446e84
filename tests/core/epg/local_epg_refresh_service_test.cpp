/*
 * Runs the guide refresh from end to end against a local panel server, a real database and a fake
 * clock. A refresh finds an address, downloads the guide, publishes the programmes on air as a
 * preview and then imports the whole guide. The fixture's callbacks supply credentials and
 * addresses and count previews, revisions and console lines, so a test can see how far a run got.
 * Revoking refreshes at chosen moments shows what a stopped run leaves behind. Other tests cover
 * retry limits, shared downloads, replacing a guide and purging old rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "core/epg/local_epg_refresh_service.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_epg_scratch_stage.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "data/local/stores/m3u_epg_discovery.h"
#include "epg_archive_fixture.h"
#include "fixtures/test_http_server.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using test::await;

// The stand-in panel's guide follows the test clock.
const DateTime kOnAir = DateTime::utc(2023, 11, 14, 12, 30).toLocal();

// Every case runs twice: imported directly into the main database, and staged
// in the guide scratch database then published (the application's way).
class GuideRefresh : public ::testing::TestWithParam<bool> {
 protected:
  GuideRefresh() : panel(panelOptions()), clock(kOnAir) {
    AppDatabaseOptions o;
    o.documentsDirectory = dir / "data";
    db = std::make_unique<AppDatabase>(o);
    repo = std::make_unique<LocalEpgRepository>(*db);
    appMeta = std::make_unique<AppMetaTableStorage>(*db);
    // The trailing slash and the "&" and "/" in the password are deliberate: the address has to
    // come out without a double slash and with the password encoded.
    credentials = XtreamCredentials{panel.baseUrl() + "/", "demo", "p&ss/word", ""};
    service = make();
  }
  ~GuideRefresh() override {
    // The console lines are printed only for a failed test, where they show how far the refresh
    // got.
    if (HasFailure()) {
      for (const auto& line : lines) std::cerr << "  console: " << line << "\n";
    }
    // The service works on the database and repository, so it goes first and the database is
    // closed after it.
    service.reset();
    await(db->close());
  }

  tools::XtreamPanelOptions panelOptions() {
    tools::XtreamPanelOptions o;
    o.password = "p&ss/word";
    o.liveCount = 10;
    o.clock = &clock;
    return o;
  }
  // The programmes of the panel's guide at the clock's time.
  int64_t guideSize() const { return int64_t(panel.guideProgrammeCount()); }

  // A test can build a second service with a smaller download limit. The database and the
  // preferences stay the same, so the stored guide and the refresh marks carry over.
  std::unique_ptr<LocalEpgRefreshService> make(
      uint64_t maxDownload = LocalEpgRefreshService::kMaxDownloadBytes) {
    LocalEpgRefreshService::Dependencies deps{*db, *repo, http, prefs};
    deps.credentials = [this](std::string,
                              std::string) -> QCoro::Task<std::optional<XtreamCredentials>> {
      auto copy = credentials;  // a copy: GCC 12 moves from co_return of a member
      co_return copy;
    };
    deps.epgUrlFor = [this](std::string source) -> QCoro::Task<std::optional<std::string>> {
      // An exception here stands for a lookup that failed, which is not the same as a source
      // without an address: the first ends as failed, the second as skipped.
      if (source == "gone") throw StateError("source not found");
      auto copy = customUrl;
      co_return copy;
    };
    deps.onEpgPreview = [this](std::string source,
                               std::vector<LocalEpgProgramsRowPatch> rows) -> QCoro::Task<void> {
      // The count is overwritten on each preview, so it tells the size of the last one and not a
      // sum.
      previews[source] = rows.size();
      // The hook runs between the preview and the import, which lets a test interrupt a refresh at
      // that point.
      if (onPreview) onPreview();
      co_return;
    };
    deps.onEpgRefresh = [this]() -> QCoro::Task<void> {
      ++revisions;
      co_return;
    };
    deps.workDirectory = (dir / "work").string();
    deps.clock = &clock;
    deps.maxDownloadBytes = maxDownload;
    deps.console = [this](const std::string& line) { lines.push_back(line); };
    // Without a factory the import goes straight into the main database.
    if (GetParam()) deps.scratch = LocalEpgScratchStage::factory();
    deps.appMeta = appMeta.get();
    return std::make_unique<LocalEpgRefreshService>(deps);
  }

  int64_t stored(const std::string& source) { return await(repo->countBySource(source)); }
  bool logged(const std::string& part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  test::TempDir dir;
  tools::XtreamPanel panel;
  FakeClock clock;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalEpgRepository> repo;
  std::unique_ptr<AppMetaTableStorage> appMeta;
  http::HttpClient http;
  InMemoryKeyValueStore prefs;
  std::optional<XtreamCredentials> credentials;
  std::optional<std::string> customUrl;
  std::map<std::string, size_t> previews;
  std::function<void()> onPreview;
  int revisions = 0;
  std::vector<std::string> lines;
  std::unique_ptr<LocalEpgRefreshService> service;
};

TEST_P(GuideRefresh, RefreshesASourceFromItsPanelGuide) {
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), guideSize());
  // The panel has ten live channels with one programme each on air.
  EXPECT_EQ(previews["s1"], 10u);  // the programmes on air at 12:30
  EXPECT_EQ(revisions, 1);
  EXPECT_EQ(prefs.get(LocalEpgRefreshService::lastRefreshKey("s1")),
            std::to_string(kOnAir.millisecondsSinceEpoch()));
  // The attempt mark holds back retries after a failure, so a successful run must not leave one.
  EXPECT_FALSE(prefs.get(LocalEpgRefreshService::lastAttemptKey("s1")));
  EXPECT_EQ(service->progress().at("s1").phase, EpgLoadPhase::ready);
  EXPECT_EQ(service->progress().at("s1").fraction(), 1.0);
  EXPECT_EQ(panel.requestCount("xmltv.php"), 1u);
  // The server sees the decoded value, so this proves that the encoded password survives the trip.
  EXPECT_EQ(panel.server().requests().back().param("password"), "p&ss/word");
  for (const auto& line : lines) EXPECT_EQ(line.find("p&ss"), std::string::npos) << line;
  EXPECT_TRUE(logged("s1: complete in "));
}

TEST_P(GuideRefresh, TheDemoPanelGuideCoversEveryChannelFromNowToThreeDaysAhead) {
  tools::XtreamPanelOptions o = tools::XtreamPanelOptions::demo();
  o.clock = &clock;
  tools::XtreamPanel demo(o);
  // A custom address takes precedence over the panel credentials set up by the fixture.
  customUrl = demo.baseUrl() + "/xmltv.php?username=demo&password=demo";
  ASSERT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), int64_t(demo.guideProgrammeCount()));

  const DateTime end = kOnAir.add(std::chrono::hours(72));
  for (uint64_t i = 0; i < demo.catalogue().liveCount(); ++i) {
    const std::string channel = demo.catalogue().live(i).epgChannelId;
    SCOPED_TRACE(channel);
    auto programs = await(repo->getProgramsForChannel("s1", channel, kOnAir, end));
    ASSERT_FALSE(programs.empty());
    // The checks below need the programmes in time order, so the test sorts them itself and does
    // not rely on the order of the query.
    std::sort(programs.begin(), programs.end(),
              [](const auto& a, const auto& b) { return a.startTime.isBefore(b.startTime); });
    EXPECT_LE(programs.front().startTime.microsecondsSinceEpoch(), kOnAir.microsecondsSinceEpoch());
    EXPECT_GE(programs.back().endTime.microsecondsSinceEpoch(), end.microsecondsSinceEpoch());
    // Each programme must start exactly when the one before it ends. Together with the two checks
    // above this proves that the three days have neither gaps nor overlaps.
    for (size_t k = 1; k < programs.size(); ++k)
      EXPECT_EQ(programs[k].startTime.microsecondsSinceEpoch(),
                programs[k - 1].endTime.microsecondsSinceEpoch());
  }
}

// The slash after the port is not doubled. The space becomes %20, "&" becomes %26 and "/" becomes
// %2F, while "!" and "*" stay as they are.
TEST_P(GuideRefresh, BuildsTheXtreamAddressWithEncodedCredentials) {
  EXPECT_EQ(LocalEpgRefreshService::xtreamGuideUrl({"http://h:8080/", "u ser", "a&b/c!*", ""}),
            "http://h:8080/xmltv.php?username=u%20ser&password=a%26b%2Fc!*");
}

TEST_P(GuideRefresh, SkipsWithoutAddressAndWithinAnHourOfAnAttempt) {
  credentials.reset();
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::skipped);
  EXPECT_TRUE(logged("s1: skip — no custom epg_url and no Xtream credentials"));
  // An address of blanks counts as no address.
  customUrl = "   ";
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::skipped);
  EXPECT_EQ(await(service->refreshWithOutcome("gone", "p1")), LocalEpgRefreshOutcome::failed);

  customUrl = panel.baseUrl() + "/xmltv.php";
  // The failure answers a single request, since the forced refresh at the end gets the guide. That
  // this run reaches the panel at all shows that the skipped runs before it left no attempt mark.
  panel.fail("xmltv.php", test::Reply::withStatus(500));
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::failed);
  EXPECT_TRUE(logged("s1: XMLTV preparation failed: "));
  EXPECT_EQ(service->progress().at("s1").phase, EpgLoadPhase::error);
  // Thirty minutes after the failed attempt an ordinary call is still held back, while a forced
  // one ignores the wait.
  clock.advance(std::chrono::minutes(30));
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::skipped);
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::refreshed);
}

TEST_P(GuideRefresh, BadFeedsFailAndKeepTheStoredGuide) {
  test::TestHttpServer server;
  // The programme runs from 12:00 to 13:00 UTC and so is on air at the test's 12:30. The closing
  // tv tag is left off so that each feed can end in its own way.
  const std::string good =
      "<tv><programme channel=\"a\" start=\"20231114120000 +0000\" "
      "stop=\"20231114130000 +0000\"><title>On</title></programme>";
  // A complete programme is followed by one that is cut off. Even the complete one must not be
  // stored.
  server.on("GET", "/broken.xml", test::Reply::text(good + "<programme channel=\"a\">", 200));
  // This feed is well formed, but its only programme is from 2020 and falls outside the period
  // that is kept, so it counts as zero programmes.
  server.on("GET", "/old.xml",
            test::Reply::text("<tv><programme channel=\"a\" start=\"20200101120000\" "
                              "stop=\"20200101130000\"><title>Old</title></programme></tv>",
                              200));
  server.on("GET", "/empty.xml", test::Reply::text("", 200));
  // Four MiB of blanks pack into a few KiB, which makes the download small and the unpacked guide
  // large.
  server.on("GET", "/big.xml.gz",
            test::Reply::bytes(test::BodySource::text(test::EpgArchive::gzip(
                                   good + std::string(4 << 20, ' ') + "</tv>")),
                               "application/gzip"));
  server.on("GET", "/good.xml.gz",
            test::Reply::bytes(test::BodySource::text(test::EpgArchive::gzip(good + "</tv>")),
                               "application/gzip"));
  for (const std::string path : {"/broken.xml", "/old.xml", "/empty.xml"}) {
    // Each call is forced, because the failure before it would otherwise make the service skip the
    // next one for an hour.
    customUrl = server.baseUrl() + path;
    EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
              LocalEpgRefreshOutcome::failed)
        << path;
    EXPECT_EQ(stored("s1"), 0) << path;
  }
  EXPECT_TRUE(logged("s1: initial guide parse failed: malformed XMLTV: "));
  EXPECT_TRUE(
      logged("s1: parsed 0 programmes — keeping last good EPG, will retry on next trigger"));
  EXPECT_TRUE(logged("s1: XMLTV preparation failed: empty XMLTV response"));

  customUrl = server.baseUrl() + "/good.xml.gz";
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), 1);
  EXPECT_TRUE(logged("s1: decompressed "));

  // A download that passes the cap ends the refresh and keeps the guide.
  service = make(1 << 20);
  customUrl = server.baseUrl() + "/big.xml.gz";
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::refreshed);
  // Deflate shrinks data by at most about 1032 to 1, so the 4 MiB feed needs at least some 4000
  // bytes and passes this limit of 1024.
  service = make(1 << 10);
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::failed);
  EXPECT_EQ(stored("s1"), 1);
}

TEST_P(GuideRefresh, ConcurrentCallsShareOneRunAndForcedCallsOneFollowUp) {
  auto first = service->refreshWithOutcome("s1", "p1");
  // This call arrives while the first run is under way and gets that run's outcome, so the panel
  // is asked once.
  auto joined = service->refreshWithOutcome("s1", "p1");
  EXPECT_EQ(await(std::move(first)), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(await(std::move(joined)), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(panel.requestCount("xmltv.php"), 1u);

  auto running = service->refreshWithOutcome("s1", "p1", nullptr, true);
  // A forced call does not join the run in progress but revokes it and starts a follow-up. The
  // third call shares that follow-up.
  auto forced = service->refreshWithOutcome("s1", "p1", nullptr, true);
  auto forcedAgain = service->refreshWithOutcome("s1", "p1", nullptr, true);
  LocalEpgRefreshOutcome revoked = LocalEpgRefreshOutcome::refreshed;
  // The revoked run may end in either of two ways, by an exception or with a failed outcome,
  // depending on how far it got. Both count as failed here.
  try {
    revoked = await(std::move(running));
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "EPG refresh revoked");
    revoked = LocalEpgRefreshOutcome::failed;
  }
  EXPECT_EQ(revoked, LocalEpgRefreshOutcome::failed);
  EXPECT_EQ(await(std::move(forced)), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(await(std::move(forcedAgain)), LocalEpgRefreshOutcome::refreshed);
  // One request came from the first part and one from the follow-up. The revoked run may or may
  // not have reached the panel, so the total is an upper bound.
  EXPECT_LE(panel.requestCount("xmltv.php"), 3u);
  EXPECT_EQ(stored("s1"), guideSize());
}

TEST_P(GuideRefresh, ACatalogueWipeDuringARunWritesNothing) {
  // The refreshes are revoked once the preview is out but before anything is stored, so neither
  // rows nor a new revision may follow.
  onPreview = [this] { db->revokeEpgRefreshes(); };
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::failed);
  EXPECT_TRUE(logged("s1: initial guide parse failed: EPG refresh revoked"));
  EXPECT_EQ(stored("s1"), 0);
  EXPECT_EQ(revisions, 0);

  onPreview = nullptr;
  auto run = service->refreshWithOutcome("s2", "p1", nullptr, true);
  db->revokeEpgSource("s2");  // before the run's first check
  // Revoked this early, the run ends with an exception. The case above, revoked later, returned a
  // failed outcome instead.
  EXPECT_THROW(await(std::move(run)), StateError);
  EXPECT_EQ(stored("s2"), 0);
}

TEST_P(GuideRefresh, ARefreshStoppedBetweenItsPassesLeavesNoOverlap) {
  // The stored guide runs 15 minutes later than the panel's new one.
  std::vector<LocalEpgProgramsRowPatch> old;
  for (int channel = 1; channel <= 10; ++channel) {
    const std::string tvg = "ch" + std::to_string(channel) + ".demo";
    // Four rows for each of ten channels make 40. The row for hour 12 runs from 12:15 to 13:15 and
    // so is on air at 12:30, where it must collide with the new programme.
    for (int hour = 10; hour < 14; ++hour) {
      old.push_back(LocalEpgProgramsRowPatch::insert(
          "old-" + tvg + "-" + std::to_string(hour), "s1", tvg, "Old",
          DateTime::utc(2023, 11, 14, hour, 15), DateTime::utc(2023, 11, 14, hour + 1, 15)));
    }
  }
  await(repo->bulkUpsert(old));
  // Counts pairs of programmes on one channel that overlap. Comparing the ids counts each pair
  // once and keeps a row from matching itself, and the strict time comparisons let one programme
  // end exactly when the next begins.
  auto overlaps = [this] {
    return await(db->select(
        "SELECT count(*) FROM local_epg_programs a JOIN local_epg_programs b ON "
        "a.source_id = b.source_id AND a.tvg_id = b.tvg_id AND a.id < b.id AND "
        "a.start_time < b.end_time AND a.end_time > b.start_time WHERE a.source_id = 's1'"))[0][0]
        .asInt();
  };
  ASSERT_EQ(overlaps(), 0);

  // The run stops once the on-air programmes are published, before the full pass.
  const int listener = service->addProgressListener([this] {
    const auto& progress = service->progress();
    if (auto it = progress.find("s1");
        it != progress.end() && it->second.phase == EpgLoadPhase::importing)
      db->revokeEpgRefreshes();
  });
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::failed);
  EXPECT_EQ(previews["s1"], 10u);
  // Stopping here must leave a guide that can still be shown, with no two programmes at the same
  // time on a channel.
  EXPECT_EQ(overlaps(), 0);
  // The on-air programmes replaced the old ones they overlapped.
  auto fresh = [this] {
    return await(
               db->select("SELECT count(*) FROM local_epg_programs WHERE source_id = 's1' AND "
                          "id NOT LIKE 'old-%'"))[0][0]
        .asInt();
  };
  EXPECT_EQ(fresh(), 10);
  // Forty old rows plus ten new ones would be 50 if nothing had been replaced. A smaller number
  // shows that overlapped rows were removed.
  EXPECT_LT(stored("s1"), 40 + 10);

  // The listener has to go first, or it would revoke the next run as well.
  service->removeProgressListener(listener);
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::refreshed);
  // The whole guide of the panel, not only what is on air.
  EXPECT_GT(fresh(), 10);
}

TEST_P(GuideRefresh, SourcesOfOneAddressDownloadItOnceInABatch) {
  EpgRefreshBatch batch;
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", &batch)),
            LocalEpgRefreshOutcome::refreshed);
  // Stopping also starts a new service generation, and the service can still be used afterwards.
  // The batch's earlier file belongs to the old generation, so s2 downloads again.
  service->stop();  // no sharing through the recent download: only the batch
  EXPECT_EQ(await(service->refreshWithOutcome("s2", "p1", &batch)),
            LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(panel.requestCount("xmltv.php"), 2u);  // the service generation is part of the key
  service->stop();
  // Both refreshes of this batch fall into one generation and use the same address, so s4 adds no
  // request and the total rises only from 2 to 3.
  EpgRefreshBatch second;
  EXPECT_EQ(await(service->refreshWithOutcome("s3", "p1", &second)),
            LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(await(service->refreshWithOutcome("s4", "p1", &second)),
            LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(panel.requestCount("xmltv.php"), 3u);
  EXPECT_FALSE(logged("s4: XMLTV downloaded"));  // from the batch's file, not the recent download
  // Closing the batch gives up its downloads. The guide imported from them stays in the database.
  await(second.close());
  EXPECT_EQ(second.size(), 0u);
  EXPECT_EQ(stored("s4"), guideSize());
}

TEST_P(GuideRefresh, InvalidatingReplacesTheStoredGuideAndPurgeKeepsTheWindow) {
  // This row lies on a channel of the panel's guide but under an id of its own, which makes it
  // easy to count as one extra.
  await(repo->bulkUpsert({LocalEpgProgramsRowPatch::insert("stale", "s1", "ch1.demo", "Stale",
                                                           DateTime::utc(2023, 11, 14, 11, 15),
                                                           DateTime::utc(2023, 11, 14, 11, 45))}));
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), guideSize() + 1);  // merged: inside the new span, the stale row stays
  // Invalidating only sets a mark. The stored rows stay until the next successful refresh, which
  // replaces them instead of merging and then removes the mark.
  await(service->invalidateSource("s1"));
  EXPECT_EQ(prefs.get(LocalEpgRefreshService::replaceGuideKey("s1")), "true");
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), guideSize());
  EXPECT_FALSE(prefs.get(LocalEpgRefreshService::replaceGuideKey("s1")));

  // The panel's guide follows the clock, so its size is taken before the clock moves.
  const int64_t refreshed = guideSize();
  // 14 days of retention after the guide's last programme, 3 days ahead.
  clock.advance(std::chrono::hours(24 * 18));
  await(service->purgeNow());
  EXPECT_EQ(stored("s1"), 0);
  EXPECT_TRUE(
      logged("purged " + std::to_string(refreshed) + " programmes outside retention window"));
  // Two refreshes and the purge raise the revision once each. Invalidating does not.
  EXPECT_EQ(revisions, 3);
}

TEST_P(GuideRefresh, APlaylistGivesItsAnnouncedGuideOrClearsTheStoredOneOnRequest) {
  // A playlist source: its playlist host announced the panel's guide.
  const std::string playlist = panel.baseUrl() + "/get.php?username=demo&password=x";
  // With no panel address or login the service cannot build a guide address itself and depends on
  // the one recorded for this playlist.
  credentials = XtreamCredentials{"", "", "", playlist};
  M3uEpgDiscovery discovery(*appMeta);
  await(discovery.record("s1", playlist,
                         panel.baseUrl() + "/xmltv.php?username=demo&password=p%26ss%2Fword"));
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), guideSize());

  EXPECT_EQ(panel.requestCount("xmltv.php"), 1u);

  // The playlist no longer announces a guide: without the replace flag there
  // is no address; with it the stored guide is cleared.
  await(discovery.record("s1", playlist, std::nullopt));
  // Even a forced refresh is skipped without an address, and the guide already stored is left
  // alone.
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1", nullptr, true)),
            LocalEpgRefreshOutcome::skipped);
  EXPECT_EQ(stored("s1"), guideSize());
  await(service->invalidateSource("s1"));
  // The replace mark turns the missing address into an instruction to clear: the run counts as
  // refreshed although it stores nothing.
  EXPECT_EQ(await(service->refreshWithOutcome("s1", "p1")), LocalEpgRefreshOutcome::refreshed);
  EXPECT_EQ(stored("s1"), 0);
  EXPECT_FALSE(prefs.get(LocalEpgRefreshService::replaceGuideKey("s1")));
  // One revision came from the import and one from the clearing. The skipped run added none.
  EXPECT_EQ(revisions, 2);
}

// The flag decides whether make() passes a scratch stage, and the name function puts the chosen
// way into each test's name.
INSTANTIATE_TEST_SUITE_P(ImportPaths, GuideRefresh, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Scratch" : "Direct";
                         });

}  // namespace
}  // namespace ombrix
