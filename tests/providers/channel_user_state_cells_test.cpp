#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/api/api_health.h"
#include "core/api/offline_action.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/profile_cells.h"
#include "providers/stand_in_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// A live catalogue that only counts its builds.
class CountingLiveCatalogue : public LiveCatalogueNotifier {
 public:
  // Points at a counter of the fixture, which has to outlive the container that owns this
  // notifier.
  explicit CountingLiveCatalogue(int* builds) : builds_(builds) {}
  QCoro::Task<LiveCategoryListRef> build(state::Ref&) override {
    ++*builds_;
    co_return std::make_shared<const CategoryList>();
  }

 private:
  int* builds_;
};

constexpr const char* kProfileA = "1a2b3c4d-0000-4000-8000-00000000000a";
constexpr const char* kProfileB = "1a2b3c4d-0000-4000-8000-00000000000b";

// Two profiles on the stand-in and a live catalogue of source s1: "c1" and
// its quality copy "c1b" (group "g1"), "c2" (search name "two") and "c3"
// (cleaned name only), each linked to category "news".
class ChannelUserStateCells : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("ines@example.com");
    for (const char* id : {kProfileA, kProfileB}) {
      standin::insertProfile(backend->db(), owner, {{"id", id}, {"name", id}}, 1000);
    }
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(catalogueReadyForUseProvider.overrideWithValue(true));
    overrides.push_back(
        currentProfileProvider.overrideWith([this](state::Ref&) -> QCoro::Task<Profile> {
          // The member is read when the provider builds, so a new value takes effect after the
          // invalidation in switchTo().
          co_return Profile{current, current};
        }));
    overrides.push_back(liveCatalogueProvider.overrideWith(
        [this] { return std::make_shared<CountingLiveCatalogue>(&liveViewBuilds); }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The listener keeps the live view in use, so that an invalidation leads to a new build which
    // the counter can see.
    liveView = container->listen(liveCatalogueProvider, [](const auto&) {});
    db = container->read(appDatabaseProvider);
    await(db->batch([](db::Connection& c) {
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key) VALUES "
          "(?1, 's1', ?1, 'live', ?2, ?2, ?3, 'HD', 0, 0, ?4)");
      // A channel's key is its group key, else its search name, else its cleaned name. So c1 and
      // c1b share "g1", c2 is "two" and c3 is "Three".
      const char* rows[][4] = {{"c1", "One", "one", "g1"},
                               {"c1b", "One HD", "one hd", "g1"},
                               {"c2", "Two", "two", ""},
                               {"c3", "Three", "", ""}};
      for (const auto& r : rows) {
        ch.bindText(1, r[0]).bindText(2, r[1]).bindText(3, r[2]).bindText(4, r[3]);
        ch.run();
        c.execute("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)",
                  std::vector<db::SqlValue>{"news", r[0]});
      }
      return 0;
    }));
  }
  // The subscription and the database handle are let go before the container that supplied them is
  // disposed, and the backend goes last, as the container's client talks to it.
  void TearDown() override {
    liveView = {};
    db.reset();
    await(container->dispose());
    BackendTest::TearDown();
  }

  void switchTo(const char* profile) {
    current = profile;
    container->invalidate(currentProfileProvider);
  }
  // Awaits the outcome of the current run; a finished run is not repeated until something
  // invalidates it, such as a profile switch.
  ChannelUserStateSyncOutcome sync() {
    return await(container->read(channelUserStateSyncProvider.future()));
  }
  // id → (rename or "-", hidden)
  std::map<std::string, std::pair<std::string, bool>> rows() {
    std::map<std::string, std::pair<std::string, bool>> out;
    const auto rs = await(db->select("SELECT id, user_rename, is_hidden FROM local_channels"));
    for (size_t i = 0; i < rs.size(); ++i) {
      out[rs[i][0].asText()] = {rs[i][1].isNull() ? "-" : rs[i][1].asText(), rs[i][2].asInt() == 1};
    }
    return out;
  }
  // Channels without a position are left out, so an empty map means that no custom order is in
  // place.
  std::map<std::string, int64_t> order() {
    std::map<std::string, int64_t> out;
    const auto rs = await(db->select(
        "SELECT channel_id, user_order FROM local_channel_categories WHERE user_order IS NOT "
        "NULL"));
    for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()] = rs[i][1].asInt();
    return out;
  }
  void setOrder(const std::map<std::string, int64_t>& positions) {
    // Clears all positions first, so that channels missing from the map end up without one.
    await(db->execute("UPDATE local_channel_categories SET user_order = NULL"));
    for (const auto& [channel, position] : positions) {
      await(db->execute("UPDATE local_channel_categories SET user_order = ? WHERE channel_id = ?",
                        db::args(position, channel)));
    }
  }
  // Writes straight into the backend's table, past the actions, so the local rows know nothing of
  // these states until a sync fetches them. A JSON null as rename becomes an SQL NULL.
  void storeOnStandin(const char* profile, const nlohmann::json& states) {
    for (const auto& s : states) {
      backend->db().run(
          "INSERT INTO channel_states (profile_id, source_id, channel_key, is_hidden, rename) "
          "VALUES (?, ?, ?, ?, ?)",
          {profile, s["source_id"].get<std::string>(), s["channel_key"].get<std::string>(),
           s["is_hidden"].get<bool>() ? 1 : 0,
           s["rename"].is_null() ? standin::SqlValue()
                                 : standin::SqlValue(s["rename"].get<std::string>())});
    }
  }
  std::string statePath(const char* profile) const {
    return std::string("/profiles/") + profile + "/channel-state";
  }
  std::shared_ptr<ChannelUserStateActions> actions() {
    return container->read(channelUserStateActionsProvider);
  }

  TempDir dir;
  std::string owner;
  std::string current = kProfileA;
  int liveViewBuilds = 0;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription liveView;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(ChannelUserStateCells, ActionsWriteTheBackendFirstAndKeepTheOtherChoice) {
  sync();
  auto a = actions();
  await(a->hide("s1", "g1"));
  // The action names a key, not a channel id, and so reaches c1 and its copy c1b alike.
  EXPECT_EQ(rows()["c1"], std::make_pair(std::string("-"), true));
  EXPECT_EQ(rows()["c1b"], std::make_pair(std::string("-"), true)) << "every copy of the key";
  await(a->rename("s1", "g1", std::string("Eins")));
  EXPECT_EQ(rows()["c1"], std::make_pair(std::string("Eins"), true)) << "still hidden";
  await(a->unhide("s1", "g1"));
  EXPECT_EQ(rows()["c1b"], std::make_pair(std::string("Eins"), false)) << "the rename stays";
  await(a->rename("s1", "g1", std::nullopt));
  EXPECT_EQ(rows()["c1"], std::make_pair(std::string("-"), false));
  await(a->rename("s1", "Three", std::string("3")));
  EXPECT_EQ(rows()["c3"].first, "3") << "a channel keyed by its cleaned name";
  const auto stored = backend->db().query(
      "SELECT channel_key, is_hidden, rename FROM channel_states WHERE profile_id = ? ORDER BY "
      "channel_key",
      {kProfileA});
  // One row per key: "Three" and "g1". Upper case sorts before lower case here, so g1 is at index
  // 1. Its row remains although it is neither hidden nor renamed any more.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1][0].text, "g1");
  EXPECT_EQ(stored[1][2].kind, standin::SqlValue::Kind::null);

  standin::Fault refused;
  refused.status = 500;
  backend->script("PUT", statePath(kProfileA), refused);
  // Taken after the fault is in place and before the action, so the comparison covers all four
  // channels and not just c2.
  const auto before = rows();
  EXPECT_ANY_THROW(await(a->hide("s1", "two")));
  EXPECT_EQ(rows(), before) << "a failing request changes no row";

  // Three recorded failures are enough for actions to be refused as offline. Clearing the calls
  // afterwards means that whatever is listed below could come from upsertBatch alone, and the
  // empty list shows that it was refused before any request.
  for (int i = 0; i < 3; ++i) ApiHealthTracker::instance().recordFailure();
  backend->clearCalls();
  EXPECT_THROW(await(a->upsertBatch({ChannelUserState{"s1", "two", true, std::nullopt}})),
               OfflineActionException);
  EXPECT_TRUE(backend->calls().empty());
}

TEST_F(ChannelUserStateCells, SwitchingProfilesSwapsTheCustomOrder) {
  sync();
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channel_profile_order"))[0][0].asInt(), 0)
      << "the first run saves nothing for a previous profile";
  // The positions have a gap, and c1b has none; both must come back unchanged, so the order cannot
  // simply be renumbered when it is saved.
  const std::map<std::string, int64_t> orderA{{"c2", 0}, {"c1", 1}, {"c3", 7}};
  setOrder(orderA);
  // Hidden through the action and therefore stored on the backend, from where it has to return
  // once A is current again.
  await(actions()->hide("s1", "two"));

  switchTo(kProfileB);
  sync();
  // B has no saved order yet, so A's positions must be cleared rather than left for B to inherit.
  EXPECT_TRUE(order().empty());
  EXPECT_FALSE(rows()["c2"].second) << "B sees nothing hidden";
  setOrder({{"c3", 0}});

  switchTo(kProfileA);
  sync();
  EXPECT_EQ(order(), orderA);
  EXPECT_TRUE(rows()["c2"].second) << "A's states come back from the backend";
  // A second visit to B checks that its order was saved on leaving, just like A's.
  switchTo(kProfileB);
  sync();
  EXPECT_EQ(order(), (std::map<std::string, int64_t>{{"c3", 0}}));
}

TEST_F(ChannelUserStateCells, StatesEqualToTheRowsChangeNothing) {
  storeOnStandin(
      kProfileA,
      {{{"source_id", "s1"}, {"channel_key", "two"}, {"is_hidden", true}, {"rename", "Deux"}}});
  const int before = liveViewBuilds;
  sync();
  EXPECT_EQ(rows()["c2"], std::make_pair(std::string("Deux"), true));
  EXPECT_GT(liveViewBuilds, before) << "the live views rebuilt";
  const int applied = liveViewBuilds;
  // Forces another run, which finds states equal to the rows. Since no row changes, the live views
  // must not be rebuilt, which would otherwise happen on every sync.
  container->invalidate(channelUserStateSyncProvider);
  EXPECT_FALSE(sync().fetchPending);
  EXPECT_EQ(liveViewBuilds, applied) << "nothing changed, nothing rebuilt";
}

// A failed fetch on a switch still swaps; the states follow at the next
// retry without a second swap.
TEST_F(ChannelUserStateCells, AFailedFetchAfterASwitchIsAppliedLaterWithoutASecondSwap) {
  sync();
  storeOnStandin(
      kProfileB,
      {{{"source_id", "s1"}, {"channel_key", "g1"}, {"is_hidden", true}, {"rename", nullptr}}});
  standin::Fault down;
  down.status = 503;
  backend->script("GET", statePath(kProfileB), down);
  switchTo(kProfileB);
  // The failed fetch does not make the run throw: it completes, has swapped the profile's data,
  // and reports that the states are still owed.
  EXPECT_TRUE(sync().fetchPending);
  EXPECT_FALSE(rows()["c1"].second);
  // A change made after the swap would not survive a second one.
  await(db->execute("UPDATE local_channels SET user_rename = 'kept' WHERE id = 'c3'"));
  // Retries while the fault is still scripted, so the debt has to survive a failed retry as well.
  await(syncChannelUserState(*container));
  EXPECT_TRUE(sync().fetchPending) << "still failing";

  backend->clearScripts();
  await(syncChannelUserState(*container));
  EXPECT_FALSE(sync().fetchPending);
  EXPECT_TRUE(rows()["c1"].second);
  // The backend has no state for c3, so applying the late states leaves its row alone, and a value
  // written after the swap survives.
  EXPECT_EQ(rows()["c3"].first, "kept");
  // With nothing pending, a further call must return without a request, so the count of fetches
  // stays as it is.
  const size_t fetches = backend->count("GET", statePath(kProfileB));
  await(syncChannelUserState(*container));
  EXPECT_EQ(backend->count("GET", statePath(kProfileB)), fetches) << "nothing owed, no fetch";
}

// In contrast to a failed fetch, an answer that arrives but cannot be read fails the run before
// the swap. The order of the previous profile is therefore still in the rows.
TEST_F(ChannelUserStateCells, AMalformedStateFailsTheRunAndChangesNoRow) {
  sync();
  setOrder({{"c1", 0}});
  standin::Fault odd;
  odd.status = 200;
  // The flag is the string "yes" where a boolean belongs, in an otherwise successful response with
  // status 200.
  odd.body = {{"states", {{{"source_id", "s1"}, {"channel_key", "two"}, {"is_hidden", "yes"}}}}};
  backend->script("GET", statePath(kProfileB), odd);
  switchTo(kProfileB);
  EXPECT_ANY_THROW(sync());
  EXPECT_EQ(order(), (std::map<std::string, int64_t>{{"c1", 0}})) << "no swap either";
}

}  // namespace
}  // namespace ombrix::test
