// The list store, the list and item writes, the membership lookup and the
// sharing and following actions over the stand-in backend and a real
// temporary database.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/api/api_health.h"
#include "core/api/offline_action.h"
#include "lists_fixture.h"
#include "providers/custom_list_cells.h"
#include "providers/custom_list_order_cells.h"
#include "providers/custom_list_subscription_cells.h"
#include "providers/stremio_imdb_cells.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Fields in `extra` overwrite the defaults, and a null given there stays in the record as an
// explicit null, which is not the same as leaving the key out.
json listRecord(const std::string& id, const json& extra = json::object()) {
  json record = {{"id", id}, {"name", "List " + id}, {"created_at", "2026-01-01T00:00:00Z"}};
  record.update(extra);
  return record;
}

// A live item from an add-on. What follows `stremio-live:` in the source id is sent as
// `extension_addon_id`, here "org.tv", while `id` becomes `extension_content_id` and `name`
// becomes `channel_name`.
Channel addonLive(const std::string& id) {
  return Channel{.id = id, .sourceId = "stremio-live:org.tv", .name = "Arte", .type = "live"};
}

class CustomListsStore : public test::ListsTest {
 protected:
  // Waits for the cell's current future, so a failed fetch or decode is thrown from here into the
  // test.
  CustomListsRef readLists() { return test::await(container->read(customListsProvider.future())); }
  // Looks past the cell into the database row kept for one profile. It yields nullopt when no
  // answer was ever stored for that profile, which the late-answer test relies on.
  std::optional<std::string> storedRow(const std::string& profile) {
    return test::await(
        container->read(localAppMetaRepositoryProvider)->get(customListsCacheKey(profile)));
  }
  CustomListActions& actions() { return *container->read(customListActionsProvider); }
};

TEST_F(CustomListsStore, RefusedReadsShowAndStoreTheEmptyAnswer) {
  // Each status gets its own container, so the second round cannot be answered from a cell the
  // first one left behind.
  for (const int status : {401, 403}) {
    SCOPED_TRACE(status);
    // Without this the 401 script of the first round would still be registered when the 403 is
    // added.
    backend->clearScripts();
    backend->script("GET", listsPath(ana), standin::Fault{.status = status});
    start();
    keep(customListsProvider);
    const CustomListsRef lists = readLists();
    EXPECT_TRUE(lists->empty());
    EXPECT_EQ(lists->scope()->profileId, ana);
    EXPECT_EQ(storedRow(ana), R"({"lists":[],"reorder_supported":false})");
    // The listeners go before the container they listen to. The reset leaves a null pointer, so
    // `TearDown` skips its own dispose after the last round.
    subscriptions.clear();
    test::await(container->dispose());
    container.reset();
  }
}

TEST_F(CustomListsStore, TheAnswerDecidesReorderSupportAndABadRecordFailsItWhole) {
  // The answer mixes three odd inputs: a null description reads as "", a missing icon reads as
  // "list", and the string "true" is not the boolean true, so reordering stays off both in the
  // list and in the stored row.
  backend->script("GET", listsPath(ana),
                  standin::Fault{.status = 200,
                                 .body = {{"lists", {listRecord("a", {{"description", nullptr}})}},
                                          {"reorder_supported", "true"}},
                                 .times = 1});
  start();
  keep(customListsProvider);
  const CustomListsRef lists = readLists();
  ASSERT_EQ(lists->size(), 1u);
  EXPECT_EQ(lists->front().icon, "list");
  EXPECT_EQ(lists->front().description, "");
  EXPECT_FALSE(lists->front().reorderSupported);
  EXPECT_NE(storedRow(ana)->find(R"("reorder_supported":false)"), std::string::npos);

  // Only the second record lacks `created_at`. The first is valid, yet it is not salvaged: the
  // decoder throws for the whole answer, and so does the read through the cell.
  json broken = listRecord("b");
  broken.erase("created_at");
  backend->script("GET", listsPath(ana),
                  standin::Fault{.status = 200, .body = {{"lists", {listRecord("a"), broken}}}});
  EXPECT_THROW(decodeCustomLists(json{{"lists", {listRecord("a"), broken}}}), std::exception);
  // The subscription keeps the cell and its good value alive, so it has to be invalidated before
  // the next read meets the broken answer.
  container->invalidate(customListsProvider);
  EXPECT_THROW(readLists(), std::exception);
}

TEST_F(CustomListsStore, AfterEachListWriteTheNextReadReachesTheBackendUncached) {
  // The HTTP cache is switched on for this test so that a stale list could be served at all. It
  // lives in the temporary directory and is switched off again on the last line.
  CacheService::init(dir.path() / "http-cache");
  start();
  keep(customListsProvider);
  readLists();
  // The absent description leaves its key out of the body: the POST carries only `name` and
  // `icon`.
  const CustomList made = test::await(actions().create("Weekend", std::nullopt, "star"));
  EXPECT_EQ(made.icon, "star");
  readLists();
  const auto posted = callsTo("POST", listsPath(ana));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(json::parse(posted[0].body), (json{{"name", "Weekend"}, {"icon", "star"}}));

  // The three updates differ only in the description: a text sets it, nullopt keeps "Films", and
  // an empty string clears it.
  test::await(actions().update(made.id, "Weekend", std::string("Films"), "star"));
  EXPECT_EQ(readLists()->front().description, "Films");
  test::await(actions().update(made.id, "Weekend", std::nullopt, "star"));
  EXPECT_EQ(readLists()->front().description, "Films") << "an absent description keeps it";
  test::await(actions().update(made.id, "Weekend", std::string(), "star"));
  EXPECT_EQ(readLists()->front().description, "");
  test::await(actions().deleteList(made.id));
  EXPECT_TRUE(readLists()->empty());

  // The first read may use the HTTP cache; the five after a write may not.
  EXPECT_EQ(policies->marks(listsPath(ana)),
            (std::vector<bool>{false, true, true, true, true, true}));
  // The marks are taken on the client as requests leave it. This count is taken at the backend,
  // and shows that all six reads arrived there: the first one and one after each of the five
  // writes.
  EXPECT_EQ(callsTo("GET", listsPath(ana)).size(), 6u);
  CacheService::disableForTesting();
}

// The bodies as the backend receives them, key order included.
TEST_F(CustomListsStore, ListWritesSendTheirKeysInTheProtocolsOrder) {
  start();
  const CustomList made = test::await(actions().create("Weekend", std::string("Films"), "star"));
  test::await(actions().update(made.id, "Week", std::string("Films"), "film"));
  // A film with a TMDB id, a source and a local reference, so its item body has all four identity
  // keys. The add and the remove must send the same body.
  Channel film{.id = "f1", .sourceId = "s1", .name = "Heat", .type = "movie", .tmdbId = 949};
  film.sourceLocalRef = "ref-heat";
  test::await(actions().addItemForChannel(made.id, film));
  test::await(actions().removeItemForChannel(made.id, film));
  test::await(actions().addItemForChannel(made.id, addonLive("arte")));
  // One call makes two requests: a POST that creates the list, then a POST that files the film
  // under the id the first one returned.
  const CustomList quick = test::await(actions().createAndAddItem("Quick", film));

  // Bodies are compared as text, because `nlohmann::json` objects compare equal whatever order
  // their keys were sent in.
  const std::string filmBody =
      R"({"tmdb_id":949,"content_type":"movie","source_id":"s1","source_local_ref":"ref-heat"})";
  // `index` picks among repeated calls to one path: POST 0 on the lists path is "Weekend" and POST
  // 1 is "Quick". A call that never happened gives a marker text, so the comparison fails with a
  // readable message instead of reading past the end.
  const auto bodyOf = [&](const std::string& method, const std::string& path, size_t index) {
    const auto calls = callsTo(method, path);
    return index < calls.size() ? calls[index].body : std::string("<no call>");
  };
  EXPECT_EQ(bodyOf("POST", listsPath(ana), 0),
            R"({"name":"Weekend","description":"Films","icon":"star"})");
  EXPECT_EQ(bodyOf("PUT", listsPath(ana) + made.id, 0),
            R"({"name":"Week","description":"Films","icon":"film"})");
  EXPECT_EQ(bodyOf("POST", listsPath(ana) + made.id + "/items/f1", 0), filmBody);
  EXPECT_EQ(bodyOf("DELETE", listsPath(ana) + made.id + "/items/f1", 0), filmBody);
  EXPECT_EQ(
      bodyOf("POST", listsPath(ana) + made.id + "/items/extension", 0),
      R"({"extension_addon_id":"org.tv","extension_content_id":"arte","channel_name":"Arte"})");
  // Creating a list together with its first item sends the name alone, with neither a description
  // nor an icon.
  EXPECT_EQ(bodyOf("POST", listsPath(ana), 1), R"({"name":"Quick"})");
  EXPECT_EQ(bodyOf("POST", listsPath(ana) + quick.id + "/items/f1", 0), filmBody);
}

TEST_F(CustomListsStore, ALateAnswerForTheFormerProfileIsNeitherShownNorStored) {
  // Ana's answer is held back for 300 ms, which leaves time to switch to Bob while her request is
  // still under way.
  backend->script("GET", listsPath(ana),
                  standin::Fault{.status = 200,
                                 .body = {{"lists", {listRecord("a")}}},
                                 .delay = std::chrono::milliseconds(300)});
  start();
  keep(customListsProvider);
  select(bob);
  const CustomListsRef lists = readLists();
  EXPECT_EQ(lists->scope()->profileId, bob);
  // Waits until Ana's late answer has really come in. Checked any earlier, the two expectations
  // below would hold simply because nothing had arrived yet.
  EXPECT_TRUE(test::processEventsUntil([&] { return answers->count(listsPath(ana)) >= 1; }));
  EXPECT_EQ(readLists()->scope()->profileId, bob);
  EXPECT_FALSE(storedRow(ana).has_value());
}

TEST_F(CustomListsStore, AddOnLiveItemsPostToTheExtensionPath) {
  start();
  // The list is written straight into the backend's database, so the only POST recorded for it is
  // the item's.
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "Live", false);
  test::await(actions().addItemForChannel(list, addonLive("arte")));
  // Add-on items share the fixed segment `items/extension`. Their own id travels in the body, not
  // in the path.
  const auto posted = callsTo("POST", listsPath(ana) + list + "/items/extension");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(json::parse(posted[0].body), (json{{"extension_addon_id", "org.tv"},
                                               {"extension_content_id", "arte"},
                                               {"channel_name", "Arte"}}));
  // Reads the membership back under the key of the same item, which shows that the add and the
  // lookup identify it alike.
  const auto lists = test::await(
      container->read(listsForChannelProvider(listMembershipKey(addonLive("arte"))).future()));
  ASSERT_EQ(lists->size(), 1u);
  EXPECT_EQ(lists->front().id, list);
}

TEST_F(CustomListsStore, AnImdbSeriesIsFiledUnderItsTmdbIdOnlyWhenTheTypesAgree) {
  start();
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "Series", false);
  // A `tmdbId` of 0 counts as no id: the add still asks `/addons/find` for one.
  const Channel bad{.id = "imdb:tt0903747", .name = "Breaking Bad", .type = "series", .tmdbId = 0};
  // The title resolves to 1396 but as a movie, while the item is a series. The mismatch must
  // refuse the add rather than file the wrong work.
  standin::setImdbTitle(backend->db(), "tt0903747", 1396, "movie");
  try {
    test::await(actions().addItemForChannel(list, bad));
    FAIL() << "the add went through";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Could not resolve extension content to TMDB");
  }
  EXPECT_EQ(backend->count("GET", "/addons/find"), 1u);
  // The `imdb:` prefix is cut off before the lookup, so "imdb:tt0903747" is asked for as
  // "tt0903747".
  EXPECT_EQ(queryOf(callsTo("GET", "/addons/find")[0], "imdb_id"), "tt0903747");
  EXPECT_TRUE(callsTo("POST", listsPath(ana) + list + "/items/imdb%3Att0903747").empty());
  // Wider than the check above: no POST to any list path may have gone out, whatever item segment
  // it used.
  for (const auto& call : backend->calls()) {
    EXPECT_FALSE(call.method == "POST" && call.path.find("/lists/") != std::string::npos)
        << call.path;
  }

  // A failed lookup is "not found" for that add only: the next asks again.
  backend->script("GET", "/addons/find", standin::Fault{.status = 503, .times = 1});
  const Channel other{.id = "tt0111161", .name = "Other", .type = "series"};
  EXPECT_THROW(test::await(actions().addItemForChannel(list, other)), StateError);
  // The look-up's cell lives until the turn after the add; the next add reads anew.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !container->exists(tmdbFromImdbProvider(std::string("tt0111161"))); }));
  // Guarded writes are refused while the API counts as degraded, so a success is recorded after
  // the scripted 503 and before the add is tried again.
  ApiHealthTracker::instance().recordSuccess();
  standin::setImdbTitle(backend->db(), "tt0111161", 278, "series");
  test::await(actions().addItemForChannel(list, other));
  // The lookup comes before the write, so the last recorded call is the item's POST. Both types
  // are "series" this time, and the resolved 278 is sent.
  const auto posted = backend->calls().back();
  EXPECT_EQ(json::parse(posted.body)["tmdb_id"], 278);
}

TEST_F(CustomListsStore, IdsFromOutsideStayOneEncodedPathSegment) {
  start();
  backend->clearCalls();
  // Each slash in the id must leave as `%2F`. Sent raw, the dots and slashes could climb out of
  // `/lists/` and aim the DELETE at another path.
  EXPECT_THROW(test::await(actions().deleteList("../../profiles")), http::HttpException);
  const auto calls = backend->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "DELETE");
  EXPECT_NE(calls[0].path.find("/lists/..%2F..%2Fprofiles"), std::string::npos) << calls[0].path;
  EXPECT_THROW(test::await(container->read(collaborativeListActionsProvider)->subscribe("x")),
               http::HttpException);
  // The token holds every character that could end a path segment. An unescaped "?" would have
  // moved "c" into the query, which is why the query is checked to be empty as well.
  EXPECT_THROW(test::await(container->read(sharedListPreviewProvider("a/b?c#d").future())),
               http::HttpException);
  // One segment: the stand-in records "?" and "#" decoded, and no query.
  EXPECT_EQ(backend->calls().back().path, "/public/lists/shared/a%2Fb?c#d");
  EXPECT_TRUE(backend->calls().back().query.empty());
}

TEST_F(CustomListsStore, MembershipAsksWithTheIdentityOfTheLocalRow) {
  start();
  // The three rows differ in where their reference comes from. `live-1` has an empty one and falls
  // back to its `tvgId`, `film-1` has its own, and `x-1` falls back to its `xtreamId`, sent as the
  // text "42".
  auto live = LocalChannelsRowPatch::insert("live-1", "s1", "", "live", "News", "news", 1);
  live.tmdbId = int64_t{77};
  live.tvgId = std::string("news.fr");
  auto film = LocalChannelsRowPatch::insert("film-1", "s1", "ref-film", "movie", "Heat", "heat", 2);
  film.tmdbId = int64_t{949};
  auto xtream = LocalChannelsRowPatch::insert("x-1", "s2", "", "live", "X", "x", 3);
  xtream.xtreamId = int64_t{42};
  insertRows({live, film, xtream});
  struct Case {
    Channel channel;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
  };
  // The row wins over the channel passed in: `x-1` claims source "s1" but is asked for with the
  // row's "s2". A TMDB id goes out for the film only, so the 77 on `live-1` is left out. With no
  // row and no source, as for `nowhere`, the query is empty.
  const std::vector<Case> cases = {
      {addonLive("arte"),
       "channel/extension",
       {{"extension_addon_id", "org.tv"}, {"extension_content_id", "arte"}}},
      {Channel{.id = "live-1", .sourceId = "s1", .name = "News", .type = "live"},
       "channel/live-1",
       {{"source_id", "s1"}, {"source_local_ref", "news.fr"}}},
      {Channel{.id = "film-1", .sourceId = "s1", .name = "Heat", .type = "movie"},
       "channel/film-1",
       {{"tmdb_id", "949"},
        {"content_type", "movie"},
        {"source_id", "s1"},
        {"source_local_ref", "ref-film"}}},
      {Channel{.id = "x-1", .sourceId = "s1", .name = "X", .type = "live"},
       "channel/x-1",
       {{"source_id", "s2"}, {"source_local_ref", "42"}}},
      {Channel{.id = "nowhere", .name = "", .type = "live"}, "channel/nowhere", {}},
  };
  // The add-on item shares its id with a local row: still no lookup.
  insertRows({LocalChannelsRowPatch::insert("arte", "s1", "ref-arte", "live", "Arte", "arte", 9)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Start-up and the earlier cases have made calls of their own, and the count below must cover
    // this case alone.
    backend->clearCalls();
    test::await(container->read(listsForChannelProvider(listMembershipKey(c.channel)).future()));
    const auto calls = callsTo("GET", listsPath(ana) + c.path);
    ASSERT_EQ(calls.size(), 1u);
    auto expected = c.query;  // the stand-in records the query sorted
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls[0].query, expected);
  }
  // The key is the provider's argument, so two keys built separately from one channel must compare
  // equal to reach the same cell.
  EXPECT_EQ(listMembershipKey(cases[1].channel), listMembershipKey(cases[1].channel));
}

TEST_F(CustomListsStore, ItemWritesRefreshEveryMembershipCell) {
  start();
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "Mix", false);
  const Channel a = addonLive("arte");
  const Channel b = addonLive("tf1");
  // Both cells are held alive and read once. A second request for either can then only come from
  // the write refreshing them, not from a cell being built anew.
  keep(listsForChannelProvider(listMembershipKey(a)));
  keep(listsForChannelProvider(listMembershipKey(b)));
  test::await(container->read(listsForChannelProvider(listMembershipKey(a)).future()));
  test::await(container->read(listsForChannelProvider(listMembershipKey(b)).future()));
  backend->clearCalls();
  test::await(actions().addItemForChannel(list, a));
  test::await(container->read(listsForChannelProvider(listMembershipKey(b)).future()));
  test::await(container->read(listsForChannelProvider(listMembershipKey(a)).future()));
  // Both items are add-on items and so ask the same path. Two calls mean one refresh for each,
  // although only `a` was added.
  EXPECT_EQ(callsTo("GET", listsPath(ana) + "channel/extension").size(), 2u);
}

class SharingActions : public test::ListsTest {
 protected:
  CollaborativeListActions& sharing() { return *container->read(collaborativeListActionsProvider); }
};

TEST_F(SharingActions, SharingFollowingAndThePublicPreview) {
  start();
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "Shared", false);
  const CustomList shared = test::await(sharing().shareList(list));
  ASSERT_TRUE(shared.shareToken.has_value());
  // The list is followed with the token that sharing returned, not with the list's id. The
  // subscription read afterwards still names the source list.
  test::await(sharing().subscribe(*shared.shareToken));
  const auto posted = callsTo("POST", "/profiles/" + ana + "/subscriptions/");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(json::parse(posted[0].body), (json{{"share_token", *shared.shareToken}}));
  const auto follows = test::await(container->read(subscriptionsProvider.future()));
  ASSERT_EQ(follows.size(), 1u);
  EXPECT_EQ(follows[0].sourceListId, list);

  const SharedListPreview preview =
      test::await(container->read(sharedListPreviewProvider(*shared.shareToken).future()));
  EXPECT_EQ(preview.id, list);
  EXPECT_EQ(preview.name, "Shared");
  // The account is signed in at this point, yet the preview request carries no authorization.
  EXPECT_TRUE(backend->calls().back().authorization.empty());

  // Signed out the preview still reads; a revoked token is not found.
  test::await(TokenStorage::clearAuth());
  // The preview is cached under its token, so without this the read would not show whether a
  // signed-out request works.
  container->invalidate(sharedListPreviewProvider(*shared.shareToken));
  EXPECT_EQ(test::await(container->read(sharedListPreviewProvider(*shared.shareToken).future())).id,
            list);
  signUp("again@example.com");
  test::await(TokenStorage::clearAuth());
  standin::StandinBackend& b = *backend;
  // Overwrites the token in the backend's own table, so the one the test still holds matches no
  // list any more.
  b.db().run("UPDATE custom_lists SET share_token = '' WHERE id = ?", {list});
  container->invalidate(sharedListPreviewProvider(*shared.shareToken));
  // Caught by hand rather than with `EXPECT_THROW`, because the status has to be checked too.
  try {
    test::await(container->read(sharedListPreviewProvider(*shared.shareToken).future()));
    FAIL() << "a revoked token was found";
  } catch (const http::HttpException& error) {
    EXPECT_EQ(error.status(), 404);
  }
}

TEST_F(SharingActions, AfterShareOrRevokeTheNextListsReadIsUncached) {
  start();
  keep(customListsProvider);
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "L", false);
  test::await(container->read(customListsProvider.future()));
  test::await(sharing().shareList(list));
  const auto after = test::await(container->read(customListsProvider.future()));
  EXPECT_TRUE(after->front().shareToken.has_value());
  test::await(sharing().revokeShare(list));
  EXPECT_FALSE(test::await(container->read(customListsProvider.future()))->front().shareToken);
  // One mark for each read: the first may be cached, while those after sharing and after revoking
  // may not.
  EXPECT_EQ(policies->marks(listsPath(ana)), (std::vector<bool>{false, true, true}));
}

TEST_F(SharingActions, AFailedUnsubscribeLeavesTheFollowedListsAsTheyWere) {
  start();
  keep(subscriptionsProvider);
  test::await(container->read(subscriptionsProvider.future()));
  // The wildcard lets the failure hit whichever list id the DELETE names.
  backend->script("DELETE", "/profiles/" + ana + "/subscriptions/*", standin::Fault{.status = 500});
  EXPECT_THROW(test::await(sharing().unsubscribe("L")), http::HttpException);
  // A refresh begun by the failed write would show here as loading, or as a second GET in the
  // count below.
  EXPECT_FALSE(container->read(subscriptionsProvider).isLoading());
  EXPECT_EQ(backend->count("GET", "/profiles/" + ana + "/subscriptions/"), 1u);
}

TEST_F(SharingActions, EveryGuardedWriteIsRefusedOfflineWithoutARequest) {
  // The degraded flag is forced on, so the guard is tested without having to break the backend
  // first.
  start({isApiDegradedProvider.overrideWithValue(true)});
  // Starting selects a profile and may call the backend. Those calls are dropped so that the final
  // check sees only what the writes sent.
  backend->clearCalls();
  // True only for the offline exception with the expected code. A write that completes gives
  // false, and any other exception escapes and fails the test.
  const auto refused = [](auto task) {
    try {
      test::await(std::move(task));
    } catch (const OfflineActionException& error) {
      return error.code() == "unavailable_offline";
    }
    return false;
  };
  CustomListActions& lists = *container->read(customListActionsProvider);
  const Channel item{.id = "c", .sourceId = "s1", .name = "C", .type = "live"};
  EXPECT_TRUE(refused(sharing().shareList("L")));
  EXPECT_TRUE(refused(sharing().revokeShare("L")));
  EXPECT_TRUE(refused(sharing().subscribe("T")));
  EXPECT_TRUE(refused(sharing().unsubscribe("L")));
  EXPECT_TRUE(refused(lists.create("N", std::nullopt, "list")));
  EXPECT_TRUE(refused(lists.update("L", "N", std::nullopt, "list")));
  EXPECT_TRUE(refused(lists.deleteList("L")));
  EXPECT_TRUE(refused(lists.addItemForChannel("L", item)));
  EXPECT_TRUE(refused(lists.removeItemForChannel("L", item)));
  EXPECT_TRUE(refused(lists.createAndAddItem("N", item)));
  EXPECT_TRUE(refused(container->read(customListOrderActionsProvider)
                          ->save(CustomListOrderSnapshot{.profileId = ana}, {}, std::nullopt)));
  // The refusals alone would not show that the guard comes first: a write could send its request
  // and then throw.
  EXPECT_TRUE(backend->calls().empty());
}

}  // namespace
}  // namespace ombrix
