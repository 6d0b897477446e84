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
  // The disclaimer opens with its one action focused; Space accepts.
  ASSERT_TRUE(focusOn("disclaimerAccept"));
  tap(Qt::Key_Space);
  ASSERT_TRUE(at("/login?mode=signup"));

  // Sign-up: the e-mail, Enter, the password, Enter.
  ASSERT_TRUE(focusOn("login-email-field-input"));
  type("new.viewer@example.com");
  tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("login-password-field-input"));
  type("correct horse battery");
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/onboarding"));
  EXPECT_EQ(backend->db().query("SELECT id FROM users", {}).size(), 1u);

  // Onboarding, page 1: the new source's form, Xtream Codes chosen; the
  // panel's address, user and password.
  ASSERT_TRUE(
      processEventsUntil([&] { return visible("wizardOnboardingSourceForm") != nullptr; }, 20s))
      << location().toStdString() << ", focus on " << focusedName().toStdString();
  ASSERT_TRUE(visible("serverUrlField"));
  click(visible("serverUrlField"));
  ASSERT_TRUE(focusOn("serverUrlField-input"));
  type(QString::fromStdString(panel.baseUrl()));
  ASSERT_TRUE(tabTo("usernameField-input"));
  type("demo");
  ASSERT_TRUE(tabTo("passwordField-input"));
  type("demo");
  ASSERT_TRUE(tabTo("onboarding-continue"));
  tap(Qt::Key_Return);

  // Page 2: the first profile's name (on the desktop it takes no focus by
  // itself); Enter creates it.
  ASSERT_TRUE(processEventsUntil([&] { return visible("onboardingProfileName") != nullptr; }, 30s))
      << location().toStdString();
  click(visible("onboardingProfileName"));
  ASSERT_TRUE(focusOn("onboardingProfileName-input"));
  type("Ada");
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s)) << [&] {
    std::string shown;
    for (const char* part : {"homeSkeleton", "homeLoading", "homeError", "homeNoSource"}) {
      if (visible(part)) shown += std::string(" ") + part;
    }
    return location().toStdString() + ", shown:" + shown;
  }();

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
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s)) << [&] {
    std::string shown;
    for (const char* part : {"homeSkeleton", "homeLoading", "homeError", "homeNoSource"}) {
      if (visible(part)) shown += std::string(" ") + part;
    }
    return location().toStdString() + ", shown:" + shown;
  }();
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>(profileId));
  EXPECT_EQ(visible("profileSelectionScreen"), nullptr);
}

}  // namespace
}  // namespace ombrix
