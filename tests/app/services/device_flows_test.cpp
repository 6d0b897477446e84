// The device-code flows of Trakt and of SIMKL and Seenr over the stand-in on
// a fake clock: what each poll answer leads to, the pace after a slow-down
// or a server error, the code's lifetime, the foreground, Retry, and the
// change of profile that closes a flow (also while its code is requested).
#include <gtest/gtest.h>

#include "app/services/tracker_device_flow.h"
#include "app/services/trakt_device_flow.h"
#include "services_fixture.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

class DeviceFlows : public ServicesViewTest {
 protected:
  // The same path serves to script an answer and to count the polls that arrived, and it is bound
  // to profile A, for which the flows are opened.
  std::string pollPath(const std::string& service) const {
    return "/profiles/" + profileA + "/" + service + "/device/poll";
  }
  // A template because each flow class has its own State enum. It has to come before a test reads
  // the user code or the interval, which arrive with the code's reply.
  template <typename Flow>
  void waitForCode(Flow& flow) {
    ASSERT_TRUE(processEventsUntil([&] { return flow.state() == Flow::State::waiting; }));
  }
};

// Trakt ends the flow on a server error such as 503, while a dropped connection leaves it waiting.
// The SIMKL flow below treats a 502 differently and keeps waiting.
TEST_F(DeviceFlows, TraktAnswersEndTheFlowOrKeepItWaiting) {
  struct Case {
    const char* name;
    standin::Fault fault;
    TraktDeviceFlow::State state;
    // Empty means that the flow goes on. The loop also derives from it whether Retry is shown.
    QString error;
  };
  const std::vector<Case> cases = {
      {"denied",
       {.status = 403, .body = {{"error", "denied"}}},
       TraktDeviceFlow::State::denied,
       QStringLiteral("Authorization denied")},
      {"expired",
       {.status = 410},
       TraktDeviceFlow::State::expired,
       QStringLiteral("The code expired")},
      {"refused",
       {.status = 418, .rawBody = "teapot"},
       TraktDeviceFlow::State::failed,
       QStringLiteral("Failed to connect")},
      {"server error",
       {.status = 503},
       TraktDeviceFlow::State::failed,
       QStringLiteral("Failed to connect")},
      {"no answer", {.drop = true}, TraktDeviceFlow::State::waiting, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend->clearScripts();
    // The backend serves all cases of the loop, so polls are counted from here and not from zero.
    const size_t before = answered("/trakt/device/poll");
    TraktDeviceFlow flow(services, profileA);
    waitForCode(flow);
    standin::Fault fault = c.fault;
    fault.times = 1;
    backend->script("POST", pollPath("trakt"), fault);
    // Time stands still on the fake clock, so the poll becomes due only by this advance of one
    // interval.
    clock.advance(std::chrono::seconds(flow.interval()));
    // The poll is awaited before the state. In the "no answer" case the flow is waiting before and
    // after, so the state alone would not prove that a poll took place.
    ASSERT_TRUE(processEventsUntil([&] { return answered("/trakt/device/poll") == before + 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return flow.state() == c.state; }));
    EXPECT_EQ(flow.dialog()->errorText(), c.error);
    EXPECT_EQ(flow.dialog()->showsRetry(), !c.error.isEmpty());
    if (c.state != TraktDeviceFlow::State::waiting) continue;
    // Still waiting: the next tick polls again.
    clock.advance(std::chrono::seconds(flow.interval()));
    ASSERT_TRUE(processEventsUntil([&] { return answered("/trakt/device/poll") == before + 2; }));
  }
}

TEST_F(DeviceFlows, TraktRetryAfterExpiryShowsANewCodeWithFreshButtons) {
  TraktDeviceFlow flow(services, profileA);
  waitForCode(flow);
  const QString first = flow.dialog()->userCode();
  // Leaves the copy button in its "copied" state, so that the end of the test can tell whether
  // Retry reset it.
  flow.dialog()->openBrowser();
  EXPECT_TRUE(flow.dialog()->copied());
  ASSERT_TRUE(standin::settleTrackingDevice(backend->db(), first.toStdString(),
                                            standin::TrackingDeviceOutcome::expired));
  clock.advance(std::chrono::seconds(flow.interval()));
  ASSERT_TRUE(processEventsUntil([&] { return flow.state() == TraktDeviceFlow::State::expired; }));
  EXPECT_EQ(flow.dialog()->body(), ServiceConnectionDialogModel::Body::error);
  flow.dialog()->retry();
  // Checked before any event is processed: retry() itself switches to the loading body, without
  // waiting for the new code.
  EXPECT_EQ(flow.dialog()->body(), ServiceConnectionDialogModel::Body::loading);
  waitForCode(flow);
  EXPECT_NE(flow.dialog()->userCode(), first);
  EXPECT_FALSE(flow.dialog()->copied());
  EXPECT_EQ(flow.dialog()->copyLabel(), QStringLiteral("Copy"));
}

// Runs four passes, two services times two moments. In each, the flow opened for profile A must
// finish as not connected once profile B is current.
TEST_F(DeviceFlows, AnotherProfileClosesEitherFlowAtOnce) {
  for (const bool duringRequest : {true, false}) {
    for (const std::string service : {"trakt", "simkl"}) {
      SCOPED_TRACE(service + (duringRequest ? " while requesting" : " while waiting"));
      backend->clearScripts();
      switchProfile(profileA);
      // The previous pass ended on profile B. The flow may start only when A has loaded, or the
      // late change to A could itself be taken for a switch.
      ASSERT_TRUE(processEventsUntil([&] {
        const auto p = container->read(currentProfileProvider);
        return !p.isLoading() && p.valueOrNull() && p.valueOrNull()->id == profileA;
      }));
      // The delay keeps the code request unanswered, so that the switch below falls in the middle
      // of it.
      if (duringRequest) {
        backend->script("POST", "/profiles/" + profileA + "/" + service + "/device-code",
                        {.delay = std::chrono::milliseconds(300), .times = 1});
      }
      // Held as a QObject because the two flow classes differ. The typed pointer in each branch is
      // needed for the class's own signal and State.
      std::unique_ptr<QObject> flow;
      bool finished = false;
      // Starts as true, so the check at the end passes only if the signal really carried false.
      bool connected = true;
      auto onFinished = [&](bool c) {
        finished = true;
        connected = c;
      };
      if (service == "trakt") {
        auto* f = new TraktDeviceFlow(services, profileA);
        QObject::connect(f, &TraktDeviceFlow::finished, onFinished);
        flow.reset(f);
        if (!duringRequest) waitForCode(*f);
      } else {
        auto* f = new TrackerDeviceFlow(services, DeviceSyncServiceKind::simkl, profileA);
        QObject::connect(f, &TrackerDeviceFlow::finished, onFinished);
        flow.reset(f);
        if (!duringRequest) waitForCode(*f);
      }
      switchProfile(profileB);
      ASSERT_TRUE(processEventsUntil([&] { return finished; }));
      EXPECT_FALSE(connected);
    }
  }
}

TEST_F(DeviceFlows, SimklAnswersAndPace) {
  struct Case {
    const char* name;
    standin::Fault fault;
    TrackerDeviceFlow::State state;
    int extraWait;  // seconds added to the interval before the next poll
    QString error;
  };
  // Denied, expired and refused end the flow with a message of their own. The last three keep it
  // waiting without a message, and 429 also adds 5 seconds to the pace.
  const std::vector<Case> cases = {
      {"denied",
       {.status = 403},
       TrackerDeviceFlow::State::denied,
       0,
       QStringLiteral("Connection declined. You can try again.")},
      {"expired",
       {.status = 410},
       TrackerDeviceFlow::State::expired,
       0,
       QStringLiteral("This code has expired. Request a new one.")},
      {"refused",
       {.status = 400},
       TrackerDeviceFlow::State::failed,
       0,
       QStringLiteral("Couldn\u2019t load or update this service. Try again.")},
      {"slow down", {.status = 429}, TrackerDeviceFlow::State::waiting, 5, QString()},
      {"server error", {.status = 502}, TrackerDeviceFlow::State::waiting, 0, QString()},
      {"no answer", {.drop = true}, TrackerDeviceFlow::State::waiting, 0, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend->clearScripts();
    const size_t before = answered("/simkl/device/poll");
    TrackerDeviceFlow flow(services, DeviceSyncServiceKind::simkl, profileA);
    waitForCode(flow);
    EXPECT_EQ(flow.dialog()->serviceName(), QStringLiteral("SIMKL"));
    EXPECT_EQ(flow.dialog()->title(), QStringLiteral("Connect SIMKL"));
    EXPECT_TRUE(flow.dialog()->verificationUrl().endsWith(flow.dialog()->userCode()));
    standin::Fault fault = c.fault;
    fault.times = 1;
    backend->script("POST", pollPath("simkl"), fault);
    // Read before the poll, because a slow-down changes what interval() returns.
    const int interval = flow.interval();
    clock.advance(std::chrono::seconds(interval));
    ASSERT_TRUE(processEventsUntil([&] { return answered("/simkl/device/poll") == before + 1; }));
    // A slowed-down flow is waiting both before and after the reply, so the longer interval is the
    // sign that the reply has been handled.
    ASSERT_TRUE(processEventsUntil([&] {
      return flow.state() == c.state && (c.extraWait == 0 || flow.interval() > interval);
    }));
    EXPECT_EQ(flow.dialog()->errorText(), c.error);
    if (c.state != TrackerDeviceFlow::State::waiting) continue;
    // Each wait starts after the reply: the next poll comes after the
    // (lengthened) interval, not before.
    const size_t fired = clock.firedTimers();
    // If the interval was n seconds, a 429 makes it n + 5: advancing n fires no timer, and 5 more
    // bring the second poll. After a 502 or a dropped reply, n alone is enough.
    clock.advance(std::chrono::seconds(interval));
    if (c.extraWait > 0) {
      EXPECT_EQ(clock.firedTimers(), fired) << "a slow-down lengthens the wait";
      clock.advance(std::chrono::seconds(c.extraWait));
    }
    ASSERT_TRUE(processEventsUntil([&] { return answered("/simkl/device/poll") == before + 2; }));
  }
}

TEST_F(DeviceFlows, SimklCodePastItsLifetimeExpiresWithoutARequest) {
  // The lifetime of 3 seconds is shorter than the interval of 5, so the code is already 2 seconds
  // too old when the first poll falls due.
  backend->script("POST", "/profiles/" + profileA + "/simkl/device-code",
                  {.status = 200,
                   .body = {{"auth_session_id", "s1"},
                            {"user_code", "SHORT1"},
                            {"verification_uri", webHost + "/activate"},
                            {"expires_in", 3},
                            {"interval", 5}},
                   .times = 1});
  TrackerDeviceFlow flow(services, DeviceSyncServiceKind::simkl, profileA);
  waitForCode(flow);
  // Here the scripted address carries no code, and it is shown just as the reply gave it.
  EXPECT_EQ(flow.dialog()->verificationUrl().toStdString(), webHost + "/activate");
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(
      processEventsUntil([&] { return flow.state() == TrackerDeviceFlow::State::expired; }));
  // The flow judges the expiry by its own clock and sends no poll for a dead code.
  EXPECT_EQ(backend->count("POST", pollPath("simkl")), 0u);
  EXPECT_EQ(flow.dialog()->errorText(),
            QStringLiteral("This code has expired. Request a new one."));
  flow.dialog()->retry();
  waitForCode(flow);
  EXPECT_NE(flow.dialog()->userCode(), QStringLiteral("SHORT1"));
}

TEST_F(DeviceFlows, SeenrPollsOnlyInTheForegroundAndConnectsOnApproval) {
  TrackerDeviceFlow flow(services, DeviceSyncServiceKind::seenr, profileA);
  bool connected = false;
  QObject::connect(&flow, &TrackerDeviceFlow::finished, [&](bool c) { connected = c; });
  waitForCode(flow);
  lifecycle.notifyLifecycle(AppLifecycleState::paused);
  const size_t fired = clock.firedTimers();
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(clock.firedTimers(), fired) << "nothing is polled in the background";
  // Approved while the app is paused, so the flow can find out only by polling after the return.
  ASSERT_TRUE(standin::settleTrackingDevice(backend->db(), flow.dialog()->userCode().toStdString(),
                                            standin::TrackingDeviceOutcome::approved, "bo"));
  // The return polls at once.
  lifecycle.notifyLifecycle(AppLifecycleState::resumed);
  // The clock is not advanced after the return, so the poll that brings the approval cannot come
  // from the interval timer.
  ASSERT_TRUE(processEventsUntil([&] { return connected; }));
  // One poll in all, covering both the silent minute in the background and the return.
  EXPECT_EQ(backend->count("POST", pollPath("seenr")), 1u);
  // The approval starts the foreground synchronisation.
  ASSERT_TRUE(processEventsUntil(
      [&] { return backend->count("POST", "/profiles/" + profileA + "/seenr/sync") == 1; }));
  // The comparison is with the whole list, so a second job or another trigger would fail it too.
  EXPECT_TRUE(processEventsUntil([&] {
    return standin::trackingJobTriggers(backend->db(), "seenr") ==
           std::vector<std::string>{"foreground"};
  }));
}

}  // namespace
}  // namespace ombrix::test
