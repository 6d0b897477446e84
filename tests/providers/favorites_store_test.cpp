// The favourites list store and the favourite writes over the stand-in
// backend and a real temporary database: the device copy, the refresh
// after the start-up sync, failures, profile switches, the optimistic
// toggles and the online-only guard.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/routes.h"
#include "base/async/shared_completion.h"
#include "core/api/mutation_queue.h"
#include "core/api/offline_action.h"
#include "providers/api_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/favorites_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

// One entry of the reply's "virtual_favorites", a favourite known by its TMDB id alone. The
// position is passed apart from the id, so a test can choose the order freely.
json virtualFavorite(const std::string& id, const std::string& profile, int64_t tmdb,
                     int64_t position) {
  return {{"id", id},        {"profile_id", profile},   {"created_at", "2026-01-01T00:00:00Z"},
          {"tmdb_id", tmdb}, {"content_type", "movie"}, {"position", position}};
}

// A catalogue title as the reply's "channels" carry it. It has a stream address and headers so
// that a test can see whether the device copy drops them; favourite id and position are left for
// the test to add.
json filmEntry(const std::string& id, const std::string& source) {
  return {{"id", id},
          {"source_id", source},
          {"name", "Film " + id},
          {"type", "movie"},
          {"stream_url", "http://host/user/pass/" + id + ".mkv"},
          {"stream_headers", {{"User-Agent", "x"}}},
          {"created_at", "2025-01-01T00:00:00Z"}};
}

// Two profiles of one account, both present before any container exists. The container is made by
// start() and not by SetUp(), so a test can first put favourites in the backend or prepare
// overrides.
class FavoritesStore : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("favourites@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    bob = standin::insertProfile(backend->db(), owner, {{"name", "Bob"}}, 1001);
  }
  // Listeners go first, then the container is disposed while the backend still exists, and the
  // base class ends last. A test that never called start() has no container, hence the check.
  void TearDown() override {
    subscriptions.clear();
    if (container) test::await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // The client and the database are always overridden, and the extra overrides are added after
  // them. Ana is selected and her profile loaded before this returns, so requests made afterwards
  // have a profile to go to.
  void start(std::vector<state::ProviderOverride> extra = {}) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    for (auto& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    select(ana);
  }
  // Waits until the current profile has been read again, so a test goes on with the new profile in
  // place and not halfway through the switch.
  void select(const std::string& profile) {
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    test::await(container->read(currentProfileProvider.future()));
  }
  std::string path(const std::string& profile) const {
    return "/profiles/" + profile + "/favorites";
  }
  // The listener ignores the values. It is held in subscriptions so that the list stays in use
  // between the reads of a test, until TearDown() or the test clears it.
  void keepList() {
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(
        container->listen(favoritesListProvider, [](const auto&) {})));
  }
  FavoritesListNotifier& store() { return container->read(favoritesListProvider.notifier()); }
  // What the list holds at this moment, without waiting. It is empty while there is no value yet,
  // so dereference it only after a first answer has been awaited.
  std::optional<FavoritesList> shown() {
    return container->read(favoritesListProvider).valueOrNull();
  }
  // The raw JSON text of a profile's device copy; no value means that no copy is stored.
  std::optional<std::string> storedRow(const std::string& profile) {
    return test::await(
        container->read(localAppMetaRepositoryProvider)->get(favoritesCacheKey(profile)));
  }
  // Writes under the same key the store reads. It goes through the container's repository, so
  // start() must come first, and keepList() after it if the copy is to be found by the first read.
  void storeRow(const std::string& profile, const json& value) {
    test::await(container->read(localAppMetaRepositoryProvider)
                    ->put(favoritesCacheKey(profile), value.dump()));
  }
  // Keeps the order of the list, so comparisons with it check the order as well as the ids.
  static std::vector<int64_t> tmdbIdsOf(const FavoritesList& list) {
    std::vector<int64_t> out;
    for (const VirtualFavorite& f : list.virtualFavorites) out.push_back(f.tmdbId);
    return out;
  }

  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<std::unique_ptr<state::ProviderSubscription>> subscriptions;
  std::string owner;
  std::string ana;
  std::string bob;
};

TEST_F(FavoritesStore, TheReplyIsDecodedAndItsDeviceCopyDropsStreamsOfTitles) {
  start();
  json live = filmEntry("l1", "s1");
  live["type"] = "live";
  json film = filmEntry("f1", "s1");
  // Only the film has a favourite id and a position: the first must end up in the map from channel
  // to favourite, the second on the channel itself.
  film["favorite_id"] = "fav-f1";
  film["favorite_position"] = 2;
  backend->script(
      "GET", path(ana),
      standin::Fault{.status = 200,
                     .body = {{"channels", {film, live}},
                              {"virtual_favorites", {virtualFavorite("v1", ana, 603, 603)}}}});
  keepList();
  const FavoritesList list = test::await(container->read(favoritesListProvider.future()));
  ASSERT_EQ(list.channels.size(), 2u);
  EXPECT_EQ(list.channels[0].favoritePosition, 2);
  EXPECT_EQ(list.favoriteIdByChannel.at("f1"), "fav-f1");
  EXPECT_EQ(tmdbIdsOf(list), std::vector<int64_t>{603});
  EXPECT_EQ(list.scope()->profileId, ana);
  // The calls are kept in a local variable because the iterator found below points into it.
  const auto calls = backend->calls();
  const auto get =
      std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return c.path == path(ana); });
  ASSERT_NE(get, calls.end());
  using Query = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(get->query, (Query{{"limit", "500"}, {"v", "2"}}));

  // The copy is read right after the list was delivered, so it has to be written by then. The
  // film, first in the list, loses its address and headers; the live channel keeps its address.
  const json stored = json::parse(*storedRow(ana));
  EXPECT_EQ(stored.begin().key(), "channels");
  EXPECT_FALSE(stored["channels"][0].contains("stream_url"));
  EXPECT_FALSE(stored["channels"][0].contains("stream_headers"));
  EXPECT_TRUE(stored["channels"][1].contains("stream_url"));
  EXPECT_EQ(stored["virtual_favorites"].size(), 1u);
}

TEST_F(FavoritesStore, TheDeviceCopyShowsFirstAndTheRefreshWaitsForTheStartUpSync) {
  // The overridden trigger stays suspended in wait() until the test calls complete(), which lets
  // the test decide when the start-up sync ends.
  auto boot = std::make_shared<SharedCompletion>();
  std::vector<state::ProviderOverride> o;
  o.push_back(catalogueReadyForUseProvider.overrideWithValue(false));
  o.push_back(bootSyncTriggerProvider.overrideWith([boot](state::Ref&) -> QCoro::Task<bool> {
    auto waiting = boot->wait();
    co_await std::move(waiting);
    co_return true;
  }));
  start(std::move(o));
  // A cached film of a source that is no longer active is left out; a
  // TMDB-only favourite shows whatever the sources.
  storeRow(ana, {{"channels", {filmEntry("gone", "old-source")}},
                 {"virtual_favorites", {virtualFavorite("v1", ana, 11, 0)}}});
  // The server holds 22 and the device copy 11, so the id alone tells which of the two lists is
  // shown.
  standin::insertFavorite(backend->db(), owner, ana, "tmdb:22",
                          {{"tmdb_id", 22}, {"content_type", "movie"}});
  keepList();
  // The device copy, not the server's list (whose request may already be
  // on its way, its answer held back until the start-up sync).
  const FavoritesList cached = test::await(container->read(favoritesListProvider.future()));
  EXPECT_TRUE(cached.channels.empty());
  EXPECT_EQ(tmdbIdsOf(cached), std::vector<int64_t>{11});

  ASSERT_TRUE(test::processEventsUntil([&] { return backend->count("GET", path(ana)) == 1; }));
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
  // The condition above is never true, so it merely runs the event loop for 150 ms, time enough
  // for an answer to come in. The list must still be the device copy, since the sync has not
  // ended.
  EXPECT_EQ(tmdbIdsOf(*shown()), std::vector<int64_t>{11});
  boot->complete();
  ASSERT_TRUE(
      test::processEventsUntil([&] { return tmdbIdsOf(*shown()) == std::vector<int64_t>{22}; }));
}

TEST_F(FavoritesStore, ARefreshRefusedDropsTheListAndItsCopyAServerErrorKeepsIt) {
  start();
  standin::insertFavorite(backend->db(), owner, ana, "tmdb:7",
                          {{"tmdb_id", 7}, {"content_type", "movie"}});
  keepList();
  test::await(container->read(favoritesListProvider.future()));
  // The copy has to exist at this point, or its absence after the 404 would prove nothing.
  ASSERT_TRUE(storedRow(ana));
  struct Case {
    int status;
    bool keeps;
  };
  // The order matters: the 500 must come first, while there is still a list and a copy to keep,
  // because the 404 removes both.
  for (const Case c : {Case{500, true}, Case{404, false}}) {
    // Without this the script of the former case could still answer the next refresh.
    backend->clearScripts();
    backend->script("GET", path(ana), standin::Fault{.status = c.status});
    // The refresh reports a refusal through the state of the list and not by throwing, so the
    // checks below read the provider.
    test::await(store().reconcile());
    const auto value = container->read(favoritesListProvider);
    EXPECT_EQ(value.hasError(), !c.keeps) << c.status;
    EXPECT_EQ(storedRow(ana).has_value(), c.keeps) << c.status;
    if (c.keeps) {
      EXPECT_EQ(tmdbIdsOf(*value.valueOrNull()), std::vector<int64_t>{7});
    }
  }
}

TEST_F(FavoritesStore, ALateReplyForTheFormerProfileIsNeitherShownNorCached) {
  start();
  // The 400 ms leave room to switch profile while the request is under way, and the 600 ms waited
  // at the end are longer, so the reply has landed before the last checks.
  backend->script("GET", path(ana),
                  standin::Fault{.status = 200,
                                 .body = {{"channels", json::array()},
                                          {"virtual_favorites", {virtualFavorite("a", ana, 1, 0)}}},
                                 .delay = std::chrono::milliseconds(400)});
  keepList();
  // Starts the load without waiting for it; the switch to Bob must happen only once the backend
  // has counted Ana's request.
  container->read(favoritesListProvider);
  ASSERT_TRUE(test::processEventsUntil([&] { return backend->count("GET", path(ana)) == 1; }));
  select(bob);
  const FavoritesList list = test::await(container->read(favoritesListProvider.future()));
  EXPECT_EQ(list.scope()->profileId, bob);
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(600));
  // The reply was a valid list for Ana, yet it is not stored under her key either, as it came
  // after she was left.
  EXPECT_FALSE(storedRow(ana));
  EXPECT_EQ(shown()->scope()->profileId, bob);
  EXPECT_TRUE(shown()->virtualFavorites.empty());
}

// The next position is one below the lowest, with zero as the upper limit: an empty list gives -1,
// a lone position 3 also gives -1, and 3 together with -2 gives -3.
TEST_F(FavoritesStore, OptimisticPositionsGoBelowEveryOther) {
  FavoritesList list;
  EXPECT_EQ(FavoritesListNotifier::nextPosition(list), -1);
  list.virtualFavorites.push_back({.id = "a", .position = 3});
  EXPECT_EQ(FavoritesListNotifier::nextPosition(list), -1);
  // Channels count as well as virtual favourites; looking at the latter alone would give -1 again.
  list.channels.push_back(Channel{.id = "c"});
  list.channels.back().favoritePosition = -2;
  EXPECT_EQ(FavoritesListNotifier::nextPosition(list), -3);
}

// A live channel favourited twice on the server: under its Xtream id and
// under its stream address.
class LiveFavoriteToggle : public FavoritesStore {
 protected:
  // The two rows share the id "live-42" and differ only in their reference. They are inserted
  // before start(), so the first read of the list finds both.
  void SetUp() override {
    FavoritesStore::SetUp();
    for (const char* ref : {"42", "http://h/42.ts"}) {
      standin::insertFavorite(backend->db(), owner, ana, "live-42",
                              {{"source_id", "s1"}, {"source_local_ref", ref}});
    }
    start();
    keepList();
    // A toggle changes the id set as well as the list, so both are listened to and loaded before a
    // test begins.
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(
        container->listen(favoriteIdsProvider, [](const auto&) {})));
    test::await(container->read(favoritesListProvider.future()));
    test::await(container->read(favoriteIdsProvider.future()));
    channel.id = "live-42";
    channel.sourceId = "s1";
    channel.type = "live";
    channel.name = "Arena";
    // The Xtream id and the address match the two stored references. The guide id matches none, so
    // it is a candidate that must not be sent.
    channel.xtreamId = 42;
    channel.streamUrl = "http://h/42.ts";
    channel.tvgId = "arena.fr";
  }
  // The bodies of the writes for this channel in the order they were made. Other calls, such as
  // the refresh of the list, are left out.
  std::vector<std::string> toggleBodies() const {
    std::vector<std::string> bodies;
    for (const auto& c : backend->calls()) {
      if (c.method == "POST" && c.path == path(ana) + "/live-42") bodies.push_back(c.body);
    }
    return bodies;
  }
  Channel channel;
};

TEST_F(LiveFavoriteToggle, EachStoredReferenceIsRemovedInCandidateOrder) {
  ASSERT_TRUE(container->read(favoriteIdsProvider).valueOrNull()->contains("live-42"));
  backend->clearCalls();
  // False is the new state: the channel is no longer a favourite. One toggle has to remove both
  // rows, since either one left behind would keep it a favourite.
  EXPECT_FALSE(test::await(favoriteIdsNotifier(*container)->toggleChannel(channel)));
  // The Xtream id goes before the address. The bodies are compared as text, so the order of the
  // keys counts too.
  EXPECT_EQ(toggleBodies(), (std::vector<std::string>{
                                R"({"source_id":"s1","source_local_ref":"42"})",
                                R"({"source_id":"s1","source_local_ref":"http://h/42.ts"})"}));
  EXPECT_FALSE(container->read(favoriteIdsProvider).valueOrNull()->contains("live-42"));
  // The calls were cleared before the toggle, so this one GET is the refresh that follows the
  // writes.
  ASSERT_TRUE(test::processEventsUntil([&] { return backend->count("GET", path(ana)) == 1; }));
  ASSERT_TRUE(test::processEventsUntil([&] { return shown()->virtualFavorites.empty(); }));
}

TEST_F(LiveFavoriteToggle, ASecondFailurePutsTheListBackAndRefreshes) {
  backend->clearCalls();
  // The one-time script, though added second, applies to the first write, which goes through; the
  // write after it meets the 500.
  backend->script("POST", path(ana) + "/live-42", standin::Fault{.status = 500});
  backend->script("POST", path(ana) + "/live-42", standin::Fault{.times = 1});
  EXPECT_ANY_THROW(test::await(favoriteIdsNotifier(*container)->toggleChannel(channel)));
  EXPECT_EQ(toggleBodies().size(), 2u);
  // The list is put back as a whole, with both entries, although the server has already removed
  // one of them. Only the refresh brings it down to one.
  EXPECT_EQ(shown()->virtualFavorites.size(), 2u);
  // The first reference is gone on the server; the refresh shows that.
  ASSERT_TRUE(test::processEventsUntil([&] { return backend->count("GET", path(ana)) == 1; }));
  ASSERT_TRUE(test::processEventsUntil([&] { return shown()->virtualFavorites.size() == 1; }));
}

TEST_F(LiveFavoriteToggle, OnlyStoredGroupReferencesAreSent) {
  backend->clearCalls();
  // A reference counts as stored only if source and ref both match: the address is stored for s1,
  // so the same address under s2 is skipped, as is the unknown ref.
  test::await(favoriteIdsNotifier(*container)
                  ->removeLiveFavoriteRefs(
                      "live-42", {{"s1", "42"}, {"s1", "not-stored"}, {"s2", "http://h/42.ts"}}));
  EXPECT_EQ(toggleBodies(),
            std::vector<std::string>{R"({"source_id":"s1","source_local_ref":"42"})"});
  backend->clearCalls();
  // An empty list of references means nothing to remove; it is not taken as a request to remove
  // the whole favourite.
  test::await(favoriteIdsNotifier(*container)->removeLiveFavoriteRefs("live-42", {}));
  EXPECT_TRUE(toggleBodies().empty());
}

TEST_F(FavoritesStore, AFilmIsToggledByItsTitleAndAFailedAddPutsTheListBack) {
  start();
  keepList();
  test::await(container->read(favoritesListProvider.future()));
  // The film has both a TMDB id and a source reference. The write goes to its channel id, and its
  // body carries both.
  Channel film{.id = "f1", .sourceId = "s1", .name = "Matrix", .type = "movie"};
  film.tmdbId = 603;
  film.sourceLocalRef = "r1";
  backend->clearCalls();
  EXPECT_TRUE(test::await(favoriteIdsNotifier(*container)->toggleChannel(film)));
  // (The id set may load first: the toggle is the one POST.)
  const auto calls = backend->calls();
  const auto toggle =
      std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "POST"; });
  ASSERT_NE(toggle, calls.end());
  EXPECT_EQ(toggle->path, path(ana) + "/f1");
  EXPECT_EQ(toggle->body,
            R"({"tmdb_id":603,"content_type":"movie","source_id":"s1","source_local_ref":"r1"})");
  ASSERT_TRUE(
      test::processEventsUntil([&] { return tmdbIdsOf(*shown()) == std::vector<int64_t>{603}; }));

  // Toggling by TMDB id uses a path of its own, so this script leaves the toggle of the film above
  // untouched.
  backend->script("POST", path(ana) + "/by-tmdb", standin::Fault{.status = 503});
  EXPECT_ANY_THROW(test::await(favoriteIdsNotifier(*container)->toggleTmdb(550, "movie")));
  // Checked straight after the exception, with no wait: 550 must be gone by the time the caller
  // learns of the failure.
  EXPECT_EQ(tmdbIdsOf(*shown()), std::vector<int64_t>{603});
}

// A title favourited while the first read of the list is on its way: the
// reply, when it lands, shows the server's favourites with the new one,
// before the write has been answered.
TEST_F(FavoritesStore, AToggleBeforeTheFirstAnswerIsShownWithThatAnswer) {
  standin::insertFavorite(backend->db(), owner, ana, "tmdb:7",
                          {{"tmdb_id", 7}, {"content_type", "movie"}});
  start();
  // The read is answered after 300 ms and the write after 2500 ms, which leaves a wide gap in
  // which the list can show both titles while the write is still open.
  backend->script("GET", path(ana), standin::Fault{.delay = std::chrono::milliseconds(300)});
  backend->script("POST", path(ana) + "/by-tmdb",
                  standin::Fault{.delay = std::chrono::milliseconds(2500)});
  keepList();
  container->read(favoritesListProvider);
  ASSERT_TRUE(test::processEventsUntil([&] { return backend->count("GET", path(ana)) == 1; }));
  // The task starts running when it is created, so the optimistic change is made now; it is
  // awaited only at the end.
  QCoro::Task<bool> adding = favoriteIdsNotifier(*container)->toggleTmdb(550, "movie");
  // The new title stands first because an optimistic position lies below the others. The wait also
  // ends once the write is done, so a list that never showed both in time fails on the next check
  // and not by a timeout.
  ASSERT_TRUE(test::processEventsUntil([&] {
    const auto list = shown();
    return (list && tmdbIdsOf(*list) == std::vector<int64_t>{550, 7}) || adding.isReady();
  }));
  EXPECT_FALSE(adding.isReady()) << "the first answer was dropped for the change";
  EXPECT_TRUE(test::await(std::move(adding)));
  ASSERT_TRUE(test::processEventsUntil([&] { return tmdbIdsOf(*shown()).size() == 2; }));
}

// A write refused while, or after, the first read was answered: the list
// ends as the server holds it, never empty.
TEST_F(FavoritesStore, AFailedToggleBeforeTheFirstAnswerLeavesTheServersList) {
  standin::insertFavorite(backend->db(), owner, ana, "tmdb:7",
                          {{"tmdb_id", 7}, {"content_type", "movie"}});
  struct Case {
    int readDelayMs;
    int writeDelayMs;
  };
  // In the first case the write is refused while the read is still under way; in the second the
  // read is answered about 600 ms before the refusal. Both must end with the server's single
  // favourite, 7.
  for (const Case c : {Case{600, 0}, Case{0, 600}}) {
    SCOPED_TRACE(testing::Message() << "read " << c.readDelayMs << " write " << c.writeDelayMs);
    start();
    // No device copy: the list's first answer is the server's reply.
    test::await(
        container->read(localAppMetaRepositoryProvider)->deleteByPrefix(favoritesCacheKey(ana)));
    backend->clearScripts();
    // Only the first read is delayed; a refresh after the failure is answered at once.
    backend->script("GET", path(ana),
                    standin::Fault{.delay = std::chrono::milliseconds(c.readDelayMs), .times = 1});
    backend->script(
        "POST", path(ana) + "/by-tmdb",
        standin::Fault{.status = 503, .delay = std::chrono::milliseconds(c.writeDelayMs)});
    keepList();
    container->read(favoritesListProvider);
    EXPECT_ANY_THROW(test::await(favoriteIdsNotifier(*container)->toggleTmdb(550, "movie")));
    EXPECT_TRUE(test::processEventsUntil([&] {
      const auto list = shown();
      return list && tmdbIdsOf(*list) == std::vector<int64_t>{7};
    }));
    (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    // Checked again after 300 ms more, so that a late answer or a late rollback cannot empty the
    // list unnoticed.
    EXPECT_EQ(tmdbIdsOf(*shown()), std::vector<int64_t>{7});
    // Each pass builds its own container, so the old one is taken down here in the same order as
    // in TearDown().
    subscriptions.clear();
    test::await(container->dispose());
    container.reset();
  }
}

TEST_F(FavoritesStore, AReorderRightAfterAnAddNamesOnlyIdsTheServerGave) {
  const std::string stored = standin::insertFavorite(backend->db(), owner, ana, "tmdb-603",
                                                     {{"tmdb_id", 603}, {"content_type", "movie"}});
  start();
  keepList();
  test::await(container->read(favoritesListProvider.future()));
  // Changes the list alone and sends nothing, so the entry gets a made-up id that the server does
  // not know. It goes to the top, which is why at(0) finds it.
  store().optimisticAddTmdb(550, "movie");
  const std::string added = shown()->virtualFavorites.at(0).id;
  ASSERT_TRUE(isOptimisticFavoriteId(added));
  backend->clearCalls();
  // The made-up id comes first in the order asked for, but the request leaves it out and names
  // just the stored one.
  test::await(favoriteIdsNotifier(*container)->reorderByFavoriteId({added, stored}));
  const auto calls = backend->calls();
  const auto put =
      std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "PUT"; });
  ASSERT_NE(put, calls.end());
  EXPECT_EQ(json::parse(put->body), (json{{"favorite_ids", {stored}}}));
}

TEST_F(FavoritesStore, AGuardedWriteIsRefusedWhileTheBackendIsDegraded) {
  std::vector<state::ProviderOverride> o;
  o.push_back(isApiDegradedProvider.overrideWithValue(true));
  start(std::move(o));
  // Drops the calls made while the profile was loaded, so what the loop below sees comes from the
  // refused writes.
  backend->clearCalls();
  Channel film{.id = "f1", .sourceId = "s1", .name = "Matrix", .type = "movie"};
  film.tmdbId = 603;
  // The exception is caught by hand because both its code and its text are checked.
  try {
    test::await(favoriteIdsNotifier(*container)->toggleChannel(film));
    FAIL() << "the write went through";
  } catch (const OfflineActionException& e) {
    EXPECT_EQ(e.code(), "unavailable_offline");
    EXPECT_STREQ(e.what(), "OfflineActionException: unavailable_offline");
  }
  EXPECT_ANY_THROW(test::await(favoriteIdsNotifier(*container)->reorder({"f1"})));
  // Reads may still go out while the backend is degraded; what must not appear is a write.
  for (const auto& c : backend->calls()) EXPECT_EQ(c.method, "GET") << c.path;
  // A refused write is not kept for later either: the queue stays empty, so nothing is sent once
  // the backend recovers.
  EXPECT_TRUE(test::await(MutationQueue::all()).empty());
}

}  // namespace
}  // namespace ombrix
