// The history, continue-watching and card-state cells over the stand-in
// backend and a real temporary database.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/api/backend_client.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/watch_next_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

// The stream address and the headers are there so that the device copy test can look for them.
// tmdb_id is left out, not null, when none is given.
json historyChannel(const std::string& id, const std::string& type, std::optional<int64_t> tmdb) {
  json c = {{"id", id},
            {"source_id", "s1"},
            {"name", "Title " + id},
            {"type", type},
            {"stream_url", "http://host/user/pass/" + id + ".mkv"},
            {"stream_headers", {{"User-Agent", "x"}}},
            {"created_at", "2025-01-01T00:00:00Z"}};
  if (tmdb) c["tmdb_id"] = *tmdb;
  return c;
}

// progress is JSON and not an integer so that a test can send a fractional value such as 12.5.
json historyRow(json channel, json progress, int64_t duration, const std::string& at) {
  return {{"channel", std::move(channel)},
          {"progress_seconds", std::move(progress)},
          {"duration_seconds", duration},
          {"watched_at", at},
          {"last_episode_stream_url", "http://host/user/pass/ep.mkv"}};
}

// A row with no channel, just the title's identity. Its progress is fractional and is read as 120,
// while a fractional value in a row with a channel fails the list.
json virtualHistoryRow(int64_t tmdb, const std::string& at) {
  return {{"tmdb_id", tmdb},
          {"content_type", "movie"},
          {"progress_seconds", 120.7},
          {"duration_seconds", 6000},
          {"watched_at", at}};
}

// Two profiles of one owner share the backend and the database, so a test can switch between them.
// Cells are kept active through subscriptions, which have to go before the container does.
class WatchHistoryCells : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("history@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    bob = standin::insertProfile(backend->db(), owner, {{"name", "Bob"}}, 1001);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // Limits the wait for a title's details to two seconds; the delayed detail replies below take
    // 80 ms and stay well inside it.
    overrides.push_back(historyDetailReceiveTimeoutProvider.overrideWithValue(Millis(2000)));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    select(ana);
  }
  void TearDown() override {
    subscriptions.clear();
    test::await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  void select(const std::string& profile) {
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    test::await(container->read(currentProfileProvider.future()));
  }
  std::string historyPath(const std::string& profile) const {
    return "/profiles/" + profile + "/history";
  }
  // The reply has no limit on its uses and goes on answering later fetches until clearScripts(). A
  // delay keeps the request open long enough for a test to act meanwhile.
  void answerHistory(const std::string& profile, json reply,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    backend->script("GET", historyPath(profile),
                    standin::Fault{.status = 200, .body = std::move(reply), .delay = delay});
  }
  template <typename P>
  void keep(const P& cell) {
    // The listener does nothing; being listened to is what keeps the cell active and lets it
    // rebuild after a change.
    subscriptions.push_back(
        std::make_unique<state::ProviderSubscription>(container->listen(cell, [](const auto&) {})));
  }
  std::optional<std::string> storedRow(const std::string& profile) {
    return test::await(container->read(localAppMetaRepositoryProvider)
                           ->get("cache:continue-watching:v1:" + profile));
  }
  static std::vector<std::string> idsOf(const std::vector<WatchHistoryItem>& items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const auto& i : items) out.push_back(i.channelId);
    return out;
  }

  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<std::unique_ptr<state::ProviderSubscription>> subscriptions;
  std::string ana;
  std::string bob;
};

TEST_F(WatchHistoryCells, AStrictRowFailsTheListAnUnreadableActivityTimeDoesNot) {
  // The fractional progress of 12.5 is refused in a row with a channel, and this one row fails the
  // whole list instead of being left out.
  answerHistory(
      ana, {{"items",
             {historyRow(historyChannel("f1", "movie", 1), 12.5, 6000, "2026-01-01T00:00:00Z")}}});
  keep(watchHistoryProvider);
  EXPECT_ANY_THROW(test::await(container->read(watchHistoryProvider.future())));
  EXPECT_TRUE(container->read(watchHistoryStateProvider).hasError());

  json row = historyRow(historyChannel("f1", "movie", 1), 120, 6000, "2026-01-01T00:00:00Z");
  // With the progress now a whole number, an unreadable time costs the row that field, and the row
  // itself stays in the list.
  row["series_activity_at"] = "soon";
  backend->clearScripts();
  answerHistory(ana, {{"items", {row}}});
  container->invalidate(watchHistoryProvider);
  const WatchHistoryList list = test::await(container->read(watchHistoryProvider.future()));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].seriesActivityAt);
}

TEST_F(WatchHistoryCells, TwoRowsOfOneFilmKeepTheNewerMarkedWatched) {
  // Both rows carry TMDB id 603, so they are one film. The older is finished at 6000 of 6000 s,
  // the newer stands at 3000, which is 50 percent. The newer row survives and takes over the
  // finished mark as watchedByDuplicate, so the card shows watched although the row's own progress
  // is half.
  const json reply = {
      {"items",
       {historyRow(historyChannel("old", "movie", 603), 6000, 6000, "2026-01-01T00:00:00Z"),
        historyRow(historyChannel("new", "movie", 603), 3000, 6000, "2026-01-02T00:00:00Z")}}};
  answerHistory(ana, reply);
  keep(watchHistoryMapProvider);
  keep(watchHistoryTmdbMapProvider);
  keep(recentlyWatchedProvider);
  keep(continueWatchingStateProvider);
  const WatchHistoryList history = test::await(container->read(watchHistoryProvider.future()));
  ASSERT_EQ(idsOf(history), (std::vector<std::string>{"new"}));
  EXPECT_TRUE(history[0].watchedByDuplicate);
  EXPECT_TRUE(history[0].isWatchedOnCard());
  EXPECT_EQ(history.scope(),
            (ProfileStateScope{ana, container->read(profileSelectionEpochProvider)}));
  EXPECT_EQ(container->read(watchHistoryTmdbMapProvider).at("603:movie").channelId, "new");
  EXPECT_EQ(container->read(watchHistoryMapProvider).count("new"), 1u);
  // The inherited mark does not make the film recently watched; below it is still offered for
  // resuming.
  EXPECT_TRUE(container->read(recentlyWatchedProvider).empty());

  const WatchHistoryList resume = test::await(container->read(continueWatchingProvider.future()));
  ASSERT_EQ(idsOf(resume), (std::vector<std::string>{"new"}));
  EXPECT_TRUE(resume[0].watchedByDuplicate);
}

TEST_F(WatchHistoryCells, TheDeviceCopyHoldsNoStreamAddresses) {
  answerHistory(
      ana, {{"virtual_items", json::array()},
            {"items",
             {historyRow(historyChannel("f1", "movie", 1), 120, 6000, "2026-01-01T00:00:00Z")}}});
  keep(continueWatchingProvider);
  const WatchHistoryList list = test::await(container->read(continueWatchingProvider.future()));
  ASSERT_EQ(list.size(), 1u);
  const std::optional<std::string> stored = storedRow(ana);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->starts_with("{\"items\":[{\"channel\":{"));
  // The opening quote matters: last_episode_stream_url also ends in stream_url and stays in the
  // copy as a key.
  EXPECT_EQ(stored->find("\"stream_url\""), std::string::npos);
  EXPECT_EQ(stored->find("stream_headers"), std::string::npos);
  const nlohmann::ordered_json copy = nlohmann::ordered_json::parse(*stored);
  EXPECT_EQ(copy.dump(), *stored);  // compact
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy.begin().key(), "items");
  EXPECT_EQ(std::next(copy.begin()).key(), "virtual_items");
  for (const auto& row : copy["items"]) {
    // This key is kept with a null value, whereas the channel's address and headers are removed as
    // keys.
    EXPECT_TRUE(row.contains("last_episode_stream_url"));
    EXPECT_TRUE(row["last_episode_stream_url"].is_null());
    EXPECT_FALSE(row["channel"].contains("stream_url"));
    EXPECT_FALSE(row["channel"].contains("stream_headers"));
  }
  // Searches for the value itself, so an address under some other key would be found as well.
  EXPECT_EQ(stored->find("user/pass"), std::string::npos);
}

TEST_F(WatchHistoryCells, AStoredListShowsAtOnceAndAChangedReplyRebuildsOnce) {
  const json before = {
      {"items",
       {historyRow(historyChannel("stored", "movie", 1), 120, 6000, "2026-01-01T00:00:00Z")}}};
  const json after = {
      {"items",
       {historyRow(historyChannel("fresh", "movie", 2), 120, 6000, "2026-01-01T00:00:00Z")}}};
  // Plants the stored copy before the first read, in the text form that continueWatchingCacheText
  // gives.
  test::await(container->read(localAppMetaRepositoryProvider)
                  ->put("cache:continue-watching:v1:" + ana,
                        continueWatchingCacheText(nlohmann::ordered_json::parse(before.dump()))));
  answerHistory(ana, after);
  backend->clearCalls();
  std::vector<std::vector<std::string>> shown;
  auto listening = container->listen(continueWatchingProvider,
                                     [&](const state::AsyncValue<WatchHistoryList>& v) {
                                       // A reload can still carry the old value, so states that
                                       // are loading are not counted as shown.
                                       if (v.hasValue() && !v.isLoading())
                                         shown.push_back(idsOf(*v.valueOrNull()));
                                     });
  const WatchHistoryList first = test::await(container->read(continueWatchingProvider.future()));
  EXPECT_EQ(idsOf(first), (std::vector<std::string>{"stored"}));
  // The changed reply is stored and shown, and the rebuild's own fetch
  // brings nothing new.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return backend->count("GET", historyPath(ana)) >= 2 && !shown.empty() &&
           shown.back() == std::vector<std::string>{"fresh"};
  }));
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
  // Exactly two, even after 300 ms more of running events: the first fetch brings the change, the
  // fetch of the rebuild finds it already stored. A third would mean that rebuilds feed
  // themselves.
  EXPECT_EQ(backend->count("GET", historyPath(ana)), 2u);
  EXPECT_EQ(shown.back(), (std::vector<std::string>{"fresh"}));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), std::vector<std::string>{"fresh"}), 1);
}

// A title watched since the stored copy was taken comes back as a virtual
// row (its identity only): the list shows it once the background reply is in.
TEST_F(WatchHistoryCells, AVirtualRowAfterAnEmptyStoredListShowsOnceTheReplyIsIn) {
  // An empty stored list still counts as a stored copy, so the first result is empty and does not
  // wait for the reply.
  test::await(
      container->read(localAppMetaRepositoryProvider)
          ->put("cache:continue-watching:v1:" + ana,
                continueWatchingCacheText(nlohmann::ordered_json::parse(
                    json{{"items", json::array()}, {"virtual_items", json::array()}}.dump()))));
  answerHistory(ana, {{"items", json::array()},
                      {"virtual_items", {virtualHistoryRow(9001, "2026-01-01T00:00:00Z")}}});
  // Starts at 0, which is also the size of the stored list, so reaching 1 has to come from the
  // background reply.
  size_t shown = 0;
  auto listening = container->listen(continueWatchingProvider,
                                     [&](const state::AsyncValue<WatchHistoryList>& v) {
                                       if (v.hasValue()) shown = v.valueOrNull()->size();
                                     });
  EXPECT_TRUE(test::await(container->read(continueWatchingProvider.future())).empty());
  EXPECT_TRUE(test::processEventsUntil([&] { return shown == 1; }))
      << "stored " << storedRow(ana).value_or("none");
}

TEST_F(WatchHistoryCells, AnIdenticalReplyCausesNoRebuild) {
  const json reply = {
      {"items",
       {historyRow(historyChannel("same", "movie", 1), 120, 6000, "2026-01-01T00:00:00Z")}}};
  test::await(container->read(localAppMetaRepositoryProvider)
                  ->put("cache:continue-watching:v1:" + ana,
                        continueWatchingCacheText(nlohmann::ordered_json::parse(reply.dump()))));
  answerHistory(ana, reply);
  backend->clearCalls();
  // Counts loading states, since a rebuild would pass through one.
  int builds = 0;
  auto listening = container->listen(continueWatchingProvider,
                                     [&](const state::AsyncValue<WatchHistoryList>& v) {
                                       if (v.isLoading()) ++builds;
                                     });
  test::await(container->read(continueWatchingProvider.future()));
  ASSERT_TRUE(
      test::processEventsUntil([&] { return backend->count("GET", historyPath(ana)) >= 1; }));
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
  // One fetch checks the reply against the stored copy. As they match, no rebuild follows and no
  // second fetch, unlike with the changed reply above.
  EXPECT_EQ(backend->count("GET", historyPath(ana)), 1u);
  EXPECT_EQ(builds, 0);
}

TEST_F(WatchHistoryCells, AProfileSwitchDuringTheFetchShowsAndStoresNothingOfTheOther) {
  // Ana's reply is held back for 400 ms so that the switch to Bob falls between her request and
  // its answer.
  answerHistory(
      ana,
      {{"items",
        {historyRow(historyChannel("ana-f", "movie", 1), 120, 6000, "2026-01-01T00:00:00Z")}}},
      std::chrono::milliseconds(400));
  answerHistory(bob, {{"items", json::array()}});
  keep(continueWatchingStateProvider);
  // A switch before the request has arrived would not test a fetch under way, so this waits for
  // it.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return backend->count("GET", historyPath(ana)) == 1; }));
  select(bob);
  const WatchHistoryList list = test::await(container->read(continueWatchingProvider.future()));
  EXPECT_EQ(list.scope()->profileId, bob);
  EXPECT_TRUE(list.empty());
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(600));
  // The 600 ms just waited exceed the 400 ms of the delay, so Ana's reply had time to arrive. It
  // is not stored for her either, although the list was her own.
  EXPECT_FALSE(storedRow(ana));
  const auto shown = container->read(continueWatchingStateProvider);
  ASSERT_TRUE(shown.hasValue());
  EXPECT_EQ(shown.valueOrNull()->scope()->profileId, bob);
}

TEST_F(WatchHistoryCells, AListOfAStaleScopeReadsAsLoading) {
  answerHistory(
      ana, {{"items",
             {historyRow(historyChannel("f", "movie", 1), 120, 6000, "2026-01-01T00:00:00Z")}}});
  // The history list is held but not watched, so it keeps Ana's scope.
  container->read(watchHistoryProvider);
  test::await(container->read(watchHistoryProvider.future()));
  // The profile stays Ana and just the epoch moves on. The held list still has the earlier epoch
  // in its scope, so the state cell reports loading and exposes no value.
  container->read(profileSelectionEpochProvider.notifier()).increment();
  const auto shown = container->read(watchHistoryStateProvider);
  EXPECT_TRUE(shown.isLoading());
  EXPECT_FALSE(shown.hasValue());
}

TEST_F(WatchHistoryCells, PlaceholdersAreEnrichedFourAtATimeAndCached) {
  json rows = json::array();
  for (int i = 1; i <= 9; ++i) rows.push_back(virtualHistoryRow(9000 + i, "2026-01-01T00:00:00Z"));
  answerHistory(ana, {{"items", json::array()}, {"virtual_items", rows}});
  const std::string details = "/profiles/" + ana + "/detail/*";
  // The detail lookups fail in this pass; the list still arrives, with placeholder names made from
  // the TMDB id.
  backend->script("GET", details, standin::Fault{.status = 500});
  keep(watchHistoryProvider);
  WatchHistoryList list = test::await(container->read(watchHistoryProvider.future()));
  ASSERT_EQ(list.size(), 9u);
  // The ids 9001 to 9009 share this prefix, so the check holds whichever row comes first.
  EXPECT_EQ(list[0].channel->name.rfind("TMDB 900", 0), 0u);
  // 120.7 is cut to 120, not rounded to 121.
  EXPECT_EQ(list[0].progressSeconds, 120);

  backend->clearScripts();
  backend->clearCalls();
  answerHistory(ana, {{"items", json::array()}, {"virtual_items", rows}});
  // Without the delay the lookups could finish before the next one starts, and the peak below
  // would say nothing about overlap.
  backend->script("GET", details,
                  standin::Fault{.status = 200,
                                 .body = {{"title", "Found"}, {"poster_url", "http://img/p.jpg"}},
                                 .delay = std::chrono::milliseconds(80)});
  container->invalidate(watchHistoryProvider);
  list = test::await(container->read(watchHistoryProvider.future()));
  ASSERT_EQ(list.size(), 9u);
  for (const WatchHistoryItem& item : list) EXPECT_EQ(item.channel->name, "Found");
  EXPECT_LE(backend->peakDelayedRequests(), kHistoryDetailConcurrency);
  EXPECT_GE(backend->peakDelayedRequests(), 2u);
  // Reads the database directly: the nine results are stored under TMDB id and type, not just held
  // in the cell.
  LocalDetailCacheRepository cache(*container->read(appDatabaseProvider));
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(test::await(cache.getJson(9000 + i, "movie")));
}

TEST_F(WatchHistoryCells, CardStatesMarkFinishedTitlesAndAFailureMarksNone) {
  const std::string path = historyPath(ana) + "/card-states";
  // 95 of 100 s counts as finished. The string in second place is not a row and is skipped without
  // failing the other entry.
  backend->script("GET", path,
                  standin::Fault{.status = 200,
                                 .body = {{"items",
                                           {{{"channel_id", "c1"},
                                             {"tmdb_id", 603},
                                             {"content_type", "movie"},
                                             {"progress_seconds", 95},
                                             {"duration_seconds", 100}},
                                            "not a row"}}}});
  keep(watchedCardIdentitiesStateProvider);
  WatchedCardIdentityKeys keys =
      test::await(container->read(watchedCardIdentitiesProvider.future()));
  EXPECT_EQ(keys.ids, (std::set<std::string>{"c1"}));
  EXPECT_EQ(keys.tmdbKeys, (std::set<std::string>{"603:movie"}));
  EXPECT_FALSE(keys.error);

  backend->clearScripts();
  backend->script("GET", path, standin::Fault{.status = 500});
  // The keys read earlier are not kept when the refresh fails: the new value is empty.
  container->invalidate(watchedCardIdentitiesProvider);
  keys = test::await(container->read(watchedCardIdentitiesProvider.future()));
  EXPECT_TRUE(keys.ids.empty());
  EXPECT_TRUE(keys.tmdbKeys.empty());
  EXPECT_TRUE(keys.sourceKeys.empty());
  EXPECT_FALSE(keys.progress);
  // The failure is a flag inside a normal value, so the state has a value and no error, and
  // contains() simply answers false.
  EXPECT_TRUE(keys.error);
  const auto shown = container->read(watchedCardIdentitiesStateProvider);
  EXPECT_FALSE(shown.hasError());
  ASSERT_TRUE(shown.hasValue());
  // This film matches both keys that were set before the failure, c1 and 603:movie.
  Channel film{.id = "c1", .sourceId = "s1", .name = "F", .streamUrl = "", .type = "movie"};
  film.tmdbId = 603;
  EXPECT_FALSE(shown.valueOrNull()->contains(film));
}

TEST_F(WatchHistoryCells, TheStandInKeepsOneRecordPerTitle) {
  auto post = [&](const std::string& id, json body) {
    test::await(container->read(backendClientProvider)
                    ->send(http::HttpRequest::post(historyPath(ana) + "/" + id, body)));
  };
  post("f1", {{"progress_seconds", 100},
              {"duration_seconds", 6000},
              {"channel", historyChannel("f1", "movie", 1)}});
  // A second report of f1 replaces the first: one record with 200 s, not two.
  post("f1", {{"progress_seconds", 200},
              {"duration_seconds", 6000},
              {"channel", historyChannel("f1", "movie", 1)}});
  // No channel is sent, so the title is listed under the id tmdb:77 with a placeholder name. 5900
  // of 6000 s is about 98 percent and counts as finished; f1 at 200 is about 3 percent and does
  // not.
  post("tmdb:77", {{"progress_seconds", 5900},
                   {"duration_seconds", 6000},
                   {"tmdb_id", 77},
                   {"content_type", "movie"}});
  keep(watchHistoryProvider);
  const WatchHistoryList list = test::await(container->read(watchHistoryProvider.future()));
  ASSERT_EQ(list.size(), 2u);
  const auto byId = container->read(watchHistoryMapProvider);
  EXPECT_EQ(byId.at("f1").progressSeconds, 200);
  EXPECT_EQ(byId.at("tmdb:77").channel->name, "TMDB 77");
  const WatchedCardIdentityKeys keys =
      test::await(container->read(watchedCardIdentitiesProvider.future()));
  EXPECT_EQ(keys.tmdbKeys, (std::set<std::string>{"77:movie"}));
}

// Needs no backend and no event loop: the tasks are already complete when the calls return, so
// nothing has to be awaited.
TEST(WatchNext, TheDesktopServiceAcceptsEveryCallAtOnce) {
  state::ProviderContainer container;
  std::shared_ptr<WatchNextService> service = container.read(watchNextServiceProvider);
  auto upserting = service->upsert(WatchNextEntry{
      .contentType = "series", .itemId = "s1", .title = "S", .kind = "next", .seasonNumber = "1"});
  EXPECT_TRUE(upserting.isReady());
  auto removing = service->remove("anything");
  EXPECT_TRUE(removing.isReady());
  EXPECT_EQ(container.read(watchNextSyncProvider), std::monostate{});
}

}  // namespace
}  // namespace ombrix
