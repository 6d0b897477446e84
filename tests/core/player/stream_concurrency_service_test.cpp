#include <gtest/gtest.h>

#include "backend/standin_backend.h"
#include "core/player/stream_concurrency_service.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using standin::Fault;
using test::await;

// The service against the stand-in backend (signed in as one account), a
// fake clock for the heartbeat and the probe cache, and an account probe that
// counts its requests.
struct SlotFixture {
  std::unique_ptr<standin::StandinBackend> backend =
      test::startStandinBackend(test::standinTestOptions("secret"));
  http::HttpClient client{http::HttpClientOptions{.baseUrl = backend->baseUrl()}};
  std::string bearer = signUp();
  FakeClock clock;
  int accountRequests = 0;
  // Both connections are taken by default, so a probe finds the account full unless a test changes
  // these numbers.
  XtreamAccountInfo account{.maxConnections = 2, .activeConnections = 2};
  bool detection = false;
  bool autoSwitch = true;
  std::vector<StreamRecordingJob> recordings;
  std::vector<std::pair<std::string, nlohmann::json>> leases;
  // Filled before a request leaves, so it also holds bodies whose request fails.
  std::vector<std::pair<std::string, nlohmann::json>> sent;
  std::shared_ptr<StreamConcurrencyService> service;

  std::string signUp() {
    return test::registerAccount(backend->baseUrl(), "ada@example.com", "long enough").accessToken;
  }
  // post() is used for building the JSON body and the method is replaced afterwards, which lets a
  // DELETE carry a body too.
  http::HttpRequest signed_(std::string method, std::string path, nlohmann::json body) {
    http::HttpRequest request = http::HttpRequest::post(std::move(path), std::move(body));
    request.method = std::move(method);
    request.header("Authorization", "Bearer " + bearer);
    return request;
  }

  SlotFixture() {
    StreamConcurrencyDependencies d;
    d.post = [this](std::string path, nlohmann::json body) {
      // Stores copies first, because the next statement moves path and body away.
      sent.emplace_back(path, body);
      return client.send(signed_("POST", std::move(path), std::move(body)));
    };
    d.del = [this](std::string path, nlohmann::json body) {
      sent.emplace_back(path, body);
      return client.send(signed_("DELETE", std::move(path), std::move(body)));
    };
    d.clock = &clock;
    d.fetchAccountInfo = [this](XtreamCredentials) -> QCoro::Task<XtreamAccountInfo> {
      ++accountRequests;
      // Reads the account when the probe runs, so a test can change the numbers between two
      // probes.
      XtreamAccountInfo info = account;
      co_return info;
    };
    d.localRecordings = [this]() -> QCoro::Task<std::vector<StreamRecordingJob>> {
      auto jobs = recordings;
      co_return jobs;
    };
    d.deviceId = []() -> QCoro::Task<std::string> { co_return std::string("dev-1"); };
    d.externalUseDetection = [this]() -> QCoro::Task<bool> { co_return detection; };
    d.autoSourceSwitch = [this]() -> QCoro::Task<bool> { co_return autoSwitch; };
    // One fixed id plays the source that may no longer be used; other ids are accepted.
    d.canUseSource = [](const std::string& id) { return id != "revoked"; };
    d.updateShareLease = [this](const std::string& id, const nlohmann::json& lease) {
      leases.emplace_back(id, lease);
    };
    service = StreamConcurrencyService::create(std::move(d));
  }
  // The slot is released while the backend and client still exist, and only then is the service
  // disposed.
  ~SlotFixture() {
    await(service->stopStream());
    service->dispose();
  }

  StreamStartResult start(std::optional<std::string> source = "s1",
                          StreamStartOptions options = {}) {
    return await(service->startStream("c1", "p1", std::move(source), std::move(options)));
  }
  size_t count(const std::string& method, const std::string& path) {
    return backend->count(method, path);
  }
  // The last body the service handed to the backend client for `path`.
  nlohmann::json lastBody(const std::string& path) {
    // Stays a null JSON value when nothing was sent to the path, so a comparison with an expected
    // object fails clearly.
    nlohmann::json body;
    for (const auto& [p, b] : sent) {
      if (p == path) body = b;
    }
    return body;
  }
  // Earlier scripts are dropped first, so this reply does not compete with one set before it.
  void answer(const std::string& method, const std::string& path, int status, nlohmann::json body) {
    backend->clearScripts();
    backend->script(method, path, Fault{.status = status, .body = std::move(body)});
  }
};

XtreamCredentials credentials() { return {"http://panel", "u", "p", ""}; }

TEST(StreamConcurrency, GrantedSlotSendsTheBodyBeatsEvery15sAndIsReleased) {
  SlotFixture f;
  StreamStartOptions options;
  options.alternatives = {{{"source_id", "s2"}, {"channel_id", "c2"}, {"stream_url", "http://x"}}};
  EXPECT_EQ(f.start("s1", options), StreamStartResult::granted());
  // The device name is sent as an empty string, not left out, and the alternatives are passed on
  // unchanged.
  EXPECT_EQ(f.lastBody("/streams/start"), (nlohmann::json{{"device_id", "dev-1"},
                                                          {"profile_id", "p1"},
                                                          {"device_name", ""},
                                                          {"channel_id", "c1"},
                                                          {"source_id", "s1"},
                                                          {"alternatives", options.alternatives}}));
  EXPECT_EQ(f.service->registeredSourceId(), "s1");

  // One second short of the interval nothing may have been sent; the next second brings the first
  // heartbeat.
  f.clock.advance(14s);
  EXPECT_EQ(f.count("POST", "/streams/heartbeat"), 0u);
  f.clock.advance(1s);
  ASSERT_TRUE(test::processEventsUntil([&] { return f.count("POST", "/streams/heartbeat") == 1; }));
  EXPECT_EQ(f.lastBody("/streams/heartbeat"),
            (nlohmann::json{{"device_id", "dev-1"}, {"source_id", "s1"}}));
  // The share object in a heartbeat reply is passed on as a lease for the source that is
  // registered at that time.
  f.answer("POST", "/streams/heartbeat", 200, {{"share", {{"expires_at", "later"}}}});
  f.clock.advance(15s);
  ASSERT_TRUE(test::processEventsUntil([&] { return f.leases.size() == 1; }));
  EXPECT_EQ(f.leases[0].first, "s1");

  await(f.service->stopStream());
  EXPECT_EQ(f.count("DELETE", "/streams/stop"), 1u);
  // The release names only the device; the source is not repeated.
  EXPECT_EQ(f.lastBody("/streams/stop"), (nlohmann::json{{"device_id", "dev-1"}}));
  EXPECT_FALSE(f.service->heartbeatRunning());
  EXPECT_EQ(f.service->registeredSourceId(), std::nullopt);

  // Nothing held: nothing is sent.
  await(f.service->stopStream());
  EXPECT_EQ(f.count("DELETE", "/streams/stop"), 1u);
}

// After a switch the service has to register the source it was given, s9, and not the requested
// s1, because later heartbeats and share events are tied to the registered one.
TEST(StreamConcurrency, SwitchedSlotRegistersTheAlternative) {
  SlotFixture f;
  f.answer(
      "POST", "/streams/start", 200,
      {{"switched", true},
       {"alternative", {{"stream_url", "http://alt"}, {"channel_id", "c9"}, {"source_id", "s9"}}}});
  StreamStartResult expected{.allowed = true, .switched = true};
  expected.streamUrl = "http://alt";
  expected.channelId = "c9";
  expected.sourceId = "s9";
  EXPECT_EQ(f.start(), expected);
  EXPECT_EQ(f.service->registeredSourceId(), "s9");
}

// Only a 409, or a 403 saying that the share ended, stops playback. Other errors let it go on
// without a slot, so a backend problem does not block the viewer.
TEST(StreamConcurrency, RefusalsAndFailOpenAnswers) {
  struct Case {
    const char* name;
    int status;
    nlohmann::json body;
    StreamStartResult expected;
    // Registration and slot are separate: after a 500 the source s1 is registered, yet no
    // heartbeat runs because no slot was granted. A 200 gives both, even with no body.
    std::optional<std::string> registered;
    bool slotHeld;
  };
  StreamStartResult busy;
  busy.noSourceFree = true;
  busy.activeProfileName = "Kids";
  busy.activeDeviceName = "Living room";
  const std::vector<Case> cases = {
      {"409 with names",
       409,
       {{"no_source_free", true},
        {"active_profile_name", "Kids"},
        {"active_device_name", "Living room"}},
       busy,
       std::nullopt,
       false},
      {"409 without a body", 409, nullptr, StreamStartResult::refused(), std::nullopt, false},
      {"403 share ended",
       403,
       {{"code", "source_share_ended"}},
       StreamStartResult::refused(),
       std::nullopt,
       false},
      {"403 other code", 403, {{"code", "forbidden"}}, StreamStartResult::granted(), "s1", false},
      {"500", 500, nullptr, StreamStartResult::granted(), "s1", false},
      {"200 without a body", 200, nullptr, StreamStartResult::granted(), "s1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so neither a held slot nor a scripted reply carries over into
    // the next one.
    SlotFixture f;
    f.answer("POST", "/streams/start", c.status, c.body);
    EXPECT_EQ(f.start(), c.expected);
    EXPECT_EQ(f.service->registeredSourceId(), c.registered);
    EXPECT_EQ(f.service->heartbeatRunning(), c.slotHeld);
  }

  // An unreachable backend allows playback without a slot: nothing to release.
  SlotFixture f;
  f.backend->stop();
  EXPECT_EQ(f.start(), StreamStartResult::granted());
  EXPECT_FALSE(f.service->heartbeatRunning());
  await(f.service->stopStream());

  // A source whose share is gone is refused before any request.
  SlotFixture g;
  EXPECT_EQ(g.start("revoked"), StreamStartResult::refused());
  EXPECT_EQ(g.count("POST", "/streams/start"), 0u);
}

TEST(StreamConcurrency, TheStandInRefusesAThirdDeviceWith409) {
  SlotFixture f;
  // These two devices register directly through the client, past the service, so the service's own
  // start is the third on the account.
  for (const char* device : {"tv", "phone"}) {
    await(f.client.send(
        f.signed_("POST", "/streams/start",
                  {{"device_id", device}, {"device_name", device}, {"profile_id", "Kids"}})));
  }
  StreamStartResult expected;
  expected.noSourceFree = true;
  expected.activeProfileName = "Kids";
  expected.activeDeviceName = "phone";
  EXPECT_EQ(f.start(), expected);
}

// A stop issued while a start is still waiting wins: the start reports a refusal although the
// backend grants it, and the device is released so that the slot does not stay occupied.
TEST(StreamConcurrency, StopOvertakingAStartDropsItsLateAnswerAndReleasesItsDevice) {
  SlotFixture f;
  // The delay applies to one request only, so the second start at the end of the test is answered
  // at once.
  f.backend->script("POST", "/streams/start", Fault{.delay = 300ms, .times = 1});
  auto start = f.service->startStream("c1", "p1", "s1");
  // The stop must come after the request has reached the backend; issued earlier, it would not
  // test a late answer.
  ASSERT_TRUE(test::processEventsUntil([&] { return f.count("POST", "/streams/start") == 1; }));
  auto stop = f.service->stopStream();
  EXPECT_EQ(await(std::move(start)), StreamStartResult::refused());
  await(std::move(stop));
  EXPECT_FALSE(f.service->heartbeatRunning());
  EXPECT_EQ(f.service->registeredSourceId(), std::nullopt);
  std::vector<std::string> order;
  for (const auto& call : f.backend->calls()) {
    if (call.path.starts_with("/streams/")) order.push_back(call.method + " " + call.path);
  }
  // The release may go out only after the start. In the opposite order the backend would grant the
  // slot last and keep it.
  EXPECT_EQ(order, (std::vector<std::string>{"POST /streams/start", "DELETE /streams/stop"}));
  EXPECT_EQ(f.lastBody("/streams/stop"), (nlohmann::json{{"device_id", "dev-1"}}));

  // A start called after the stop runs after the release and is granted.
  auto again = f.service->startStream("c1", "p1", "s1");
  EXPECT_EQ(await(std::move(again)), StreamStartResult::granted());
}

TEST(StreamConcurrency, ShareEndsFromHeartbeatOrEventForTheRegisteredSourceOnly) {
  SlotFixture f;
  std::vector<std::string> ended;
  auto stream = f.service->shareEnded();
  auto sub = stream.listen({[&](const std::string& id) { ended.push_back(id); }, {}, {}});
  f.start();
  // This source is not the registered one, so the event is ignored and "other" is missing from the
  // list checked below.
  f.service->onShareEnded("other");
  // A heartbeat refused with this code ends the share just like an outside event: the slot is
  // released, listeners are told, and the registration is cleared.
  f.answer("POST", "/streams/heartbeat", 403, {{"code", "source_share_unavailable"}});
  f.clock.advance(15s);
  ASSERT_TRUE(test::processEventsUntil([&] { return f.count("DELETE", "/streams/stop") == 1; }));
  ASSERT_TRUE(test::processEventsUntil([&] { return !ended.empty(); }));
  EXPECT_EQ(ended, std::vector<std::string>{"s1"});
  EXPECT_EQ(f.service->registeredSourceId(), std::nullopt);

  // The clock is not advanced again, so no further heartbeat is sent and the second release can
  // come only from the event.
  f.start();
  f.service->onShareEnded("s1");
  ASSERT_TRUE(test::processEventsUntil([&] { return f.count("DELETE", "/streams/stop") == 2; }));
}

// The steps build on each other: the clock, the cache, the held slot and the time of the last
// release carry over from one block to the next, so moving a step changes what later ones expect.
TEST(StreamConcurrency, ExternalUseProbeRulesAndCache) {
  SlotFixture f;
  StreamStartOptions withCreds;
  withCreds.xtreamCredentials = credentials();

  // Detection off, no recording: no probe at all.
  EXPECT_FALSE(await(f.service->checkExternalUse("s1", credentials())));
  EXPECT_EQ(f.start("s1", withCreds), StreamStartResult::granted());
  EXPECT_EQ(f.accountRequests, 0);
  await(f.service->stopStream());

  // Detection on: 2 of 2 connections is in use; probes within 60 s share one request.
  f.detection = true;
  f.clock.advance(20s);  // past the grace of our own release
  // The start and the check after it share one request. 61 s later that answer is too old and a
  // second request is made.
  EXPECT_EQ(f.start("s1", withCreds), StreamStartResult::inUseElsewhere());
  EXPECT_TRUE(await(f.service->checkExternalUse("s1", credentials())));
  EXPECT_EQ(f.accountRequests, 1);
  f.clock.advance(61s);
  EXPECT_TRUE(await(f.service->checkExternalUse("s1", credentials())));
  EXPECT_EQ(f.accountRequests, 2);

  // Our own stream released 10 s ago still counts in the panel's answer: not in use.
  f.detection = false;
  EXPECT_EQ(f.start("s1", withCreds), StreamStartResult::granted());
  await(f.service->stopStream());  // also clears the cache
  f.detection = true;
  f.clock.advance(10s);
  // The panel reports 2 of 2, but one of those is our own recent stream, which leaves 1 of 2. The
  // release cleared the cache, so this costs a third request.
  EXPECT_FALSE(await(f.service->checkExternalUse("s1", credentials())));
  EXPECT_EQ(f.accountRequests, 3);

  // A switch (slot held) skips the preference probe; a recording still probes.
  f.clock.advance(20s);
  f.detection = false;
  EXPECT_EQ(f.start("s1", withCreds), StreamStartResult::granted());
  f.detection = true;
  EXPECT_EQ(f.start("s1", withCreds), StreamStartResult::granted());
  EXPECT_EQ(f.accountRequests, 3);
  // A running recording on the same source forces a probe even though a slot is held, and the full
  // account then refuses the start.
  f.recordings = {{"s1", "recording"}};
  EXPECT_EQ(f.start("s1", withCreds), StreamStartResult::inUseElsewhere());
  EXPECT_EQ(f.accountRequests, 4);
  EXPECT_EQ(f.start("s1"), StreamStartResult::inUseElsewhere());  // recording, no credentials
  StreamStartOptions forced = withCreds;
  // The explicit override passes both the full account and the running recording.
  forced.forceExternal = true;
  EXPECT_EQ(f.start("s1", forced), StreamStartResult::granted());
}

// Candidates are tried in list order, and the first one whose account has room is returned.
// External use detection stays off throughout, so this search depends on the automatic switch
// preference alone.
TEST(StreamConcurrency, FreeExternalAlternativeFollowsThePreference) {
  SlotFixture f;
  std::vector<nlohmann::json> alternatives = {{{"source_id", ""}},
                                              {{"source_id", "nocreds"}},
                                              {{"source_id", "busy"}},
                                              {{"source_id", "free"}}};
  auto credentialsFor = [](std::string id) -> QCoro::Task<std::optional<XtreamCredentials>> {
    std::optional<XtreamCredentials> out;
    if (id != "nocreds") out = XtreamCredentials{"http://" + id, "u", "p", ""};
    co_return out;
  };
  f.autoSwitch = false;
  // With the preference off the search ends before any account is asked.
  EXPECT_EQ(await(f.service->findFreeExternalAlternative(alternatives, credentialsFor)),
            std::nullopt);
  EXPECT_EQ(f.accountRequests, 0);

  f.autoSwitch = true;
  f.account = {.maxConnections = 1, .activeConnections = 1};
  auto found = await(f.service->findFreeExternalAlternative(alternatives, credentialsFor));
  EXPECT_EQ(found, std::nullopt);  // both accounts are full
  // Only "busy" and "free" were probed; the entry with an empty id and the one without credentials
  // are skipped without a request.
  EXPECT_EQ(f.accountRequests, 2);
  f.account = {.maxConnections = 0, .activeConnections = 5};  // no limit never blocks
  // Without this the two full answers from the previous search could be reused, as the clock has
  // not moved.
  f.service->clearExternalUseCache();
  found = await(f.service->findFreeExternalAlternative(alternatives, credentialsFor));
  // Both accounts now report no limit, so the earlier entry is chosen; the ids have no influence
  // on the result.
  EXPECT_EQ(found, (nlohmann::json{{"source_id", "busy"}}));
}

}  // namespace
}  // namespace ombrix
