/*
 * Checks that a profile's source ranking is read from and written to the backend, that an
 * unreadable ranking counts as none, and that a refused write throws. Writes go through the
 * actions cell and reads through ranking(), both over the one container that the fixture builds,
 * so a write is confirmed by what the cells load afterwards. Scripted faults stand in for a
 * failing backend, and recorded failures put the health tracker into its degraded state.
 */
#include "providers/source_priority_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/api/api_health.h"
#include "core/api/offline_action.h"
#include "providers/profile_cells.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

constexpr const char* kRankedProfile = "6a1f0b2c-3d4e-4f50-8a6b-7c8d9e0f1a2b";

// A signed-in account with one profile and two sources on the stand-in.
class SourcePriorityCells : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("ada@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kRankedProfile}, {"name", "P"}}, 1000);
    for (const char* id : {"s1", "s2"}) {
      standin::insertSource(backend->db(), owner,
                            {{"id", id}, {"source_type", "m3u"}, {"url", "http://l.example/"}});
    }
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    // A fixed profile needs no request of its own, so none mixes with the calls that the tests
    // inspect.
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kRankedProfile, "P"};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void TearDown() override {
    // SetUp always builds the container, so no null check is needed. It is disposed before the
    // base class takes the backend down.
    await(container->dispose());
    BackendTest::TearDown();
  }
  SourcePriorityMap ranking() { return await(container->read(sourcePriorityMapProvider.future())); }
  std::string path() const {
    return std::string("/profiles/") + kRankedProfile + "/source-priorities";
  }

  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(SourcePriorityCells, SaveStoresTheOrderAndResetForgetsIt) {
  // This read leaves an empty ranking in the cells, so the order seen after the save must come
  // from a new load.
  EXPECT_TRUE(ranking().empty());
  auto actions = container->read(sourcePriorityActionsProvider);
  await(actions->saveOrder({"s2", "s1"}));
  // Taken before ranking() runs again, because its GET would otherwise be the last call.
  const auto calls = backend->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "PUT");
  EXPECT_EQ(nlohmann::json::parse(calls.back().body),
            (nlohmann::json{{"source_ids", {"s2", "s1"}}}));
  // The cells load again: the stored ranking, first id first.
  EXPECT_EQ(ranking(), (SourcePriorityMap{{"s2", 1}, {"s1", 2}}));
  await(actions->resetOrder());
  EXPECT_EQ(backend->count("DELETE", path()), 1u);
  EXPECT_TRUE(ranking().empty());
}

TEST_F(SourcePriorityCells, WritesWhileDegradedSendNothingAndThrowOffline) {
  // Three failures in a row mark the backend as degraded. The assertion that follows guards this,
  // since without that state the writes would simply be sent.
  for (int i = 0; i < 3; ++i) ApiHealthTracker::instance().recordFailure();
  ASSERT_TRUE(ApiHealthTracker::instance().isDegraded());
  auto actions = container->read(sourcePriorityActionsProvider);
  backend->clearCalls();
  for (const bool reset : {false, true}) {
    try {
      await(reset ? actions->resetOrder() : actions->saveOrder({"s1"}));
      ADD_FAILURE() << "no refusal";
    } catch (const OfflineActionException& e) {
      EXPECT_EQ(e.code(), "unavailable_offline");
    }
  }
  // Counts cannot be negative, so a sum of zero means that neither request was sent.
  EXPECT_EQ(backend->count("PUT", path()) + backend->count("DELETE", path()), 0u);
}

TEST_F(SourcePriorityCells, AnUnreadableRankingReadsAsNone) {
  // All three arrive with status 200, so the body alone makes them unreadable: not an object, a
  // null list, and an entry whose source_id is the number 4.
  for (const nlohmann::json& body :
       {nlohmann::json::array(), nlohmann::json{{"priorities", nullptr}},
        nlohmann::json{{"priorities", {{{"source_id", 4}, {"priority_order", 1}}}}}}) {
    SCOPED_TRACE(body.dump());
    standin::Fault odd;
    odd.status = 200;
    odd.body = body;
    backend->script("GET", path(), odd);
    // The map read by ranking() follows this cell, so without the invalidation it would repeat the
    // earlier value and never see the scripted body.
    container->invalidate(sourcePrioritiesProvider);
    EXPECT_TRUE(ranking().empty());
    backend->clearScripts();
  }
  standin::Fault down;
  // A failed request ends the same way as an unreadable body, with no ranking and no exception.
  down.status = 500;
  backend->script("GET", path(), down);
  container->invalidate(sourcePrioritiesProvider);
  EXPECT_TRUE(ranking().empty());
}

// A failed write throws and leaves the ranking in effect.
TEST_F(SourcePriorityCells, AFailedSaveKeepsTheRanking) {
  auto actions = container->read(sourcePriorityActionsProvider);
  await(actions->saveOrder({"s1", "s2"}));
  standin::Fault refused;
  refused.status = 422;
  refused.body = {{"error", "nope"}};
  // The script covers PUT alone, so the ranking can still be fetched afterwards.
  backend->script("PUT", path(), refused);
  EXPECT_ANY_THROW(await(actions->saveOrder({"s2", "s1"})));
  EXPECT_EQ(ranking(), (SourcePriorityMap{{"s1", 1}, {"s2", 2}}));
}

}  // namespace
}  // namespace ombrix::test
