#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/player/catchup_launch.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router.h"
#include "runtime/state/read_for_launch.h"
#include "runtime/state/state.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// The variant count selects the path: 1 goes straight to the replay read, more than 1 goes through
// the candidates and the picker.
Channel liveChannel(std::string id, int64_t variants = 1) {
  return Channel{.id = std::move(id),
                 .sourceId = "s",
                 .name = "News",
                 .streamUrl = "http://h/live.ts",
                 .type = "live",
                 .createdAt = DateTime(),
                 .qualityVariantCount = variants};
}

EpgProgram programme(std::string id) {
  EpgProgram p;
  p.id = std::move(id);
  p.title = "Evening news";
  p.startTime = DateTime::fromSecondsSinceEpoch(1700000000, true);
  p.endTime = DateTime::fromSecondsSinceEpoch(1700001800, true);
  return p;
}

// Covers the same span as programme(): 1,800 seconds, hence the 30 minutes.
CatchupProgram catchup(const std::string& url) {
  return CatchupProgram{.id = "c",
                        .title = "Evening news",
                        .start = DateTime::fromSecondsSinceEpoch(1700000000, true),
                        .end = DateTime::fromSecondsSinceEpoch(1700001800, true),
                        .playUrl = url,
                        .durationMinutes = 30,
                        .sourceId = "s"};
}

using Candidates = std::map<std::string, EpgProgram>;
// Cell values compare by identity here: the stand-in values have no equality.
template <typename T>
using Shared = std::shared_ptr<const T>;

// The cell is taken by value because callers pass a local that is gone once they return the task,
// while the container is a reference and must outlive it. The result is copied out, so it does not
// depend on the cell staying alive.
template <typename T>
QCoro::Task<T> readShared(state::ProviderContainer& container,
                          state::FutureProvider<Shared<T>> cell) {
  auto reading = state::readForLaunch(container, std::move(cell));
  Shared<T> value = co_await std::move(reading);
  co_return *value;
}

// The guide's replay cells as stand-ins: auto-disposed cells read through
// one-off subscriptions, as the launch reads the real ones.
struct ReplayFixture {
  state::ProviderContainer container;
  std::map<std::string, EpgProgram> candidates;
  std::map<std::string, CatchupProgram> replays;  // by channel id
  // Channel ids in the order their replays were read, including reads that failed.
  std::vector<std::string> replayReads;
  bool replayFails = false;
  std::optional<std::string> pick;  // the variant the user picks (none: cancelled)
  std::vector<std::string> offered;
  std::unique_ptr<QObject> view = std::make_unique<QObject>();
  std::vector<PlaybackRequest> pushed;
  std::vector<std::pair<QString, std::chrono::milliseconds>> messages;

  EpgReplayServices services() {
    EpgReplayServices s;
    s.replayCandidates = [this](Channel, EpgProgram) {
      // Built on each call and filled when it runs, so it answers with whatever the test has
      // arranged by then.
      const auto cell = state::FutureProvider<Shared<Candidates>>(
          [this](state::Ref&) -> QCoro::Task<Shared<Candidates>> {
            co_return std::make_shared<const Candidates>(candidates);
          },
          state::autoDispose());
      return readShared(container, cell);
    };
    s.programReplay = [this](std::string channelId, EpgProgram) {
      const auto cell = state::FutureProvider<Shared<std::optional<EpgReplay>>>(
          [this, channelId](state::Ref&) -> QCoro::Task<Shared<std::optional<EpgReplay>>> {
            // Recorded before the possible throw, so a failing read still counts.
            replayReads.push_back(channelId);
            if (replayFails) throw std::runtime_error("guide store locked");
            const auto it = replays.find(channelId);
            // A channel without a replay yields a valid pointer to an empty optional, which keeps
            // "nothing there" apart from a failed read.
            std::optional<EpgReplay> replay;
            if (it != replays.end()) replay = EpgReplay{liveChannel(channelId), it->second};
            co_return std::make_shared<const std::optional<EpgReplay>>(std::move(replay));
          },
          state::autoDispose());
      return readShared(container, cell);
    };
    s.resolveLiveQualityChannel =
        [this](Channel,
               std::function<bool(const Channel&)> filter) -> QCoro::Task<std::optional<Channel>> {
      // The filter is asked about all three variants before the pick is looked at, so the offers
      // are recorded even when the user cancels.
      for (const char* id : {"v1", "v2", "v3"}) {
        if (filter(liveChannel(id))) offered.push_back(id);
      }
      if (!pick) co_return std::nullopt;
      // The pick is not checked against the filter, which lets a test return a variant that was
      // never offered.
      co_return liveChannel(*pick);
    };
    return s;
  }

  LaunchContext context() {
    LaunchContext c;
    // Read when the context is made, so a test that resets the view beforehand hands over null.
    c.view = view.get();
    c.pushPlayer = [this](PlaybackRequest request) -> QCoro::Task<void> {
      // Finishes at once, as if the player page had closed immediately, so the awaited launch can
      // return.
      pushed.push_back(std::move(request));
      co_return;
    };
    c.showMessage = [this](const QString& text, std::chrono::milliseconds duration) {
      messages.emplace_back(text, duration);
    };
    return c;
  }

  void replay(Channel channel, std::optional<EpgReplay> given = {}) {
    await(navigateToEpgReplay(context(), services(), std::move(channel), programme("p"),
                              std::move(given)));
  }
};

TEST(EpgReplay, AGivenReplayOfASingleCopyLaunchesWithoutReadingAgain) {
  ReplayFixture f;
  f.replay(liveChannel("c1"), EpgReplay{liveChannel("c1"), catchup("http://h/given")});
  EXPECT_TRUE(f.replayReads.empty());
  ASSERT_EQ(f.pushed.size(), 1u);
  EXPECT_EQ(f.pushed[0].streamUrl(), "http://h/given");
  // The key is present but holds no episode, which differs from a request that never mentions it.
  EXPECT_TRUE(f.pushed[0].contains("nextEpisode"));
  EXPECT_FALSE(f.pushed[0].nextEpisode());

  // The same channel without a given replay now has to read one, and its different URL shows which
  // source was used.
  f.replays["c1"] = catchup("http://h/read");
  f.replay(liveChannel("c1"));
  EXPECT_EQ(f.replayReads, (std::vector<std::string>{"c1"}));
  EXPECT_EQ(f.pushed.at(1).streamUrl(), "http://h/read");
}

TEST(EpgReplay, OnlyVariantsWhoseGuideHoldsTheProgrammeAreOffered) {
  ReplayFixture f;
  // The map is keyed by variant id. The programme stored for v2 has its own id, different from the
  // requested "p", and the variant is still offered.
  f.candidates = {{"v2", programme("p-on-v2")}};
  f.replays["v2"] = catchup("http://h/v2");
  f.pick = "v2";
  f.replay(liveChannel("v1", 3));
  EXPECT_EQ(f.offered, (std::vector<std::string>{"v2"}));
  EXPECT_EQ(f.replayReads, (std::vector<std::string>{"v2"}));
  ASSERT_EQ(f.pushed.size(), 1u);
  EXPECT_EQ(f.pushed[0].streamUrl(), "http://h/v2");
  EXPECT_TRUE(f.messages.empty());
}

TEST(EpgReplay, NothingToReplayShowsTheMessageUnlessCancelledOrGone) {
  const QString failed = AppLocalizations::instance().failedToLoadCatchup();
  struct Case {
    std::string name;
    std::function<void(ReplayFixture&)> arrange;
    int64_t variants;
    bool expectMessage;
  };
  // Cases with 3 variants pass through the picker, those with 1 go straight to the read. An empty
  // candidate map gives the message, but once v2 can be offered, the same missing pick means the
  // user backed out and nothing is shown. Picking v3 fails because the map holds no programme for
  // it. In the last case the replay is missing too, but there is no view left to show a message
  // on.
  const std::vector<Case> cases = {
      {"no variant holds it", [](ReplayFixture&) {}, 3, true},
      {"the user cancelled",
       [](ReplayFixture& f) {
         f.candidates = {{"v2", programme("p")}};
       },
       3, false},
      {"picked variant missing from the map",
       [](ReplayFixture& f) {
         f.candidates = {{"v2", programme("p")}};
         f.pick = "v3";
       },
       3, true},
      {"no catch-up URL", [](ReplayFixture&) {}, 1, true},
      {"the replay read fails", [](ReplayFixture& f) { f.replayFails = true; }, 1, true},
      {"the view went away", [](ReplayFixture& f) { f.view.reset(); }, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayFixture f;
    // Must run before the replay, since the context takes the view pointer as it is at that
    // moment.
    c.arrange(f);
    f.replay(liveChannel("v1", c.variants));
    EXPECT_TRUE(f.pushed.empty());
    if (c.expectMessage) {
      ASSERT_EQ(f.messages.size(), 1u);
      EXPECT_EQ(f.messages[0].first, failed);
      EXPECT_EQ(f.messages[0].second, std::chrono::milliseconds(4000));
    } else {
      EXPECT_TRUE(f.messages.empty());
    }
  }
}

TEST(EpgReplay, CatchupWaitsUntilThePlayerPageCloses) {
  RouterConfig config;
  config.routes = {{.path = "/", .name = "home", .page = "Home"},
                   {.path = "/player", .name = "player", .page = "Player"}};
  Router router(config);
  LaunchContext context;
  context.pushPlayer = [&router](PlaybackRequest request) {
    return pushPlayerRoute(router, std::move(request));
  };
  bool closed = false;
  auto wait = [&]() -> QCoro::Task<void> {
    // The second programme becomes the request's next episode.
    auto playing = navigateToCatchup(context, catchup("http://h/r"), catchup("http://h/next"));
    co_await std::move(playing);
    closed = true;
  };
  // The coroutine runs at once up to its first wait, so the router is already on the player page
  // without the event loop turning.
  auto task = wait();
  ASSERT_EQ(router.state().name, "player");
  // The request travels in the route's extra data and is rebuilt from there, as a page would
  // receive it.
  const auto request = PlaybackRequest::fromExtra(router.state().extra);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->nextEpisode()->streamUrl(), "http://h/next");
  // Gives a wrongly finished launch the chance to resume; the flag staying false shows it is
  // waiting for the page itself.
  QCoreApplication::processEvents();
  EXPECT_FALSE(closed);
  // Leaving the page completes the push, which lets the waiting launch run to its end.
  router.pop();
  await(std::move(task));
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace ombrix
