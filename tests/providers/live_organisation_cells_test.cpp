#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/api/api_health.h"
#include "core/api/offline_action.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "providers/category_management_cells.h"
#include "providers/category_order_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

constexpr const char* kOrganisedProfile = "0b5c1a2d-7e8f-4a90-b1c2-d3e4f5a6b7c8";

// Holds plain pointers to string literals, so rows can be copied into a database callback without
// the text going out of scope.
struct CategoryRow {
  const char* id;
  const char* source;
  const char* name;
  const char* type;
};

// An account with one profile and the sources s1 and s2 on the stand-in,
// and a local catalogue over both: live "news" (s1, two channels) and
// "sport" (s2, one channel), a film category, a playlist group, a series
// category and a repeat of "news".
class LiveOrganisation : public BackendTest {
 protected:
  // The base fixture comes first because the account and sources are written into its backend's
  // database. open() must precede seed(), which takes the local database out of the container.
  // categories() is virtual and is called here, not from a constructor, so a derived fixture's
  // rows are the ones seeded.
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("lena@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kOrganisedProfile}, {"name", "L"}}, 1000);
    for (const char* id : {"s1", "s2"}) {
      standin::insertSource(backend->db(), owner,
                            {{"id", id}, {"source_type", "m3u"}, {"url", "http://l.example/"}});
    }
    open();
    seed(categories());
  }
  // The position in this list becomes display_order in seed(): news 0, news-again 1, sport 2,
  // films 3, group 4, shows 5.
  virtual std::vector<CategoryRow> categories() const {
    return {{"news", "s1", "FR| NEWS HD", "live"},  {"news-again", "s1", "FR| NEWS HD", "live"},
            {"sport", "s2", "Sport", "live"},       {"films", "s1", "Films", "movie"},
            {"group", "s2", "Cinema", "m3u_group"}, {"shows", "s1", "Shows", "series"}};
  }
  // The container goes first, while the backend its client talks to still stands.
  void TearDown() override {
    close();
    BackendTest::TearDown();
  }

  void open() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kOrganisedProfile, "L"};
        }));
    // s2 stands before s1 here, so the s1-first order expected of allCategoriesProvider cannot
    // simply be this list's order. s3 is inactive and owns no seeded category.
    overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt, {Source{.id = "s2", .isActive = true}, Source{.id = "s1", .isActive = true},
                       Source{.id = "s3", .isActive = false}})));
    overrides.push_back(sourcePriorityMapProvider.overrideWithData({}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // Disposal is asynchronous and has to finish before the pointer is dropped. The null check
  // allows a call when no container was built, and the reset leaves a second call nothing to do.
  void close() {
    if (container) await(container->dispose());
    container.reset();
  }

  void seed(const std::vector<CategoryRow>& categories) {
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    await(db->batch([categories](db::Connection& c) {
      db::Statement cat = c.prepare(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
          "?, ?, ?)");
      int64_t order = 0;
      for (const CategoryRow& r : categories) {
        // All five parameters are bound again on each pass, so no value carries over from the row
        // before.
        cat.bindText(1, r.id).bindText(2, r.source).bindText(3, r.name).bindText(4, r.type);
        cat.bindInt(5, order++);
        cat.run();
      }
      // ?1 is bound once and fills the id, the source reference and all three name columns, so
      // channel n1 is also named "n1".
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key) VALUES "
          "(?1, ?2, ?1, 'live', ?1, ?1, ?1, 'HD', 0, 0, '')");
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      // Each row is channel id, source, category. The other seeded categories hold no channels, so
      // hiding them cannot change the hidden channel set.
      const char* channels[][3] = {
          {"n1", "s1", "news"}, {"n2", "s1", "news"}, {"p1", "s2", "sport"}};
      for (const auto& row : channels) {
        ch.bindText(1, row[0]).bindText(2, row[1]);
        ch.run();
        link.bindText(1, row[2]).bindText(2, row[0]);
        link.run();
      }
      return 0;
    }));
  }

  std::string hiddenPath() const {
    return std::string("/profiles/") + kOrganisedProfile + "/hidden-categories";
  }
  std::set<std::string> localIds() {
    return await(container->read(hiddenCategoryLocalIdsProvider.future()));
  }
  // The provider hands out a shared pointer to the set; returning by value copies the set, so the
  // result does not depend on the cell staying loaded.
  std::set<std::string> hiddenChannels() {
    return *await(container->read(hiddenChannelIdsProvider.future()));
  }
  std::vector<std::string> hiddenOnStandin() {
    std::vector<std::string> ids;
    for (const auto& r : backend->db().query(
             "SELECT local_category_id FROM hidden_categories WHERE profile_id = ? ORDER BY "
             "local_category_id",
             {kOrganisedProfile})) {
      ids.push_back(r[0].text);
    }
    return ids;
  }
  std::shared_ptr<HiddenCategoryActions> hiding() {
    return container->read(hiddenCategoryActionsProvider);
  }
  // Three failures in a row are enough to mark the backend degraded. The assertion reports it if
  // that ever stops being so, but it leaves only this helper: the calling test runs on.
  void degrade() {
    for (int i = 0; i < 3; ++i) ApiHealthTracker::instance().recordFailure();
    ASSERT_TRUE(ApiHealthTracker::instance().isDegraded());
  }

  // Declared before the container and therefore destroyed after it, so the directory outlasts
  // whatever has the database open.
  TempDir dir;
  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
};

// The id set takes every entry, and the numeric id 7 becomes the empty string. Hiding channels
// needs both source_id and local_category_id: h2 lacks the first and h3 the second, so only h1
// counts. It hides "news" with n1 and n2, while p1 stays visible.
TEST_F(LiveOrganisation, OnlyEntriesWithLocalAndSourceIdsHideChannels) {
  standin::Fault answer;
  answer.status = 200;
  answer.body = {{"hidden",
                  {{{"category_id", "h1"},
                    {"name", "News"},
                    {"source_id", "s1"},
                    {"local_category_id", "news"}},
                   {{"category_id", "h2"}, {"name", "Sport"}, {"local_category_id", "sport"}},
                   {{"category_id", "h3"}, {"source_id", "s2"}},
                   {{"category_id", 7}, {"name", nullptr}}}}};
  backend->script("GET", hiddenPath(), answer);
  EXPECT_EQ(await(container->read(hiddenCategoryIdsProvider.future())),
            (std::set<std::string>{"h1", "h2", "h3", ""}))
      << "a field that is not a text reads as empty";
  // h3 has no name and the last entry a null one; both read as empty, and the set holds that once.
  EXPECT_EQ(await(container->read(hiddenCategoryNamesProvider.future())),
            (std::set<std::string>{"News", "Sport", ""}));
  EXPECT_EQ(localIds(), (std::set<std::string>{"news"}));
  EXPECT_EQ(hiddenChannels(), (std::set<std::string>{"n1", "n2"}));
}

// The hide call passes local id, name, source and type, and the list read back must carry all four
// plus a category id the test did not supply. Unhiding takes just the local id and source, and
// must clear both the stored row and the local id set.
TEST_F(LiveOrganisation, TheStandinAnswersEveryFieldOfAHiddenEntry) {
  await(hiding()->hideByLocal("news", "FR| NEWS HD", "s1", "live"));
  const auto list = await(container->read(hiddenCategoriesProvider.future()));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].categoryId.empty());
  EXPECT_EQ(list[0].name, "FR| NEWS HD");
  EXPECT_EQ(list[0].type, "live");
  EXPECT_EQ(list[0].sourceId, "s1");
  EXPECT_EQ(list[0].localCategoryId, "news");
  await(hiding()->unhideByLocal("news", "s1"));
  EXPECT_TRUE(hiddenOnStandin().empty());
  EXPECT_TRUE(localIds().empty());
}

// A failed read keeps what the profile's last good answer hid, from memory
// and after a restart from the app-meta row; only an answer replaces it.
TEST_F(LiveOrganisation, AFailedReadKeepsTheLastGoodList) {
  await(hiding()->hideByLocal("news", "News", "s1", "live"));
  // This good answer has to be read before the failures begin, or there would be nothing to fall
  // back on.
  ASSERT_EQ(localIds(), (std::set<std::string>{"news"}));
  standin::Fault down;
  down.status = 503;
  backend->script("GET", hiddenPath(), down);
  // Without the invalidation the loaded value would be served and the 503 never met.
  container->invalidate(hiddenCategoriesProvider);
  EXPECT_EQ(localIds(), (std::set<std::string>{"news"}));
  EXPECT_EQ(hiddenChannels(), (std::set<std::string>{"n1", "n2"}));

  // The script still answers 503 after the reopen, so the set read next can come only from what
  // was stored locally.
  close();
  open();
  EXPECT_EQ(localIds(), (std::set<std::string>{"news"})) << "after a restart";
  // Two or more requests show that the reads did ask the backend and then fell back.
  EXPECT_GE(backend->count("GET", hiddenPath()), 2u);

  // Both resets are needed before the next write: the script would go on failing the reads, and a
  // degraded tracker makes unhideByLocal throw without sending anything.
  backend->clearScripts();
  ApiHealthTracker::resetForTesting();  // the failures above marked the backend degraded
  await(hiding()->unhideByLocal("news", "s1"));
  EXPECT_TRUE(localIds().empty()) << "an empty answer clears the list";
  // An empty answer is a good answer too. The failure that follows must fall back to that empty
  // list and not bring "news" back from the older one.
  backend->script("GET", hiddenPath(), down);
  container->invalidate(hiddenCategoriesProvider);
  EXPECT_TRUE(localIds().empty());
  // The row is expected to hold an empty JSON list, not to be absent, since it records the last
  // answer.
  const auto stored =
      await(container->read(localAppMetaRepositoryProvider)
                ->get(std::string(kHiddenCategoriesMetaPrefix) + kOrganisedProfile));
  EXPECT_EQ(stored, std::optional<std::string>("[]"));
}

TEST_F(LiveOrganisation, BulkHideFollowsTheTypeAndItsPlaylistGroups) {
  struct Case {
    const char* type;
    std::optional<std::string> source;
    std::vector<std::string> hidden;
  } cases[] = {
      {"movie", std::nullopt, {"films", "group"}},
      {"live", std::nullopt, {"news", "sport"}},
      {"live", std::string("s2"), {"sport"}},
      {"series", std::nullopt, {"shows"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.source) {
      await(hiding()->hideAllByTypeAndSource(c.type, *c.source));
    } else {
      await(hiding()->hideAllByType(c.type));
    }
    EXPECT_EQ(hiddenOnStandin(), c.hidden);
    if (c.source) {
      await(hiding()->unhideAllByTypeAndSource(c.type, *c.source));
    } else {
      await(hiding()->unhideAllByType(c.type));
    }
    EXPECT_TRUE(hiddenOnStandin().empty());
  }
  // By source, then display order; "news-again" repeats the source, type
  // and name of "news": listed once.
  const auto all = await(container->read(allCategoriesProvider.future()));
  std::vector<std::string> ids;
  ids.reserve(all.size());
  for (const auto& c : all) ids.push_back(c.id);
  // By display order alone sport (2) would come before films (3). The source is compared first, so
  // s1 gives news 0, films 3, shows 5, and then s2 gives sport 2, group 4.
  EXPECT_EQ(ids, (std::vector<std::string>{"news", "films", "shows", "sport", "group"}));
}

// One refused request does not stop the others; the cells refresh once and
// the failure names the category.
TEST_F(LiveOrganisation, ABulkHideWithARefusedRequestSendsTheRestAndFails) {
  // With a listener the cell stays in use throughout, and awaiting the first read keeps its
  // request out of the count taken next.
  auto subscription = container->listen(hiddenCategoriesProvider, [](const auto&) {});
  await(container->read(hiddenCategoriesProvider.future()));
  const size_t readsBefore = backend->count("GET", hiddenPath());
  standin::Fault refused;
  refused.status = 500;
  // Hiding "movie" sends two requests, for films and for group, and just one of them is refused.
  // The test does not assume which, and takes the failed id from the exception instead.
  refused.times = 1;
  backend->script("POST", hiddenPath() + "/by-local", refused);
  try {
    await(hiding()->hideAllByType("movie"));
    ADD_FAILURE() << "no failure";
  } catch (const CategoryToggleError& e) {
    ASSERT_EQ(e.failed().size(), 1u);
    const std::string failed = e.failed()[0].id;
    EXPECT_NE(std::string(e.what()).find(e.failed()[0].name), std::string::npos);
    const auto stored = hiddenOnStandin();
    ASSERT_EQ(stored.size(), 1u);
    // One was refused and one stored, so the stored id has to be the other one.
    EXPECT_NE(stored[0], failed);
  }
  // Awaiting the cell lets the refresh finish before the requests are counted. Two POSTs in all
  // also mean that the refused one was not sent again.
  await(container->read(hiddenCategoriesProvider.future()));
  EXPECT_EQ(backend->count("GET", hiddenPath()), readsBefore + 1) << "one refresh";
  EXPECT_EQ(backend->count("POST", hiddenPath() + "/by-local"), 2u);
}

TEST_F(LiveOrganisation, EveryWriteIsRefusedWhileDegraded) {
  degrade();
  // The log is cleared after the setup, so an empty log at the end means that none of the writes
  // reached the backend.
  backend->clearCalls();
  auto actions = hiding();
  auto orders = container->read(categoryOrderActionsProvider);
  // The calls are wrapped so that none starts while the list is built. Each one runs inside the
  // try below, which catches the refusal whether it comes from the call or from the await.
  const std::vector<std::function<QCoro::Task<void>()>> writes = {
      [&] { return actions->hideByLocal("news", "News", "s1", "live"); },
      [&] { return actions->unhideByLocal("news", "s1"); },
      [&] { return actions->hideAllByType("live"); },
      [&] { return actions->unhideAllByType("live"); },
      [&] { return actions->hideAllByTypeAndSource("live", "s1"); },
      [&] { return actions->unhideAllByTypeAndSource("live", "s1"); },
      [&] {
        return orders->saveOrder("live", {{"news", "News", "s1"}});
      },
      [&] { return orders->resetOrder("live"); },
  };
  for (const auto& write : writes) {
    try {
      await(write());
      ADD_FAILURE() << "no refusal";
    } catch (const OfflineActionException& e) {
      EXPECT_EQ(e.code(), "unavailable_offline");
    }
  }
  EXPECT_TRUE(backend->calls().empty());
}

TEST_F(LiveOrganisation, HidingALiveCategoryTakesItsChannelsOutOfThePlayerList) {
  auto ids = [&](const std::string& key) {
    std::vector<std::string> out;
    for (const Channel& c :
         *await(container->read(livePlayerCategoryChannelsProvider(key).future())))
      out.push_back(c.id);
    return out;
  };
  // The joined list is listened to before the hide, so the change has to reach a list already in
  // use. The test invalidates nothing itself: n1, n2 and p1 must shrink to p1 through the hide
  // alone.
  auto subscription =
      container->listen(livePlayerCategoryChannelsProvider("news,sport"), [](const auto&) {});
  EXPECT_EQ(ids("news,sport").size(), 3u);
  await(hiding()->hideByLocal("news", "News", "s1", "live"));
  EXPECT_EQ(ids("news,sport"), (std::vector<std::string>{"p1"}));
  EXPECT_TRUE(ids("news").empty());
}

TEST_F(LiveOrganisation, SavedOrdersCountFromZeroAndResetOneType) {
  auto orders = container->read(categoryOrderActionsProvider);
  await(orders->saveOrder("live",
                          {{"sport", "Sport", "s2"}, {"news", "News", "s1"}, {"x", "", "s1"}}));
  // Taken before an order cell is read, because such a read would add a GET and the save would no
  // longer be the last call.
  const auto calls = backend->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "PUT");
  EXPECT_EQ(calls.back().path,
            std::string("/profiles/") + kOrganisedProfile + "/category-orders/live");
  const auto sent = nlohmann::json::parse(calls.back().body)["orders"];
  ASSERT_EQ(sent.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i]["custom_order"], i);
  // Compares the whole object, so an added field would fail. The type is not among the fields; it
  // travels in the path.
  EXPECT_EQ(
      sent[0],
      (nlohmann::json{
          {"category_id", "sport"}, {"custom_order", 0}, {"name", "Sport"}, {"source_id", "s2"}}));
  // Films start again at 0, as positions count within one saved list. The id map joins both types,
  // while the name map keys by name and type with a bar between, so equal names of different types
  // stay apart.
  await(orders->saveOrder("movie", {{"films", "Films", "s1"}}));
  EXPECT_EQ(await(container->read(categoryOrderMapProvider.future())),
            (std::map<std::string, int64_t>{{"sport", 0}, {"news", 1}, {"x", 2}, {"films", 0}}));
  // The empty name stays out of the name map.
  EXPECT_EQ(
      await(container->read(categoryOrderByNameProvider.future())),
      (std::map<std::string, int64_t>{{"Sport|live", 0}, {"News|live", 1}, {"Films|movie", 0}}));
  // Drops sport, news and x together and must leave the film order alone.
  await(orders->resetOrder("live"));
  EXPECT_EQ(await(container->read(categoryOrderMapProvider.future())),
            (std::map<std::string, int64_t>{{"films", 0}}));
}

// "a" comes twice, and the later entry wins in both maps: 3 becomes 5. "b" has an empty name and
// "c" no type, so neither can form a name key, yet both keep their place in the id map.
TEST_F(LiveOrganisation, OrderEntriesWithoutNameOrTypeAreInTheIdMapOnly) {
  standin::Fault answer;
  answer.status = 200;
  answer.body = {{"orders",
                  {{{"category_id", "a"}, {"custom_order", 3}, {"name", "A"}, {"type", "live"}},
                   {{"category_id", "b"}, {"custom_order", 1}, {"name", ""}, {"type", "live"}},
                   {{"category_id", "c"}, {"custom_order", 2}, {"name", "C"}},
                   {{"category_id", "a"}, {"custom_order", 5}, {"name", "A"}, {"type", "live"}}}}};
  backend->script("GET", std::string("/profiles/") + kOrganisedProfile + "/category-orders",
                  answer);
  EXPECT_EQ(await(container->read(categoryOrderMapProvider.future())),
            (std::map<std::string, int64_t>{{"a", 5}, {"b", 1}, {"c", 2}}));
  EXPECT_EQ(await(container->read(categoryOrderByNameProvider.future())),
            (std::map<std::string, int64_t>{{"A|live", 5}}));
  backend->clearScripts();
  // An entry with a numeric id and no order must add nothing to the map, and must not make the
  // read fail either.
  standin::Fault odd;
  odd.status = 200;
  odd.body = {{"orders", {{{"category_id", 4}}}}};
  backend->script("GET", std::string("/profiles/") + kOrganisedProfile + "/category-orders", odd);
  container->invalidate(categoryOrdersProvider);
  EXPECT_TRUE(await(container->read(categoryOrderMapProvider.future())).empty());
}

// Live categories of two sources: three members of one merge key, one
// category alone and one without a key.
class ManagementLists : public LiveOrganisation {
 protected:
  // SetUp seeds these rows in place of the base ones. a1, a2 and b1 come down to the same name
  // once the FR tag and the HD or FHD mark are dropped and case is ignored; b1 joins although its
  // type is m3u_group. d1 is nothing but a quality mark, which leaves no text to merge by.
  std::vector<CategoryRow> categories() const override {
    return {{"a1", "s1", "FR| SPORTS HD", "live"},
            {"a2", "s1", "Sports FHD", "live"},
            {"b1", "s2", "|FR| SPORTS", "m3u_group"},
            {"c1", "s2", "Kids", "live"},
            {"d1", "s2", "HD", "live"},
            {"f1", "s1", "Films", "movie"}};
  }
  // Gives the provider's present value. After changing hiding, order or merging, the tests
  // invalidate the provider before calling this again, so that the list is built anew.
  std::vector<ManagementCategory> management() {
    return await(container->read(managementLiveCategoriesProvider.future()));
  }
};

// Five rows become three entries: a1 standing for a1, a2 and b1, then c1, then d1. The film
// category stays out, and s1 is listed once although it supplies two members. With merging off,
// the same five rows are five entries.
TEST_F(ManagementLists, MergedGroupsCountTheirMembersAndSources) {
  const auto entries = management();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, "a1");
  EXPECT_EQ(entries[0].name, "SPORTS");
  EXPECT_EQ(entries[0].categoryIds, (std::vector<std::string>{"a1", "a2", "b1"}));
  EXPECT_EQ(entries[0].sourceIds, (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(entries[1].categoryIds, (std::vector<std::string>{"c1"}));
  EXPECT_EQ(entries[2].name, "HD") << "a category without a merge key stays alone";

  await(container->read(liveAutoMergeProvider.notifier()).set(false));
  container->invalidate(managementLiveCategoriesProvider);
  EXPECT_EQ(management().size(), 5u);
}

TEST_F(ManagementLists, AGroupStaysWhileOneMemberIsVisible) {
  auto actions = hiding();
  await(actions->hideByLocal("a1", "FR| SPORTS HD", "s1", "live"));
  await(actions->hideByLocal("a2", "Sports FHD", "s1", "live"));
  container->invalidate(managementLiveCategoriesProvider);
  EXPECT_EQ(management().size(), 3u);
  // b1 is hidden under its own type, not as "live". It was the last visible member, so the merged
  // entry goes and c1 moves to the front.
  await(actions->hideByLocal("b1", "|FR| SPORTS", "s2", "m3u_group"));
  container->invalidate(managementLiveCategoriesProvider);
  const auto entries = management();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "c1");
}

// The saved places are d1 0 and c1 1, the reverse of their catalogue order. The merged group has
// no saved place and drops behind both, although it came first before.
TEST_F(ManagementLists, TheCustomOrderSortsByDisplayNameAndFirstType) {
  await(container->read(categoryOrderActionsProvider)
            ->saveOrder("live", {{"d1", "HD", "s2"}, {"c1", "Kids", "s2"}}));
  container->invalidate(managementLiveCategoriesProvider);
  auto entries = management();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, "d1");
  EXPECT_EQ(entries[1].id, "c1");
  EXPECT_EQ(entries[2].id, "a1") << "without a custom order: last";
}

TEST_F(ManagementLists, TheSheetListsPlaylistGroupsWithFilmsAndLive) {
  // Each inner list holds the member ids of one entry, so the comparisons check grouping and order
  // together. b1 turns up twice: alone after f1 for films, and inside the merged entry for live.
  auto idsOf = [&](const std::string& type) {
    std::vector<std::vector<std::string>> out;
    for (const auto& e : await(container->read(manageableCategoriesProvider(type).future()))) {
      std::vector<std::string> members;
      for (const auto& m : e.members) members.push_back(m.id);
      out.push_back(members);
    }
    return out;
  };
  EXPECT_EQ(idsOf("movie"), (std::vector<std::vector<std::string>>{{"f1"}, {"b1"}}));
  EXPECT_EQ(idsOf("live"),
            (std::vector<std::vector<std::string>>{{"a1", "a2", "b1"}, {"c1"}, {"d1"}}));
  EXPECT_EQ(idsOf("series"), (std::vector<std::vector<std::string>>{}));
}

}  // namespace
}  // namespace ombrix::test
