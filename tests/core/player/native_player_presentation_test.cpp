/*
 * Plays the native side of NativePlayerPresentation through a fake method channel and checks how
 * the session state moves. Calls from the presentation are recorded and held at a gate until a
 * test opens it, while messages to it go in through the handler it has set. A session starts with
 * beginSession and ends after a completed stop, a "closed" message or finish(). Messages are
 * matched by session id, so those for another session must change nothing. The launcher's test for
 * local files is covered here as well.
 */
#include <gtest/gtest.h>

#include "core/player/native_player_presentation.h"
#include "runtime/platform/async_gate.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// A native side the test drives: records what the application sends; a
// "stop" waits until the test releases it.
class FakeChannel final : public NativeMethodChannel {
 public:
  const std::string& name() const override { return name_; }
  QCoro::Task<nlohmann::json> invokeMethod(std::string method, nlohmann::json arguments) override {
    // Recorded before the first wait, so a test can look at `sent` while the call is still
    // pending.
    sent.push_back({method, arguments});
    // A copy of the pointer keeps the gate alive while this coroutine is suspended, whatever
    // happens to the channel's own pointer.
    std::shared_ptr<AsyncGate> gate = release;
    auto waiting = waitFor(gate);
    co_await waiting;
    // Read only after the gate has opened, so with a closed gate the failure does not show. The
    // exception reaches whoever awaits the call.
    if (fail) throw std::runtime_error("native side failed");
    co_return nlohmann::json();
  }
  void setMethodCallHandler(Handler h) override { handler = std::move(h); }

  std::string name_ = "ombrix/native_player_session";
  std::vector<std::pair<std::string, nlohmann::json>> sent;
  // Starts closed. A test that wants a call to finish has to open it, and once open it also lets
  // later calls through.
  std::shared_ptr<AsyncGate> release = std::make_shared<AsyncGate>();
  bool fail = false;
  Handler handler;
};

struct PresentationFixture : ::testing::Test {
  // `presentation` owns the channel and deletes it; this pointer is only for looking inside. It
  // has to be declared first, because the next member is built from it.
  FakeChannel* channel = new FakeChannel;
  NativePlayerPresentation presentation{std::unique_ptr<NativeMethodChannel>(channel)};
  int changes = 0;

  void SetUp() override {
    // Counting the signal lets a test also prove that nothing was announced.
    QObject::connect(&presentation, &NativePlayerPresentation::changed, [this] { ++changes; });
  }
  // Sends a message as the native side would and waits for the handler to finish, so the state can
  // be checked right after the call.
  nlohmann::json deliver(const std::string& method, nlohmann::json args) {
    return test::await(channel->handler(method, std::move(args)));
  }
};

TEST_F(PresentationFixture, WithoutSessionStopCompletesAtOnceAndEventsAreIgnored) {
  // The gate is still closed, so a stop that sent a message would hang here instead of completing.
  test::await(presentation.stop());
  EXPECT_TRUE(channel->sent.empty());
  EXPECT_FALSE(presentation.minimized());
  // No session was begun, so the id "s" matches nothing and no change may be signalled.
  deliver("nativePresentationChanged", {{"sessionId", "s"}, {"presentation", "minimized"}});
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(test::await(presentation.handleTvMiniBack()));
}

TEST_F(PresentationFixture, DesktopInstanceHasNoSession) {
  // Uses the shared instance, not the fixture's. Its stop() has to return without a session too.
  EXPECT_FALSE(NativePlayerPresentation::instance().sessionId());
  test::await(NativePlayerPresentation::instance().stop());
}

TEST_F(PresentationFixture, StopTwiceWhileInFlightSendsOneMessage) {
  presentation.beginSession("s1", "src", std::nullopt, nullptr, nullptr);
  // The first stop waits at the closed gate. The second starts meanwhile and must join it without
  // sending anything.
  auto first = presentation.stop();
  auto second = presentation.stop();
  EXPECT_EQ(channel->sent.size(), 1u);
  EXPECT_EQ(channel->sent[0].first, "stop");
  EXPECT_EQ(channel->sent[0].second, (nlohmann::json{{"sessionId", "s1"}}));
  // One opening completes both calls, and only then is the session gone.
  channel->release->open();
  test::await(std::move(first));
  test::await(std::move(second));
  EXPECT_FALSE(presentation.sessionId());
}

TEST_F(PresentationFixture, FailedStopKeepsTheSession) {
  presentation.beginSession("s1", "src", std::nullopt, nullptr, nullptr);
  channel->fail = true;
  // Opened beforehand, so that the call gets as far as the failure.
  channel->release->open();
  EXPECT_THROW(test::await(presentation.stop()), std::runtime_error);
  // The native side did not confirm the stop, so the session id must not be dropped.
  EXPECT_EQ(presentation.sessionId(), "s1");
}

TEST_F(PresentationFixture, ClosingSessionIgnoresLaterMessages) {
  presentation.beginSession("s1", "src", std::nullopt, nullptr, nullptr);
  // "closing" leaves the session in place but freezes its playback state.
  deliver("nativePresentationChanged", {{"sessionId", "s1"}, {"presentation", "closing"}});
  EXPECT_TRUE(presentation.closing());
  // Carries the right session id and would set channel and source in an open session. Here the
  // channel stays unset and the source stays "src".
  deliver("nativePlaybackChanged",
          {{"sessionId", "s1"}, {"isLive", true}, {"channelId", "c"}, {"sourceId", "other"}});
  EXPECT_EQ(presentation.channelId(), std::nullopt);
  EXPECT_EQ(presentation.sourceId(), "src");
  // "closed" must still get through while closing, since it is what ends the session.
  deliver("nativePresentationChanged", {{"sessionId", "s1"}, {"presentation", "closed"}});
  EXPECT_FALSE(presentation.sessionId());
}

TEST_F(PresentationFixture, PlaybackChangesFollowTheLiveFlag) {
  presentation.beginSession("s1", "src", std::nullopt, nullptr, nullptr);
  deliver("nativePlaybackChanged", {{"sessionId", "s1"},
                                    {"isLive", true},
                                    {"channelId", "c1"},
                                    {"sourceId", "src2"},
                                    {"liveGroupKey", "g"}});
  EXPECT_EQ(presentation.channelId(), "c1");
  EXPECT_EQ(presentation.sourceId(), "src2");
  EXPECT_EQ(presentation.liveGroupKey(), "g");
  // With the live flag off, "c9" is not taken over although the message carries it, and channel,
  // group and playing source are cleared. The source itself stays at "src2", the last one
  // reported.
  deliver("nativePlaybackChanged", {{"sessionId", "s1"}, {"isLive", false}, {"channelId", "c9"}});
  EXPECT_EQ(presentation.channelId(), std::nullopt);
  EXPECT_EQ(presentation.playingSourceId(), std::nullopt);
  EXPECT_EQ(presentation.liveGroupKey(), std::nullopt);
  EXPECT_EQ(presentation.sourceId(), "src2");

  // The playback messages above may have signalled changes too, so only the difference is checked.
  const int before = changes;
  deliver("nativePresentationChanged", {{"sessionId", "s1"}, {"presentation", "minimized"}});
  EXPECT_TRUE(presentation.minimized());
  EXPECT_EQ(changes, before + 1);
  // Another session's id: the player stays minimized.
  deliver("nativePresentationChanged", {{"sessionId", "other"}, {"presentation", "fullScreen"}});
  EXPECT_TRUE(presentation.minimized());
}

TEST_F(PresentationFixture, LiveAddonAnswerIsDroppedWhenTheSessionEnded) {
  auto gate = std::make_shared<AsyncGate>();
  presentation.beginSession(
      "s1", "src", std::nullopt,
      [gate](std::string, std::string) -> QCoro::Task<nlohmann::json> {
        // Captures live in the lambda object, not in the coroutine. Ending the session may destroy
        // that object while the coroutine is suspended, so the gate is copied into a local first
        // and no capture is touched after the wait.
        std::shared_ptr<AsyncGate> g = gate;
        auto waiting = waitFor(g);
        co_await waiting;
        co_return nlohmann::json{{"url", "x"}};
      },
      nullptr);
  // The request runs up to the closed gate and stays pending while the session ends.
  auto answer = channel->handler("resolveNativeLiveAddon",
                                 {{"sessionId", "s1"}, {"sourceId", "a"}, {"channelId", "b"}});
  presentation.finish("s1");
  gate->open();
  // The resolver does deliver its URL, but the session it was meant for is over, so the native
  // side gets null.
  EXPECT_TRUE(test::await(std::move(answer)).is_null());
}

TEST(NativePlayerLauncher, TellsLocalFilesFromNetworkAddresses) {
  // Absolute paths and the "file" and "content" schemes count as local, with "FILE" showing that
  // case does not matter. A relative path does not count.
  EXPECT_TRUE(NativePlayerLauncher::isLocalFile("/home/user/a.mkv"));
  EXPECT_TRUE(NativePlayerLauncher::isLocalFile("FILE:///x.mp4"));
  EXPECT_TRUE(NativePlayerLauncher::isLocalFile("content://media/1"));
  EXPECT_FALSE(NativePlayerLauncher::isLocalFile("https://example.com/a.m3u8"));
  EXPECT_FALSE(NativePlayerLauncher::isLocalFile("relative/path.mkv"));
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

TEST_F(PresentationFixture, RestoresAMinimisedSessionShowingTheChannelOrItsGroup) {
  // Opened at the start, so that the restore and stop calls below complete at once.
  channel->release->open();
  presentation.beginSession("s1", "src", "category:7", nullptr, nullptr);
  // A single message sets both the presentation and what is playing.
  deliver("nativePresentationChanged", {{"sessionId", "s1"},
                                        {"presentation", "minimized"},
                                        {"isLive", true},
                                        {"channelId", "c1"},
                                        {"sourceId", "src"},
                                        {"liveGroupKey", "news"}});
  std::vector<std::string> announced;
  // Allows every source used until the refusal at the end, so `announced` has to stay empty up to
  // there.
  auto canUse = [](const std::string& id) { return id != "gone"; };
  auto notify = [&](const std::string& id) { announced.push_back(id); };
  auto restore = [&](std::string channelId, std::optional<std::string> group,
                     std::optional<std::string> key, std::string sourceId) {
    return test::await(
        presentation.restoreLiveChannel(channelId, group, key, sourceId, canUse, notify));
  };
  // Channel, source and list key all match the minimized session, so it is brought back and no new
  // one is begun.
  EXPECT_TRUE(restore("c1", std::nullopt, "category:7", "src"));
  ASSERT_EQ(channel->sent.size(), 1u);
  EXPECT_EQ(channel->sent[0].first, "restore");
  EXPECT_EQ(channel->sent[0].second, (nlohmann::json{{"sessionId", "s1"}}));
  EXPECT_TRUE(restore("c2", "news", std::nullopt, "src"));  // another copy of the group
  // Not a candidate: another list, another source, another channel without its group.
  EXPECT_FALSE(restore("c1", std::nullopt, "category:8", "src"));
  // A key that is not given rules nothing out, so here it is the source alone that fails.
  EXPECT_FALSE(restore("c1", std::nullopt, std::nullopt, "other"));
  EXPECT_FALSE(restore("c2", std::nullopt, std::nullopt, "src"));
  // Still the two restore messages from above: a refused candidate sends nothing.
  EXPECT_EQ(channel->sent.size(), 2u);
  EXPECT_TRUE(announced.empty());

  // A source the share no longer grants: announced, the session stopped, handled.
  auto refuse = [](const std::string&) { return false; };
  // True although nothing was restored: the caller is told that the matter is dealt with.
  EXPECT_TRUE(test::await(
      presentation.restoreLiveChannel("c1", std::nullopt, std::nullopt, "src", refuse, notify)));
  EXPECT_EQ(announced, (std::vector<std::string>{"src"}));
  EXPECT_EQ(channel->sent.back().first, "stop");
  EXPECT_FALSE(presentation.sessionId());
}

}  // namespace
}  // namespace ombrix
