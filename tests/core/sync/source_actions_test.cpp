/*
 * Follows a sync through SourceActions and checks what a view receives, from the first progress
 * value to the terminal value and the close of the stream. The fixture listens, records the values
 * and pumps the event loop until the stream closes, so most assertions read a finished record.
 * While backend.hold is set, a run stays at its credential request, which gives the tests a fixed
 * point at which to cancel, join or inject events. Further tests check which failures reach the
 * crash reporter, which count as expected connectivity trouble, and how engine phases become view
 * phases.
 */
#include "core/sync/source_actions.h"

#include "base/async/clock.h"
#include "core/sources/sync_failure.h"
#include "core/sync/sync_coordinator.h"
#include "runtime/http/http_exception.h"
#include "runtime/telemetry/crash_reporter.h"
#include "runtime/telemetry/telemetry.h"
#include "support/xtream_panels.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;
using tools::XtreamPanelOptions;

using test::tinyPanel;

// A sync followed through SourceActions: what the stream delivers.
class SourceSyncStream : public SyncFixture {
 protected:
  // The base set-up must run first, because the orchestrator and the backend client dereferenced
  // here come from it. The actions are built last, since they need the coordinator.
  void SetUp() override {
    SyncFixture::SetUp();
    coordinator = std::make_unique<SyncCoordinator>(*orchestrator, SyncCoordinatorOptions{});
    actions = std::make_unique<SourceActions>(*backend.client, "p1", *coordinator, *orchestrator);
  }
  // Takes things down in the reverse order of their use. The listeners capture this fixture, so
  // the subscription goes first and nothing is delivered while the objects behind it are being
  // destroyed.
  void TearDown() override {
    subscription.cancel();
    actions.reset();
    coordinator.reset();
    SyncFixture::TearDown();
  }

  // Starts a sync by listening to its stream. It does not reset values or closed, so a test that
  // follows twice has to clear both itself, or its wait for closed would succeed at once on the
  // old state.
  void follow(const std::string& sourceId, SyncWithProgressOptions options = {}) {
    Source source;
    source.id = sourceId;
    subscription = actions->syncWithProgress(sourceId, source, options)
                       .listen({[this](const SyncProgress& p) { values.push_back(p); },
                                {},
                                [this] { closed = true; }});
  }
  // Drops only equal neighbours: storing, storing, cleanup becomes storing, cleanup. A phase that
  // came back later would be listed again, so a comparison with the expected list also catches
  // steps that run backwards.
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& v : values)
      if (out.empty() || out.back() != v.phase) out.push_back(v.phase);
    return out;
  }

  // Another view on the same actions: its values and whether it closed.
  struct View {
    std::vector<SyncProgress> values;
    bool closed = false;
    state::StreamSubscription subscription;
    std::vector<std::string> phases() const {
      std::vector<std::string> out;
      for (const auto& v : values)
        if (out.empty() || out.back() != v.phase) out.push_back(v.phase);
      return out;
    }
  };
  // Unlike follow, this keeps all state in the given view, so several streams can run side by
  // side. The listeners hold the view by reference, so it must stay in place while its
  // subscription can deliver. The source kind is set because the crash-report test reads it back
  // as source_type.
  void followIn(View& view, const std::string& sourceId, SyncWithProgressOptions options = {}) {
    Source source;
    source.id = sourceId;
    source.sourceType = SourceKind::xtream;
    view.subscription = actions->syncWithProgress(sourceId, source, options)
                            .listen({[&view](const SyncProgress& p) { view.values.push_back(p); },
                                     {},
                                     [&view] { view.closed = true; }});
  }

  // Declared ahead of the actions, so members destroyed in reverse order also drop the actions
  // before the coordinator they were built from.
  std::unique_ptr<SyncCoordinator> coordinator;
  std::unique_ptr<SourceActions> actions;
  state::StreamSubscription subscription;
  std::vector<SyncProgress> values;
  bool closed = false;
};

TEST_F(SourceSyncStream, FullSyncEndsWithOneDoneValue) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  const std::vector<std::string> expected{
      "connecting", "downloading", "parsing", "storing", "pushing_user_catalog", "cleanup", "done"};
  EXPECT_EQ(phases(), expected);
  ASSERT_TRUE(values.back().result);
  EXPECT_EQ(values.back().result->sourceId, "src");
  // Counted on the raw values, because phases() would merge two neighbouring done values into one
  // and hide the second.
  EXPECT_EQ(std::count_if(values.begin(), values.end(), [](auto& v) { return v.isTerminal(); }), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 15);
}

TEST_F(SourceSyncStream, EventsOfOtherSourcesOrProfilesNeverArrive) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  // Keeps the real run from getting past its credential request. Otherwise it would reach storing
  // by itself, and the check for that phase below could not tell a leaked event from a genuine
  // one.
  backend.hold = true;
  follow("src");
  // Once the request is in, the run is under way and its stream is attached, so a foreign event
  // that fails to arrive was filtered and not merely too early.
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));
  SyncProgressEvent other;
  other.sourceId = "other";
  other.profileId = "p1";
  other.phase = SyncPhase::upsert;
  orchestrator->emitObservedProgress(other);
  // The second event has the right source but the wrong profile, the first had the right profile
  // but the wrong source. Each half of the filter is thus tested alone. Both carry the upsert
  // phase, which a view would see as "storing".
  other.sourceId = "src";
  other.profileId = "p2";
  orchestrator->emitObservedProgress(other);
  // An event of the followed source and profile, sent after them, arrives;
  // the two before it never do.
  SyncProgressEvent own;
  own.sourceId = "src";
  own.profileId = "p1";
  own.phase = SyncPhase::parse;
  orchestrator->emitObservedProgress(own);
  ASSERT_TRUE(
      processEventsUntil([&] { return !values.empty() && values.back().phase == "parsing"; }));
  for (const auto& v : values) EXPECT_NE(v.phase, "storing");
  // Lets the held run finish and the stream close before the fixture is taken down.
  backend.hold = false;
  EXPECT_TRUE(processEventsUntil([&] { return closed; }));
}

TEST_F(SourceSyncStream, CallerCancellationClosesTheStreamWithoutAValue) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  struct Case {
    const char* name;
    std::optional<CatalogueContentTypeSet> types;
    bool cancelFirst;
  };
  // Covers a token cancelled before the stream is listened to and one cancelled during a run, the
  // latter for full and partial syncs, because a partial sync does not go through the
  // synchronizer.
  const std::vector<Case> cases{{"full, cancelled before listening", std::nullopt, true},
                                {"full, cancelled while running", std::nullopt, false},
                                {"partial, cancelled while running",
                                 CatalogueContentTypeSet{CatalogueContentType::live}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    values.clear();
    closed = false;
    // Starts the request count at zero for each round, so that waiting for exactly one credential
    // request works in every case and not just in the first.
    backend.server.clearRequests();
    backend.hold = true;
    CancelToken caller;
    if (c.cancelFirst) caller.cancel("left");
    SyncWithProgressOptions options;
    // The options take a copy of the token, yet the later caller.cancel still reaches the run:
    // copies of a CancelToken share one state.
    options.cancelToken = caller;
    options.contentTypes = c.types;
    follow("src", options);
    if (c.cancelFirst) {
      // Checked without turning the event loop: with a token that is already cancelled, the stream
      // closes within the listen call and no credentials are asked for.
      EXPECT_TRUE(closed);
      EXPECT_EQ(backend.credentialRequests(), 0u);
    } else {
      ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));
      caller.cancel("left");
      EXPECT_TRUE(processEventsUntil([&] { return closed; }));
    }
    // Taken after the close but before the backend answers, so anything the released run still
    // tried to deliver would show up as a larger count.
    const size_t before = values.size();
    backend.hold = false;
    // Waits for the run itself to end, not just its stream. The next round then starts with an
    // idle coordinator and no leftover run for the same source.
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->permitsInUse() == 0; }));
    EXPECT_EQ(values.size(), before);
    // Progress values from before the cancellation are allowed. What must not appear is a done or
    // error value, since the caller left by its own choice.
    for (const auto& v : values) EXPECT_FALSE(v.isTerminal());
  }
}

TEST_F(SourceSyncStream, FailuresEndWithOneErrorValue) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  // The credentials are still served, so the run gets as far as the panel and fails there.
  panel.fail("get_live_categories", Reply::withStatus(401));
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back().phase, "error");
  ASSERT_TRUE(values.back().message);
  EXPECT_FALSE(values.back().message->empty());
  EXPECT_TRUE(values.back().error);

  // A run that stops with a cancellation of its own (here the share ended)
  // reads "Cancelled", without an error object.
  values.clear();
  closed = false;
  backend.hold = true;
  follow("src");
  // The request of the first run is still counted, because the log is not cleared here. The second
  // run therefore shows as a count of 2.
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 2; }));
  // The share ends while the run is held at its credential request. The caller's token plays no
  // part, so the view gets a terminal value here, unlike after a cancellation by the caller.
  SourceShareAccess::instance().end("src");
  backend.hold = false;
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back().phase, "error");
  EXPECT_EQ(values.back().message, "Cancelled");
  EXPECT_FALSE(values.back().error);
}

TEST_F(SourceSyncStream, TwoViewsOfOneFullSyncShareOneRun) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  backend.hold = true;
  View first, second;
  // The first view sets the leading option and the second keeps the defaults, and the two still
  // join one run.
  followIn(first, "src", {true, {}, {}, {}});
  followIn(second, "src");
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));
  backend.hold = false;
  ASSERT_TRUE(processEventsUntil([&] { return first.closed && second.closed; }));
  // Asked again after both streams have closed: the first check only shows that the second view
  // had sent no request while the run was held, this one that it never sent its own.
  EXPECT_EQ(backend.credentialRequests(), 1u);
  EXPECT_LE(backend.pushes().size(), 1u);
  const std::vector<std::string> expected{
      "connecting", "downloading", "parsing", "storing", "pushing_user_catalog", "cleanup", "done"};
  EXPECT_EQ(first.phases(), expected);
  EXPECT_EQ(second.phases(), expected);
  // The finished run is forgotten and its permit returned, so nothing stays behind that a later
  // sync of this source could join by mistake.
  EXPECT_FALSE(actions->synchronizer().hasRun("src"));
  EXPECT_EQ(actions->synchronizer().permitsInUse(), 0);

  // A partial sync does not join the synchronizer.
  View partial;
  SyncWithProgressOptions live;
  live.contentTypes = CatalogueContentTypeSet{CatalogueContentType::live};
  followIn(partial, "src", live);
  // Asked before the event loop turns again, so the answer cannot be false merely because the run
  // has already finished.
  EXPECT_FALSE(actions->synchronizer().hasRun("src"));
  ASSERT_TRUE(processEventsUntil([&] { return partial.closed; }));
  ASSERT_FALSE(partial.values.empty());
  EXPECT_EQ(partial.values.back().phase, "done");
}

TEST_F(SourceSyncStream, CancellingOneViewLeavesTheSharedRunToTheOther) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  backend.hold = true;
  View leaving, staying;
  followIn(leaving, "src");
  followIn(staying, "src");
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));
  // The view leaves by dropping its subscription, without any token. The shared run must not end
  // with it, as the other view is still listening.
  leaving.subscription.cancel();
  backend.hold = false;
  ASSERT_TRUE(processEventsUntil([&] { return staying.closed; }));
  ASSERT_FALSE(staying.values.empty());
  EXPECT_EQ(staying.values.back().phase, "done");
  // Whatever the leaving view received before it cancelled stays recorded, but the end of the run
  // must not be among it.
  for (const auto& v : leaving.values) EXPECT_FALSE(v.isTerminal());
}

TEST_F(SourceSyncStream, UnexpectedFailuresAreReportedWithoutCredentials) {
  // The crash-report receiver, installed as the process's reporter.
  TestHttpServer receiver;
  receiver.on("POST", "/api/7/envelope/", Reply::json({{"id", "x"}}));
  CrashReporterOptions reporterOptions;
  reporterOptions.dsn =
      "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(receiver.port()) + "/7";
  http::HttpClient reporterClient;
  FakeClock clock;
  CrashReporter reporter(reporterOptions, reporterClient, clock);
  Telemetry::install(&reporter);

  // The source check asks the panel with the account in the address and,
  // refused with a 400, fails with a text that holds that address.
  XtreamPanel panel(tinyPanel());
  panel.fail("", Reply::text("bad request", 400));
  const std::string panelUrl = panel.baseUrl() + "/player_api.php?username=demo&password=hunter2";
  SyncCoordinatorOptions options;
  // The check turns the HTTP error into a plain runtime_error, so no status or request is left for
  // the classifier, only text. "answered 400" is not a text it counts as a connectivity failure,
  // so this one is reported.
  options.accessCheck = [panelUrl](std::string) -> QCoro::Task<void> {
    http::HttpClient provider;
    try {
      auto asking = provider.get(panelUrl);
      co_await std::move(asking);
    } catch (const http::HttpException& e) {
      throw std::runtime_error("Provider check " + panelUrl + " answered " +
                               std::to_string(e.status()));
    }
  };
  // The access check is part of the coordinator's options, so the test needs a second coordinator
  // and actions built on it. The fixture's own coordinator stays alive but unused.
  auto checked = std::make_unique<SyncCoordinator>(*orchestrator, options);
  actions = std::make_unique<SourceActions>(*backend.client, "p1", *checked, *orchestrator);
  View view;
  SyncWithProgressOptions partial;
  // A single type, so that the report's content_scope has one definite value, "movie".
  partial.contentTypes = CatalogueContentTypeSet{CatalogueContentType::movie};
  followIn(view, "src", partial);
  ASSERT_TRUE(processEventsUntil([&] { return view.closed; }));
  ASSERT_FALSE(view.values.empty());
  EXPECT_EQ(view.values.back().phase, "error");
  EXPECT_TRUE(view.values.back().error);
  // Sending is asynchronous. Without this wait the receiver might not have the envelope yet when
  // its requests are read below.
  await(reporter.flush());
  // The reporter is a local object, so it has to be uninstalled before the test returns and
  // destroys it.
  Telemetry::install(nullptr);
  // The actions are a fixture member while their coordinator is a local. TearDown would drop them
  // only after that coordinator is gone, so they are released here first.
  actions.reset();
  checked.reset();

  const auto envelopes = receiver.requests("/api/7/envelope/");
  ASSERT_EQ(envelopes.size(), 1u);
  const std::string& body = envelopes[0].body;
  EXPECT_EQ(body.find("hunter2"), std::string::npos);
  EXPECT_EQ(body.find("username=demo"), std::string::npos);
  // Shows that the text was kept and only the account cut out of it. Without this line, a report
  // that had lost its whole message would pass the two checks above.
  EXPECT_NE(body.find("answered 400"), std::string::npos);
  // The event is the third line of the envelope. The inner find gives the first newline, the outer
  // one the second, and the text after that is parsed. For "a\nb\n{}" these are positions 1 and 3,
  // so parsing starts at 4.
  const auto event = nlohmann::json::parse(body.substr(body.find('\n', body.find('\n') + 1) + 1));
  EXPECT_EQ(event["tags"]["feature"], "catalogue_sync");
  EXPECT_EQ(event["tags"]["sync.expected_connectivity_failure"], "false");
  EXPECT_EQ(event["tags"]["database.engine"], "native");
  EXPECT_EQ(event["contexts"]["catalogue_sync"]["source_type"], "xtream");
  EXPECT_EQ(event["contexts"]["catalogue_sync"]["content_scope"], "movie");
  EXPECT_EQ(event["contexts"]["catalogue_sync"]["is_tvos"], "false");
  EXPECT_EQ(event["extra"]["note"], "syncWithProgress: V3 sync threw");
}

TEST_F(SourceSyncStream, ExpectedFailuresAreNotReported) {
  RecordingTelemetry recording;
  Telemetry::install(&recording);
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  panel.fail("get_live_categories", Reply::withStatus(401));
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  // Done before the assertions, because a failing ASSERT returns at once and would leave a pointer
  // to the destroyed recorder installed.
  Telemetry::install(nullptr);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back().phase, "error");
  EXPECT_TRUE(recording.exceptions().empty());
}

TEST_F(SourceSyncStream, XtreamCredentialsComeFromTheBackend) {
  backend.xtream("http://panel.example:8080", "ada", "s3cret");
  const XtreamCredentials credentials = await(actions->getXtreamCredentials("src"));
  EXPECT_EQ(credentials.host, "http://panel.example:8080");
  EXPECT_EQ(credentials.username, "ada");
  EXPECT_EQ(credentials.password, "s3cret");
  const auto asked = backend.server.requests();
  // Stops the test here if no request was recorded, since the next line reads the first element.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].path, "/api/profiles/p1/sources/src/credentials");

  // Request errors pass to the caller.
  SourceActions other(*backend.client, "p2", *coordinator, *orchestrator);
  EXPECT_THROW(await(other.getXtreamCredentials("src")), http::HttpException);
}

TEST(SourceSyncFailureClassification, ExpectedConnectivityFailures) {
  // Attaches the request to the exception, because the classifier judges the same status
  // differently depending on the address that was asked.
  auto httpError = [](int status, const std::string& url) {
    http::HttpResponse response;
    response.status = status;
    http::HttpException e(http::HttpErrorKind::badResponse, "bad response", response);
    auto request = std::make_shared<http::HttpRequest>(http::HttpRequest::get(url));
    e.setRequest(request);
    return std::make_exception_ptr(e);
  };
  const std::string panel = "http://panel.example/player_api.php";
  // A path without scheme and host marks a backend request, an absolute address a provider. With
  // status 503 the path gives false and the absolute address true.
  const std::string backendPath = "/profiles/p1/sources/s/credentials";
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool expected;
  };
  // From the backend, 401, 404 and 451 count as expected, but 400, 403 and 503 do not. From a
  // provider, 403, 404 and 503 do, while 400 does not. Where there is no status, the text decides,
  // whatever its letter case. The upper-case HTTPS address shows that the scheme is matched in any
  // case too.
  const std::vector<Case> cases{
      {"provider sync failure", std::make_exception_ptr(SyncFailure("provider", "refused", 400)),
       true},
      {"server sync failure", std::make_exception_ptr(SyncFailure("server", "boom", 500)), false},
      {"server failure naming a lost connection",
       std::make_exception_ptr(SyncFailure("server", "Connection reset by peer")), true},
      {"404 from a provider", httpError(404, panel), true},
      {"404 from the backend", httpError(404, backendPath), true},
      {"401 from the backend", httpError(401, backendPath), true},
      {"451 from the backend", httpError(451, backendPath), true},
      {"400 from the backend", httpError(400, backendPath), false},
      {"503 from the backend", httpError(503, backendPath), false},
      {"403 from the backend", httpError(403, backendPath), false},
      {"503 from a provider", httpError(503, panel), true},
      {"403 from a provider", httpError(403, "HTTPS://panel.example/x"), true},
      {"400 from a provider", httpError(400, panel), false},
      {"bad response without a status, text decides",
       std::make_exception_ptr(
           http::HttpException(http::HttpErrorKind::badResponse, "connection timeout")),
       true},
      {"host lookup in any case",
       std::make_exception_ptr(std::runtime_error("SocketException: FAILED HOST LOOKUP: 'x'")),
       true},
      {"status text", std::make_exception_ptr(std::runtime_error("status code of 524")), true},
      {"status text not listed", std::make_exception_ptr(std::runtime_error("status code of 500")),
       false},
      {"plain failure", std::make_exception_ptr(std::runtime_error("disk full")), false},
      {"not an exception", std::make_exception_ptr(42), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SourceActions::isExpectedSyncConnectivityFailure(c.error), c.expected) << c.name;
}

TEST(SourceSyncProgressMapping, EnginePhasesBecomeViewPhases) {
  struct Case {
    SyncPhase phase;
    std::optional<int64_t> processed, total;
    // Empty when the engine phase gives no view value at all, as with complete and error. The
    // mapping thus never yields a terminal value.
    std::optional<std::string> code;
    int64_t current, shownTotal;
  };
  // Counts pass through only for download, parse and upsert. Credentials with 3 of 4 is shown as 0
  // of 0, and a download without counts gives 0 of 0 as well.
  const std::vector<Case> cases{
      {SyncPhase::credentials, 3, 4, "connecting", 0, 0},
      {SyncPhase::download, std::nullopt, std::nullopt, "downloading", 0, 0},
      {SyncPhase::download, 2, 3, "downloading", 2, 3},
      {SyncPhase::parse, 5, 6, "parsing", 5, 6},
      {SyncPhase::upsert, 10, 20, "storing", 10, 20},
      {SyncPhase::push, 1, 1, "pushing_user_catalog", 0, 0},
      {SyncPhase::analyze, 1, 1, "cleanup", 0, 0},
      {SyncPhase::complete, 1, 1, std::nullopt, 0, 0},
      {SyncPhase::error, 1, 1, std::nullopt, 0, 0}};
  for (const Case& c : cases) {
    SyncProgressEvent e;
    e.phase = c.phase;
    e.processed = c.processed;
    e.total = c.total;
    e.subLabel = "films";
    e.message = "1.2 MB";
    auto mapped = SourceActions::mapOrchestratorEvent(e);
    // Compares presence first, so the dereferences below are reached only when both sides hold a
    // value.
    ASSERT_EQ(mapped.has_value(), c.code.has_value()) << toString(c.phase);
    if (!mapped) continue;
    EXPECT_EQ(mapped->phase, *c.code);
    EXPECT_EQ(mapped->current, c.current);
    EXPECT_EQ(mapped->total, c.shownTotal);
    EXPECT_FALSE(mapped->isTerminal());
    if (c.phase == SyncPhase::download) {
      EXPECT_EQ(mapped->subLabel, "films");
      EXPECT_EQ(mapped->byteMessage, "1.2 MB");
    }
    if (c.phase == SyncPhase::upsert) {
      // Compared with the optional total of the case, not with the plain shown number, so a known
      // total stays distinct from an absent one.
      EXPECT_EQ(mapped->knownTotal, c.total);
    }
  }
}

}  // namespace
}  // namespace ombrix::test
