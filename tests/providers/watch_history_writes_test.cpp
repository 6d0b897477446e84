/*
 * Drives the watch history writers and the progress cells against a scripted backend, then checks
 * the requests sent, the mutations queued and the cells reloaded. A test seeds records through
 * api() or history(), scripts a fault for a path, acts, and compares call counts or request
 * bodies. The container holds cell state between reads, so a changed backend shows up once a write
 * or the test invalidates the cell. Call counts add up within a test, which is why some tests
 * clear them or take a baseline first.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/api/mutation_queue.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/series_history_cells.h"
#include "providers/tmdb_validate_cells.h"
#include "runtime/http/http_exception.h"
#include "watch_history_fixture.h"

namespace ombrix {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using test::await;

class HistoryWrites : public test::WatchHistoryTest {
 protected:
  // A series record the backend guards resume pointers for, its pointer on S1E3.
  void seedSeries(const std::string& id, int64_t progress, int64_t duration) {
    // Posting through api() skips updateProgress. The fixed watched_at comes back as the expected
    // value when a resume pointer is written, and progress equal to duration stands for a finished
    // episode.
    await(api().post(titlePath(id), json{{"progress_seconds", progress},
                                         {"duration_seconds", duration},
                                         {"episode_season", 1},
                                         {"episode_number", 3},
                                         {"episode_id", "e3"},
                                         {"guarded_resume_pointer", true},
                                         {"watched_at", "2026-01-01T00:00:05Z"}}));
  }
  // Every entry shares the id "e", so the season and number tell the episodes apart: {1, 2, 3}
  // marks season 1, episodes 1 to 3.
  void markKeys(const std::string& id, const std::vector<int64_t>& episodes) {
    json list = json::array();
    for (int64_t e : episodes)
      list.push_back({{"episode_id", "e"}, {"season", 1}, {"episode_num", e}});
    await(api().post(titlePath(id) + "/episodes/mark-watched-batch", json{{"episodes", list}}));
  }
  // The rows are applied under the source "src", so each row passed in must carry that same source
  // id.
  void addRows(std::vector<LocalChannelsRowPatch> rows) {
    await(container->read(localChannelRepositoryProvider)->diffApply(std::move(rows), "src"));
  }
  // The title has a fixed zero before the number, so the episode must be a single digit: 3 gives
  // "Show S01E03". The local ref is "ref-" plus the id, which later tests look for in queries.
  static LocalChannelsRowPatch m3uEpisode(const std::string& id, int episode) {
    LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(
        id, "src", "ref-" + id, "series", "Show S01E0" + std::to_string(episode), "Show", episode);
    row.streamUrl = "http://panel.test/" + id + ".mkv";
    return row;
  }
};

TEST_F(HistoryWrites, IdentityBodiesFollowTheSyntheticIdRules) {
  struct Case {
    std::string id;
    std::optional<std::string> hint;
    nlohmann::ordered_json body;  // in the order it is sent
    size_t lookups;
  };
  // With a hint, the number after the prefix becomes tmdb_id without a request. Without a hint the
  // body stays empty, and an imdb id is looked up only when something follows "tt".
  const std::vector<Case> cases = {
      {"tmdb:42", "movie", {{"tmdb_id", 42}, {"content_type", "movie"}}, 0},
      {"coming_soon_7", "series", {{"tmdb_id", 7}, {"content_type", "series"}}, 0},
      {"tmdb:42", std::nullopt, nlohmann::ordered_json::object(), 0},
      {"imdb:tt", std::nullopt, nlohmann::ordered_json::object(), 0},
      {"imdb:tt1", std::nullopt, nlohmann::ordered_json::object(), 1},
  };
  for (const Case& c : cases) {
    // Counts restart for each case, so a lookup made by one id is not charged to the next.
    backend->clearCalls();
    // ordered_json compares members in sequence, so sending content_type before tmdb_id would fail
    // here.
    EXPECT_EQ(await(history().nativePlayerIdentity(c.id, c.hint)), c.body) << c.id;
    EXPECT_EQ(backend->count("GET", "/addons/find"), c.lookups) << c.id;
  }
  EXPECT_EQ(answers->count("/addons/find?imdb_id=tt1"), 1u);
}

// The override marks the backend as degraded before the report is made, so the report must go to
// the queue without a first attempt over the network.
TEST_F(HistoryWrites, ADegradedBackendQueuesTheReportWithoutSendingIt) {
  open({isApiDegradedProvider.overrideWithValue(true)});
  await(history().updateProgress(report(40)));
  EXPECT_EQ(posts(), 0u);
  const std::vector<PendingMutation> queued = await(MutationQueue::all());
  // A fatal assertion, because the lines below index the first entry.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].method, "POST");
  EXPECT_EQ(queued[0].path, titlePath("ch-1"));
  // The key is built from the profile and the title and ends in a colon, since the last part is
  // empty for this report.
  EXPECT_EQ(queued[0].dedupeKey, "progress:" + ana + ":ch-1:");
  EXPECT_EQ((*queued[0].body)["force"], true);
}

TEST_F(HistoryWrites, AnUnstoredReportWithoutReasonFailsAsUnknown) {
  // The status is 200, so the failure must come from reading persisted in the body. With no reason
  // field, the exception falls back to "unknown" in both its message and reason().
  backend->script("POST", titlePath("ch-1"),
                  standin::Fault{.status = 200, .body = {{"persisted", false}}, .times = 1});
  try {
    await(history().updateProgress(report(40)));
    // Reached only when nothing was thrown. An exception of another type passes the handler and
    // fails the test as well.
    ADD_FAILURE() << "no failure";
  } catch (const WatchHistoryPersistenceException& e) {
    EXPECT_STREQ(e.what(), "Watch history was not persisted: unknown");
    EXPECT_EQ(e.reason(), "unknown");
  }
}

TEST_F(HistoryWrites, IdsHoldingSlashOrQuestionMarkTravelAsOneSegment) {
  const std::string id = "a/b?c d";
  WatchProgressReport r = report(40);
  r.channelId = id;
  await(history().updateProgress(r));
  // The backend matches the path with the slash still escaped but the question mark and space
  // decoded. An unescaped slash would have split the id into two segments.
  EXPECT_EQ(backend->count("POST", "/profiles/" + ana + "/history/a%2Fb?c d"), 1u);
  // The cell is keyed by the raw id, so getting 40 back shows that the read reaches the same
  // record as the write.
  EXPECT_EQ(await(container->read(channelProgressProvider(id).future())).progressSeconds, 40);

  // Queued, the path is encoded alike; the dedupe key keeps the raw id.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 503, .times = 1});
  r.progressSeconds = 50;
  await(history().updateProgress(r));
  const std::vector<PendingMutation> queued = await(MutationQueue::all());
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].path, "/profiles/" + ana + "/history/a%2Fb%3Fc%20d");
  EXPECT_EQ(queued[0].dedupeKey, "progress:" + ana + ":" + id + ":");
}

TEST_F(HistoryWrites, ToggleClearsACompletedTitleAndMarksItAgain) {
  await(history().updateProgress(report(95)));
  await(history().toggleMarkAsWatched("ch-1", std::string("movie")));
  std::vector<json> reports = bodies("POST", titlePath("ch-1"));
  ASSERT_EQ(reports.size(), 2u);
  // The first body is the report that completed the title, the second is the toggle. Clearing is
  // an ordinary report with zeros and manually_watched false, not a call to mark-watched.
  EXPECT_EQ(reports[1],
            (json{{"progress_seconds", 0}, {"duration_seconds", 0}, {"manually_watched", false}}));
  EXPECT_EQ(backend->count("POST", titlePath("ch-1") + "/mark-watched"), 0u);

  // The record is no longer completed, so the same call now takes the other branch and posts to
  // mark-watched.
  await(history().toggleMarkAsWatched("ch-1", std::string("movie")));
  EXPECT_EQ(backend->count("POST", titlePath("ch-1") + "/mark-watched"), 1u);
  EXPECT_TRUE(await(container->read(channelProgressProvider("ch-1").future())).isCompleted());
}

TEST_F(HistoryWrites, DeletionIsSentOnceAndNeverQueued) {
  await(history().updateProgress(report(40)));
  await(history().deleteHistory("ch-1", std::string("movie")));
  EXPECT_EQ(backend->count("DELETE", titlePath("ch-1")), 1u);
  EXPECT_EQ(await(container->read(channelProgressProvider("ch-1").future())).progressSeconds, 0);
  backend->script("DELETE", titlePath("ch-1"), standin::Fault{.status = 503});
  // A progress report that meets a 503 is queued, but here the error reaches the caller and the
  // queue stays empty, so no deletion can be replayed later.
  EXPECT_THROW(await(history().deleteHistory("ch-1")), http::HttpException);
  EXPECT_TRUE(await(MutationQueue::all()).empty());
}

TEST_F(HistoryWrites, ResumePointersAreGuardedAndARefusalChangesNothing) {
  seedSeries("S", 100, 100);
  ChannelProgress expected = await(container->read(seriesProgressProvider("S").future()));
  ASSERT_TRUE(expected.guardedResumePointer);
  const std::string pointer = titlePath("S") + "/resume-pointer";
  // The write carries the progress read earlier as its expected state, which is sent along for the
  // backend to compare.
  ResumePointerWrite write{.seriesId = "S", .season = 1, .episode = 4, .expected = expected};

  ResumePointerWrite unguarded = write;
  // Without the guard flag in the expected state the call returns false before any request is
  // made.
  unguarded.expected.guardedResumePointer = false;
  EXPECT_FALSE(await(history().setResumePointer(unguarded)));
  EXPECT_EQ(backend->count("POST", pointer), 0u);

  // Refused: no cell reloads.
  auto watching = container->listen(seriesProgressProvider("S"), [](const auto&) {});
  // The listener keeps the cell active, so a reload after the refusal would raise this baseline.
  const size_t reads = backend->count("GET", titlePath("S"));
  // A refusal is a 200 with applied false, so it comes back as a false result and not as an
  // exception.
  backend->script("POST", pointer,
                  standin::Fault{.status = 200, .body = {{"applied", false}}, .times = 1});
  EXPECT_FALSE(await(history().setResumePointer(write)));
  EXPECT_EQ(backend->count("GET", titlePath("S")), reads);

  // An expected season or episode that is unset is sent as an explicit null, while the optional
  // fields left unset in the write are omitted from the body.
  ResumePointerWrite bare = write;
  bare.expected.lastSeason.reset();
  bare.expected.lastEpisode.reset();
  EXPECT_TRUE(await(history().setResumePointer(bare)));
  const json body = bodies("POST", pointer).back();
  // The seeded time had no fraction. It is parsed and written again with milliseconds.
  EXPECT_EQ(body["expected_watched_at"], "2026-01-01T00:00:05.000Z");
  EXPECT_TRUE(body["expected_last_season"].is_null());
  EXPECT_TRUE(body["expected_last_episode"].is_null());
  EXPECT_FALSE(body.contains("total_episode_count"));
  EXPECT_FALSE(body.contains("mark_complete"));
  await(container->read(seriesProgressProvider("S").future()));
  // The refused write added no read, so the one extra read belongs to the accepted write, which
  // invalidated the cell.
  EXPECT_EQ(backend->count("GET", titlePath("S")), reads + 1);
}

TEST_F(HistoryWrites, ReconciliationMovesThePointerToTheFirstUnwatchedEpisode) {
  seedSeries("S", 100, 100);
  markKeys("S", {1, 2, 3});
  std::vector<SeriesEpisodeRef> episodes;
  // The refs are e1 to e5, while the marks were stored under the id "e", so watched episodes have
  // to be matched by season and number.
  for (int64_t e = 1; e <= 5; ++e)
    episodes.push_back({"e" + std::to_string(e), 1, e, std::nullopt});
  // The played episode is episodes[2], which is e3 and was seeded as 100 of 100. Episodes 1 to 3
  // are watched, so the pointer goes to e4.
  await(history().reconcileSeriesAfterPlayback("S", episodes, std::nullopt, episodes[2]));
  const std::vector<json> sent = bodies("POST", titlePath("S") + "/resume-pointer");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["last_season"], 1);
  EXPECT_EQ(sent[0]["last_episode"], 4);
  EXPECT_EQ(sent[0]["last_episode_id"], "e4");
  // The new pointer starts at zero and does not inherit the 100 seconds of e3. The total below is
  // the length of the list passed in.
  EXPECT_EQ(sent[0]["progress_seconds"], 0);
  EXPECT_EQ(sent[0]["total_episode_count"], 5);

  // Stopped half way, the played episode keeps the pointer.
  seedSeries("T", 50, 100);
  // The marks are the same as for the first series, so the 50 of 100 progress alone makes the
  // difference.
  markKeys("T", {1, 2, 3});
  await(history().reconcileSeriesAfterPlayback("T", episodes, std::nullopt, episodes[2]));
  EXPECT_EQ(backend->count("POST", titlePath("T") + "/resume-pointer"), 0u);
}

TEST_F(HistoryWrites, BatchProgressAsksOnceForTitlesAndReadsEpisodesFromCardStates) {
  addRows({m3uEpisode("ep1", 1), m3uEpisode("ep2", 2), m3uEpisode("ep3", 3)});
  await(api().post(titlePath("f1"), json{{"progress_seconds", 120}, {"duration_seconds", 200}}));
  // The source id and local ref match the row added for ep2, which lets its card state be tied
  // back to that row.
  await(api().post(titlePath("ep2"), json{{"progress_seconds", 30},
                                          {"duration_seconds", 60},
                                          {"source_id", "src"},
                                          {"source_local_ref", "ref-ep2"}}));
  backend->clearCalls();
  const std::string key = batchProgressKey({"f1", "ep1", "f2", "ep2", "ep3"});
  const BatchProgressMap progress = await(container->read(batchProgressProvider(key).future()));
  EXPECT_EQ(backend->count("GET", "/profiles/" + ana + "/history/batch"), 1u);
  // f1 and f2 have no local row and share one request, with the comma between them escaped. The
  // three episode ids must not appear in it.
  EXPECT_EQ(answers->count("/history/batch?ids=f1%2Cf2"), 1u);
  for (const char* id : {"ep1", "ep2", "ep3"}) EXPECT_EQ(backend->count("GET", titlePath(id)), 0u);
  EXPECT_EQ(progress.at("f1"), (BatchProgressEntry{120, 200, false}));
  EXPECT_EQ(progress.at("ep2"), (BatchProgressEntry{30, 60, false}));
  // A title without history is absent from the map instead of being present with zeros.
  EXPECT_FALSE(progress.contains("f2"));
  ASSERT_TRUE(progress.scope().has_value());
  EXPECT_EQ(progress.scope()->profileId, ana);
  // A key made of just a separator holds no ids and gives an empty map.
  EXPECT_TRUE(await(container->read(batchProgressProvider(",").future())).empty());
}

TEST_F(HistoryWrites, WithoutCardStatesEpisodesAreFetchedFourAtATime) {
  std::vector<LocalChannelsRowPatch> rows;
  std::vector<std::string> ids;
  for (int e = 1; e <= 6; ++e) {
    rows.push_back(m3uEpisode("ep" + std::to_string(e), e));
    ids.push_back("ep" + std::to_string(e));
  }
  addRows(rows);
  // A 404 for card states does not fail the read. It switches the episodes to one request each.
  backend->script("GET", "/profiles/" + ana + "/history/card-states",
                  standin::Fault{.status = 404});
  // The delay makes the requests overlap so that the peak can be measured: of six, four run
  // together and two wait. With no times set, the fault applies to all six.
  backend->script("GET", titlePath("ep*"), standin::Fault{.delay = milliseconds(150)});
  backend->clearCalls();
  await(container->read(batchProgressProvider(batchProgressKey(ids)).future()));
  for (const std::string& id : ids) EXPECT_EQ(backend->count("GET", titlePath(id)), 1u) << id;
  // Each fallback request names the source and local ref of its row. The text stops at "ref-ep",
  // so it matches all six refs.
  EXPECT_EQ(answers->count("source_id=src&source_local_ref=ref-ep"), 6u);
  EXPECT_EQ(backend->peakDelayedRequests(), 4u);
  EXPECT_EQ(backend->count("GET", "/profiles/" + ana + "/history/batch"), 0u);

  // Any other card-states failure fails the member.
  backend->clearScripts();
  backend->script("GET", "/profiles/" + ana + "/history/card-states",
                  standin::Fault{.status = 403});
  // Both the cached card identities and the progress member must be dropped, or the read below
  // would return the earlier result without meeting the 403.
  container->invalidate(watchedCardIdentitiesProvider);
  container->invalidateGroup(batchProgressRefreshGroup);
  EXPECT_THROW(await(container->read(batchProgressProvider(batchProgressKey(ids)).future())),
               http::HttpException);
}

TEST_F(HistoryWrites, WatchedEpisodeChangesVerifyAndReloadEveryProgressCellOnce) {
  auto& episodes = container->read(watchedEpisodesProvider("S").notifier());
  // Loading the empty set first means the fault scripted next is used up by the check that follows
  // the batch.
  EXPECT_TRUE(await(container->read(watchedEpisodesProvider("S").future())).empty());
  // A batch the backend kept only in part fails and changes nothing.
  backend->script("GET", titlePath("S") + "/episodes/watched",
                  standin::Fault{.status = 200, .body = {{"episode_keys", {"1:1"}}}, .times = 1});
  try {
    await(episodes.markBatch({{{"episode_id", "e1"}, {"season", 1}, {"episode_num", 1}},
                              {{"episode_id", "e2"}, {"season", 1}, {"episode_num", 2}}}));
    ADD_FAILURE() << "no failure";
  } catch (const WatchHistoryPersistenceException& e) {
    EXPECT_EQ(e.reason(), "verification_failed");
  }
  // The key that was confirmed, 1:1, is not merged either: a batch is taken over whole or not at
  // all.
  EXPECT_TRUE(container->read(watchedEpisodesProvider("S")).valueOrNull()->empty());

  auto a = container->listen(channelProgressProvider("S"), [](const auto&) {});
  auto b = container->listen(seriesProgressProvider("S"), [](const auto&) {});
  await(container->read(channelProgressProvider("S").future()));
  await(container->read(seriesProgressProvider("S").future()));
  const size_t reads = backend->count("GET", titlePath("S"));
  await(episodes.markBatch({{{"episode_id", "e2"}, {"season", 1}, {"episode_num", 2}}}));
  // The revision is 1 after two batches, so the failed one did not raise it.
  EXPECT_EQ(container->read(watchedEpisodesRevisionProvider), 1);
  await(container->read(channelProgressProvider("S").future()));
  await(container->read(seriesProgressProvider("S").future()));
  // The two listened cells read the same path, so one reload of each adds two.
  EXPECT_EQ(backend->count("GET", titlePath("S")), reads + 2);
  const WatchedEpisodeKeys keys = await(container->read(watchedEpisodesProvider("S").future()));
  // This batch held just episode 2. Key 1:1 comes from the earlier batch, which had reached the
  // backend even though its check failed.
  EXPECT_TRUE(keys.contains("1:1") && keys.contains("1:2"));

  // Toggling a watched episode unmarks it with its numbers as query.
  await(episodes.toggle("e/2", 1, 2));
  EXPECT_EQ(backend->count("DELETE", titlePath("S") + "/episodes/e%2F2/mark-watched"), 1u);
  EXPECT_EQ(answers->count("mark-watched?season=1&episode_num=2"), 1u);
  EXPECT_FALSE(await(container->read(watchedEpisodesProvider("S").future())).contains("1:2"));
  await(episodes.toggle("e/2", 1, 2));
  EXPECT_EQ(bodies("POST", titlePath("S") + "/episodes/e%2F2/mark-watched").back(),
            (json{{"season", 1}, {"episode_num", 2}}));
  // One successful batch and two toggles raise the revision to 3.
  EXPECT_EQ(container->read(watchedEpisodesRevisionProvider), 3);
}

TEST_F(HistoryWrites, TmdbValidationChecksARowAtMostWeekly) {
  const DateTime now = Clock::system().now();
  // Without daysAgo the row has no validation time and counts as due. The ages 6 and 8 lie on
  // either side of the seven day limit.
  auto film = [&](const std::string& id, std::optional<int64_t> daysAgo) {
    LocalChannelsRowPatch row =
        LocalChannelsRowPatch::insert(id, "src", "ref-" + id, "movie", "Matrix", "Matrix", 0);
    row.tmdbId = 603;
    if (daysAgo) row.tmdbValidatedAt = now.subtract(std::chrono::hours(24 * *daysAgo));
    return row;
  };
  addRows({film("recent", 6), film("stale", 8), film("moved", std::nullopt),
           LocalChannelsRowPatch::insert("tv", "src", "live-1", "live", "TF1", "TF1", 1)});
  const std::string resolve = "/profiles/" + ana + "/sources/src/tmdb-resolve";
  const auto hit = [](const std::string& ref, int64_t id) {
    return json{{"resolved", json::array({{{"source_local_ref", ref}, {"tmdb_id", id}}})}};
  };
  auto validate = [&](const std::string& id) {
    return await(ensureTmdbValidated(tmdbValidationServices(*container), id));
  };
  // A row checked 6 days ago, a live channel and an id without a row are all turned down before
  // any request.
  EXPECT_FALSE(validate("recent"));
  EXPECT_FALSE(validate("tv"));
  EXPECT_FALSE(validate("missing"));
  EXPECT_EQ(backend->count("POST", resolve), 0u);

  backend->script("POST", resolve,
                  standin::Fault{.status = 200, .body = hit("ref-stale", 603), .times = 1});
  // The answer repeats the stored id 603, which counts as validated but gives no reason to migrate
  // history.
  EXPECT_TRUE(validate("stale"));
  const std::vector<json> sent = bodies("POST", resolve);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["items"][0]["live"], true);
  EXPECT_EQ(sent[0]["items"][0]["current_tmdb_id"], 603);
  EXPECT_FALSE(sent[0]["items"][0].contains("year"));
  EXPECT_EQ(backend->count("POST", "/profiles/" + ana + "/history/migrate-tmdb"), 0u);

  // A late answer is ignored and leaves the row as it was.
  backend->script(
      "POST", resolve,
      standin::Fault{
          .status = 200, .body = hit("ref-moved", 604), .delay = milliseconds(3500), .times = 1});
  // The answer takes 3.5 seconds, longer than the validation waits, so the result is false
  // although the id was found.
  EXPECT_FALSE(validate("moved"));
  auto repo = container->read(localChannelRepositoryProvider);
  EXPECT_FALSE(await(repo->findById("moved"))->tmdbValidatedAt);

  // Another id corrects the row and moves the history once.
  backend->script("POST", resolve,
                  standin::Fault{.status = 200, .body = hit("ref-moved", 604), .times = 1});
  // The late answer left no validation time, so the row is still due and is asked about again at
  // once.
  EXPECT_TRUE(validate("moved"));
  EXPECT_EQ(await(repo->findById("moved"))->tmdbId, 604);
  const std::vector<json> moves = bodies("POST", "/profiles/" + ana + "/history/migrate-tmdb");
  // The count covers the whole test, so neither the confirmed row nor the late answer caused a
  // move.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]["migrations"][0],
            (json{{"old_tmdb_id", 603}, {"new_tmdb_id", 604}, {"content_type", "movie"}}));
}

}  // namespace
}  // namespace ombrix
