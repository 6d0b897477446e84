// The application as a new user meets it, in its real window against the
// stand-in backend and the stand-in Xtream panel: the disclaimer, sign-up,
// onboarding with the panel as a new Xtream source, the first profile and
// home; then a restart (the same preference file and database) enters the
// default profile and opens home again. Driven with keys, and the mouse
// where a person would reach for it.
#include <gtest/gtest.h>

#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class NewUserWalk : public test::AppWalk {};

TEST_F(NewUserWalk, SignUpOnboardWithAPanelReachHomeAndComeBackAfterARestart) {
  launch();
  signUpAndOnboard("new.viewer@example.com", panel);
  if (HasFatalFailure()) return;
  EXPECT_EQ(backend->db().query("SELECT id FROM users", {}).size(), 1u);

  const auto profiles = backend->db().query("SELECT id, name FROM profiles", {});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0][1].text, "Ada");
  const std::string profileId = profiles[0][0].text;
  const auto sources = backend->db().query("SELECT xtream_host, id FROM sources", {});
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0][0].text, panel.baseUrl());
  // The first import finishes and is recorded (a restart in the middle of
  // it would be a new process, not this one's leftovers).
  const auto syncStates = content()->container().read(localSourceSyncStateRepositoryProvider);
  const std::string sourceId = sources[0][1].text;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto state = await(syncStates->byId(sourceId));
        return state && state->lastSyncAt.has_value();
      },
      30s));
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));

  // A restart: the same preference file and database, nothing else kept.
  quit();
  openPreferences();
  launch();
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s))
      << homeShown();
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));
  EXPECT_EQ(visible("profileSelectionScreen"), nullptr);
}

}  // namespace
}  // namespace ombrix
