// The live catalogue cells over the demo panel and its second copy synced as
// two sources through the stand-in backend.
#include <gtest/gtest.h>

#include "app/sync/global_sync_banner_host.h"
#include "backend/routes.h"
#include "providers/catalogue_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "support/xtream_panels.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// One name serves as both username and password, and SetUp stores that same pair in the matching
// source row; the two places have to stay in step for a sync to log in.
tools::XtreamPanelOptions demoPanelFor(const std::string& account) {
  tools::XtreamPanelOptions o = tools::XtreamPanelOptions::demo();
  o.username = account;
  o.password = account;
  return o;
}

class LiveTwoPanelCatalogue : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("live-two-panels@example.com");
    profileId = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    // The two arrays are parallel: index i pairs an account with the panel constructed for it, so
    // sources[0] points at first and sources[1] at second.
    const char* accounts[] = {"demo", "demo2"};
    tools::XtreamPanel* panels[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
      sources[i] = standin::insertSource(backend->db(), owner,
                                         {{"name", std::string("Panel ") + accounts[i]},
                                          {"xtream_host", panels[i]->baseUrl()},
                                          {"xtream_username", accounts[i]},
                                          {"xtream_password", accounts[i]}});
    }
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The profile has to be selected before currentProfileProvider is awaited, and the await makes
    // SetUp fail here if the backend row did not become the current profile.
    container->read(selectedProfileIdProvider.notifier()).select(profileId);
    ASSERT_EQ(await(container->read(currentProfileProvider.future())).id, profileId);
  }
  // Subscriptions go first, then the container, and the backend last, so nothing is still
  // listening or connected when the backend stops. The null check covers a SetUp that ended before
  // the container was made, because gtest runs TearDown even then.
  void TearDown() override {
    open.clear();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Runs one source's sync to its end: it listens to the progress stream, pumps events until a
  // terminal event arrives, and then requires that event to carry a result. The id and type are
  // the only source fields filled in here.
  void synced(const std::string& sourceId) {
    std::shared_ptr<SourceActions> actions = await(container->read(sourceActionsProvider.future()));
    Source source;
    source.id = sourceId;
    source.sourceType = SourceKind::xtream;
    // Declared before the subscription, so it outlives the callback that writes to it by
    // reference.
    std::optional<SyncProgress> last;
    state::StreamSubscription following =
        actions->syncWithProgress(sourceId, source).listen({[&](const SyncProgress& p) {
          if (p.isTerminal()) last = p;
        }});
    ASSERT_TRUE(processEventsUntil([&] { return last.has_value(); }, 60s));
    ASSERT_TRUE(last->result) << last->message.value_or("");
    following.cancel();
  }

  TempDir dir;
  // The panels are members, so they exist before SetUp asks them for their base URLs.
  tools::XtreamPanel first{demoPanelFor("demo")};
  tools::XtreamPanel second{demoPanelFor("demo2")};
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> open;
  std::string profileId;
  std::string sources[2];
};

TEST_F(LiveTwoPanelCatalogue, SharedCategoryNamesMergeAndListEachChannelOnce) {
  synced(sources[0]);
  // The subscription is kept in open so that the catalogue stays watched and the later refresh has
  // a live cell to reload.
  open.push_back(container->listen(liveCatalogueProvider, [](const auto&) {}));
  (void)await(container->read(liveCatalogueProvider.future()));
  // The synced source's categories, once the sources cell has it.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto now = container->read(liveCatalogueProvider);
        // A loaded list may still lack the new source's categories, so having a value is not
        // enough; more than one entry is awaited.
        return !now.isLoading() && now.valueOrNull() && (*now.valueOrNull())->size() > 1;
      },
      10s));
  const size_t oneSource = (*container->read(liveCatalogueProvider).valueOrNull())->size();

  // The second sync's end (the refresh the application runs when a sync
  // completes) reloads the open live catalogue.
  synced(sources[1]);
  defaultGlobalSyncBannerServices(*container, Clock::system()).completionRefresh();
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto now = container->read(liveCatalogueProvider);
        // The wait is looser than the check after it: with 5 categories from one source, 6 would
        // end the wait and then fail against 10, reporting the count instead of a timeout.
        return !now.isLoading() && now.valueOrNull() && (*now.valueOrNull())->size() > oneSource;
      },
      20s));
  // This catalogue keeps both sources' categories apart, hence the doubling; merging by name
  // happens in liveDirectCategoriesProvider below.
  EXPECT_EQ((*container->read(liveCatalogueProvider).valueOrNull())->size(), 2 * oneSource);

  open.push_back(container->listen(liveDirectCategoriesProvider, [](const auto&) {}));
  const CategoryList descriptors = await(container->read(liveDirectCategoriesProvider.future()));
  std::set<std::string> names;
  for (const CategoryWithChannels& category : descriptors) {
    EXPECT_TRUE(names.insert(category.name).second) << category.name;
  }
  size_t merged = 0;
  for (const CategoryWithChannels& category : descriptors) {
    if (!category.mergedCategoryIds) continue;
    ++merged;
    // Fatal on purpose, since ids[0] and ids[1] are read next.
    ASSERT_EQ(category.mergedCategoryIds->size(), 2u) << category.name;
    const auto& ids = *category.mergedCategoryIds;
    // The page provider is keyed by the merged category ids joined with a comma.
    const auto pages = mergedLiveCategoryPageProvider(ids[0] + "," + ids[1]);
    open.push_back(container->listen(pages, [](const auto&) {}));
    const CategoryPage page = await(container->read(pages.future()));
    ASSERT_FALSE(page.channels.empty()) << category.name;
    std::set<std::string> seen;
    for (const ChannelRef& channel : page.channels) {
      EXPECT_TRUE(seen.insert(channel->name).second) << channel->name;
      // Both panels offer the channel, so its single entry stands for two variants, one from each
      // source.
      EXPECT_EQ(channel->qualityVariantCount, 2) << channel->name;
    }
    // The total counts merged channels, not the sum of both sources' rows.
    EXPECT_EQ(page.totalCount, static_cast<int64_t>(page.channels.size()));
  }
  // Every category found its partner in the other source; this also keeps the loop from passing
  // when nothing was merged.
  EXPECT_EQ(merged, oneSource);
}

}  // namespace
}  // namespace ombrix::test
