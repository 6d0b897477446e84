// Dismissing recommended titles on the stand-in backend: the set changes at
// once, the backend records it, the recommendation lists rebuild, a repeat
// sends nothing, and a failure restores the set, logs and rethrows.
#include "providers/dismissed_content_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;
using Titles = std::set<DismissedContent>;
using Pairs = std::vector<std::pair<int64_t, std::string>>;

class DismissedContentCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    const std::string user = signUp("dismiss@example.com");
    Profile profile;
    profile.name = "Main";
    // The row goes straight into the backend's database, and the id it returns becomes the current
    // profile's id. The notifier's requests and stored() therefore address the same row.
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    profileId = profile.id;
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), currentProfileProvider.overrideWithData(profile)});
    // A member of the recommendation lists' group, counting its builds.
    subscription = container->listen(recommendationsProbe, [](const int&) {});
  }
  // The subscription ends before its container is destroyed, and the container before the backend,
  // so no cell outlives what it talks to.
  void TearDown() override {
    subscription = {};
    container.reset();
    test::BackendTest::TearDown();
  }
  DismissedContentNotifier& notifier() {
    return container->read(dismissedContentProvider.notifier());
  }
  Titles titles() { return container->read(dismissedContentProvider); }
  Pairs stored() { return standin::dismissedTitles(backend->db(), profileId); }
  // Gives the number of the latest build: 1 after the listen in SetUp, then one more for each
  // refresh of the group.
  int probeBuilds() { return container->read(recommendationsProbe); }

  std::string profileId;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription subscription;
  int builds = 0;
  const state::Provider<int> recommendationsProbe{
      [this](state::Ref&) { return ++builds; },
      state::ProviderOptions{}.refreshedWith(recommendationsRefreshGroup)};
};

TEST_F(DismissedContentCells, DismissalsShowAtOnceAndReachTheBackend) {
  EXPECT_TRUE(titles().empty());
  // The task is held rather than awaited, so the next check sees the set before the request has
  // been waited for.
  auto dismissing = notifier().dismiss(603, "movie");
  // The set orders a pair as type then id, while dismiss() and the stored rows use id then type.
  EXPECT_EQ(titles(), (Titles{{"movie", 603}}));
  await(std::move(dismissing));
  EXPECT_EQ(stored(), (Pairs{{603, "movie"}}));
  EXPECT_EQ(probeBuilds(), 2);

  // A title already dismissed sends nothing and rebuilds nothing.
  backend->clearCalls();
  await(notifier().dismiss(603, "movie"));
  EXPECT_EQ(backend->calls().size(), 0U);
  EXPECT_EQ(probeBuilds(), 2);

  await(notifier().dismiss(1399, "series"));
  EXPECT_EQ(titles(), (Titles{{"movie", 603}, {"series", 1399}}));
  await(notifier().undismiss(603, "movie"));
  EXPECT_EQ(titles(), (Titles{{"series", 1399}}));
  EXPECT_EQ(stored(), (Pairs{{1399, "series"}}));
  // Two builds so far, plus one for dismissing 1399 and one for undismissing 603, make 4.
  EXPECT_EQ(probeBuilds(), 4);

  // Undoing what is not dismissed sends nothing.
  backend->clearCalls();
  await(notifier().undismiss(603, "movie"));
  EXPECT_EQ(backend->calls().size(), 0U);
}

TEST_F(DismissedContentCells, AFailureRestoresTheSetLogsAndRethrows) {
  // This title is the starting state of both cases: the first must keep it while adding another,
  // the second must get it back after removing it.
  await(notifier().dismiss(1, "movie"));
  struct Case {
    const char* name;
    bool dismissing;
    standin::Fault fault;
    const char* line;
  };
  const Case cases[] = {
      {"offline dismissal",
       true,
       {.drop = true},
       "[dismissals] dismiss failed for tmdb=2 type=series: "},
      {"refused undoing",
       false,
       {.status = 500},
       "[dismissals] undismiss failed for tmdb=1 type=movie: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's fault, so the refused undoing meets status 500 and not the dropped
    // connection.
    backend->clearScripts();
    backend->script("*", "/profiles/*", c.fault);
    // The log is one shared instance that may already hold entries, so the test looks for growth
    // from this count.
    const size_t logged = AppLogger::instance().entries().size();
    // Every value the set takes (a request may also fail before it waits).
    std::vector<Titles> seen;
    auto watching = container->listen(dismissedContentProvider,
                                      [&seen](const Titles& value) { seen.push_back(value); });
    auto changing =
        c.dismissing ? notifier().dismiss(2, "series") : notifier().undismiss(1, "movie");
    EXPECT_THROW(await(std::move(changing)), http::HttpException);
    // Exactly two values: the change shown at once, then the set put back.
    ASSERT_EQ(seen.size(), 2U);
    // From {movie 1}, the dismissal shows both titles and the undoing shows an empty set.
    EXPECT_EQ(seen[0], c.dismissing ? (Titles{{"movie", 1}, {"series", 2}}) : Titles{});
    EXPECT_EQ(titles(), (Titles{{"movie", 1}}));
    const auto entries = AppLogger::instance().entries();
    ASSERT_GT(entries.size(), logged);
    // rfind from position 0 tests for a prefix, which leaves the error text after the colon free
    // to vary.
    EXPECT_EQ(entries.back().message.rfind(c.line, 0), 0U) << entries.back().message;
  }
  // One build from SetUp and one from the first dismissal; the two failed changes add none.
  EXPECT_EQ(probeBuilds(), 2);
  EXPECT_EQ(stored(), (Pairs{{1, "movie"}}));
}

}  // namespace
}  // namespace ombrix
