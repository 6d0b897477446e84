// The series side of a player over the stand-in backend: the real watch
// history, watched episodes and stream slot services of one container on a
// fake clock, with a fake engine.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "base/async/async.h"
#include "core/details/ombrix_point_prompt.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_screen_state.h"
#include "core/player/stream_blocked_dialog_model.h"
#include "providers/ombrix_point_prompt_cells.h"
#include "providers/player_screen_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "series_test_seasons.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::await;
using test::processEventsUntil;

class SeriesOverStandin : public test::BackendTest {
 protected:
  // The base set-up comes first because the backend, the account and the client override depend on
  // it. The profile is selected and its loading awaited before the recorded calls are cleared, so
  // the counts in a test start at zero.
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("series@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    EXPECT_EQ(await(container->read(currentProfileProvider.future())).id, ana);
    backend->clearCalls();
  }
  // Goes from user to used: the player works through the container's services, so it is discarded
  // first, then the container is disposed, and the backend goes last.
  void TearDown() override {
    presentation.discard();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Keeps the container's real services and replaces only the clock, so that the player's timers
  // and the providers run on the same fake time.
  PlayerScreenState* open(const PlaybackRequest& request) {
    PlayerScreenServices s = playerScreenServices(*container);
    s.clock = &clock;
    return test::openPlayerScreen(presentation, std::move(s), engine, request, 5s);
  }
  size_t calls(const std::string& method, const std::string& path) const {
    size_t n = 0;
    for (const auto& call : backend->calls()) n += call.method == method && call.path == path;
    return n;
  }
  // Moves in steps of 500 ms with events processed between them, so a timer that is set by a
  // resumed coroutine starts near its proper time and can still fire within d. The total is
  // rounded up: 700 ms moves the clock by 1000 ms.
  void advance(Duration d) {
    for (Duration done{0}; done < d; done += 500ms) {
      clock.advance(500ms);
      QCoreApplication::processEvents();
    }
  }

  test::TempDir dir;
  // Stands above the container and the presentation so that it is destroyed after them; both work
  // with this clock.
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  std::string owner;
  std::string ana;
};

// Runs `task` and records that it ended.
QCoro::Task<void> markWhenDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
  co_await std::move(task);
  *done = true;
}

// Gives one season with episodes "e11" and "e12", so opening at indices 0, 0 leaves exactly one
// next episode to switch to.
std::vector<EpisodeSeason> standinSeasons() {
  return test::testSeriesSeasons(
      1, 2, [](const std::string& id) { return "http://127.0.0.1:9/series/" + id + ".mkv"; });
}

// The switch near the end is refused for want of a slot. Afterwards the player stays on e11, and
// further time at the end of the episode must not start another attempt or write the completion
// twice.
TEST_F(SeriesOverStandin, AFailedSwitchAtTheEndIsNotRetriedWhileThePlayerStays) {
  PlayerScreenState* state = open(buildXtreamEpisodeExtra(standinSeasons(), 0, 0, "series-1"));
  ASSERT_TRUE(state);
  ASSERT_TRUE(processEventsUntil([&] { return calls("POST", "/streams/start") == 1; }, 5s));
  // The account's two slots go to other devices.
  std::string mine;
  // The device id is made by the app, so it is read from the start request that was recorded.
  for (const auto& call : backend->calls()) {
    if (call.path == "/streams/start") mine = json::parse(call.body)["device_id"];
  }
  http::HttpRequest stop = http::HttpRequest::post("/streams/stop");
  // The request is built as a post in order to carry a JSON body, then turned into the DELETE that
  // the route expects.
  stop.method = "DELETE";
  stop.json(json{{"device_id", mine}});
  await(api().send(stop));
  // Two starts fill the account's two slots, so the player's next request for one is refused.
  for (const char* device : {"tv-a", "tv-b"}) {
    await(api().post("/streams/start", json{{"device_id", device}}));
  }
  backend->clearCalls();
  emit engine->durationChanged(40min);
  emit engine->playingChanged(true);
  // One second before the end of a 40 minute episode, which is close enough to set off the switch
  // to the next one.
  emit engine->positionChanged(39min + 59s);
  advance(500ms);
  // The refusal is shown; closing it leaves the episode playing.
  ASSERT_TRUE(processEventsUntil([&] { return state->streamBlockedDialog()->visible(); }, 5s));
  state->streamBlockedDialog()->close();
  ASSERT_TRUE(processEventsUntil([&] { return !state->episodeSwitch()->isSwitching(); }, 5s));
  // Leaves 30 s of fake time for a retry to show itself. The single start counted below is the
  // refused attempt.
  advance(30s);
  EXPECT_FALSE(state->streamBlockedDialog()->visible());
  EXPECT_EQ(state->content().episodeId, "e11");
  EXPECT_EQ(calls("POST", "/streams/start"), 1u);
  EXPECT_EQ(calls("POST", "/profiles/" + ana + "/history/series-1/episodes/mark-watched-batch"),
            1u);
  size_t completed = 0;
  for (const auto& call : backend->calls()) {
    // Progress of 2400 s is the whole 40 minutes, not the 2399 s last reported: a finished episode
    // is stored at its full length, and only one such write may occur.
    if (call.method == "POST" && call.path == "/profiles/" + ana + "/history/series-1" &&
        json::parse(call.body)["progress_seconds"] == 2400) {
      ++completed;
    }
  }
  EXPECT_EQ(completed, 1u);
  // The episode was recorded as watched on the backend.
  const std::set<std::string> watched =
      await(container->read(watchedEpisodesProvider("series-1").future()));
  // The entry is season and number joined by a colon, so "1:1" is the episode that was playing.
  EXPECT_EQ(watched, (std::set<std::string>{"1:1"}));
}

// Moving to an episode on the same channel makes no slot request at all. A local file needs no
// slot, so the one held is stopped and no new one is started.
TEST_F(SeriesOverStandin, TheSameChannelKeepsItsSlotAndALocalFileReleasesIt) {
  struct Case {
    const char* name;
    std::string nextUrl;
    size_t starts;
    size_t stops;
  } cases[] = {
      {"same channel", "http://127.0.0.1:9/series/e12.mkv", 0, 0},
      {"local file", "/tmp/ombrix-downloads/e12.mkv", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EpisodeSeason> seasons = standinSeasons();
    seasons[0].episodes[1].streamUrl = c.nextUrl;
    PlaybackRequest request = buildXtreamEpisodeExtra(seasons, 0, 0, "series-1");
    request.set("sourceId", std::string("src-1"));
    PlayerScreenState* state = open(request);
    ASSERT_TRUE(processEventsUntil([&] { return calls("POST", "/streams/start") == 1; }, 5s));
    backend->clearCalls();
    emit engine->durationChanged(40min);
    emit engine->positionChanged(10min);
    await(state->episodeSwitch()->navigateToNextEpisode(false,
                                                        PlayerEpisodeSwitch::Trigger::nextControl));
    EXPECT_EQ(state->content().episodeId, "e12");
    // The release may arrive after the navigation has completed, so it is waited for. Where no
    // stop is expected the wait ends at once and the exact count below decides.
    ASSERT_TRUE(
        processEventsUntil([&] { return calls("DELETE", "/streams/stop") >= c.stops; }, 5s));
    EXPECT_EQ(calls("POST", "/streams/start"), c.starts);
    EXPECT_EQ(calls("DELETE", "/streams/stop"), c.stops);
    // The dispose releases the slot after the current event.
    presentation.discard();
    QCoreApplication::processEvents();
    // The next round waits for exactly one start, so no calls may be left over from this one.
    backend->clearCalls();
  }
}

// A claim is a PUT that the backend grants once for each title and profile. The dialog model is a
// single shared instance, so it is closed by hand before the second claim; otherwise it would
// still be shown from the first.
TEST_F(SeriesOverStandin, TheRatingDialogOpensOnlyForAClaimedInvitation) {
  OmbrixPointPromptModel& dialog = OmbrixPointPromptModel::instance();
  const RatingInvitation invitation{ana, 603, "movie"};
  // The first claim is granted and opens the dialog; a second is not.
  detach(showOmbrixPointAfterExit(state::ContainerHandle::of(*container), invitation, "Film"),
         "test");
  ASSERT_TRUE(processEventsUntil([&] { return dialog.shown(); }, 5s));
  EXPECT_EQ(dialog.title(), "Film");
  EXPECT_EQ(dialog.tmdbId(), 603);
  EXPECT_EQ(dialog.type(), "movie");
  dialog.close();
  EXPECT_FALSE(dialog.shown());
  const json state = await(api().get("/profiles/" + ana + "/ombrixpoint/movie/603")).json();
  EXPECT_EQ(state["prompt_seen"], true);
  await(showOmbrixPointAfterExit(state::ContainerHandle::of(*container), invitation, "Film"));
  EXPECT_FALSE(dialog.shown());
  // Both claims reached the backend, so it was the answer to the second that kept the dialog
  // closed, not a check made beforehand.
  EXPECT_EQ(calls("PUT", "/profiles/" + ana + "/ombrixpoint/movie/603/prompt"), 2u);
  // Another profile's invitation is not claimed at all.
  await(showOmbrixPointAfterExit(state::ContainerHandle::of(*container),
                                 RatingInvitation{"someone-else", 604, "movie"}, "Film"));
  EXPECT_EQ(calls("PUT", "/profiles/someone-else/ombrixpoint/movie/604/prompt"), 0u);
}

// The profile changes while the claim is on its way. In the second case the id is the same before
// and after, so comparing ids alone would not reveal the switch; the choice made anew has to count
// as a change.
TEST_F(SeriesOverStandin, AClaimAnsweredAfterAProfileSwitchOpensNothing) {
  OmbrixPointPromptModel& dialog = OmbrixPointPromptModel::instance();
  const std::string ben = standin::insertProfile(backend->db(), owner, {{"name", "Ben"}}, 1001);
  struct Case {
    const char* name;
    int64_t tmdbId;
    std::function<void(SelectedProfileNotifier&)> switchProfile;
  } cases[] = {
      {"another profile", 611, [&](SelectedProfileNotifier& s) { s.select(ben); }},
      {"the same profile chosen anew", 612,
       [&](SelectedProfileNotifier& s) {
         s.clear();
         s.select(ana);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& selection = container->read(selectedProfileIdProvider.notifier());
    // Undoes the previous case, which leaves Ben selected. Each case also uses its own title id,
    // so an earlier claim cannot cause a refusal here.
    selection.select(ana);
    ASSERT_EQ(await(container->read(currentProfileProvider.future())).id, ana);
    const std::string claim =
        "/profiles/" + ana + "/ombrixpoint/movie/" + std::to_string(c.tmdbId) + "/prompt";
    // The backend grants the claim, but only after the user switched.
    backend->script("PUT", claim, standin::Fault{.delay = 400ms, .times = 1});
    auto finished = std::make_shared<bool>(false);
    detach(markWhenDone(showOmbrixPointAfterExit(state::ContainerHandle::of(*container),
                                                 RatingInvitation{ana, c.tmdbId, "movie"}, "Film"),
                        finished),
           "test");
    // The switch must come after the claim was sent and before its delayed answer; any earlier and
    // no claim might be made at all.
    ASSERT_TRUE(processEventsUntil([&] { return calls("PUT", claim) == 1; }, 5s));
    c.switchProfile(selection);
    // Ends on either outcome, so a dialog that opens by mistake fails the next check straight away
    // instead of running into the time limit.
    ASSERT_TRUE(processEventsUntil([&] { return *finished || dialog.shown(); }, 5s));
    EXPECT_FALSE(dialog.shown());
    dialog.close();
    ASSERT_TRUE(processEventsUntil([&] { return *finished; }, 5s));
    const json state =
        await(api().get("/profiles/" + ana + "/ombrixpoint/movie/" + std::to_string(c.tmdbId)))
            .json();
    // The claim was granted and stays used up on the backend, although no dialog was shown for it.
    EXPECT_EQ(state["prompt_seen"], true);
  }
}

}  // namespace
}  // namespace ombrix
