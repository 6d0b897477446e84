/*
 * Runs the repository against the fixture's backend, so a check can cover the request sent, the
 * state stored and the reply parsed together. State is seeded straight into the backend's database
 * or through the repository's own calls; afterwards the recorded calls are counted or their bodies
 * read. Where a test needs one particular reply, it scripts it for a method and path. The profile
 * id and path prefix are shared, so a counted or scripted path must equal the one the repository
 * builds.
 */
#include "core/series_freshness/series_freshness_repository.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

class SeriesFreshnessRepositoryTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    signUp("series@example.com");
    // The deleter does nothing because the fixture keeps ownership of the client; a default
    // deleter would destroy an object that api() only lends.
    repository = std::make_shared<SeriesFreshnessRepository>(
        std::shared_ptr<BackendClient>(&api(), [](BackendClient*) {}));
  }
  std::string path(const std::string& rest = "") const {
    // With no argument this is the collection that fetch reads; "/reconcile" or "/77/ignored" is
    // appended as it stands, so rest needs its leading slash.
    return "/profiles/" + profile + "/series-freshness" + rest;
  }
  const std::string profile = "11111111-2222-3333-4444-555555555555";
  std::shared_ptr<SeriesFreshnessRepository> repository;
};

TEST_F(SeriesFreshnessRepositoryTest, FetchesFollowedSeriesAndReconcilesObservations) {
  standin::followSeriesForTests(backend->db(), profile, 1399, "Thrones", std::nullopt,
                                {{"m3u", "list", "1399", {"1:1"}}});
  // The first series has no time set and is due at once; this one's lies in 2099, which keeps
  // isDue false under the real system clock.
  standin::followSeriesForTests(backend->db(), profile, 2000, "Later",
                                std::string("2099-01-01T00:00:00Z"));
  const std::vector<SeriesFreshness> followed = await(repository->fetch(profile));
  ASSERT_EQ(followed.size(), 2u);
  EXPECT_EQ(followed[0].title, "Thrones");
  ASSERT_EQ(followed[0].origins.size(), 1u);
  EXPECT_EQ(followed[0].origins[0].episodeKeys, (std::set<std::string>{"1:1"}));
  EXPECT_TRUE(followed[0].isDue(DateTime::systemNow()));
  EXPECT_FALSE(followed[1].isDue(DateTime::systemNow()));

  // Nothing observed: nothing sent.
  EXPECT_TRUE(await(repository->reconcile(profile, {})).empty());
  EXPECT_EQ(backend->count("POST", path("/reconcile")), 0u);

  // The origin carries a key of its own, 9:9, beside the three observed ones. The body checked
  // below must list the three alone, and its origin object must have no key list.
  const SeriesFreshnessObservation observation{
      1399, {"xtream", "panel", "41", {"9:9"}}, {"2:1", "10:1", "1:12"}};
  const std::vector<SeriesFreshness> reply = await(repository->reconcile(profile, {observation}));
  ASSERT_EQ(backend->count("POST", path("/reconcile")), 1u);
  std::string body;
  // Without a break the last matching call wins; the count above has already shown that there is
  // just one.
  for (const auto& call : backend->calls())
    if (call.path == path("/reconcile")) body = call.body;
  // Searching the raw text pins the order of the keys, which is by character and not by number:
  // "10:1" precedes "1:12" because '0' sorts before ':'.
  EXPECT_NE(body.find(R"("episode_keys":["10:1","1:12","2:1"])"), std::string::npos) << body;
  EXPECT_EQ(json::parse(body)["observations"][0]["origin"],
            (json{{"kind", "xtream"}, {"id", "panel"}, {"series_ref", "41"}}));
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(reply[0].newEpisodeCount, 3);  // new to a series observed before
  EXPECT_GE(reply[0].availabilityVersion, 1);
  EXPECT_EQ(standin::observedEpisodeKeys(backend->db(), profile, 1399, "xtream", "panel"),
            (std::set<std::string>{"10:1", "1:12", "2:1"}));
}

// A boolean "changed" decides alone, so false with a count of 3 stays false. When it is absent or
// null the count decides: 3 gives true, 0 or no count gives false.
TEST_F(SeriesFreshnessRepositoryTest, CatchUpAnswersChangedElseAPositiveCount) {
  struct Case {
    json reply;
    bool changed;
  };
  const std::vector<Case> cases = {
      {{{"changed", false}, {"new_episode_count", 3}}, false},
      {{{"new_episode_count", 3}}, true},
      {{{"changed", nullptr}, {"new_episode_count", 0}}, false},
      {json::object(), false},
      {{{"changed", true}}, true},
  };
  for (const Case& c : cases) {
    // Drops the previous case's script, so that each case meets its own reply.
    backend->clearScripts();
    standin::Fault answer;
    answer.status = 200;
    answer.body = c.reply;
    backend->script("POST", path("/1399/catch-up"), answer);
    EXPECT_EQ(await(repository->catchUpOnDetail(profile, 1399, {"1:2", "1:1"})), c.changed)
        << c.reply.dump();
  }
  std::string body;
  for (const auto& call : backend->calls())
    if (call.path == path("/1399/catch-up")) body = call.body;
  EXPECT_EQ(json::parse(body)["episode_keys"], (json{"1:2", "1:1"}));  // in the given order
}

// Ignoring is one PUT and following again one DELETE on the same path. The first flag of the
// preference follows that state, going from true to false, while the second stays true after both
// calls.
TEST_F(SeriesFreshnessRepositoryTest, FollowIgnoreAndPreference) {
  EXPECT_EQ(await(repository->fetchTrackingPreference(profile, 77)), (SeriesTrackingPreference{}));
  await(repository->ignoreSeries(profile, 77));
  EXPECT_EQ(await(repository->fetchTrackingPreference(profile, 77)),
            (SeriesTrackingPreference{true, true}));
  EXPECT_TRUE(await(repository->fetch(profile)).empty());  // ignored series are not followed
  await(repository->followSeries(profile, 77));
  EXPECT_EQ(await(repository->fetchTrackingPreference(profile, 77)),
            (SeriesTrackingPreference{false, true}));
  EXPECT_EQ(await(repository->fetch(profile)).size(), 1u);
  EXPECT_EQ(backend->count("PUT", path("/77/ignored")), 1u);
  EXPECT_EQ(backend->count("DELETE", path("/77/ignored")), 1u);

  // A body that is no object reads as the defaults; a failed request passes on.
  standin::Fault text;
  text.status = 200;
  text.body = "ignored";
  backend->script("GET", path("/77/preference"), text);
  EXPECT_EQ(await(repository->fetchTrackingPreference(profile, 77)), (SeriesTrackingPreference{}));
  standin::Fault down;
  down.status = 400;
  backend->script("GET", path(), down);
  EXPECT_ANY_THROW(await(repository->fetch(profile)));
}

}  // namespace
}  // namespace ombrix
