/*
 * Brings up a backend with one user and one profile, then a provider container that uses that
 * backend and keeps its database in a temporary directory. Set-up ends once the current profile
 * has loaded, so a test can use it at once. Tear-down removes the container before the backend, so
 * a derived fixture must drop its own models and scenes before it calls the base.
 */
#pragma once

// A signed-in profile on the stand-in backend in a container of its own,
// with the clock at Thursday 5 March 2026, 10:00 in Berlin.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "base/async/clock.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::test {

class TrackingTest : public BackendTest {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    owner = signUp("calendar@example.com");
    profile = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    await(container->read(currentProfileProvider.future()));
  }
  void TearDown() override {
    // Lets events already queued run while the container still exists; its disposal is then
    // awaited before the backend goes.
    QCoreApplication::processEvents();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
    unsetenv("TZ");
    tzset();
  }

  size_t calendarRequests() const {
    return backend->count("GET", "/profiles/" + profile + "/series-calendar");
  }

  TempDir dir;
  FakeClock clock{DateTime::local(2026, 3, 5, 10, 0)};
  std::string owner;
  std::string profile;
  std::unique_ptr<state::ProviderContainer> container;
};

}  // namespace ombrix::test
