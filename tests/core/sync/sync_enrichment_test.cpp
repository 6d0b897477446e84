/*
 * Exercises the work that follows a catalogue write: the paged push of matched titles, TMDB
 * lookup, validation and backfill, watch-history migration, and the check for a recent
 * publication. The fixture tests seed rows in a real local database, replace a backend route where
 * a special answer is needed, await the operation, then read back SQL rows, recorded requests or
 * debug lines. Some effects arrive through the event loop after the awaited task ends, so those
 * tests pump it before asserting. The last two tests drive the enrichment queue and the
 * publication registry alone, without database or server.
 */
#include "core/sync/catalogue_publication_registry.h"
#include "core/sync/sync_enrichment_queue.h"
#include "core/sync/tmdb_resolve.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

class SyncFollowUps : public SyncFixture {
 protected:
  // `n` films of source "src" with TMDB ids 1..n.
  void storeMatchedFilms(int n) {
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 1; i <= n; ++i) {
      const std::string id = "film-" + std::to_string(i);
      // One string serves as both the row's id and its source-local reference, so film 2 can be
      // queried later as source_local_ref 'film-2' while its TMDB id is 2.
      auto row = LocalChannelsRowPatch::insert(id, "src", id, "movie", id, id, i);
      row.tmdbId = int64_t(i);
      rows.push_back(std::move(row));
    }
    await(channels->diffApply(std::move(rows), "src"));
  }
};

// The cases cover a remainder, an exact fit and nothing at all. 12,000 films split into 5,000 +
// 5,000 + 2,000; 5,000 fill one page with no empty page after it; an empty catalogue still sends
// one push, whose list has size 0.
TEST_F(SyncFollowUps, PagedPushSendsPagesOf5000) {
  struct Case {
    int films;
    std::vector<size_t> pages;
  };
  for (const Case& c : {Case{12000, {5000, 5000, 2000}}, Case{5000, {5000}}, Case{0, {0}}}) {
    SCOPED_TRACE(c.films);
    // Both the rows and the recorded requests must go between cases, or the pages of the previous
    // case would be counted again.
    await(db->execute("DELETE FROM local_channels"));
    backend.server.clearRequests();
    storeMatchedFilms(c.films);
    await(orchestrator->cataloguePush().pushUserCatalogFromLocalPaged("p1", "src"));
    std::vector<size_t> sizes;
    for (const auto& body : backend.pushes()) sizes.push_back(body["items_matched"].size());
    EXPECT_EQ(sizes, c.pages);
  }
}

// Two identical pushes are sent and the answers alone differ. The first gets the fixture's default
// of added 0, refreshed 0 and must stay silent; the second is told added 3 and must announce its
// types.
TEST_F(SyncFollowUps, PushAnnouncesOnlyNewlyIndexedTitles) {
  std::vector<CatalogueIndexedEvent> indexed;
  auto sub = orchestrator->catalogueIndexed().listen(
      {[&](const CatalogueIndexedEvent& e) { indexed.push_back(e); }, {}, {}});
  // The outer braces build an array and the inner ones an object, so this is a list with one
  // title, not a bare object.
  nlohmann::json items = {{{"tmdb_id", 5}, {"type", "series"}}};
  await(orchestrator->cataloguePush().postMatchedCatalogue(
      "p1", "src", items));  // answered added 0, refreshed 0
  backend.server.on("POST", "/api/profiles/p1/sources/*",
                    Reply::json({{"added", 3}, {"refreshed", 0}}));
  await(orchestrator->cataloguePush().postMatchedCatalogue("p1", "src", items));
  ASSERT_TRUE(processEventsUntil([&] { return !indexed.empty(); }, std::chrono::milliseconds(500)));
  // Exactly one event after both pushes shows that the first produced none. Its types come from
  // the items pushed, as the answer carries counts alone.
  ASSERT_EQ(indexed.size(), 1u);
  EXPECT_EQ(indexed[0].types, std::set<std::string>{"series"});
}

TEST_F(SyncFollowUps, ResolveAnswersAndGenres) {
  // Four entries, of which one is usable: the first has a number as its reference, the second has
  // TMDB id 0, the third is not an object. The fourth also shows that a fractional vote count is
  // cut, 12.9 becoming 12.
  nlohmann::json answer = {{"resolved",
                            {{{"source_local_ref", 12}, {"tmdb_id", 5}},
                             {{"source_local_ref", "a"}, {"tmdb_id", 0}},
                             "junk",
                             {{"source_local_ref", "b"},
                              {"tmdb_id", 7},
                              {"genres", {"Action", "Drama"}},
                              {"vote_count", 12.9},
                              {"rating", 7}}}}};
  auto hits = parseTmdbResolveAnswer(answer);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].first, "b");
  EXPECT_EQ(hits[0].second.tmdbId, 7);
  EXPECT_EQ(hits[0].second.voteCount, 12);
  // Stored as JSON so that the kids filter can read it; integer lists as before.
  EXPECT_EQ(hits[0].second.genres, "[\"Action\",\"Drama\"]");
  EXPECT_EQ(encodeTmdbGenres(nlohmann::json::array({28, 35})), "[28,35]");
  EXPECT_EQ(encodeTmdbGenres(nlohmann::json::array()), std::nullopt);
  // Text that already is a JSON list is kept as it stands, without a second round of quoting.
  EXPECT_EQ(encodeTmdbGenres(R"(["Drama"])"), R"(["Drama"])");
  EXPECT_EQ(encodeTmdbGenres("Drama"), std::nullopt);  // not JSON: not stored
  EXPECT_EQ(encodeTmdbGenres("[1,"), std::nullopt);
  // An answer of the wrong shape, here an array in place of an object, yields no hits and does not
  // throw.
  EXPECT_TRUE(parseTmdbResolveAnswer(nlohmann::json::array()).empty());
}

// The validation of stored TMDB ids: an answer that keeps a row's id
// confirms it, one that changes it corrects the row, pushes the new id and
// moves the watch history; rows not answered, and answers for rows not
// asked, change nothing.
TEST_F(SyncFollowUps, ValidationCorrectsChangedIdsAndConfirmsKeptOnes) {
  storeMatchedFilms(3);
  // This pattern covers the resolve route and the push route alike, so the handler has to tell
  // them apart by path and give the push its usual counts.
  backend.server.on("POST", "/api/profiles/p1/sources/*", [](const RecordedRequest& r) {
    if (r.path.find("/tmdb-resolve") == std::string::npos)
      return Reply::json({{"added", 0}, {"refreshed", 0}});
    return Reply::json({{"resolved",
                         {{{"source_local_ref", "film-1"}, {"tmdb_id", 1}},
                          {{"source_local_ref", "film-2"}, {"tmdb_id", 20}},
                          {{"source_local_ref", "ghost"}, {"tmdb_id", 99}}}}});
  });
  backend.server.on("POST", "/api/profiles/p1/history/migrate-tmdb",
                    Reply::json(nlohmann::json::object()));

  await(orchestrator->hydrateSortMetadata(std::nullopt, "p1", "src"));

  // The row's TMDB id, and whether it was validated.
  auto row = [&](const std::string& ref) {
    // The second column is an SQL truth value, 0 or 1, so the test sees whether a validation time
    // exists without depending on the time itself.
    const db::ResultSet rs =
        await(db->select("SELECT tmdb_id, tmdb_validated_at IS NOT NULL FROM local_channels WHERE "
                         "source_local_ref = '" +
                         ref + "'"));
    return std::pair{rs[0][0].asInt(), rs[0][1].asInt() == 1};
  };
  EXPECT_EQ(row("film-1"), std::pair(int64_t(1), true));
  EXPECT_EQ(row("film-2"), std::pair(int64_t(20), true));
  // The backend left film-3 out of its answer, so its id stays 3 and it remains unvalidated.
  EXPECT_EQ(row("film-3"), std::pair(int64_t(3), false));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE tmdb_id = 99"), 0);
  // Three rows were sent for checking: film-2 is the correction (2 to 20), film-1 the
  // confirmation, and film-3 is in neither count.
  EXPECT_TRUE(printed("tmdb-validate — 3 rows paged, 1 corrections, 1 confirmations"));

  std::vector<nlohmann::json> migrations, pushed;
  for (const auto& r : backend.server.requests()) {
    if (r.path.find("/history/migrate-tmdb") != std::string::npos)
      migrations.push_back(nlohmann::json::parse(r.body)["migrations"]);
  }
  for (const auto& body : backend.pushes()) pushed.push_back(body["items_matched"]);
  // History moves from the old id to the new one, so the request must carry both. The confirmed
  // film-1 must not appear here.
  const nlohmann::json moved = {
      {{"old_tmdb_id", 2}, {"new_tmdb_id", 20}, {"content_type", "movie"}}};
  EXPECT_EQ(migrations, std::vector<nlohmann::json>{moved});
  // One push with one item: the corrected title alone is sent again, not the whole catalogue.
  ASSERT_EQ(pushed.size(), 1u);
  ASSERT_EQ(pushed[0].size(), 1u);
  EXPECT_EQ(pushed[0][0]["tmdb_id"], 20);
}

// A newer sync of the source stops the TMDB backfill of an earlier one after
// its current request; a sync of another source leaves it running.
TEST_F(SyncFollowUps, ANewerSyncOfTheSourceStopsTheEarlierSyncsBackfill) {
  // The handler blocks while the test's thread pumps events, so the two run on different threads
  // and share these values as atomics.
  std::atomic<int> resolves{0};
  std::atomic<bool> answer{false};
  backend.server.on("POST", "/api/profiles/p1/sources/*", [&](const RecordedRequest& r) {
    if (r.path.find("/tmdb-resolve") == std::string::npos)
      return Reply::json({{"added", 0}, {"refreshed", 0}});
    ++resolves;
    // Holds the request open until the test releases it. The check for a stopping server lets the
    // handler leave when the test ends early.
    while (!answer && !backend.server.stopping())
      backend.server.sleepFor(std::chrono::milliseconds(5));
    return Reply::json({{"resolved", nlohmann::json::array()}});
  });
  struct Case {
    const char* newerSyncOf;
    int resolves;
  };
  // Three requests of 1,000 films each when it runs to its end.
  for (const Case& c : {Case{"src", 1}, Case{"other", 3}}) {
    SCOPED_TRACE(c.newerSyncOf);
    await(db->execute("DELETE FROM local_channels"));
    std::vector<LocalChannelsRowPatch> rows;
    // Unlike storeMatchedFilms, these rows get no TMDB id, which gives the backfill something to
    // ask about.
    for (int i = 1; i <= 3000; ++i) {
      const std::string id = "film-" + std::to_string(i);
      rows.push_back(LocalChannelsRowPatch::insert(id, "src", id, "movie", id, id, i));
    }
    await(channels->diffApply(std::move(rows), "src"));
    resolves = 0;
    answer = false;
    auto backfill = orchestrator->tmdbEnrichment().runDeferredEnrichment(
        nullptr, {CatalogueContentType::movie}, XtreamCreds{}, "p1", "src");
    // The earlier backfill must have a request in flight before it is superseded; otherwise the
    // test would not show that the current request is allowed to finish.
    ASSERT_TRUE(processEventsUntil([&] { return resolves > 0; }, std::chrono::seconds(10)));
    // Superseding comes before the answer is released. In the other order the backfill could send
    // its second request first, and the count of 1 for "src" would depend on timing.
    orchestrator->tmdbEnrichment().supersede(c.newerSyncOf);
    answer = true;
    await(std::move(backfill));
    // With "src" superseded the count stays at the one request in flight; with "other" superseded
    // all 3,000 films are asked for, 1,000 at a time, which makes 3.
    EXPECT_EQ(resolves.load(), c.resolves);
  }
}

// Contrasts two failures of the history calls: a 503 hands the request to the offline queue, while
// a 404 is logged and dropped.
TEST_F(SyncFollowUps, TransientHistoryFailuresGoToTheOfflineQueue) {
  struct Queued {
    std::string path;
    nlohmann::json body;
    std::string key;
  };
  std::vector<Queued> queued;
  SyncOrchestratorSettings settings;
  settings.debugPrint = [this](const std::string& l) { lines.push_back(l); };
  settings.enqueueMutation = [&](std::string, std::string path, nlohmann::json body,
                                 std::string key) -> QCoro::Task<void> {
    queued.push_back({path, body, key});
    co_return;
  };
  // The fixture's orchestrator was built without an enqueue callback, so it is replaced by one
  // with these settings over the same database and repositories.
  orchestrator = std::make_unique<SyncOrchestrator>(*backend.client, *db, *channels, *categories,
                                                    *states, settings);
  nlohmann::json migrations = {{{"old_tmdb_id", 3}, {"new_tmdb_id", 4}, {"content_type", "movie"}}};
  backend.server.on("POST", "/api/profiles/p1/history/migrate-tmdb", Reply::withStatus(503));
  await(orchestrator->tmdbEnrichment().migrateWatchHistoryTmdb(migrations, "p1"));
  // The queueing may come after the migrate call has returned, hence the wait.
  ASSERT_TRUE(processEventsUntil([&] { return !queued.empty(); }, std::chrono::milliseconds(500)));
  ASSERT_EQ(queued.size(), 1u);
  // The queued path has no "/api" prefix, since the client's base URL already ends with it.
  EXPECT_EQ(queued[0].path, "/profiles/p1/history/migrate-tmdb");
  // The key is made of the profile, the content type and the old TMDB id, here p1, movie and 3.
  // The new id 4 has no part in it.
  EXPECT_EQ(queued[0].key, "history-migrate-tmdb:p1:movie:3");
  EXPECT_EQ(queued[0].body["migrations"].size(), 1u);

  // Other client errors are dropped as before.
  backend.server.on("POST", "/api/profiles/p1/history/rekey", Reply::withStatus(404));
  TmdbEnrichment::TmdbHitsByType hits;
  TmdbResolveHit hit;
  hit.tmdbId = 9;
  hits["series"].emplace_back("s1", hit);
  await(orchestrator->tmdbEnrichment().rekeyOrphanHistory(hits, "p1", "src"));
  // The count is still the 1 left by the 503, so the 404 added nothing.
  EXPECT_EQ(queued.size(), 1u);
  EXPECT_TRUE(printed("rekey orphan history failed for src"));
  EXPECT_TRUE(printed("status=404"));
}

// The publication is stamped 900 ms into a second. A moment 100 ms into the same second counts as
// reached, the start of the next second does not. The time alone is not enough: the versions and
// the content types asked for have to match too.
TEST_F(SyncFollowUps, PublishedSinceComparesWholeSecondsAndVersions) {
  SourceSyncRecord record;
  record.connectionVersion = 2;
  record.definitionVersion = 5;
  FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1'800'000'000'900));
  // The check needs both records, the source's state with its versions and the per-type
  // publication, so both repositories write with the same fake clock.
  LocalSourceSyncStateRepository timed(*db, clock);
  await(timed.markSynced("src", record));
  LocalSourceContentSyncStateRepository content(*db, clock);
  std::map<CatalogueContentType, ContentTypePublication> published{
      {CatalogueContentType::movie, ContentTypePublication{}}};
  await(content.markPublished("src", published));

  const DateTime sameSecond = DateTime::fromMillisecondsSinceEpoch(1'800'000'000'100);
  const DateTime later = DateTime::fromMillisecondsSinceEpoch(1'800'000'001'000);
  CatalogueContentTypeSet movie{CatalogueContentType::movie};
  CatalogueContentTypeSet both{CatalogueContentType::movie, CatalogueContentType::live};
  EXPECT_TRUE(await(orchestrator->hasPublishedSince(2, movie, 5, sameSecond, "src")));
  EXPECT_FALSE(await(orchestrator->hasPublishedSince(2, movie, 5, later, "src")));
  EXPECT_FALSE(await(orchestrator->hasPublishedSince(3, movie, 5, sameSecond, "src")));
  // Live channels were not published here, and one missing type is enough to answer no for the
  // whole set.
  EXPECT_FALSE(await(orchestrator->hasPublishedSince(2, both, 5, sameSecond, "src")));
  // Leaving out the connection version does not lift the check of the definition version: 6 is
  // asked for and 5 is stored.
  EXPECT_FALSE(await(orchestrator->hasPublishedSince(std::nullopt, movie, 6, sameSecond, "src")));
}

// With a width of 1 the second job must wait until the first has ended, even while the first is
// merely suspended.
TEST(SyncEnrichmentQueue, RunsAtMostItsWidthInOrder) {
  SyncEnrichmentQueue queue(1);
  std::vector<int> order;
  auto gate = std::make_shared<SharedCompletion>();
  auto first = queue.schedule([&]() -> QCoro::Task<void> {
    order.push_back(1);
    // Suspends the first job while it holds the queue's single slot, which would give the second
    // job its chance to overtake if the width were not kept.
    co_await gate->wait();
    order.push_back(2);
  });
  auto second = queue.schedule([&]() -> QCoro::Task<void> {
    order.push_back(3);
    throw std::runtime_error("boom");
    // Not reached, but a lambda whose body has no co_ keyword would not be a coroutine.
    co_return;
  });
  EXPECT_TRUE(order.empty());  // never started inside schedule
  ASSERT_TRUE(processEventsUntil([&] { return !order.empty(); }));
  EXPECT_EQ(queue.running(), 1);
  gate->complete();
  await(std::move(first));
  // The job's exception comes out of its own task, and the first job's task is not affected by it.
  EXPECT_THROW(await(std::move(second)), std::runtime_error);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// One callback fails and the other still runs; publish itself does not throw but prints the
// failure and counts the generation.
TEST(CataloguePublicationRegistry, PublishRunsEveryCallbackDespiteFailures) {
  CataloguePublicationRegistry registry;
  std::vector<std::string> printed;
  registry.setDebugPrint([&](const std::string& l) { printed.push_back(l); });
  int a = 0, b = 0;
  // The address of each counter doubles as the key under which its callback is registered and
  // later removed.
  registry.registerCallback(&a, [&]() -> QCoro::Task<void> {
    ++a;
    throw std::runtime_error("reload failed");
    co_return;
  });
  registry.registerCallback(&b, [&]() -> QCoro::Task<void> {
    ++b;
    co_return;
  });
  await(registry.publish());
  EXPECT_EQ(registry.generation(), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "[catalogue-publication] deferred: reload failed");
  registry.unregister(&a);
  await(registry.publish());
  // After its removal the first callback stays at 1 call, while the second reaches 2.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

}  // namespace
}  // namespace ombrix::test
