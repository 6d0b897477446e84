#pragma once

// Two stand-in Xtream panels serving one catalogue to two accounts, added
// as two sources of one profile on the stand-in backend and synced into
// the local catalogue of one container (only for tests that link the
// stand-in panel and backend).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix::test {

// The second panel's account: "demo2" over the same catalogue.
inline tools::XtreamPanelOptions secondAccount(tools::XtreamPanelOptions options) {
  options.username = "demo2";
  options.password = "demo2";
  return options;
}

// A stand-in backend test over two panels: `startTwoPanels` starts them,
// registers the account, adds its profile and the two sources ("First
// panel" on "demo", "Second panel" on "demo2") and builds the container
// (the stand-in's client, a database in `dir`) with the profile selected;
// `syncBothPanels` then syncs the two sources. Fixtures free what uses the
// container before calling `TearDown`.
class TwoPanelTest : public BackendTest {
 protected:
  void startTwoPanels(const std::string& email, const tools::XtreamPanelOptions& panel) {
    first.emplace(panel);
    second.emplace(secondAccount(panel));
    owner = signUp(email);
    profileId = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    firstSource = standin::insertSource(backend->db(), owner,
                                        {{"name", "First panel"},
                                         {"xtream_host", first->baseUrl()},
                                         {"xtream_username", "demo"},
                                         {"xtream_password", "demo"}});
    secondSource = standin::insertSource(backend->db(), owner,
                                         {{"name", "Second panel"},
                                          {"xtream_host", second->baseUrl()},
                                          {"xtream_username", "demo2"},
                                          {"xtream_password", "demo2"}});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(profileId);
    ASSERT_EQ(await(container->read(currentProfileProvider.future())).id, profileId);
  }

  void syncBothPanels(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    synced(firstSource, timeout);
    if (HasFatalFailure()) return;
    synced(secondSource, timeout);
  }

  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  TempDir dir;
  std::optional<tools::XtreamPanel> first;
  std::optional<tools::XtreamPanel> second;
  std::unique_ptr<state::ProviderContainer> container;
  std::string owner;
  std::string profileId;
  std::string firstSource;
  std::string secondSource;

 private:
  void synced(const std::string& sourceId, std::chrono::milliseconds timeout) {
    std::shared_ptr<SourceActions> actions = await(container->read(sourceActionsProvider.future()));
    Source source;
    source.id = sourceId;
    source.sourceType = SourceKind::xtream;
    std::optional<SyncProgress> last;
    state::StreamSubscription following =
        actions->syncWithProgress(sourceId, source).listen({[&](const SyncProgress& p) {
          if (p.isTerminal()) last = p;
        }});
    ASSERT_TRUE(processEventsUntil([&] { return last.has_value(); }, timeout));
    ASSERT_TRUE(last->result) << last->message.value_or("");
    following.cancel();
  }
};

}  // namespace ombrix::test
