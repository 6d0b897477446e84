/*
 * Follows the disclaimer flag from the key-value store through its state cell to the router's
 * redirects. The cell loads the stored value asynchronously, and once it has settled the router is
 * told to apply its rules again. The tests therefore wait for the load before they look at a
 * location. Accepting goes the other way: the view model writes the flag, the cell changes, and
 * the sign-up page opens.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/auth/disclaimer_view_model.h"
#include "app/routes/app_router.h"
#include "app/routes/router_inputs.h"
#include "core/preferences/token_storage.h"
#include "providers/disclaimer_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

class Disclaimer : public ::testing::Test {
 protected:
  void SetUp() override { configure({}); }
  void TearDown() override { TokenStorage::resetForTesting(); }
  // Swaps in a new store, so it has to run before a container first reads the flag.
  void configure(std::map<std::string, std::string> values) {
    TokenStorage::resetForTesting();
    store = std::make_shared<InMemoryKeyValueStore>(std::move(values));
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // The application's router over the real disclaimer cell, signed out.
  std::unique_ptr<AppRouter> makeRouter(state::ProviderContainer& container) {
    AppRouterHooks hooks;
    hooks.redirectInputs = [&container] { return readRedirectInputs(container); };
    auto app = std::make_unique<AppRouter>(std::move(hooks));
    // Loading states are passed over, since they carry no answer to redirect on. The callback
    // holds the router as a raw pointer, so the router must stay alive while the flag can change.
    // The subscription is kept in the fixture because listening has to go on after this method
    // returns.
    subscription = container.listen(disclaimerAcceptedProvider,
                                    [raw = app.get()](const state::AsyncValue<bool>& v) {
                                      if (!v.isLoading()) raw->onDisclaimerSettled();
                                    });
    return app;
  }
  std::shared_ptr<InMemoryKeyValueStore> store;
  state::ProviderSubscription subscription;
};

TEST_F(Disclaimer, FreshInstallationAcceptsThenOpensSignUp) {
  state::ProviderContainer container;
  auto app = makeRouter(container);
  // While the flag loads nothing is decided; its first value applies the rules.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !container.read(disclaimerAcceptedProvider).isLoading(); }));
  EXPECT_EQ(app->router().state().location, "/disclaimer");
  // Even a direct jump to another page ends at the disclaimer while the flag is false.
  app->router().go("/settings/account");
  EXPECT_EQ(app->router().state().location, "/disclaimer");

  DisclaimerViewModel model(container, app->router());
  test::await(model.acceptNow());
  EXPECT_EQ(store->get("disclaimer_accepted"), "true");
  EXPECT_EQ(container.read(disclaimerAcceptedProvider).valueOrNull(), true);
  EXPECT_EQ(app->router().state().location, "/login?mode=signup");
  EXPECT_FALSE(model.busy());
}

TEST_F(Disclaimer, AcceptedFlagSurvivesTheSignOutWipe) {
  configure({{"disclaimer_accepted", "true"}, {"theme_mode", "dark"}});
  // The wipe must spare the flag: after it, a signed-out user who had accepted is sent to /login,
  // not back to /disclaimer.
  test::await(TokenStorage::clear());
  state::ProviderContainer container;
  EXPECT_TRUE(test::await(container.read(disclaimerAcceptedProvider.future())));
  auto app = makeRouter(container);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !container.read(disclaimerAcceptedProvider).isLoading(); }));
  app->router().go("/home");
  EXPECT_EQ(app->router().state().location, "/login");
}

TEST_F(Disclaimer, FailedWriteStaysOnThePage) {
  state::ProviderContainer container;
  auto app = makeRouter(container);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !container.read(disclaimerAcceptedProvider).isLoading(); }));
  // Set after the flag has loaded, so it is the write of the acceptance that fails. The cell must
  // then stay false too, or the router would let the user past a choice that was not stored.
  store->failWrites(true);
  DisclaimerViewModel model(container, app->router());
  int failures = 0;
  QObject::connect(&model, &DisclaimerViewModel::acceptFailed, [&] { ++failures; });
  test::await(model.acceptNow());
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(model.busy());
  EXPECT_EQ(app->router().state().location, "/disclaimer");
  EXPECT_EQ(container.read(disclaimerAcceptedProvider).valueOrNull(), false);

  store->failWrites(false);  // the button works again
  test::await(model.acceptNow());
  EXPECT_EQ(app->router().state().location, "/login?mode=signup");
}

}  // namespace
}  // namespace ombrix
