/*
 * Runs whole syncs of Xtream panels and M3U playlists served on loopback, through download,
 * parsing, storing and push, and checks what they leave in the database. Small foreground
 * catalogues are parsed in memory; large or background ones are streamed through a scratch file,
 * and several tests walk both roads because the stored result must be the same in kind. Others
 * break a run on purpose, by a failing list, a cut-off download, a cancellation or an ended share,
 * and check that the earlier data survives and the workspace is emptied. The last group covers
 * category re-syncs and the refresh of live formats.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "core/sources/xtream/xtream_client.h"
#include "core/sync/sync_cancellation.h"
#include "data/local/repositories/catalogue_scratch_file.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "models/category_id.h"
#include "runtime/logging/app_logger.h"
#include "support/xtream_panels.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;
using tools::XtreamPanelOptions;

using test::smallPanel;

class SyncEngine : public SyncFixture {};

// Folds neighbouring events of one phase into a single entry. A phase that came back later would
// appear a second time, so comparing with the expected list also proves that no phase is
// re-entered.
std::vector<SyncPhase> phasesOf(const std::vector<SyncProgressEvent>& events) {
  std::vector<SyncPhase> out;
  for (const auto& e : events)
    if (out.empty() || out.back() != e.phase) out.push_back(e.phase);
  return out;
}

// The small panel holds 140 items, 60 of them films. It is the plain case on which the other tests
// build: every item is new, so the inserted count equals the item count.
TEST_F(SyncEngine, XtreamSyncPublishesInPhasesWithOneMetricLine) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());

  SyncResult result = sync();

  EXPECT_EQ(result.items, 140);
  EXPECT_EQ(result.inserted, 140);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_id = 'src'"), 140);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_categories WHERE source_id = 'src'"), 18);
  // The last progress events can arrive after sync() has returned, so the loop is pumped until the
  // run's completion is seen.
  ASSERT_TRUE(processEventsUntil(
      [&] { return !events.empty() && events.back().phase == SyncPhase::complete; }));
  const std::vector<SyncPhase> expected{
      SyncPhase::credentials, SyncPhase::download, SyncPhase::parse,   SyncPhase::upsert,
      SyncPhase::push,        SyncPhase::analyze,  SyncPhase::complete};
  EXPECT_EQ(phasesOf(events), expected);
  EXPECT_EQ(countPrinted("SYNC_METRIC "), 1u);
  EXPECT_TRUE(printed("\"success\":true"));
  // The panel is small enough for the buffered road; the streamed one has its own test below.
  EXPECT_TRUE(printed("buffered parser for"));

  auto state = await(states->byId("src"));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->lastSyncItemsCount, 140);
  // The stored hash is what lets a later sync recognise an unchanged catalogue.
  EXPECT_TRUE(state->providerPayloadHash.has_value());
  EXPECT_FALSE(state->lastSyncErrorMsg.has_value());
  LocalSourceContentSyncStateRepository content(*db);
  auto perType = await(content.bySource("src"));
  EXPECT_EQ(perType.at(CatalogueContentType::movie).itemsCount, 60);
  EXPECT_EQ(perType.at(CatalogueContentType::movie).providerItemsCount, 60);
  // The paged push reaches the backend (one empty page: no TMDB ids yet).
  EXPECT_TRUE(processEventsUntil([&] { return backend.pushes().size() == 1; }));
  EXPECT_EQ(backend.pushes()[0]["items_matched"], nlohmann::json::array());
  // The panel password never reaches a debug line.
  for (const auto& line : lines) EXPECT_EQ(line.find("password=demo"), std::string::npos) << line;
}

// Only "m3u" marks a playlist in a credentials answer: any other type is a panel.
TEST_F(SyncEngine, UnknownSourceTypeInCredentialsTakesThePanelRoad) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  {
    // The credentials are changed after xtream() has filled them, under the lock that the server's
    // handler takes to read them.
    std::lock_guard lock(backend.mutex);
    backend.credentials["source_type"] = "stremio";
  }
  EXPECT_EQ(sync().items, 140);
}

// A step that sends no news of its own must still show signs of life. Time is driven by a fake
// clock, so two beats can be checked without waiting 20 seconds, once for a panel and once for a
// playlist.
TEST_F(SyncEngine, LongStepsSendAHeartbeatEvery10Seconds) {
  FakeClock clock;
  orchestrator = makeOrchestrator(&clock);
  XtreamPanel panel(smallPanel());
  for (bool m3u : {false, true}) {
    SCOPED_TRACE(m3u ? "m3u" : "xtream");
    if (m3u) {
      backend.m3u(panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
    } else {
      backend.xtream(panel.baseUrl());
    }
    std::vector<size_t> beats;
    SyncRunOptions options;
    options.execution = SyncExecutionContext{};
    // While the catalogue is being written (inside the publication), time passes.
    options.execution->beforePublish = [&]() -> QCoro::Task<void> {
      for (int i = 0; i < 2; ++i) {
        const size_t before = events.size();
        // Taken as a copy: the beat appends to the vector, which may move its elements and leave a
        // reference dangling.
        const SyncProgressEvent last = events.back();
        clock.advance(std::chrono::seconds(10));
        beats.push_back(events.size() - before);
        EXPECT_EQ(events.back().phase, SyncPhase::upsert);
        // The beat repeats the counts shown (the rows written so far).
        EXPECT_EQ(events.back().processed, last.processed);
        EXPECT_EQ(events.back().total, last.total);
      }
      co_return;
    };
    sync(options, m3u ? "m3u-src" : "src");
    // One beat for each 10 seconds, neither skipped nor doubled.
    EXPECT_EQ(beats, (std::vector<size_t>{1, 1}));
  }
  orchestrator.reset();  // before the clock goes
}

// Storing tells how far each step has come while it runs, not only when it
// ends: the scratch file's finish and the publication's statements report
// their work (here as often as it grows), and the counts only go up.
TEST_F(SyncEngine, StoringTellsItsProgressWithinEachStep) {
  // An interval of 0 lets each growth of the count through. With the fixture's default of 250 ms,
  // a fast run could hide the values this test looks for.
  orchestrator = makeOrchestrator(nullptr, SyncOrchestratorSettings::kM3uScratchMinimumRows,
                                  std::chrono::milliseconds(0));
  // A first load, then the same items with other names and streams.
  for (uint64_t seed : {1, 2}) {
    SCOPED_TRACE(seed == 1 ? "first" : "changed");
    XtreamPanelOptions big = smallPanel();
    big.movieCount = 4000;
    big.seed = seed;
    XtreamPanel panel(big);
    backend.xtream(panel.baseUrl());
    events.clear();
    sync();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !events.empty() && events.back().phase == SyncPhase::complete; }));
    // The stored count advances through a fixed plan: the steps that finish the scratch file,
    // those that reconcile the tables, and one more.
    constexpr int kSteps =
        CatalogueScratchFile::kFinishSteps + LocalCatalogueSyncWriter::kReconcileSteps + 1;
    std::vector<int64_t> stored;
    int64_t withinSteps = 0;
    for (const auto& e : events) {
      if (e.phase != SyncPhase::upsert || !e.processed) continue;
      EXPECT_EQ(e.total, 4080);
      stored.push_back(*e.processed);
      // Not where a step of the plan ends.
      bool atStepEnd = false;
      // Step k of the plan ends at 4080 * k / kSteps rows, in whole numbers. If the plan had 8
      // steps, the ends would be 0, 510, 1020 and so on, and a reported 600 would count as
      // progress within a step.
      for (int k = 0; k <= kSteps; ++k) atStepEnd |= *e.processed == 4080 * k / kSteps;
      if (!atStepEnd) ++withinSteps;
    }
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back(), 4080);
    // Asks for at least as many values inside steps as there are steps. Reports at the step ends
    // alone would give 0 here.
    EXPECT_GE(withinSteps, kSteps);
    // The parse ends (all rows parsed) before the storing's first value.
    const auto firstStored = std::find_if(events.begin(), events.end(), [](const auto& e) {
      return e.phase == SyncPhase::upsert && e.processed;
    });
    // A reverse iterator made from firstStored begins at the element just before it, so this finds
    // the last parse count sent before storing started.
    const auto lastParsed =
        std::find_if(std::make_reverse_iterator(firstStored), events.rend(),
                     [](const auto& e) { return e.phase == SyncPhase::parse && e.processed; });
    ASSERT_NE(lastParsed, events.rend());
    EXPECT_EQ(lastParsed->processed, 4080);
    EXPECT_EQ(std::count_if(firstStored, events.end(),
                            [](const auto& e) { return e.phase == SyncPhase::parse; }),
              0);
  }
}

// The second sync gets the same bytes, so it may stop after comparing hashes. It still reports the
// 140 items of the catalogue, although it writes none.
TEST_F(SyncEngine, UnchangedPayloadSkipsWrite) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  sync();
  // New rows are given higher row ids, so an unchanged maximum is a second sign, besides the
  // counts, that nothing was inserted.
  const int64_t before = scalar("SELECT max(rowid) FROM local_channels");
  events.clear();

  SyncResult again = sync();

  EXPECT_EQ(again.items, 140);
  EXPECT_EQ(again.inserted + again.updated + again.deleted, 0);
  EXPECT_EQ(scalar("SELECT max(rowid) FROM local_channels"), before);
  ASSERT_TRUE(processEventsUntil(
      [&] { return !events.empty() && events.back().phase == SyncPhase::complete; }));
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const SyncProgressEvent& e) {
    return e.phase == SyncPhase::parse && e.subLabel == "unchanged";
  }));
}

TEST_F(SyncEngine, LargeOrBackgroundSyncsAreStreamedIntoTheScratchFile) {
  XtreamPanelOptions big = smallPanel();
  big.movieCount = 4000;  // spools above 1 MiB
  XtreamPanel panel(big);
  backend.xtream(panel.baseUrl());
  // Guards the test's premise: the film list must really reach 1,048,576 bytes, or the buffered
  // parser would be chosen and the test would check the wrong road.
  ASSERT_GE(panel.listSize("get_vod_streams"), 1048576u);
  sync();
  EXPECT_TRUE(printed("streaming parser for"));
  // The line names the size the choice was made against.
  EXPECT_TRUE(printed("bytes (threshold=1048576,"));
  // 4,000 films plus the small panel's 80 other items.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 4080);
  // Storing tells its rows step by step, up to all of them.
  ASSERT_TRUE(processEventsUntil(
      [&] { return !events.empty() && events.back().phase == SyncPhase::complete; }));
  std::vector<int64_t> stored;
  for (const auto& e : events) {
    if (e.phase != SyncPhase::upsert || !e.processed) continue;
    EXPECT_EQ(e.total, 4080);
    stored.push_back(*e.processed);
  }
  // A value at least per step of the scratch file's finish and of the
  // publication (the run's count of the written rows follows them).
  ASSERT_GE(stored.size(), static_cast<size_t>(CatalogueScratchFile::kFinishSteps +
                                               LocalCatalogueSyncWriter::kReconcileSteps));
  // The first value has to be lower than one reconcile step's share of the rows. A count that
  // began late, with much of the work already done, would fail here.
  EXPECT_LT(stored.front(), 4080 / LocalCatalogueSyncWriter::kReconcileSteps);
  EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
  EXPECT_EQ(stored.back(), 4080);
  // Parsing, after every download, tells the rows staged up to all of them.
  const std::vector<SyncPhase> phases{
      SyncPhase::credentials, SyncPhase::download, SyncPhase::parse,   SyncPhase::upsert,
      SyncPhase::push,        SyncPhase::analyze,  SyncPhase::complete};
  EXPECT_EQ(phasesOf(events), phases);
  std::vector<int64_t> parsed;
  for (const auto& e : events) {
    if (e.phase == SyncPhase::parse && e.processed) parsed.push_back(*e.processed);
  }
  EXPECT_TRUE(std::is_sorted(parsed.begin(), parsed.end()));
  ASSERT_FALSE(parsed.empty());
  EXPECT_EQ(parsed.back(), 4080);

  // A background run of a small panel streams too; a foreground one does not.
  XtreamPanel small(smallPanel());
  backend.xtream(small.baseUrl());
  SyncRunOptions background;
  background.execution = SyncExecutionContext{};
  // Background mode selects streaming whatever the size, which is why the 140 items of the small
  // panel take this road as well.
  background.execution->mode = SyncExecutionMode::system;
  // Drops the lines of the large sync, which already contain the text searched for below.
  lines.clear();
  sync(background, "other");
  EXPECT_TRUE(printed("streaming parser for"));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_id = 'other'"), 140);
}

// Once a large sync's deferred work is done, the database's connections hand
// back what the publication, the checks and the push read: neither page
// caches nor pages of the file's mappings stay resident.
TEST_F(SyncEngine, ALargeSyncLeavesNoPagesInTheDatabasesConnections) {
  XtreamPanelOptions big = smallPanel();
  big.movieCount = 20000;
  XtreamPanel panel(big);
  backend.xtream(panel.baseUrl());
  sync();
  SyncEnrichmentQueue& deferred = orchestrator->foregroundQueue();
  // Both numbers must be zero: between two jobs nothing may be running although more are waiting.
  // The generous limit is there for the 20,000 films.
  ASSERT_TRUE(processEventsUntil([&] { return deferred.running() == 0 && !deferred.waiting(); },
                                 std::chrono::seconds(120)));
  const int64_t readerCache = await(db->read(&test::cacheBytes));
  const int64_t writerCache = await(db->write(&test::cacheBytes));
  // Adds the page caches of the reading and writing connections to the resident part of the file
  // mapping and allows less than 1 MiB (1 << 20 bytes) for all of it.
  EXPECT_LT(readerCache + writerCache + test::residentMappedBytes(dbFixture.file()), 1 << 20);
  // The row count is checked last because the query itself reads pages, which would disturb the
  // measurement above.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 20080);
}

// Lists whose own hashes differ from the published ones are staged while the
// others download; a catalogue then found unchanged as a whole stops them
// and writes nothing.
TEST_F(SyncEngine, AResyncFoundUnchangedStopsTheListsStagedEarly) {
  XtreamPanelOptions big = smallPanel();
  big.movieCount = 4000;
  XtreamPanel panel(big);
  backend.xtream(panel.baseUrl());
  sync();
  const int64_t before = scalar("SELECT max(rowid) FROM local_channels");
  // Spoils the hashes of the single content types and leaves the source's overall hash alone. Each
  // list then looks changed and is staged early, until the comparison of the whole shows that
  // nothing is new.
  await(db->execute("UPDATE local_source_content_sync_states SET payload_hash = 'elsewhere'"));
  events.clear();

  SyncResult again = sync();

  EXPECT_EQ(again.items, 4080);
  EXPECT_EQ(again.inserted + again.updated + again.deleted, 0);
  EXPECT_EQ(scalar("SELECT max(rowid) FROM local_channels"), before);
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const SyncProgressEvent& e) {
    return e.phase == SyncPhase::parse && e.subLabel == "unchanged" && e.processed == 4080;
  }));
  // The run's workspace is gone with its spools and the unfinished scratch file.
  const std::filesystem::path work = dbFixture.dir.path() / "work";
  // The clean-up may end after sync() returns, so it is polled. The error_code forms matter
  // because the folder can vanish between the two calls, which would otherwise throw.
  ASSERT_TRUE(processEventsUntil([&] {
    std::error_code ec;
    return !std::filesystem::exists(work, ec) || std::filesystem::is_empty(work, ec);
  }));
  // The next changed sync stages and publishes as usual.
  big.movieCount = 4100;
  XtreamPanel changed(big);
  backend.xtream(changed.baseUrl());
  EXPECT_EQ(sync().items, 4180);
}

// A list staged while it downloads and then cut off is thrown away with the
// staging: the retry's list is published, nothing of the list cut off.
TEST_F(SyncEngine, AListCutOffWhileStagedIsStagedAgainFromItsRetry) {
  XtreamPanelOptions big = smallPanel();
  big.movieCount = 4000;
  XtreamPanel panel(big);
  backend.xtream(panel.baseUrl());
  // The films' first answer: other films, slowly, cut off past the buffered
  // parse's limit, so that they are staged while they arrive.
  XtreamClient client(panel.baseUrl(), "demo", "demo");
  // A real film from the panel serves as the template, so the false list has the shape the parser
  // accepts.
  nlohmann::json film = await(client.getListStrict("get_vod_streams")).at(0);
  std::string other = "[";
  // Builds 3 MiB of films with ids from 1,000,000 up and a recognisable name, so that any leftover
  // can be found by that name afterwards.
  for (int i = 0; other.size() < (size_t{3} << 20); ++i) {
    film["stream_id"] = 1'000'000 + i;
    film["name"] = "Cut off " + std::to_string(i);
    if (i > 0) other += ",";
    other += film.dump();
  }
  other += "]";
  test::Reply cut = test::Reply::text(other, 200, "application/json");
  // The connection drops after 2 MiB, beyond the 1 MiB limit for buffering and short of the full 3
  // MiB. Chunks of 64 KiB with 10 ms between them make 32 chunks, about a third of a second in
  // which staging can begin.
  cut.dropAfter = size_t{2} << 20;
  cut.chunkSize = size_t{64} * 1024;
  cut.chunkDelay = std::chrono::milliseconds(10);
  panel.fail("get_vod_streams", cut);
  // Counted after the template request above, which also asked for this list.
  const size_t asked = panel.requestCount("get_vod_streams");

  SyncResult result = sync();

  EXPECT_EQ(result.items, 4080);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE raw_name LIKE 'Cut off %'"), 0);
  // Two more requests: the one cut off and the retry that succeeded.
  EXPECT_EQ(panel.requestCount("get_vod_streams"), asked + 2);
  EXPECT_TRUE(printed("download failed while staged, staging again"));
}

// Three 503 answers use up the normal attempts of one list. The run is not failed; it downloads
// again one list at a time, and the fourth request succeeds.
TEST_F(SyncEngine, ServiceUnavailableListFallsBackToSequentialDownloads) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  for (int i = 0; i < 3; ++i) panel.fail("get_vod_streams", Reply::withStatus(503));

  SyncResult result = sync();

  EXPECT_EQ(result.items, 140);
  EXPECT_EQ(panel.requestCount("get_vod_streams"), 4u);  // 3 attempts, then the fallback
  EXPECT_TRUE(printed("retrying sequentially"));
  // The fallback leaves a preference for this source, whose value is a time in milliseconds.
  auto stored = await(TokenStorage::getPref("xtream_sequential_src"));
  ASSERT_TRUE(stored);
  // The next foreground sync of this source within 30 minutes uses one worker.
  EXPECT_TRUE(await(orchestrator->xtreamRoad().readSequentialPreference("xtream_sequential_src")));
  // Moves the stored time 31 minutes back, just past the 30 during which the preference holds, so
  // that it reads as expired without any waiting.
  std::string old = std::to_string(std::stoll(*stored) - 31LL * 60 * 1000);
  await(TokenStorage::setPref("xtream_sequential_src", old));
  EXPECT_FALSE(await(orchestrator->xtreamRoad().readSequentialPreference("xtream_sequential_src")));
}

// A 401 will not get better by asking again, so there is one request and no sequential fallback.
// The failed run still leaves its error text in the source's state.
TEST_F(SyncEngine, ClientErrorIsNotRetriedAndStoresTheEnglishText) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  panel.fail("get_live_categories", Reply::withStatus(401));

  CancelToken token;
  // Calls syncSource directly, since the failure is expected to come out as an exception.
  EXPECT_THROW(await(orchestrator->syncSource("src", token, "p1")), std::exception);

  EXPECT_EQ(panel.requestCount("get_live_categories"), 1u);
  EXPECT_FALSE(await(TokenStorage::getPref("xtream_sequential_src")).has_value());
  auto state = await(states->byId("src"));
  ASSERT_TRUE(state && state->lastSyncErrorMsg);
  EXPECT_FALSE(state->lastSyncErrorMsg->empty());
  EXPECT_TRUE(printed("\"success\":false"));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 0);
}

// An answer without any films is taken for a hiccup of the provider and not for a wish to delete
// them: the films, their categories and the links between the two must all survive.
TEST_F(SyncEngine, PayloadWithoutFilmsKeepsTheSourcesFilms) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  sync();
  const int64_t links = scalar(
      "SELECT count(*) FROM local_channel_categories l JOIN local_channels c ON c.id = "
      "l.channel_id "
      "WHERE c.type = 'movie'");

  XtreamPanelOptions noFilms = smallPanel();
  // The live channels and series are the same as before, so films are the one type that has gone
  // empty.
  noFilms.movieCount = 0;
  XtreamPanel flaked(noFilms);
  backend.xtream(flaked.baseUrl());
  sync();

  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE type = 'movie'"), 60);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_categories WHERE type = 'movie'"), 6);
  // Compares the links as well, because films that kept their rows but lost their links would
  // disappear from their categories.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories l JOIN local_channels c ON "
                   "c.id = l.channel_id WHERE c.type = 'movie'"),
            links);
  EXPECT_TRUE(printed("WIPE GUARD fired for [movie]"));
}

// Items a re-sync drops take their category links with them, whether the
// lists are written by difference or streamed through the scratch file.
TEST_F(SyncEngine, AResyncDroppingItemsLeavesNoLinkOfAGoneItem) {
  // The streamed road first: the road by difference then starts from its
  // links, which must hold no orphan either.
  for (const bool streamed : {true, false}) {
    SCOPED_TRACE(streamed ? "streamed" : "by difference");
    const std::string sourceId = streamed ? "streamed" : "direct";
    SyncRunOptions options;
    if (streamed) {
      options.execution = SyncExecutionContext{};
      // Background mode puts even this small panel on the streamed road; the other round runs in
      // the foreground and is written by difference.
      options.execution->mode = SyncExecutionMode::system;
    }
    XtreamPanel panel(smallPanel());
    backend.xtream(panel.baseUrl());
    sync(options, sourceId);
    XtreamPanelOptions fewer = smallPanel();
    // The small panel's 140 items include 60 films. With 30 films, 40 live channels and the
    // unchanged 20 series, 90 items remain.
    fewer.movieCount = 30;
    fewer.liveCount = 40;
    XtreamPanel shrunk(fewer);
    backend.xtream(shrunk.baseUrl());
    lines.clear();
    sync(options, sourceId);
    // Confirms that the intended road was taken, so a change of the streaming rule cannot make
    // both rounds test the same one.
    EXPECT_EQ(printed("streaming parser for"), streamed);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_id = '" + sourceId + "'"),
              90);
    // Counts orphans in the whole table, not for this source alone, so the second round also
    // checks what the first one left.
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories l WHERE NOT EXISTS (SELECT 1 "
                     "FROM local_channels c WHERE c.id = l.channel_id)"),
              0);
  }
}

TEST_F(SyncEngine, ShareEndingBeforeTheCommitLeavesTheDatabaseUnchanged) {
  // The share ends after the rows are written and before the commit, for a
  // buffered (foreground) and a streamed (background) publication.
  for (SyncExecutionMode mode : {SyncExecutionMode::blocking, SyncExecutionMode::system}) {
    SCOPED_TRACE(mode == SyncExecutionMode::system ? "streamed" : "buffered");
    // The first round ends the share, and that state is process-wide, so it has to be cleared or
    // the second round's initial sync would be refused.
    SourceShareAccess::instance().reset();
    await(db->execute("DELETE FROM local_channels"));
    await(db->execute("DELETE FROM local_channel_categories"));
    await(db->execute("DELETE FROM local_categories"));
    await(db->execute("DELETE FROM local_source_sync_states"));
    await(db->execute("DELETE FROM local_source_content_sync_states"));
    XtreamPanel before(smallPanel());
    backend.xtream(before.baseUrl());
    sync();
    const std::string published =
        "SELECT count(*), total(length(id) * rowid), total(length(raw_name)) FROM local_channels";
    auto snapshot = [&] {
      auto rows = await(db->select(published));
      return std::vector<double>{rows[0][0].asDouble(), rows[0][1].asDouble(),
                                 rows[0][2].asDouble()};
    };
    const auto rowsBefore = snapshot();
    const int64_t categoriesBefore = scalar("SELECT count(*) FROM local_categories");
    const auto stateBefore = await(states->byId("src"));

    XtreamPanelOptions changed = smallPanel();
    // Another seed and 90 films make sure the second catalogue differs, so there really is
    // something to write and then to roll back.
    changed.seed = 7;
    changed.movieCount = 90;
    XtreamPanel after(changed);
    backend.xtream(after.baseUrl());
    SyncRunOptions options;
    options.execution = SyncExecutionContext{};
    options.execution->mode = mode;
    options.execution->beforePublish = []() -> QCoro::Task<void> {
      // The share ends while the publication is under way, the last moment at which a run can
      // still be turned back before its commit.
      SourceShareAccess::instance().end("src");
      co_return;
    };
    lines.clear();
    try {
      sync(options);
      ADD_FAILURE() << "expected the share to end the run";
    } catch (const http::HttpException& e) {
      // The ending is reported as a cancellation with its own reason, not as a failure of the
      // source. That is why no error text may be stored below.
      EXPECT_EQ(e.kind(), http::HttpErrorKind::cancelled);
      EXPECT_EQ(e.reason(), "source_share_ended");
    }
    EXPECT_EQ(snapshot(), rowsBefore);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_categories"), categoriesBefore);
    auto stateAfter = await(states->byId("src"));
    ASSERT_TRUE(stateBefore && stateAfter);
    EXPECT_FALSE(stateAfter->lastSyncErrorMsg.has_value());
    // Had the new hash been kept without its rows, the next sync would take the catalogue for
    // unchanged and skip the write.
    EXPECT_EQ(stateAfter->providerPayloadHash, stateBefore->providerPayloadHash);
    EXPECT_EQ(stateAfter->lastSyncItemsCount, stateBefore->lastSyncItemsCount);
    EXPECT_TRUE(printed("syncSource src cancelled"));
  }
}

TEST_F(SyncEngine, CancelledRunStopsWithoutStoringAnError) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  // The film list is held back, so the run is certain to be in the middle of a download when it is
  // cancelled.
  panel.stall("get_vod_streams");
  CancelToken token;
  auto task = orchestrator->syncSource("src", token, "p1");
  // Cancelling before the request has reached the panel would test a run that had not begun its
  // download.
  ASSERT_TRUE(processEventsUntil([&] { return panel.requestCount("get_vod_streams") > 0; }));
  token.cancel("sync cancelled");
  EXPECT_THROW(await(std::move(task)), http::HttpException);
  auto state = await(states->byId("src"));
  // This was the first run of the source, so it may have no state at all; if one exists, it must
  // hold no error.
  EXPECT_TRUE(!state || !state->lastSyncErrorMsg);
  // The workspace is gone with its spools.
  const auto work = dbFixture.dir.path() / "work" / "sync-scratch";
  size_t left = 0;
  if (std::filesystem::exists(work))
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(work)) ++left;
  EXPECT_EQ(left, 0u);
}

// Lists already staged while another still downloads end with the
// cancelled run; nothing is written and the next sync runs as usual.
TEST_F(SyncEngine, CancellingWhileListsAreStagedLeavesNothingBehind) {
  XtreamPanelOptions big = smallPanel();
  big.movieCount = 4000;  // the films alone pass the buffered limit
  XtreamPanel panel(big);
  backend.xtream(panel.baseUrl());
  // Live channels stall while the other lists finish. The run can then neither complete nor
  // publish, although films have already been staged.
  panel.stall("get_live_streams");
  int64_t finished = 0;
  auto sub = orchestrator->progress().listen({[&](const SyncProgressEvent& e) {
                                                if (e.phase == SyncPhase::download && e.processed)
                                                  finished = std::max(finished, *e.processed);
                                              },
                                              {},
                                              {}});
  CancelToken token;
  auto task = orchestrator->syncSource("src", token, "p1");
  // Waits until the progress shows two finished downloads, which cannot include the stalled one.
  ASSERT_TRUE(processEventsUntil([&] { return finished == 2; }));
  token.cancel("sync cancelled");
  EXPECT_THROW(await(std::move(task)), http::HttpException);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 0);
  const auto work = dbFixture.dir.path() / "work" / "sync-scratch";
  // Staging may still be winding down when the cancelled task ends, so the clean-up is awaited
  // instead of checked at once.
  ASSERT_TRUE(processEventsUntil([&] {
    std::error_code ec;
    return !std::filesystem::exists(work, ec) || std::filesystem::is_empty(work, ec);
  }));
  // Without this the next sync would stall on the same list.
  panel.clearFaults();
  EXPECT_EQ(sync().items, 4080);
}

// A run limited to one content type has not seen the whole catalogue, so it must not replace the
// source's total or its hash. Otherwise the count would fall from 140 to that of the series alone.
TEST_F(SyncEngine, PartialRunKeepsTheSourcesCountAndHash) {
  XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  SyncRunOptions full;
  full.connectionVersion = 4;
  full.definitionVersion = 7;
  sync(full);
  auto before = await(states->byId("src"));

  SyncRunOptions seriesOnly;
  seriesOnly.contentTypes = CatalogueContentTypeSet{CatalogueContentType::series};
  // Sets a definition version and no connection version. The first therefore moves from 7 to 8,
  // while the connection version keeps the 4 of the full run.
  seriesOnly.definitionVersion = 8;
  sync(seriesOnly);

  auto after = await(states->byId("src"));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->lastSyncItemsCount, before->lastSyncItemsCount);
  EXPECT_EQ(after->providerPayloadHash, before->providerPayloadHash);
  EXPECT_EQ(after->lastSyncedConnectionVersion, 4);
  EXPECT_EQ(after->lastSyncedDefinitionVersion, 8);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 140);
}

TEST_F(SyncEngine, M3uSyncPublishesThePlaylistAndItsIdentities) {
  XtreamPanel panel(smallPanel());
  backend.m3u(panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts");

  SyncResult result = sync();

  EXPECT_GT(result.items, 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), result.items);
  // The playlist's identities are stored under one key per source. They are what lets a later sync
  // match entries to the rows it already has.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_app_meta WHERE key LIKE 'cache:m3u_identity:src%'"),
            1);
  ASSERT_TRUE(processEventsUntil(
      [&] { return !events.empty() && events.back().phase == SyncPhase::complete; }));
  const std::vector<SyncPhase> expected{
      SyncPhase::credentials, SyncPhase::download, SyncPhase::parse,   SyncPhase::upsert,
      SyncPhase::push,        SyncPhase::analyze,  SyncPhase::complete};
  EXPECT_EQ(phasesOf(events), expected);
  EXPECT_EQ(countPrinted("SYNC_METRIC "), 1u);
  // The parse ends telling the rows built (after the entries read, when
  // that count arrives first).
  std::vector<std::pair<int64_t, int64_t>> parsed;
  for (const auto& e : events) {
    if (e.phase == SyncPhase::parse && e.processed) parsed.emplace_back(*e.processed, *e.total);
  }
  ASSERT_FALSE(parsed.empty());
  EXPECT_LE(parsed.size(), 2u);
  // The last parse count must equal the rows built, with the same number as total, so the progress
  // ends complete.
  EXPECT_EQ(parsed.back(), std::make_pair(result.items, result.items));
  EXPECT_TRUE(processEventsUntil([&] { return backend.pushes().size() == 1; }));
  // A second sync keeps every reference.
  const int64_t ids = scalar("SELECT count(*) FROM local_channels");
  SyncResult again = sync();
  // The playlist was served again unchanged. An insert or a delete here would mean that entries
  // were given new references.
  EXPECT_EQ(again.inserted, 0);
  EXPECT_EQ(again.deleted, 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), ids);
}

// A re-sync of a playlist whose entries were renamed, moved to other groups,
// dropped and added: the items it still lists keep their stored rows (and
// what the user set on them), each link names the stored item of its entry
// and its new group, and a dropped item goes with its link.
TEST_F(SyncEngine, AnM3uReSyncKeepsTheStoredItemsAndLinksThemToTheirNewGroups) {
  // Builds a playlist from guide id, group and name. The stream address is made from the guide id
  // alone, so an entry keeps both while its name and group change.
  const auto playlist = [](const std::vector<std::array<std::string, 3>>& entries) {
    std::string text = "#EXTM3U\n";
    for (const auto& [tvg, group, name] : entries) {
      text += "#EXTINF:-1 tvg-id=\"" + tvg + "\" group-title=\"" + group + "\"," + name +
              "\nhttp://streams.test/live/" + tvg + ".ts\n";
    }
    return text;
  };
  std::string served = playlist({{"a", "News", "Alpha"},
                                 {"b", "News", "Beta"},
                                 {"c", "Sport", "Gamma"},
                                 {"d", "Sport", "Delta"}});
  // The playlist is exchanged between two syncs while the server's handler may read it, so both
  // sides take this lock.
  std::mutex servedMutex;
  TestHttpServer playlists;
  playlists.on("GET", "/list.m3u", [&](const test::RecordedRequest&) {
    std::lock_guard lock(servedMutex);
    return Reply::text(served, 200, "audio/x-mpegurl");
  });
  backend.m3u(playlists.url("/list.m3u"));
  ASSERT_EQ(sync().items, 4);
  // Maps the references of the entries to their stored ids, which makes it possible to see whether
  // a row was kept or merely replaced by a similar one.
  const auto idsByRef = [&] {
    std::map<std::string, std::string> out;
    const auto rows = await(
        db->select("SELECT source_local_ref, id FROM local_channels WHERE source_id = 'src'"));
    for (size_t i = 0; i < rows.size(); ++i) out[rows[i][0].asText()] = rows[i][1].asText();
    return out;
  };
  const std::map<std::string, std::string> before = idsByRef();
  // Stands for something the user has set. It would be lost if the re-sync deleted the row and
  // inserted it again.
  await(db->execute("UPDATE local_channels SET user_rename = 'Mine' WHERE source_local_ref = 'c'"));

  {
    std::lock_guard lock(servedMutex);
    // Against the first list, e is new, b is missing, a and c change name and group, and d changes
    // its name. The order is turned round as well, so position cannot serve as identity. That
    // gives 1 insert, 3 updates and 1 delete.
    served = playlist({{"e", "News", "Epsilon"},
                       {"d", "Sport", "Delta (2)"},
                       {"c", "Moved | Sport", "Gamma (2)"},
                       {"a", "Moved | News", "Alpha (2)"}});
  }
  const SyncResult again = sync();
  EXPECT_EQ(again.inserted, 1);
  EXPECT_EQ(again.updated, 3);
  EXPECT_EQ(again.deleted, 1);
  const std::map<std::string, std::string> after = idsByRef();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_FALSE(after.count("b"));
  for (const char* kept : {"a", "c", "d"}) EXPECT_EQ(after.at(kept), before.at(kept)) << kept;
  EXPECT_EQ(await(db->select("SELECT user_rename FROM local_channels WHERE source_local_ref = "
                             "'c'"))[0][0]
                .asText(),
            "Mine");
  const auto links = await(db->select(
      "SELECT c.source_local_ref, g.name FROM local_channel_categories l JOIN local_channels c ON "
      "c.id = l.channel_id JOIN local_categories g ON g.id = l.category_id ORDER BY 1"));
  std::vector<std::pair<std::string, std::string>> linked;
  for (size_t i = 0; i < links.size(); ++i) {
    linked.emplace_back(links[i][0].asText(), links[i][1].asText());
  }
  const std::vector<std::pair<std::string, std::string>> expected{
      {"a", "Moved | News"}, {"c", "Moved | Sport"}, {"d", "Sport"}, {"e", "News"}};
  EXPECT_EQ(linked, expected);
  // The join above hides links whose item or category is gone; the plain count of 4 shows there
  // are none besides the four listed.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), 4);
}

// One panel is read through its API and through its playlist, as two sources. The stored ids may
// differ, so the comparison uses the name and guide id of the live channels.
TEST_F(SyncEngine, XtreamAndM3uSyncsOfTheDemoPanelStoreTheSameChannels) {
  XtreamPanel panel(XtreamPanelOptions::demo());
  backend.xtream(panel.baseUrl());
  sync({}, "by-api");
  backend.m3u(panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
  sync({}, "by-playlist");

  const auto channelsOf = [&](const std::string& source) {
    std::set<std::pair<std::string, std::string>> out;  // name, guide id
    const auto rows = await(db->select(
        "SELECT raw_name, tvg_id FROM local_channels WHERE type = 'live' AND source_id = ?",
        db::args(source)));
    for (size_t i = 0; i < rows.size(); ++i)
      out.emplace(rows[i][0].asText(), rows[i][1].isNull() ? "" : rows[i][1].asText());
    return out;
  };
  const auto byApi = channelsOf("by-api");
  // The set drops duplicates, so reaching the panel's full count also shows that no two channels
  // share both name and guide id.
  EXPECT_EQ(byApi.size(), panel.catalogue().liveCount());
  EXPECT_EQ(byApi, channelsOf("by-playlist"));
  EXPECT_TRUE(
      byApi.contains({panel.catalogue().live(0).name, panel.catalogue().live(0).epgChannelId}));
}

TEST_F(SyncEngine, UnreadableM3uIdentitiesFailEverySyncAndAreLoggedOnce) {
  XtreamPanel panel(smallPanel());
  backend.m3u(panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
  const std::string sourceId = "broken-identities";
  // Puts text that is not JSON where the source's identities are kept, before its first sync.
  await(db->execute("INSERT INTO local_app_meta (key, value) VALUES (?, ?)",
                    db::args("cache:m3u_identity:" + sourceId + ":v1", std::string("{not json"))));
  // The log is shared by the whole process, so entries of earlier tests are removed before
  // counting.
  AppLogger::instance().clear();
  // Both attempts must fail: going on without the identities could give known entries new
  // references. The warning, however, is written for the first attempt alone.
  for (int attempt = 0; attempt < 2; ++attempt) {
    CancelToken token;
    EXPECT_THROW(await(orchestrator->syncSource(sourceId, token, "p1")), std::exception);
  }
  size_t warnings = 0;
  for (const auto& entry : AppLogger::instance().entries()) {
    if (entry.message != "Stored M3U identities unreadable") continue;
    ++warnings;
    ASSERT_TRUE(entry.data);
    EXPECT_EQ((*entry.data)["source_id"], sourceId);
  }
  EXPECT_EQ(warnings, 1u);
  auto state = await(states->byId(sourceId));
  // The failure is stored for the user to see, and no rows are written.
  ASSERT_TRUE(state && state->lastSyncErrorMsg);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 0);
}

// Each unusable playlist must fail with a message that names its own problem. The three cases
// share one source and run one after another, so an earlier failure must not change the message of
// the next.
TEST_F(SyncEngine, M3uPlaylistProblemsFailWithTheirMessages) {
  TestHttpServer playlists;
  playlists.on("GET", "/empty.m3u", Reply::text(""));
  playlists.on("GET", "/comments.m3u", Reply::text("#EXTM3U\n# nothing here\n"));
  struct Case {
    std::string url;
    std::string message;
  };
  const std::vector<Case> cases{
      {"", "M3U source has no playlist URL"},
      {playlists.url("/empty.m3u"), "M3U playlist URL returned an empty body"},
      {playlists.url("/comments.m3u"), "M3U playlist contains no playable entries"}};
  for (const auto& c : cases) {
    backend.m3u(c.url);
    CancelToken token;
    try {
      await(orchestrator->syncSource("src", token, "p1"));
      ADD_FAILURE() << c.message;
    } catch (const std::exception& e) {
      // Looks for the message as a part of the error text, which leaves room for words around it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A channel is left out when it has categories and all of them are hidden. With c1 hidden, a goes
// because c1 is its one category, b stays through c2, and c stays because it has no category at
// all.
TEST_F(SyncEngine, HiddenOnlyChannelsAreLeftOut) {
  ParsedCatalogue catalogue;
  for (const char* id : {"a", "b", "c"}) {
    auto row = LocalChannelsRowPatch::insert(id, "src", id, "live", id, id, 0);
    catalogue.channels.push_back(row);
  }
  auto link = [](const char* channel, const char* category) {
    LocalChannelCategoriesRowPatch l;
    l.channelId = std::string(channel);
    l.categoryId = std::string(category);
    return l;
  };
  catalogue.links = {link("a", "c1"), link("b", "c1"), link("b", "c2")};
  catalogue.liveCount = 3;
  catalogue.providerLiveCount = 5;

  int64_t removed = 0;
  auto out = SyncSourceInputs::filterHiddenFromParsed(catalogue, {"c1"}, &removed);

  EXPECT_EQ(removed, 1);
  ASSERT_EQ(out.channels.size(), 2u);  // b (also in c2) and c (no link)
  EXPECT_EQ(out.channels[0].id.value(), "b");
  // The link of a goes with it. Both links of b remain, even the one to the hidden c1.
  EXPECT_EQ(out.links.size(), 2u);
  EXPECT_EQ(out.liveCount, 2);
  // The count of kept channels falls from 3 to 2, but the number the provider delivered is left at
  // 5, since hiding is the user's choice and not a change at the source.
  EXPECT_EQ(out.providerLiveCount, 5);
}

// A failed request must not stop a sync, so it gives an empty set and a debug line, and nothing is
// filtered. With a good answer, the entry that names source "src" is the one returned.
TEST_F(SyncEngine, HiddenCategoryAnswersThatFailGiveNoHiddenIds) {
  backend.hiddenStatus = 500;
  EXPECT_TRUE(await(orchestrator->sourceInputs().fetchHiddenCategoryIds("p1")).empty());
  EXPECT_TRUE(printed("hidden-categories fetch failed (will upsert all)"));
  backend.hiddenStatus = 200;
  nlohmann::json entries = nlohmann::json::array();
  entries.push_back({{"local_category_id", "x"}, {"source_id", ""}});
  entries.push_back({{"local_category_id", "y"}, {"source_id", "src"}});
  backend.hidden = nlohmann::json::object();
  backend.hidden["hidden"] = entries;
  const std::set<std::string> expected{"y"};
  EXPECT_EQ(await(orchestrator->sourceInputs().fetchHiddenCategoryIds("p1")), expected);
}

}  // namespace
}  // namespace ombrix::test

namespace ombrix::test {
namespace {

class SyncProbes : public SyncFixture {};

// A category re-sync fetches the chosen category alone, so items missing from its answer say
// nothing about the rest of the source, and nothing may be deleted.
TEST_F(SyncProbes, CategoryResyncFetchesThroughThePanelClientAndDeletesNothing) {
  tools::XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  sync();
  const std::string name =
      await(db->select("SELECT name FROM local_categories WHERE type = 'movie' LIMIT 1"))[0][0]
          .asText();
  // The id is computed from the category's name, the source and the type. The re-sync therefore
  // finds the provider's category through the name, and a renamed one no longer matches.
  const std::string id = canonicalCategoryId(name, "src", "movie");

  CancelToken token;
  std::set<std::string> ids{id};
  SyncResult result = await(orchestrator->syncCategories(token, ids, std::nullopt, "p1", "src"));

  EXPECT_GT(result.items, 0);
  EXPECT_EQ(result.deleted, 0);
  EXPECT_EQ(panel.requestCount("get_vod_streams"), 2u);  // the full sync, then one category
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 140);
  // No panel request went to the backend.
  for (const auto& r : backend.server.requests())
    EXPECT_EQ(r.path.find("player_api"), std::string::npos);

  // An id no provider category leads to gives an empty result and a debug line, not an exception.
  std::set<std::string> renamed{canonicalCategoryId("Gone", "src", "movie")};
  SyncResult none = await(orchestrator->syncCategories(token, renamed, std::nullopt, "p1", "src"));
  EXPECT_EQ(none.items, 0);
  EXPECT_TRUE(printed("no matching provider categories for 1 local IDs"));
}

TEST_F(SyncProbes, CategoryResyncTellsEachCategoryBeforeAndAfterItsRequest) {
  tools::XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  sync();
  // Takes the first category by name, so the choice does not depend on the order in which rows are
  // stored.
  auto idOf = [&](const std::string& type) {
    const std::string name = await(db->select("SELECT name FROM local_categories WHERE type = '" +
                                              type + "' ORDER BY name LIMIT 1"))[0][0]
                                 .asText();
    return canonicalCategoryId(name, "src", type);
  };
  // Asked series first: the films are downloaded first all the same.
  std::set<std::string> ids{idOf("series"), idOf("movie")};
  std::vector<SyncProgressEvent> seen;
  auto sub = orchestrator->progress().listen(
      {[&](const SyncProgressEvent& e) { seen.push_back(e); }, {}, {}});
  CancelToken token;
  SyncResult result = await(orchestrator->syncCategories(token, ids, std::nullopt, "p1", "src"));
  ASSERT_TRUE(processEventsUntil(
      [&] { return !seen.empty() && seen.back().phase == SyncPhase::complete; }));

  // Holds the fields that are compared as one sequence. The source and profile are the same for
  // all events and are checked separately in the loop.
  struct Told {
    SyncPhase phase;
    std::optional<int64_t> processed, total;
    std::optional<std::string> subLabel;
    bool operator==(const Told&) const = default;
  };
  std::vector<Told> told;
  for (const auto& e : seen) {
    EXPECT_EQ(e.sourceId, "src");
    EXPECT_EQ(e.profileId, "p1");
    told.push_back({e.phase, e.processed, e.total, e.subLabel});
  }
  ASSERT_GT(result.items, 0);
  // The download count goes up after each request: films start at 0 of 2 and end at 1, series
  // start at 1 and end at 2. Storing starts at 0 of the items found, and no analyze phase follows,
  // unlike in a full sync.
  const std::vector<Told> expected{
      {SyncPhase::credentials, {}, {}, {}},  {SyncPhase::download, 0, 2, {}},
      {SyncPhase::download, 0, 2, "films"},  {SyncPhase::download, 1, 2, "films"},
      {SyncPhase::download, 1, 2, "series"}, {SyncPhase::download, 2, 2, "series"},
      {SyncPhase::parse, {}, {}, {}},        {SyncPhase::upsert, 0, result.items, {}},
      {SyncPhase::push, {}, {}, {}},         {SyncPhase::complete, {}, {}, {}}};
  EXPECT_EQ(told, expected);
  EXPECT_EQ(seen.back().message, "partial: " + std::to_string(result.items));
  EXPECT_TRUE(
      printed("partial sync — " + std::to_string(result.items) + " channels across 2 categories"));
}

TEST_F(SyncProbes, CategoryResyncOfAPanelGoneTellsTheErrorAndThrows) {
  auto panel = std::make_unique<tools::XtreamPanel>(smallPanel());
  backend.xtream(panel->baseUrl());
  sync();
  const std::string name =
      await(db->select("SELECT name FROM local_categories WHERE type = 'movie' LIMIT 1"))[0][0]
          .asText();
  std::set<std::string> ids{canonicalCategoryId(name, "src", "movie")};
  // Shuts the panel down while the credentials still point to it, so the next request finds no
  // server.
  panel.reset();

  std::vector<SyncProgressEvent> seen;
  auto sub = orchestrator->progress().listen(
      {[&](const SyncProgressEvent& e) { seen.push_back(e); }, {}, {}});
  CancelToken token;
  EXPECT_THROW(await(orchestrator->syncCategories(token, ids, std::nullopt, "p1", "src")),
               std::exception);
  ASSERT_TRUE(
      processEventsUntil([&] { return !seen.empty() && seen.back().phase == SyncPhase::error; }));
  // The run starts normally with the credentials, which still come from the backend, and fails
  // once it needs the panel.
  EXPECT_EQ(seen.front().phase, SyncPhase::credentials);
  EXPECT_TRUE(seen.back().message && !seen.back().message->empty());
  EXPECT_TRUE(printed("partial sync failed: "));
  // A failed re-sync leaves the rows of the earlier full sync in place.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 140);
}

TEST_F(SyncProbes, LiveFormatRefreshIsSingleFlightAndStoresTheFormats) {
  tools::XtreamPanel panel(smallPanel());
  backend.xtream(panel.baseUrl());
  sync();  // the deferred enrichment refreshes the formats once
  // The full sync leaves its own format refresh in the deferred queue. Unless the queue is empty
  // first, that request could fall into the count below.
  ASSERT_TRUE(processEventsUntil([&] {
    auto& q = orchestrator->foregroundQueue();
    return panel.requestCount("") >= 1 && q.running() == 0 && q.waiting() == 0;
  }));
  const size_t before = panel.requestCount("");
  // Both calls are made before either is awaited, so the second meets the first still under way
  // and has to share its request.
  auto first = orchestrator->refreshLiveFormats("src", "p1");
  auto second = orchestrator->refreshLiveFormats("src", "p1");
  await(std::move(first));
  await(std::move(second));
  // Two callers, one request more than before; both tasks still complete.
  EXPECT_EQ(panel.requestCount(""), before + 1);
  EXPECT_EQ(await(db->select("SELECT value FROM local_app_meta WHERE key = "
                             "'cache:xtream-live-formats:src'"))[0][0]
                .asText(),
            "m3u8,ts");
  auto state = await(states->byId("src"));
  ASSERT_TRUE(state);
  // The refresh also marks the source as able to serve HLS, in line with the m3u8 format stored
  // above.
  EXPECT_EQ(state->supportsHls, true);
}

}  // namespace
}  // namespace ombrix::test
