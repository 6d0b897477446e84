#pragma once

// The sources page's pieces against the stand-in backend and a small
// stand-in panel: one signed-in account with one profile, the local
// database in a fresh folder, the real source actions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sources/source_card_rules.h"
#include "app/sources/sources_page_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "data/local/local_db_test_support.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix::test {

// The server's profile row, the overridden current profile and profilePath() share this id; if
// they differed, requests would name a profile that the server does not hold.
inline constexpr const char* kSourcesPageProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

class SourcesPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Token storage and share access are reached through statics, so state from an earlier test in
    // the same process would carry over. The reset and configure steps come before saveTokens(),
    // which needs the in-memory stores in place.
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    server = startStandinBackend(standinTestOptions("secret"));
    const RegisteredAccount account = registerAccount(server->baseUrl(), "ada@example.com");
    userId = account.userId;
    standin::insertProfile(server->db(), userId, {{"id", kSourcesPageProfile}, {"name", "Ada"}}, 1);
    // The client options below carry the base URL alone; the sign-in goes in through token
    // storage.
    await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    BackendClientOptions clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    client = std::make_shared<BackendClient>(clientOptions);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(backendClientProvider.overrideWithValue(client));
    // A fixed profile takes the place of the usual choice, with the same id and name as the row
    // inserted above.
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kSourcesPageProfile, "Ada"};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Resolves the profile before a test body runs, so that the page does not start with it still
    // pending.
    await(container->read(currentProfileProvider.future()));
  }
  void TearDown() override {
    // The order matters: the page holds a raw pointer to the container, so it goes first, then the
    // subscription made on the container. Disposal is awaited before the container is freed, and
    // the server stops after its users are gone.
    page.reset();
    reconciliation = {};
    await(container->dispose());
    container.reset();
    server->stop();
    TokenStorage::resetForTesting();
  }

  // An Xtream source of the account on `panel` (user "demo").
  std::string addXtream(const std::string& id, const std::string& name, const std::string& host,
                        const std::string& password = "demo") {
    // The password lands both in its own field and in the playlist URL, so a test that passes
    // "wrong" gets a source that is wrong in both places: the URL then holds
    // username=demo&password=wrong.
    return standin::insertSource(
        server->db(), userId,
        {{"id", id},
         {"name", name},
         {"source_type", "xtream"},
         {"xtream_host", host},
         {"xtream_username", "demo"},
         {"xtream_password", password},
         {"url", host + "/get.php?username=demo&password=" + password + "&type=m3u_plus"}});
  }
  std::string addPlaylist(const std::string& id, const std::string& name, const std::string& url) {
    return standin::insertSource(
        server->db(), userId, {{"id", id}, {"name", name}, {"source_type", "m3u"}, {"url", url}});
  }

  // The callbacks capture the fixture, so a model built from them must not outlive it. Only the
  // text of a snack bar is kept, not its duration, and canPop answers true whatever was pushed.
  SourcesPageServices pageServices() {
    SourcesPageServices s;
    s.container = container.get();
    s.showSnackBar = [this](const QString& text, Millis) { snacks.push_back(text); };
    s.showToast = [this](const QString& text) { toasts.push_back(text); };
    s.push = [this](const std::string& location) { pushes.push_back(location); };
    s.go = [this](const std::string& location) { goes.push_back(location); };
    s.canPop = [] { return true; };
    s.pop = [this] { ++pops; };
    return s;
  }
  // A started page whose sources have loaded.
  SourcesPageModel& openPage() {
    // The fixture owns the model, so the returned reference holds until TearDown() or the next
    // call, which replaces the page.
    page = std::make_unique<SourcesPageModel>(pageServices());
    page->start();
    // Leaving Loading is enough, so an account without sources ends the wait too, in the Empty
    // view. EXPECT is used because the ASSERT macros need a function that returns void; a timeout
    // is recorded and the test goes on.
    EXPECT_TRUE(
        processEventsUntil([&] { return page->view() != SourcesPageModel::View::Loading; }));
    return *page;
  }
  // The card map of a source on the page.
  QVariantMap card(const std::string& id) {
    // An id that is not on the page gives an empty map, whose values read as false or empty text.
    // Before checking that something is absent, a test should know that the card is there.
    for (const Source& s : page->sources())
      if (s.id == id) return page->cardOf(s);
    return {};
  }
  QStringList menuLabels(const std::string& id) {
    QStringList labels;
    for (const QVariant& a : card(id).value("actions").toList())
      labels.push_back(a.value<SourceCardAction>().label);
    return labels;
  }
  // The JSON body of the last call `method` to a path ending in `suffix`.
  nlohmann::json lastBody(const std::string& method, const std::string& suffix) {
    // Works on a copy of the recorded calls and drops them from the back until one matches, so the
    // newest wins. An empty body and no matching call both give JSON null.
    for (auto calls = server->calls(); !calls.empty(); calls.pop_back()) {
      const auto& call = calls.back();
      if (call.method == method && call.path.ends_with(suffix))
        return call.body.empty() ? nlohmann::json() : nlohmann::json::parse(call.body);
    }
    return nullptr;
  }
  std::string profilePath(const std::string& rest) const {
    return "/profiles/" + std::string(kSourcesPageProfile) + rest;
  }
  // Counts rows in the client's local database, not the server's. The id is spliced into the SQL
  // text, so it must not contain a quote.
  int64_t localRows(const std::string& sourceId) {
    return dbFixture.scalar("SELECT count(*) FROM local_channels WHERE source_id = '" + sourceId +
                            "'");
  }
  // Keeps the purge of removed sources running, as the application does.
  void followReconciliation() {
    // The listener itself does nothing; holding the subscription is what keeps the provider in use
    // until TearDown() clears it.
    reconciliation = container->listen(
        sourceReconciliationProvider, [](const auto&...) {}, true);
  }

  // Members are destroyed in reverse order, so the database folder declared here outlasts the
  // container and the page that use it.
  std::shared_ptr<InMemoryKeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  LocalDbFixture dbFixture;
  std::unique_ptr<standin::StandinBackend> server;
  std::shared_ptr<BackendClient> client;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<SourcesPageModel> page;
  state::ProviderSubscription reconciliation;
  std::string userId;
  // Texts stay in order of arrival with repeats kept, so a test can read the latest with back() or
  // count how often one was shown.
  std::vector<QString> snacks, toasts;
  std::vector<std::string> pushes, goes;
  int pops = 0;
};

}  // namespace ombrix::test
