#include <gtest/gtest.h>

#include <QCoreApplication>

#include "backend/routes.h"
#include "core/live/live_channel_order.h"
#include "core/profiles/profile_duplication.h"
#include "data/local/app_database.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/live_channel_order_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// Runs what the event loop has queued now.
void drainOrderEvents() {
  // Handling one event may queue a follow-up that a single pass need not reach, hence five passes.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A live catalogue that only counts its builds.
class OrderCountingLiveCatalogue : public LiveCatalogueNotifier {
 public:
  // The counter belongs to the fixture, so the total carries on when the container creates another
  // notifier.
  explicit OrderCountingLiveCatalogue(int* builds) : builds_(builds) {}
  QCoro::Task<LiveCategoryListRef> build(state::Ref&) override {
    ++*builds_;
    // An empty list is enough, as the tests look at how often build ran and not at its result.
    co_return std::make_shared<const CategoryList>();
  }

 private:
  int* builds_;
};

// The same id goes into the backend rows, the request path and the local meta keys, so all of them
// speak of one profile.
constexpr const char* kOrderProfile = "5b1c0d2e-0000-4000-8000-0000000000a1";

// The stand-in with one profile whose preference sync is on, and a local
// catalogue the tests fill: live categories and their channels
// ("<category>-<n>", reference "ref-<category>-<n>").
class LiveChannelOrderSync : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The account comes first because the profile row is inserted with its owner id.
    const std::string owner = signUp("orla@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kOrderProfile}, {"name", "Orla"}}, 1000);
    setRemoteSync(true);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    // Fixed answers for readiness, the current profile and the channel state sync leave the order
    // sync as the part under test.
    overrides.push_back(catalogueReadyForUseProvider.overrideWithValue(true));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kOrderProfile, "Orla"};
        }));
    overrides.push_back(channelUserStateSyncProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<ChannelUserStateSyncOutcome> { co_return {}; }));
    overrides.push_back(liveCatalogueProvider.overrideWith(
        [this] { return std::make_shared<OrderCountingLiveCatalogue>(&liveViewBuilds); }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Kept for the whole test so that the live catalogue has a listener; an invalidation then
    // leads to a rebuild that the counter can see.
    liveView = container->listen(liveCatalogueProvider, [](const auto&) {});
    db = container->read(appDatabaseProvider);
  }
  void TearDown() override {
    liveView = {};
    db.reset();
    await(container->dispose());
    BackendTest::TearDown();
  }

  // Replaces the row, so one call can turn the preference on or off. This is the backend's side of
  // the setting; enableLocally writes the local flag.
  void setRemoteSync(bool enabled) {
    backend->db().run(
        "INSERT OR REPLACE INTO profile_preference_sync (profile_id, enabled) VALUES (?, ?)",
        {kOrderProfile, enabled ? 1 : 0});
  }
  void exec(const std::string& sql, db::SqlArgs args = {}) {
    await(db->execute(sql, std::move(args)));
  }
  // A live category of `source` with `count` channels, ordered when `ordered`.
  void addCategory(const std::string& id, const std::string& source, int count,
                   bool ordered = false, const std::string& type = "live") {
    // The category, its channels and its links are written in one batch. The lambda copies its
    // captures, so the work does not depend on the caller's arguments staying alive.
    await(db->batch([=](db::Connection& c) {
      c.execute(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
          "?, ?, 0)",
          std::vector<db::SqlValue>{id, source, id, type});
      // ?1 is used three times, so the channel id also serves as raw and cleaned name.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, quality, source_order, added_at) VALUES (?1, ?2, ?3, 'live', ?1, ?1, "
          "'HD', ?4, 0)");
      db::Statement link = c.prepare(
          "INSERT INTO local_channel_categories (category_id, channel_id, user_order) VALUES "
          "(?, ?, ?)");
      for (int i = 0; i < count; ++i) {
        const std::string channel = id + "-" + std::to_string(i);
        ch.bindText(1, channel).bindText(2, source).bindText(3, "ref-" + channel).bindInt(4, i);
        ch.run();
        link.bindText(1, id).bindText(2, channel);
        if (ordered) {
          // The order runs against the channel number: with a count of 2, channel 0 gets 2 and
          // channel 1 gets 1. The lowest value is 1, while synced orders start at 0, so an
          // untouched order can be told from a synced one.
          link.bindInt(3, count - i);
        } else {
          // The statement is reused for each channel, so the third parameter is bound here too and
          // takes no value from an earlier row.
          link.bindNull(3);
        }
        link.run();
      }
      return 0;
    }));
  }
  // channel id → order of the links of `category` (NULL as -1).
  std::map<std::string, int64_t> orderOf(const std::string& category) {
    std::map<std::string, int64_t> out;
    const auto rs = await(db->select(
        "SELECT channel_id, user_order FROM local_channel_categories WHERE category_id = ?",
        db::args(category)));
    for (size_t i = 0; i < rs.size(); ++i) {
      // -1 is free to stand for NULL because the orders written in these tests are zero or higher.
      out[rs[i][0].asText()] = rs[i][1].isNull() ? -1 : rs[i][1].asInt();
    }
    return out;
  }
  // Lists every key of the table, so a comparison with the flag key alone also proves that no
  // pending row is left.
  std::vector<std::string> metaKeys() {
    const auto rs = await(db->select("SELECT key FROM local_app_meta ORDER BY key"));
    std::vector<std::string> out;
    for (size_t i = 0; i < rs.size(); ++i) out.push_back(rs[i][0].asText());
    return out;
  }
  // A missing row gives no value, which keeps a flag that was never stored apart from a stored
  // "0".
  std::optional<std::string> meta(const std::string& key) {
    const auto rs =
        await(db->select("SELECT value FROM local_app_meta WHERE key = ?", db::args(key)));
    if (rs.empty()) return std::nullopt;
    return rs[0][0].optText();
  }
  // Stores the flag directly, so a test can queue a reorder without a sync run before it.
  void enableLocally() {
    exec("INSERT OR REPLACE INTO local_app_meta (key, value) VALUES (?, '1')",
         db::args(channelOrderSyncFlagKey(kOrderProfile)));
  }
  // The orders the stand-in holds, newest per category.
  std::map<std::string, ChannelOrder> remoteOrders() {
    std::map<std::string, ChannelOrder> out;
    const auto rows = backend->db().query(
        "SELECT body FROM profile_channel_orders WHERE profile_id = ? ORDER BY id",
        {kOrderProfile});
    // The rows come by ascending id, so a later body overwrites an earlier one of the same
    // category.
    for (const auto& row : rows) {
      ChannelOrder order = ChannelOrder::fromJson(nlohmann::json::parse(row[0].text));
      out[order.categoryId] = order;
    }
    return out;
  }
  // Adds a row without removing an older one of the same category; remoteOrders then reports the
  // last.
  void storeRemote(const ChannelOrder& order) {
    backend->db().run("INSERT INTO profile_channel_orders (profile_id, body) VALUES (?, ?)",
                      {kOrderProfile, order.toJson().dump()});
  }
  // Builds channel objects that mirror the rows of addCategory without reading them, so a test can
  // pass them in any sequence. Only the id, the source and the reference are filled in.
  std::vector<LocalChannel> channelsOf(const std::string& category, int count,
                                       const std::string& source) {
    std::vector<LocalChannel> out;
    for (int i = 0; i < count; ++i) {
      LocalChannel c;
      c.id = category + "-" + std::to_string(i);
      c.sourceId = source;
      c.sourceLocalRef = "ref-" + c.id;
      out.push_back(c);
    }
    return out;
  }
  std::string ordersPath() const {
    return std::string("/profiles/") + kOrderProfile + "/catalogue/channel-orders";
  }
  std::shared_ptr<LiveChannelOrderActions> actions() {
    return container->read(liveChannelOrderActionsProvider);
  }
  // The invalidation forces a new run; a plain second read could hand back the result of the
  // earlier one.
  bool runCell() {
    container->invalidate(liveChannelOrderSyncProvider);
    return await(container->read(liveChannelOrderSyncProvider.future()));
  }

  // Declared before the container and the database handle, so it is destroyed after them; the
  // database lies in this folder.
  TempDir dir;
  int liveViewBuilds = 0;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription liveView;
  std::shared_ptr<AppDatabase> db;
};

// Tries the limit from both sides: 2000 references go up in one PUT, while 2001 raise a StateError
// and send no request. In both rounds the flag is the only meta key at the end, so neither success
// nor refusal leaves a pending row behind.
TEST_F(LiveChannelOrderSync, AReorderQueuesAndUploadsUpTo2000ReferencesAndRefusesMore) {
  enableLocally();
  for (const int count : {2000, 2001}) {
    SCOPED_TRACE(count);
    const std::string category = "big" + std::to_string(count);
    addCategory(category, "s1", count);
    std::vector<LocalChannel> channels = channelsOf(category, count, "s1");
    // A repeated channel and one of another source are not counted.
    channels.push_back(channels.front());
    // If the two additions counted, the first round would stand at 2002 references and be refused.
    channels.push_back(channelsOf("elsewhere", 1, "s2").front());
    // Without this the second round would still count the PUT of the first and could not show
    // zero.
    backend->clearCalls();
    if (count == 2000) {
      await(actions()->queueReorder({category}, channels, "s1"));
      EXPECT_EQ(backend->count("PUT", ordersPath()), 1u);
      ASSERT_TRUE(remoteOrders().contains(category));
      EXPECT_EQ(remoteOrders()[category].channelRefs.size(), 2000u);
      // What goes up is the stable form of the source reference, not the local channel id.
      EXPECT_EQ(remoteOrders()[category].channelRefs.front(), stableChannelRef("ref-big2000-0"));
    } else {
      try {
        await(actions()->queueReorder({category}, channels, "s1"));
        ADD_FAILURE() << "no error";
      } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "Too many channels to sync in one category");
      }
      EXPECT_EQ(backend->count("PUT", ordersPath()), 0u);
    }
    EXPECT_EQ(metaKeys(), std::vector<std::string>{channelOrderSyncFlagKey(kOrderProfile)});
  }
}

// enableLocally is not called, and the missing flag counts as off although the remote preference
// is on. A reorder therefore goes by the local flag and does not ask the backend.
TEST_F(LiveChannelOrderSync, AReorderWhileTheSyncIsOffQueuesNothing) {
  addCategory("news", "s1", 3);
  await(actions()->queueReorder({"news"}, channelsOf("news", 3, "s1"), "s1"));
  EXPECT_TRUE(metaKeys().empty());
  EXPECT_EQ(backend->count("PUT", ordersPath()), 0u);
}

// Each category has one ordered link and so yields one order, 101 in total. Neither the flag, a
// pending row nor a request may remain from the refused attempt, so a large upload is not left
// half done.
TEST_F(LiveChannelOrderSync, AFullUploadOfMoreThan100CategoriesWritesNothing) {
  for (int i = 0; i < 101; ++i) addCategory("c" + std::to_string(i), "s1", 1, true);
  try {
    await(actions()->uploadCurrentChannelOrders(kOrderProfile));
    ADD_FAILURE() << "no error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Too many channel orders to sync");
  }
  EXPECT_TRUE(metaKeys().empty());
  EXPECT_EQ(backend->count("PUT", ordersPath()), 0u);

  // One fewer goes through: every order uploaded, the flag on, nothing left queued.
  exec("DELETE FROM local_channel_categories WHERE category_id = 'c100'");
  exec("DELETE FROM local_categories WHERE id = 'c100'");
  // No earlier step stored the flag, so the "1" checked below comes from this upload itself.
  await(actions()->uploadCurrentChannelOrders(kOrderProfile));
  EXPECT_EQ(remoteOrders().size(), 100u);
  EXPECT_EQ(metaKeys(), std::vector<std::string>{channelOrderSyncFlagKey(kOrderProfile)});
  EXPECT_EQ(meta(channelOrderSyncFlagKey(kOrderProfile)), "1");
}

TEST_F(LiveChannelOrderSync, SyncAppliesTheRemoteOrderWithGapsAndClearsTheOthers) {
  addCategory("news", "s1", 3);
  addCategory("sport", "s1", 2, true);               // no remote order: cleared
  addCategory("films", "s1", 2, true, "m3u_group");  // not live: untouched
  addCategory("alien", "s1", 2);                     // the remote order names another source
  storeRemote({"s1",
               "news",
               {stableChannelRef("ref-missing-a"), stableChannelRef("ref-news-2"),
                stableChannelRef("ref-missing-b"), stableChannelRef("ref-missing-c"),
                stableChannelRef("ref-news-0")}});
  // The category belongs to s1 while this order names s9, so it is not applied even though the
  // category id and the reference would fit.
  storeRemote({"s9", "alien", {stableChannelRef("ref-alien-1")}});

  EXPECT_TRUE(runCell());
  // The position in the remote list becomes user_order even where other references match no
  // channel. Of the five entries news-2 stands at index 1 and news-0 at index 4, so 0, 2 and 3
  // stay unused. news-1 is not listed and has no order.
  EXPECT_EQ(orderOf("news"),
            (std::map<std::string, int64_t>{{"news-0", 4}, {"news-1", -1}, {"news-2", 1}}));
  EXPECT_EQ(orderOf("sport"), (std::map<std::string, int64_t>{{"sport-0", -1}, {"sport-1", -1}}));
  EXPECT_EQ(orderOf("films"), (std::map<std::string, int64_t>{{"films-0", 2}, {"films-1", 1}}));
  EXPECT_EQ(orderOf("alien"), (std::map<std::string, int64_t>{{"alien-0", -1}, {"alien-1", -1}}));
  // The run takes the flag over from the remote preference, as the test never stored it.
  EXPECT_EQ(meta(channelOrderSyncFlagKey(kOrderProfile)), "1");
}

// Calls the apply step directly in a batch, without the provider or the backend, because only its
// report shows how the rows were split.
TEST_F(LiveChannelOrderSync, AThousandMatchesAreWrittenInInsertsOf400) {
  addCategory("big", "s1", 1000);
  ChannelOrder order{"s1", "big", {}};
  // The references go in from 999 down to 0, so channel i lands at position 999 - i and the
  // written order differs from the source order.
  for (int i = 999; i >= 0; --i) {
    order.channelRefs.push_back(stableChannelRef("ref-big-" + std::to_string(i)));
  }
  const RemoteOrderApplication report = await(
      db->batch([order](db::Connection& c) { return applyRemoteChannelOrdersOn(c, {order}, {}); }));
  EXPECT_EQ(report.ordersApplied, 1);
  EXPECT_EQ(report.insertSizes, (std::vector<size_t>{400, 400, 200}));
  EXPECT_EQ(orderOf("big")["big-999"], 0);
  EXPECT_EQ(orderOf("big")["big-0"], 999);
}

TEST_F(LiveChannelOrderSync, SyncTurnedOffStoresZeroDropsTheQueueAndKeepsLocalOrders) {
  addCategory("news", "s1", 2, true);
  enableLocally();
  // An empty object will do as the body, since this row is to be dropped and not uploaded.
  exec("INSERT INTO local_app_meta (key, value) VALUES (?, '{}')",
       db::args(pendingChannelOrderPrefix(kOrderProfile) + "news"));
  setRemoteSync(false);
  storeRemote({"s1", "news", {stableChannelRef("ref-news-0")}});
  EXPECT_TRUE(runCell());
  EXPECT_EQ(meta(channelOrderSyncFlagKey(kOrderProfile)), "0");
  EXPECT_EQ(metaKeys(), std::vector<std::string>{channelOrderSyncFlagKey(kOrderProfile)});
  EXPECT_EQ(orderOf("news"), (std::map<std::string, int64_t>{{"news-0", 2}, {"news-1", 1}}));
  EXPECT_EQ(backend->count("GET", ordersPath()), 0u);

  // The switch of the settings does the same locally.
  enableLocally();
  // No sync run is involved this time; the action alone takes the flag from "1" to "0".
  await(actions()->clearEnabledCache(kOrderProfile));
  EXPECT_EQ(meta(channelOrderSyncFlagKey(kOrderProfile)), "0");
}

// The first run writes an order and causes a build beyond the initial one. The second finds the
// same order in place and must not add a build, or every sync would reload the live views for
// nothing.
TEST_F(LiveChannelOrderSync, AnUnchangedIncomingStepRebuildsNoLiveView) {
  addCategory("news", "s1", 2);
  storeRemote({"s1", "news", {stableChannelRef("ref-news-1"), stableChannelRef("ref-news-0")}});
  EXPECT_TRUE(runCell());
  // A rebuild may come only once the event loop runs, so the count is read after draining.
  drainOrderEvents();
  const int afterFirst = liveViewBuilds;
  EXPECT_GT(afterFirst, 1);
  EXPECT_TRUE(runCell());
  drainOrderEvents();
  EXPECT_EQ(liveViewBuilds, afterFirst);
}

// While an upload is pending, the local order of its category takes precedence: the sync run must
// not write the older remote order over it.
TEST_F(LiveChannelOrderSync, ARejectedUploadKeepsItsLocalOrderThroughSyncUntilItGoesThrough) {
  addCategory("news", "s1", 2);
  enableLocally();
  storeRemote({"s1", "news", {stableChannelRef("ref-news-0"), stableChannelRef("ref-news-1")}});
  // Until the scripts are cleared a PUT to this path is answered with 422, so neither the reorder
  // nor the first sync run can get the order through.
  backend->script("PUT", ordersPath(), {.status = 422});
  // From its sixth character on, "news-1" is just the digit after the dash. news-0 therefore gets
  // 1 - 0 = 1 and news-1 gets 0, the reverse of the remote order.
  exec(
      "UPDATE local_channel_categories SET user_order = 1 - CAST(substr(channel_id, 6) AS "
      "INTEGER)");
  const std::vector<LocalChannel> reversed = {channelsOf("news", 2, "s1")[1],
                                              channelsOf("news", 2, "s1")[0]};
  await(actions()->queueReorder({"news"}, reversed, "s1"));
  EXPECT_TRUE(runCell());
  EXPECT_EQ(orderOf("news"), (std::map<std::string, int64_t>{{"news-0", 1}, {"news-1", 0}}));
  // Two keys means the flag plus the row still pending for news.
  EXPECT_EQ(metaKeys().size(), 2u);

  backend->clearScripts();
  // The pending row is its own retry: this run uploads it and removes it without another reorder.
  EXPECT_TRUE(runCell());
  EXPECT_EQ(orderOf("news"), (std::map<std::string, int64_t>{{"news-0", 1}, {"news-1", 0}}));
  EXPECT_EQ(metaKeys(), std::vector<std::string>{channelOrderSyncFlagKey(kOrderProfile)});
}

// Row a is not JSON, row b parses but names no source, and the third is valid. The sync run and
// the flush for profile copying each have to drop the first two and still upload the third.
TEST_F(LiveChannelOrderSync, ACorruptPendingRowIsDroppedAndTheOthersUpload) {
  addCategory("news", "s1", 1);
  const std::string prefix = pendingChannelOrderPrefix(kOrderProfile);
  const ChannelOrder good{"s1", "news", {stableChannelRef("ref-news-0")}};
  for (const bool copying : {false, true}) {
    SCOPED_TRACE(copying ? "profile copying" : "sync");
    // Both sides are emptied, so the second round cannot pass on what the first one uploaded.
    exec("DELETE FROM local_app_meta");
    backend->db().run("DELETE FROM profile_channel_orders", {});
    exec(
        "INSERT INTO local_app_meta (key, value) VALUES (?1, 'not json'), (?2, "
        "'{\"category_id\":\"x\",\"channel_ids\":[]}'), (?3, ?4)",
        db::args(prefix + "a", prefix + "b", prefix + "news", good.toJson().dump()));
    if (copying) {
      await(flushPendingProfileChannelOrders(*db, api(), kOrderProfile));
    } else {
      EXPECT_TRUE(runCell());
    }
    EXPECT_EQ(remoteOrders(), (std::map<std::string, ChannelOrder>{{"news", good}}));
    // Checks the prefix and not the full key list, as the two paths need not leave the same flag
    // behind.
    for (const std::string& key : metaKeys()) EXPECT_FALSE(key.starts_with(prefix)) << key;
  }
}

TEST_F(LiveChannelOrderSync, AMergedSelectionOverTwoSourcesKeepsBothOrdersThroughSync) {
  addCategory("news-a", "s1", 2);
  addCategory("news-b", "s2", 2);
  enableLocally();
  // The merged list, as the management screen saves it: b-1, a-1, b-0, a-0.
  std::vector<LocalChannel> merged = {
      channelsOf("news-b", 2, "s2")[1], channelsOf("news-a", 2, "s1")[1],
      channelsOf("news-b", 2, "s2")[0], channelsOf("news-a", 2, "s1")[0]};
  // The saved positions run through the merged list, so news-b holds 0 and 2 while news-a holds 1
  // and 3.
  exec(
      "UPDATE local_channel_categories SET user_order = CASE channel_id WHEN 'news-b-1' THEN 0 "
      "WHEN 'news-a-1' THEN 1 WHEN 'news-b-0' THEN 2 ELSE 3 END");
  // The source passed in is s1, yet the order of news-b must go up under s2, the source of its own
  // channels.
  await(actions()->queueReorder({"news-a", "news-b"}, merged, "s1"));
  const auto remote = remoteOrders();
  ASSERT_EQ(remote.size(), 2u);
  EXPECT_EQ(remote.at("news-b").sourceId, "s2");
  EXPECT_EQ(remote.at("news-b").channelRefs,
            (std::vector<std::string>{stableChannelRef("ref-news-b-1"),
                                      stableChannelRef("ref-news-b-0")}));

  EXPECT_TRUE(runCell());
  // The positions are now those within each category's own list: news-a goes from 1 and 3 to 0 and
  // 1, news-b from 0 and 2 to 0 and 1. The sequence inside each category is unchanged.
  EXPECT_EQ(orderOf("news-a"), (std::map<std::string, int64_t>{{"news-a-0", 1}, {"news-a-1", 0}}));
  EXPECT_EQ(orderOf("news-b"), (std::map<std::string, int64_t>{{"news-b-0", 1}, {"news-b-1", 0}}));
}

}  // namespace
}  // namespace ombrix::test
