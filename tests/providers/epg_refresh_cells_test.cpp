#include <gtest/gtest.h>

#include "core/preferences/token_storage.h"
#include "providers/epg_guide_cells.h"
#include "providers/epg_preview_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/app_database_override.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using test::await;

// The stand-in panel's guide follows the test clock.
const DateTime kOnAir = DateTime::utc(2023, 11, 14, 12, 30).toLocal();

// Fixes the sign-in state to signed out, so the cells run without an account.
class SignedOut : public AuthNotifier {
 public:
  AuthState build(state::Ref&) override { return AuthState{AuthStatus::unauthenticated}; }
};

// The guide cells of one container, wired to a real database, the real
// refresh service and the stand-in panel's "xmltv.php".
class GuideCells : public ::testing::Test {
 protected:
  // The clock is set before the panel is built, because members are initialised in declaration
  // order and the panel's options take the clock's address. The container comes last, since its
  // overrides need the panel's address.
  GuideCells() : clock(kOnAir) {
    prefs = std::make_shared<InMemoryKeyValueStore>();
    TokenStorage::configure({prefs, nullptr, nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(authProvider.overrideWith([] { return std::make_shared<SignedOut>(); }));
    overrides.push_back(backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>()));
    // No backend here: sources without a guide address have no Xtream credentials.
    overrides.push_back(
        xtreamUrlBuilderProvider.overrideWithValue(std::shared_ptr<XtreamUrlBuilder>()));
    // A run needs a current profile; the last test shows that it ends in error without one.
    overrides.push_back(firstSetupSelectedProfileProvider.overrideWithValue(std::string("p1")));
    const std::string guide = panel.baseUrl() + "/xmltv.php?username=demo&password=demo";
    // "s1" appears twice and "s2" has no guide address, so one list covers both a duplicate source
    // and one with nothing to download.
    overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt, {Source{.id = "s1", .isActive = true, .epgUrl = guide},
                       Source{.id = "s2", .isActive = true},
                       Source{.id = "s1", .isActive = true, .epgUrl = guide}})));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  // Disposal is awaited while the clock, the panel and the temporary directory still exist; they
  // are destroyed after this body.
  ~GuideCells() override {
    await(container->dispose());
    TokenStorage::resetForTesting();
  }

  EpgRefreshNotifier& refresh() { return container->read(epgRefreshProvider.notifier()); }
  // Counts the rows in the database itself, so it doesn't depend on the reading cells having
  // refreshed.
  int64_t stored(const std::string& source) {
    return await(container->read(localEpgRepositoryProvider)->countBySource(source));
  }

  test::TempDir dir;
  FakeClock clock;
  // The lambda runs in place to fill in the options. Ten live channels lead to the ten previews
  // expected after a refresh.
  tools::XtreamPanel panel{[this] {
    tools::XtreamPanelOptions o;
    o.liveCount = 10;
    o.clock = &clock;
    return o;
  }()};
  std::shared_ptr<InMemoryKeyValueStore> prefs;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(GuideCells, RefreshingActiveSourcesStoresTheGuideAndNotifiesEveryCell) {
  std::vector<EpgLoadPhase> phases;
  // Records a phase just when it differs from the last one, so repeated progress reports within a
  // phase count once. The map has no entry for "s1" until its load begins.
  auto progress = container->listen(epgLoadProgressProvider, [&](const EpgLoadProgressMap& map) {
    if (map.count("s1") && (phases.empty() || phases.back() != map.at("s1").phase)) {
      phases.push_back(map.at("s1").phase);
    }
  });
  int states = 0;
  auto run = container->listen(epgRefreshProvider, [&](const EpgRefreshState&) { ++states; });

  await(refresh().refreshActiveSources());

  const EpgRefreshState& state = container->read(epgRefreshProvider);
  EXPECT_EQ(state.phase, EpgRefreshPhase::ready);
  // The duplicate is dropped and the order of the list is kept.
  EXPECT_EQ(state.runSourceIds, (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(state.sourcePhase("s1"), EpgRefreshPhase::ready);
  // s2 has no guide address: skipped, which reads as done.
  EXPECT_EQ(state.sourcePhase("s2"), EpgRefreshPhase::ready);
  // A lower bound, as the number of intermediate states isn't fixed.
  EXPECT_GE(states, 3);
  // Listing the source twice must not download its guide twice.
  EXPECT_EQ(panel.requestCount("xmltv.php"), 1u);
  EXPECT_EQ(stored("s1"), int64_t(panel.guideProgrammeCount()));
  EXPECT_EQ(container->read(liveEpgRefreshProvider), 1);
  EXPECT_EQ(container->read(epgPreviewProvider)->size(), 10u);
  EXPECT_EQ(phases.front(), EpgLoadPhase::downloading);
  EXPECT_EQ(phases.back(), EpgLoadPhase::ready);
  EXPECT_EQ(container->read(epgLoadProgressProvider).at("s1").phase, EpgLoadPhase::ready);
  EXPECT_TRUE(prefs->get(LocalEpgRefreshService::lastRefreshKey("s1")));

  // Editing the source's guide settings forgets its freshness and previews.
  await(refresh().invalidateSource("s1"));
  EXPECT_EQ(container->read(epgRefreshProvider).sourceEditRevision, 1);
  EXPECT_TRUE(container->read(epgPreviewProvider)->empty());
  // The flag stays in the preferences until a later refresh, so the need to replace the guide is
  // stored and not just held in memory.
  EXPECT_EQ(prefs->get(LocalEpgRefreshService::replaceGuideKey("s1")), "true");
  await(refresh().refreshActiveSources());
  // The clock hasn't moved since the first run. The second download therefore happens because the
  // freshness was forgotten, not because it ran out.
  EXPECT_EQ(panel.requestCount("xmltv.php"), 2u);
  EXPECT_EQ(container->read(liveEpgRefreshProvider), 2);
}

TEST_F(GuideCells, ReadersReadAgainAfterTheGuideRevisionGrows) {
  // The same channel is given twice, to show that a duplicate doesn't double the programmes read
  // below.
  const EpgGuideChannels channels({{"s1", "ch1.demo"}, {"s1", "ch1.demo"}});
  // Four hours in UTC, from 10:00 to 14:00, with the clock at 12:30 inside them.
  const EpgGuideWindow window{channels, DateTime::utc(2023, 11, 14, 10, 0),
                              DateTime::utc(2023, 11, 14, 14, 0)};
  const std::string key = LocalEpgRepository::batchKey("s1", "ch1.demo");
  // These listeners keep both readers in use across the refresh, so what follows tests a re-read
  // and not a first read.
  auto programs = container->listen(epgGuideProgramsProvider(window), [](const auto&) {});
  auto coverage = container->listen(epgGuideCoverageProvider(channels), [](const auto&) {});
  // at() throws for a missing key, so a channel without programmes must still be present with an
  // empty list.
  EXPECT_TRUE(await(container->read(epgGuideProgramsProvider(window).future()))->at(key).empty());
  EXPECT_FALSE(await(container->read(epgGuideCoverageProvider(channels).future())));

  await(refresh().refreshActiveSources());
  const auto read = await(container->read(epgGuideProgramsProvider(window).future()));
  const auto& catalogue = panel.catalogue();
  // The expected count comes from the panel's own catalogue for the same window. It takes seconds,
  // hence the division of microseconds by 1000000.
  ASSERT_EQ(read->at(key).size(),
            catalogue
                .programmes(catalogue.live(0), window.start.microsecondsSinceEpoch() / 1000000,
                            window.end.microsecondsSinceEpoch() / 1000000)
                .size());
  for (const auto& p : read->at(key)) EXPECT_EQ(p.createdAt, p.startTime);
  EXPECT_TRUE(await(container->read(epgGuideCoverageProvider(channels).future())));
  const auto next =
      await(container->read(nextEpgGuideProgramProvider({kOnAir, "s1", "ch1.demo"}).future()));
  ASSERT_TRUE(next);
  // The programme on air at 12:30 doesn't count as next; the start must lie after that moment.
  EXPECT_TRUE(next->startTime.isAfter(kOnAir));

  // No channels: an empty map and no coverage, without a query.
  const EpgGuideWindow none{EpgGuideChannels(), window.start, window.end};
  EXPECT_TRUE(await(container->read(epgGuideProgramsProvider(none).future()))->empty());
  EXPECT_FALSE(await(container->read(epgGuideCoverageProvider(EpgGuideChannels()).future())));
}

TEST_F(GuideCells, WithoutACurrentProfileTheRunFails) {
  // A separate container whose profile is an empty optional, so the fixture's own "p1" plays no
  // part.
  state::ProviderContainer noProfile(
      {firstSetupSelectedProfileProvider.overrideWithValue(std::optional<std::string>())}, clock);
  auto& notifier = noProfile.read(epgRefreshProvider.notifier());
  await(notifier.refreshActiveSources());
  EXPECT_EQ(noProfile.read(epgRefreshProvider).phase, EpgRefreshPhase::error);
  await(noProfile.dispose());
}

}  // namespace
}  // namespace ombrix
