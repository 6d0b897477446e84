// Order snapshots of the lists and of a list's entries, and the order save,
// over the stand-in backend.
#include <gtest/gtest.h>

#include "lists_fixture.h"
#include "providers/custom_list_cells.h"
#include "providers/custom_list_order_cells.h"

namespace ombrix {
namespace {

using nlohmann::json;

// The base fixture supplies the backend, the container and the profile ids; the helpers here
// prepare lists with predictable entries and reach the order actions under test.
class CustomListOrder : public test::ListsTest {
 protected:
  CustomListOrderActions& order() { return *container->read(customListOrderActionsProvider); }
  std::string itemsPath(const std::string& list) const {
    return "/profiles/" + ana + "/lists/" + list + "/items";
  }
  // Writes straight to the backend's database, so preparing a list adds no request to the recorded
  // calls. Titles are numbered by position, which lets a test check the order that comes back.
  std::string listOf(int count) {
    std::string list = standin::insertCustomList(backend->db(), owner, ana, "L", false);
    for (int i = 0; i < count; ++i) {
      standin::insertCustomListItem(
          backend->db(), list, "k" + std::to_string(i),
          {{"channel_name", "Entry " + std::to_string(i)}, {"content_type", "live"}});
    }
    return list;
  }
  static std::vector<std::string> idsOf(const CustomListOrderSnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& entry : snapshot.entries) ids.push_back(entry.id);
    return ids;
  }
};

// With 250 entries and 100 to a page, the read takes three requests of 100, 100 and 50 entries,
// numbered from page 1.
TEST_F(CustomListOrder, ItemsAreReadUncachedInPagesOf100UpToTheTotal) {
  start();
  const std::string list = listOf(250);
  const CustomListOrderSnapshot snapshot = test::await(order().loadItems(list));
  EXPECT_EQ(snapshot.entries.size(), 250u);
  EXPECT_EQ(snapshot.profileId, ana);
  EXPECT_EQ(snapshot.entries[3].title, "Entry 3");
  const auto calls = callsTo("GET", itemsPath(list));
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(queryOf(calls[i], "page"), std::to_string(i + 1));
    EXPECT_EQ(queryOf(calls[i], "limit"), "100");
    EXPECT_EQ(queryOf(calls[i], "v"), "4");
  }
  // One mark per request: the later pages bypass the cache just as the first does.
  EXPECT_EQ(policies->marks(itemsPath(list)), (std::vector<bool>{true, true, true}));
}

// Two kinds of failure are told apart. Unsupported means the server cannot offer a token-guarded
// order at all; Conflict means it can, but the pages read do not add up to one consistent list.
TEST_F(CustomListOrder, ReadsThatCannotBeTrustedFail) {
  start();
  const std::string list = listOf(2);
  const json entry = {{"item_id", "a"}, {"added_at", "2026-01-01T00:00:00Z"}};
  const json second = {{"item_id", "b"}, {"added_at", "2026-01-01T00:00:00Z"}};
  struct Case {
    const char* name;
    std::vector<json> pages;
    bool unsupported;
  };
  // In "version 3" a token is present, so the version alone is enough to refuse. In "token moved"
  // page 1 carries t1 and page 2 carries t2, so they describe different orders. In "empty page
  // before the total" one of three entries has arrived and the next page adds none, so reading on
  // would never reach the total.
  const std::vector<Case> cases = {
      {"version 3",
       {{{"version", 3}, {"items", {entry}}, {"total", 1}, {"order_token", "t"}}},
       true},
      {"no token",
       {{{"version", 4}, {"items", {entry}}, {"total", 1}, {"order_token", nullptr}}},
       true},
      {"token moved",
       {{{"version", 4}, {"items", {entry}}, {"total", 2}, {"order_token", "t1"}},
        {{"version", 4}, {"items", {second}}, {"total", 2}, {"order_token", "t2"}}},
       false},
      {"empty page before the total",
       {{{"version", 4}, {"items", {entry}}, {"total", 3}, {"order_token", "t"}},
        {{"version", 4}, {"items", json::array()}, {"total", 3}, {"order_token", "t"}}},
       false},
      {"repeated id",
       {{{"version", 4}, {"items", {entry, entry}}, {"total", 2}, {"order_token", "t"}}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops answers the previous case may have left unused, which would otherwise be served to
    // this one.
    backend->clearScripts();
    for (const json& page : c.pages) {
      // Each answer serves a single request, so the scripted pages are handed out in the order
      // they were added.
      backend->script("GET", itemsPath(list),
                      standin::Fault{.status = 200, .body = page, .times = 1});
    }
    if (c.unsupported) {
      EXPECT_THROW(test::await(order().loadItems(list)), CustomListOrderUnsupported);
    } else {
      EXPECT_THROW(test::await(order().loadItems(list)), CustomListOrderConflict);
    }
  }
  backend->clearScripts();
  backend->script(
      "GET", listsPath(ana),
      standin::Fault{
          .status = 200,
          .body = {{"lists", json::array()}, {"reorder_supported", false}, {"order_token", "t"}},
          .times = 1});
  EXPECT_THROW(test::await(order().loadLists()), CustomListOrderUnsupported);
}

TEST_F(CustomListOrder, OnlyAFullPermutationIsSavedWithTheSnapshotsToken) {
  start();
  const std::string list = listOf(3);
  const CustomListOrderSnapshot snapshot = test::await(order().loadItems(list));
  const std::vector<std::string> ids = idsOf(snapshot);
  // One id missing, one too many, and the right number with ids[2] twice and ids[1] absent. The
  // last shows that comparing lengths is not enough.
  const std::vector<std::vector<std::string>> wrong = {
      {ids[2], ids[1]}, {ids[2], ids[1], ids[0], "extra"}, {ids[2], ids[2], ids[0]}};
  // Forgets the requests made by loadItems, so that the check after the loop sees only what the
  // rejected saves sent.
  backend->clearCalls();
  for (const auto& attempt : wrong) {
    try {
      test::await(order().save(snapshot, attempt, list));
      ADD_FAILURE() << "saved";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "A reorder must include every entry exactly once");
    }
  }
  // The ids are checked against the snapshot before anything is sent, so a rejected order never
  // reaches the backend.
  EXPECT_TRUE(backend->calls().empty());

  const std::vector<std::string> reversed = {ids[2], ids[1], ids[0]};
  test::await(order().save(snapshot, reversed, list));
  const auto put = callsTo("PUT", itemsPath(list) + "/reorder");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(json::parse(put[0].body),
            (json{{"item_ids", reversed}, {"order_token", snapshot.orderToken}}));
  EXPECT_EQ(idsOf(test::await(order().loadItems(list))), reversed);
  // The token moved with the save: the old snapshot conflicts.
  EXPECT_THROW(test::await(order().save(snapshot, ids, list)), CustomListOrderConflict);

  const CustomListOrderSnapshot lists = test::await(order().loadLists());
  // Without a list id, save orders the lists themselves: the ids travel as list_ids to the path of
  // the lists. An unchanged order is still sent.
  test::await(order().save(lists, idsOf(lists), std::nullopt));
  const auto listsPut = callsTo("PUT", listsPath(ana) + "reorder");
  ASSERT_EQ(listsPut.size(), 1u);
  EXPECT_EQ(json::parse(listsPut[0].body),
            (json{{"list_ids", idsOf(lists)}, {"order_token", lists.orderToken}}));

  backend->script("PUT", listsPath(ana) + "reorder", standin::Fault{.status = 500, .times = 1});
  try {
    // A snapshot loaded just now carries the current token, which rules out a conflict. The
    // server's 500 then reaches the caller as an HttpException with its status intact.
    test::await(order().save(test::await(order().loadLists()), idsOf(lists), std::nullopt));
    ADD_FAILURE() << "saved";
  } catch (const http::HttpException& error) {
    EXPECT_EQ(error.status(), 500);
  }
}

TEST_F(CustomListOrder, AKidsProfileSeesEntriesWithoutAChannelAsUnavailable) {
  // Replacing `ana` before start() makes the path helpers and the session use the kids profile.
  ana = standin::insertProfile(backend->db(), owner,
                               {{"name", "Kid"}, {"is_kids", true}, {"kids_age", 8}}, 1002);
  start();
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "K", false);
  standin::insertCustomListItem(backend->db(), list, "a", {{"channel_name", ""}, {"tmdb_id", 603}});
  const CustomListOrderSnapshot snapshot = test::await(order().loadItems(list));
  ASSERT_EQ(snapshot.entries.size(), 1u);
  EXPECT_FALSE(snapshot.entries[0].available);
  // The channel name is empty, so the title falls back to the TMDB id.
  EXPECT_EQ(snapshot.entries[0].title, "TMDB 603");
  // An unavailable entry does not take away the ability to reorder.
  EXPECT_TRUE(test::await(container->read(customListReorderSupportedProvider.future())));
}

}  // namespace
}  // namespace ombrix
