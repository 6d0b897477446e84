// The application's main shell follows the menu arrangement: a move, a
// hidden entry and a reset show in its rail and dock at once.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/app_content.h"
#include "app/shell/main_shell_model.h"
#include "core/startup/startup_cache.h"
#include "providers/menu_customization_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/memory_app_meta.h"
#include "support/menu_profiles.h"

namespace ombrix {
namespace {

using enum AppMenuItem;
using test::await;
using test::kMenuP1;
using test::kMenuP2;
using test::kMenuPrefOfP1;
using test::kMenuPrefOfP2;

// Signed in on the stand-in backend, so that the application's own requests
// are answered (none is left retrying after the test).
class MenuShell : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    signUp("ada@example.com");
    // The startup cache and the preference store are given the same profile here, before the test
    // body builds its content.
    StartupCache::setProfileId(kMenuP1);
    TokenStorage::selectPreferenceProfile(kMenuP1);
  }
  void TearDown() override {
    // The cached profile id is static state that would outlive this test, so it is cleared before
    // the base fixture is torn down.
    StartupCache::setProfileId(std::nullopt);
    test::BackendTest::TearDown();
  }
};

// Reads the destinations afresh on each call and keeps their order, so comparing the result checks
// both which entries show and where.
std::vector<QString> shellEntries(const MainShellModel& shell) {
  std::vector<QString> out;
  for (const QVariant& entry : shell.destinations())
    out.push_back(entry.toMap()["item"].toString());
  return out;
}

TEST_F(MenuShell, TheRailFollowsEveryChangeOfTheArrangement) {
  QTemporaryDir dir;
  auto meta = std::make_shared<test::MemoryAppMeta>();
  AppContentOptions options;
  options.overrides.push_back(test::appDatabaseIn(dir.path().toStdString()));
  options.overrides.push_back(standinClientOverride());
  options.overrides.push_back(menuCustomizationAppMetaProvider.overrideWith(
      [meta](state::Ref&) -> std::shared_ptr<AppMetaStorage> { return meta; }));
  AppContent content(DateTime::systemNow(), std::nullopt, std::move(options));
  QObject page;
  MainShellModel* shell = content.createMainShellModel(&page);
  state::ProviderContainer& container = content.container();
  // The arrangement loads asynchronously; waiting for it keeps the first expectation from
  // depending on timing.
  await(container.read(menuCustomizationProvider.future()));
  EXPECT_EQ(shellEntries(*shell), (std::vector<QString>{"home", "movies", "series", "live"}));

  auto& notifier = container.read(menuCustomizationProvider.notifier());
  // Lists is offered but absent from the default entries above, which leaves the test a hidden
  // entry to show later.
  const std::vector<AppMenuItem> offered{home, movies, series, live, lists};
  // Index 3 is live and moves to 0. The task is held and awaited only further down, so the next
  // expectation sees the shell before the test has waited for the change to finish.
  auto moving = notifier.reorder(3, 0, offered);
  EXPECT_EQ(shellEntries(*shell), (std::vector<QString>{"live", "home", "movies", "series"}));
  // From live, home, movies, series, lists, this drops movies and the next call reveals lists at
  // the end.
  auto hiding = notifier.toggleVisibility(movies, offered, false);
  auto showing = notifier.toggleVisibility(lists, offered, true);
  EXPECT_EQ(shellEntries(*shell), (std::vector<QString>{"live", "home", "series", "lists"}));
  // All three changes finish before the reset, so none is still running when the defaults are
  // expected back.
  await(std::move(moving));
  await(std::move(hiding));
  await(std::move(showing));
  await(notifier.reset());
  EXPECT_EQ(shellEntries(*shell), (std::vector<QString>{"home", "movies", "series", "live"}));
}

}  // namespace
}  // namespace ombrix
