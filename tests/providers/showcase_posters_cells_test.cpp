// The showcase wall over the stand-in backend: a fresh kept answer is used
// without a request, a missing or old one leads to one request whose answer
// is kept, and every failure shows the built-in posters.
#include "providers/showcase_posters_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "core/home/showcase_posters.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using Posters = std::vector<std::string>;

class ShowcasePostersCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    origin = backend->baseUrl().substr(0, backend->baseUrl().size() - 4);
    TmdbImageService::setBaseUrl(origin);
  }
  void TearDown() override {
    subscription = {};
    container.reset();
    TmdbImageService::setBaseUrl("");
    test::BackendTest::TearDown();
  }
  // The wall of a fresh start, once its parts have settled.
  Posters wall() {
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{standinClientOverride()}, clock);
    subscription = container->listen(showcasePostersProvider, [](const Posters&) {});
    if (test::await(container->read(cachedShowcasePostersProvider.future())).empty())
      test::await(container->read(remoteShowcasePostersProvider.future()));
    return container->read(showcasePostersProvider);
  }
  std::optional<std::string> kept() { return prefs->get(kShowcasePostersPreference); }
  int64_t nowMs() const { return clock.now().millisecondsSinceEpoch(); }

  std::string origin;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription subscription;
};

TEST_F(ShowcasePostersCells, TheStandInsPostersAreKeptAndToppedUp) {
  const Posters shown = wall();
  ASSERT_EQ(shown.size(), 30U);
  EXPECT_EQ(shown[0], origin + "/t/p/w342/standinShowcase01.jpg");
  EXPECT_EQ(shown[11], origin + "/t/p/w342/standinShowcase12.jpg");
  EXPECT_EQ(shown[12], builtInShowcasePosters()[0]);
  EXPECT_EQ(backend->count("GET", "/public/showcase-posters"), 1U);
  EXPECT_EQ(freshShowcasePosters(kept(), nowMs()), Posters(shown.begin(), shown.begin() + 12));

  // The next start within a day asks nothing.
  EXPECT_EQ(wall(), shown);
  EXPECT_EQ(backend->count("GET", "/public/showcase-posters"), 1U);
  // After a day it asks again.
  clock.advance(std::chrono::hours(25));
  EXPECT_EQ(wall(), shown);
  EXPECT_EQ(backend->count("GET", "/public/showcase-posters"), 2U);
}

TEST_F(ShowcasePostersCells, FailuresAndForeignAnswersShowTheBuiltInPosters) {
  struct Case {
    const char* name;
    standin::Fault fault;
  };
  const Case cases[] = {
      {"backend down", {.drop = true}},
      {"a server error", {.status = 500}},
      {"another source",
       {.status = 200,
        .body = {{"source", "curated"},
                 {"posters", nlohmann::json::array({origin + "/t/p/w342/a.jpg"})}}}},
      {"no posters",
       {.status = 200,
        .body = {{"source", "tmdb_trending"}, {"posters", nlohmann::json::array()}}}},
      {"not an object", {.status = 200, .body = nlohmann::json::array()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend->clearScripts();
    backend->clearCalls();
    backend->script("GET", "/public/showcase-posters", c.fault);
    EXPECT_EQ(wall(), builtInShowcasePosters());
    EXPECT_GE(backend->count("GET", "/public/showcase-posters"), 1U);
    EXPECT_EQ(kept(), std::nullopt);
  }
}

}  // namespace
}  // namespace ombrix
