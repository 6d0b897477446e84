/*
 * Checks what the watch history service does with a progress report: send it, queue it for later,
 * hand the failure to the caller, or drop it. Tests script the backend's reply where they need a
 * failure, send reports through the fixture, then look at the recorded requests and the mutation
 * queue. The last test fills the local channel table first, because the identity in a report is
 * taken from there.
 */
#include "providers/watch_history_cells.h"

#include <gtest/gtest.h>

#include "core/api/mutation_queue.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/local_database_cells.h"
#include "runtime/http/http_exception.h"
#include "watch_history_fixture.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

using WatchHistory = test::WatchHistoryTest;

TEST_F(WatchHistory, AnUnreachableHistoryQueuesTheReportAndLaterReportsOfTheTitleFollowIt) {
  // The fault is used up by one request, so a second request would succeed. That posts() stays at
  // 1 below means the newer report was not sent at all, not that it failed again.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 503, .times = 1});
  await(history().updateProgress(report(40)));
  EXPECT_EQ(posts(), 1u);
  std::vector<PendingMutation> queued = await(MutationQueue::all());
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].path, "/profiles/" + ana + "/history/ch-1");
  // The key ends in an empty episode part for a film. The report of 55 s shares the key and
  // replaces the queued body; the one with an episode gets its own entry.
  EXPECT_EQ(queued[0].dedupeKey, "progress:" + ana + ":ch-1:");
  EXPECT_EQ(queued[0].body->dump(),
            R"({"progress_seconds":40,"duration_seconds":100,"force":true})");

  // A newer report of the same title never overtakes the queued one.
  await(history().updateProgress(report(55)));
  EXPECT_EQ(posts(), 1u);
  queued = await(MutationQueue::all());
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ((*queued[0].body)["progress_seconds"], 55);
  // Another episode queues beside it.
  await(history().updateProgress(report(10, "e2")));
  EXPECT_EQ(await(MutationQueue::all()).size(), 2u);
}

TEST_F(WatchHistory, RefusedOrUnstoredReportsReachTheCallerAndQueueNothing) {
  // Unlike the 503 above, a 400 is final: the report is not queued and the exception reaches the
  // caller.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 400, .times = 1});
  EXPECT_THROW(await(history().updateProgress(report(40))), http::HttpException);
  backend->script(
      "POST", "/profiles/*",
      standin::Fault{
          .status = 200, .body = {{"persisted", false}, {"reason", "stale"}}, .times = 1});
  try {
    await(history().updateProgress(report(41)));
    ADD_FAILURE() << "no failure";
  } catch (const WatchHistoryPersistenceException& e) {
    EXPECT_STREQ(e.what(), "Watch history was not persisted: stale");
  }
  EXPECT_TRUE(await(MutationQueue::all()).empty());
}

TEST_F(WatchHistory, AReportForAnotherProfileScopeIsDroppedSilently) {
  WatchProgressReport stale = report(40);
  // The profile is right here and the selection epoch is not, so a matching profile alone does not
  // let a report through.
  stale.expectedScope = ProfileStateScope{ana, 7};
  await(history().updateProgress(stale));
  stale.expectedScope = ProfileStateScope{std::string("someone-else"), 0};
  await(history().updateProgress(stale));
  EXPECT_EQ(posts(), 0u);
  EXPECT_TRUE(await(MutationQueue::all()).empty());
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

// The progress report of a catalogue film names it by its TMDB pair and
// its source pair, never by its name; a live channel by its name. The
// report's keys come first, the identity's last, each in its order.
TEST_F(WatchHistory, ReportsNameTheTitleByItsIdentityBody) {
  auto channels = container->read(localChannelRepositoryProvider);
  LocalChannelsRowPatch film =
      LocalChannelsRowPatch::insert("ch-1", "src", "vod-603", "movie", "Matrix", "Matrix", 0);
  film.tmdbId = 603;
  // The two names differ so that the body can show which one is sent: TF1, not TF1 HD.
  LocalChannelsRowPatch live =
      LocalChannelsRowPatch::insert("tv-1", "src", "live-1", "live", "TF1 HD", "TF1", 1);
  // Set although the row is live, to show that a live report leaves it out.
  live.tmdbId = 77;
  await(channels->diffApply({film, live}, "src"));

  await(history().updateProgress(report(40)));
  WatchProgressReport tv = report(40);
  tv.channelId = "tv-1";
  tv.contentType = "live";
  await(history().updateProgress(tv));

  std::vector<std::string> bodies;
  // Raw text is collected because the fixture's bodies() parses into nlohmann::json, which sorts
  // keys and would hide their order.
  for (const auto& call : backend->calls()) {
    if (call.method == "POST" && call.path.find("/history/") != std::string::npos) {
      bodies.push_back(call.body);
    }
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{
                        R"({"progress_seconds":40,"duration_seconds":100,"tmdb_id":603,)"
                        R"("content_type":"movie","source_id":"src","source_local_ref":"vod-603"})",
                        R"({"progress_seconds":40,"duration_seconds":100,"channel_name":"TF1",)"
                        R"("source_id":"src","source_local_ref":"live-1"})"}));
  // A read sends the same keys as its query, in the same order.
  await(container->read(channelProgressProvider("ch-1").future()));
  EXPECT_EQ(
      answers->count("/history/ch-1?tmdb_id=603&content_type=movie&source_id=src&source_local_ref="
                     "vod-603"),
      1u);
}

}  // namespace
}  // namespace ombrix
