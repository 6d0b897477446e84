// The Trakt, SIMKL and Seenr services over the stand-in backend: device
// codes and polls, the full Trakt sync, the status cells and the foreground
// job sync of SIMKL and Seenr on a fake clock.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/tracking_services/tracking_status_text.h"
#include "providers/profile_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;
using test::processEventsUntil;

// The fake-clock moment of every request whose path holds `part`.
class RequestMoments final : public http::HttpInterceptor {
 public:
  // Keeps a reference to the clock, which must outlive the interceptor.
  RequestMoments(Clock& clock, std::string part) : clock_(clock), part_(std::move(part)) {}
  // Returning nullopt supplies no response, so the request goes on to the backend and is merely
  // recorded.
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    if (request.url.find(part_) != std::string::npos) moments.push_back(clock_.monotonic());
    co_return std::nullopt;
  }
  std::vector<std::chrono::steady_clock::time_point> moments;

 private:
  Clock& clock_;
  std::string part_;
};

// Every test gets a fresh backend, two profiles of one user and a provider container on the fake
// clock. The profile named by currentId is the current one, and profileA starts in that place.
class TrackingServices : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    userId = signUp("tracking@example.com");
    profileA = standin::insertProfile(backend->db(), userId, {{"name", "Ada"}}, 1000);
    profileB = standin::insertProfile(backend->db(), userId, {{"name", "Bo"}}, 1000);
    currentId = profileA;
    // Cuts the last four characters off the base URL to get the web root. A base path of another
    // length would make the activation address wrong.
    const std::string root = backend->baseUrl().substr(0, backend->baseUrl().size() - 4);
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{
            standinClientOverride(&clock, moments), traktWebHostProvider.overrideWithValue(root),
            currentProfileProvider.overrideWith([this](state::Ref&) -> QCoro::Task<Profile> {
              // Reads currentId each time the provider runs, so a later change takes effect once
              // the provider is invalidated.
              Profile profile;
              profile.id = currentId;
              profile.name = "Viewer";
              co_return profile;
            })},
        clock);
  }
  void TearDown() override {
    // Subscriptions go before the container they listen to, and the container goes before the
    // backend that its requests use.
    subscriptions.clear();
    container.reset();
    test::BackendTest::TearDown();
  }

  void switchProfile(const std::string& id) {
    // The id has to change before the invalidation, or a rebuild could still pick up the old
    // profile.
    currentId = id;
    container->invalidate(currentProfileProvider);
  }
  // Holds a subscription with an empty callback until the teardown, so the cell stays listened to
  // and reloads when a service invalidates it.
  template <typename Cell>
  void keep(const Cell& cell) {
    subscriptions.push_back(container->listen(cell, [](const auto&) {}));
  }
  // Waits for the cell's current load and returns its value. A failed load is rethrown here, which
  // the tests of error states rely on.
  template <typename Value>
  Value settled(const state::FutureProvider<Value>& cell) {
    auto reading = container->read(cell.future());
    return await(std::move(reading));
  }
  size_t calls(const std::string& method, const std::string& prefix) const {
    size_t n = 0;
    for (const auto& call : backend->calls()) {
      // Adds 1 per match. The path is compared by prefix, so "/trakt/sync" would also count calls
      // to "/trakt/sync-lists".
      n += call.method == method && call.path.starts_with(prefix);
    }
    return n;
  }
  std::string path(const std::string& profileId, const std::string& rest) const {
    return "/profiles/" + profileId + rest;
  }
  void link(const std::string& service, const json& state) {
    // Writes the link straight into the database, for profileA in every case. No request is made,
    // so a cell that has already loaded does not learn of it.
    standin::setTrackingLink(backend->db(), service, userId, profileA, state);
  }
  DeviceSyncService& simkl() { return *container->read(simklServiceProvider); }
  // Moves the fake clock by each pause the service waits for, until `done`.
  void runPauses(const std::function<bool()>& done, size_t baseline) {
    // Timers above the baseline mean that the service has reached its pause. Advancing the clock
    // earlier would move time before the timer exists, and that pause would then not end. A failed
    // assertion leaves only this helper, not the calling test.
    while (!done()) {
      ASSERT_TRUE(processEventsUntil([&] { return done() || clock.pendingTimers() > baseline; }));
      if (done()) break;
      clock.advance(DeviceSyncService::kResultPause);
    }
  }

  // Declared before the interceptor and the container, so it is destroyed after both of them.
  FakeClock clock;
  // The closing slash matters: reads of a job's result lie below "/sync/", while the request that
  // starts a job ends in "/sync" and is not recorded.
  std::shared_ptr<RequestMoments> moments = std::make_shared<RequestMoments>(clock, "/sync/");
  std::string userId, profileA, profileB, currentId;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
  const AppLocalizations& l10n = AppLocalizations::instance();
};

TEST_F(TrackingServices, TraktConnectsThroughTheActivationPage) {
  // The subscription lets the successful poll further down trigger a reload without a new read by
  // the test.
  keep(traktStatusProvider);
  EXPECT_EQ(serviceStatusLine(l10n, settled(traktStatusProvider)).text, "Not connected");
  auto trakt = container->read(traktServiceProvider);
  const TraktDeviceCode code = await(trakt->requestDeviceCode(profileA));
  EXPECT_EQ(code.interval, 5);
  EXPECT_EQ(await(trakt->pollDevice(code.deviceCode, profileA)).kind, TraktPollKind::pending);

  // The stand-in's page at the activation address approves the code.
  const std::string page = trakt->activationUrl(code.userCode);
  http::HttpClient browser(http::HttpClientOptions{});
  EXPECT_NE(await(browser.get(page)).body.find(code.userCode), std::string::npos);
  await(browser.post(page + "/approve", http::HttpBody{}));

  const TraktPollResult approved = await(trakt->pollDevice(code.deviceCode, profileA));
  EXPECT_EQ(approved, (TraktPollResult{TraktPollKind::success, "ombrix-viewer", std::nullopt}));
  // The reload runs after the poll has returned. While it runs the cell may still show the old
  // value, hence the check of isLoading().
  ASSERT_TRUE(processEventsUntil([&] {
    const auto status = container->read(traktStatusProvider);
    return !status.isLoading() && status.hasValue() && status.valueOrNull()->connected;
  }));
  EXPECT_EQ(serviceStatusLine(l10n, container->read(traktStatusProvider)).text,
            "Connected · ombrix-viewer");

  // Automatic sync and disconnection reach the backend and reload the status.
  await(trakt->toggleAutoSync(false, profileA));
  // The test invalidates nothing itself, so a fresh value here proves that the service did.
  EXPECT_FALSE(settled(traktStatusProvider).autoSync);
  await(trakt->disconnect(profileA));
  EXPECT_FALSE(settled(traktStatusProvider).connected);
}

TEST_F(TrackingServices, TraktPollAnswersBelowFiveHundredAreResults) {
  auto trakt = container->read(traktServiceProvider);
  const std::string poll = path(profileA, "/trakt/device/poll");
  struct Case {
    standin::Fault fault;
    TraktPollResult result;
  };
  // The record tests cover the mapping; these cases show that the HTTP layer hands 4xx replies
  // over instead of throwing.
  const std::vector<Case> cases = {
      {{.status = 418, .rawBody = "I'm a teapot"},
       {TraktPollKind::error, std::nullopt, "poll failed"}},
      {{.status = 429, .body = {{"error", "slow down"}}},
       {TraktPollKind::slowDown, std::nullopt, "slow down"}},
      {{.status = 410, .body = {{"error", "expired"}}},
       {TraktPollKind::expired, std::nullopt, "expired"}},
  };
  for (const Case& c : cases) {
    backend->clearScripts();
    backend->script("POST", poll, c.fault);
    EXPECT_EQ(await(trakt->pollDevice("dev", profileA)), c.result) << c.fault.status;
  }
  // Removes the scripts of the loop, so that the 503 is the answer the next poll gets.
  backend->clearScripts();
  backend->script("POST", poll, {.status = 503, .body = {{"error", "down"}}});
  // From 500 on the reply is a failure of the server and not an outcome of the poll, so it stays
  // an exception.
  EXPECT_THROW(await(trakt->pollDevice("dev", profileA)), http::HttpException);
}

TEST_F(TrackingServices, TraktFullSyncCountsEveryPartAndDropsAStaleProfile) {
  link("trakt", {{"username", "ada"}});
  auto trakt = container->read(traktServiceProvider);
  backend->script("POST", path(profileA, "/trakt/sync"),
                  {.status = 200, .body = {{"synced", 3}, {"pulled", 5}}});
  backend->script("POST", path(profileA, "/trakt/sync-watchlist"),
                  {.status = 200, .body = {{"pushed", 1}, {"pulled", 2}}});
  backend->script("POST", path(profileA, "/trakt/sync-lists"),
                  {.status = 200, .body = {{"owned", {{"lists_pushed", 1}, {"items_pushed", 4}}}}});
  // The sync compares its profile with the current one, so that provider has to hold a value
  // first.
  settled(currentProfileProvider);
  auto outcome = await(traktFullSync(*container, profileA));
  ASSERT_TRUE(outcome);
  // Sent is 3 from the history plus 1 from the watchlist, imported is 5 plus 2. The lists line
  // shows one list and four items.
  EXPECT_EQ(traktFullSyncSummary(l10n, *outcome), "Sent: 4. Imported: 7.\nMy Lists: 1/4");

  // A failed part counts 0 and the others still finish.
  backend->clearScripts();
  backend->script("POST", path(profileA, "/trakt/sync"), {.status = 500});
  outcome = await(traktFullSync(*container, profileA));
  ASSERT_TRUE(outcome);
  // The failed part is nullopt rather than a zero count, which is how the summary knows to add its
  // notice.
  EXPECT_FALSE(outcome->history);
  EXPECT_EQ(traktFullSyncSummary(l10n, *outcome),
            "Sent: 0. Imported: 0.\nMy Lists: 0/0\nSome items couldn’t be synced. Try again.");

  // A profile switch while the parts run shows nothing.
  backend->clearScripts();
  // The delay keeps the lists part open long enough for the switch below to land while the sync
  // still runs.
  backend->script("POST", path(profileA, "/trakt/sync-lists"),
                  {.delay = std::chrono::milliseconds(300)});
  auto syncing = traktFullSync(*container, profileA);
  // The two earlier syncs made one such call each, so the third call means that this sync has
  // reached the lists. It also shows that the failed history did not stop the second sync before
  // its lists.
  ASSERT_TRUE(
      processEventsUntil([&] { return calls("POST", path(profileA, "/trakt/sync-lists")) == 3; }));
  switchProfile(profileB);
  settled(currentProfileProvider);
  // An empty outcome tells the caller to show no summary for a profile the viewer has left.
  EXPECT_FALSE(await(std::move(syncing)));
}

TEST_F(TrackingServices, StatusLinesOfTheThreeServices) {
  // Makes the Seenr routes answer as missing, which the cell turns into a default, unconfigured
  // status. The same 404 from SIMKL stays an error, as the two expectations below show.
  standin::setSeenrMissing(backend->db(), true);
  backend->script("GET", path(profileA, "/simkl/status"),
                  {.status = 404, .body = {{"error", "no"}}});
  link("trakt", {{"username", "ada"}, {"auth_invalid", true}});
  keep(traktStatusProvider);
  keep(simklStatusProvider);
  keep(seenrStatusProvider);
  // All three cells must have finished loading before the table reads them, or their lines would
  // show the loading text.
  settled(traktStatusProvider);
  EXPECT_EQ(settled(seenrStatusProvider), DeviceSyncStatus{});
  EXPECT_THROW(settled(simklStatusProvider), http::HttpException);

  struct Case {
    ServiceStatusLine line;
    ServiceStatusLine expected;
  };
  const std::vector<Case> cases = {
      {serviceStatusLine(l10n, container->read(seenrStatusProvider)),
       {"This service is not available right now.", false}},
      {serviceStatusLine(l10n, container->read(simklStatusProvider)),
       {"Couldn’t load or update this service. Try again.", true}},
      {serviceStatusLine(l10n, container->read(traktStatusProvider)),
       {"Reconnect your account to resume syncing.", true}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected) << c.expected.text.toStdString();
}

TEST_F(TrackingServices, SimklDeviceCodeLinksTheProfile) {
  keep(simklStatusProvider);
  EXPECT_FALSE(settled(simklStatusProvider).connected);
  const DeviceSyncDeviceCode code = await(simkl().requestDeviceCode(profileA));
  // The backend sends a complete address with the code already in it, and that one is preferred to
  // the plain address.
  EXPECT_EQ(code.verificationUrl(), code.verificationUri + "/" + code.userCode);
  EXPECT_EQ(await(simkl().pollDevice(profileA, code.authSessionId)), DeviceSyncPollKind::pending);
  // Approves the code directly in the database, in place of the viewer on the service's own page.
  ASSERT_TRUE(standin::settleTrackingDevice(backend->db(), code.userCode,
                                            standin::TrackingDeviceOutcome::approved, "ada"));
  EXPECT_EQ(await(simkl().pollDevice(profileA, code.authSessionId)), DeviceSyncPollKind::success);
  ASSERT_TRUE(processEventsUntil([&] {
    const auto status = container->read(simklStatusProvider);
    return !status.isLoading() && status.valueOrNull() && status.valueOrNull()->connected;
  }));
  EXPECT_EQ(container->read(simklStatusProvider).valueOrNull()->username, "ada");

  // Denied and expired codes answer 403 and 410.
  for (const auto outcome :
       {standin::TrackingDeviceOutcome::denied, standin::TrackingDeviceOutcome::expired}) {
    // Each outcome needs a code of its own, because settling one decides it.
    const DeviceSyncDeviceCode next = await(simkl().requestDeviceCode(profileA));
    standin::settleTrackingDevice(backend->db(), next.userCode, outcome);
    EXPECT_EQ(await(simkl().pollDevice(profileA, next.authSessionId)),
              outcome == standin::TrackingDeviceOutcome::denied ? DeviceSyncPollKind::denied
                                                                : DeviceSyncPollKind::expired);
  }
}

TEST_F(TrackingServices, ForegroundSyncFollowsAJobThatNeverEndsFor150Results) {
  link("simkl", {{"auto_sync", true}});
  // With -1 the job never reports an end, so only the service's own limit can stop the run.
  standin::setTrackingJobReads(backend->db(), -1);
  keep(simklStatusProvider);
  settled(simklStatusProvider);
  const size_t statusReads = calls("GET", path(profileA, "/simkl/status"));
  // Taken after the cell has settled, so timers that were already pending are not mistaken for a
  // pause of the run.
  const size_t baseline = clock.pendingTimers();

  // The task runs at once up to its first suspension and has entered its profile by then. That is
  // why the second call can return immediately.
  auto running = simkl().syncForeground(profileA);
  // A second call for the same profile returns at once, without a request.
  auto second = simkl().syncForeground(profileA);
  EXPECT_TRUE(second.isReady());
  runPauses([&] { return running.isReady(); }, baseline);
  await(std::move(running));

  // 150 reads, one after each two-second pause, make 300 seconds of fake time before the run gives
  // up.
  ASSERT_EQ(moments->moments.size(), 150U);
  for (size_t i = 1; i < moments->moments.size(); ++i) {
    EXPECT_EQ(moments->moments[i] - moments->moments[i - 1], std::chrono::seconds(2)) << i;
  }
  // One trigger although syncForeground was called twice.
  EXPECT_EQ(standin::trackingJobTriggers(backend->db(), "simkl"),
            std::vector<std::string>{"foreground"});
  // Nothing was refreshed: the status was read twice (cell, run) and no more.
  EXPECT_EQ(calls("GET", path(profileA, "/simkl/status")), statusReads + 1);
  // The profile must leave the set when the run ends, or later calls for it would return without
  // doing anything.
  EXPECT_TRUE(simkl().foregroundProfiles().empty());
}

TEST_F(TrackingServices, ForegroundSyncStopsInTheBackgroundAndRefreshesOnCompletion) {
  link("simkl", {{"auto_sync", true}});
  standin::setTrackingJobReads(backend->db(), -1);
  keep(simklStatusProvider);
  settled(simklStatusProvider);
  const size_t baseline = clock.pendingTimers();

  // Leaving the foreground during a pause stops the run at its next check.
  auto running = simkl().syncForeground(profileA);
  // Waits until the run is inside its first pause, so that the switch to the background falls into
  // it.
  ASSERT_TRUE(processEventsUntil([&] { return clock.pendingTimers() > baseline; }));
  simkl().setAppInForeground(false);
  clock.advance(DeviceSyncService::kResultPause);
  await(std::move(running));
  // The check comes after the pause and before the read, so no result was requested.
  EXPECT_TRUE(moments->moments.empty());
  // In the background a call does nothing at all.
  const size_t before = backend->calls().size();
  await(simkl().syncForeground(profileA));
  EXPECT_EQ(backend->calls().size(), before);

  // Back in front, a new run follows a new job to its end and refreshes.
  simkl().setAppInForeground(true);
  // The new job ends at its second read, which gives the two moments expected below; the stopped
  // run added none.
  standin::setTrackingJobReads(backend->db(), 2);
  const size_t statusReads = calls("GET", path(profileA, "/simkl/status"));
  running = simkl().syncForeground(profileA);
  runPauses([&] { return running.isReady(); }, baseline);
  await(std::move(running));
  EXPECT_EQ(moments->moments.size(), 2U);
  // The stopped run had already started a job before its pause, so the second run brings the total
  // to two.
  EXPECT_EQ(standin::trackingJobTriggers(backend->db(), "simkl").size(), 2U);
  // One read is the run's own check of the link, the other the refresh after completion. The
  // refresh happens in the background, so the test has to wait for it.
  ASSERT_TRUE(processEventsUntil(
      [&] { return calls("GET", path(profileA, "/simkl/status")) == statusReads + 2; }));
}

TEST_F(TrackingServices, ForegroundSyncRunsOnlyForAValidAutomaticLink) {
  keep(seenrStatusProvider);
  settled(seenrStatusProvider);
  // One link has automatic sync switched off; the other has it on but its authorisation is no
  // longer valid.
  const std::vector<json> links = {{{"auto_sync", false}},
                                   {{"auto_sync", true}, {"auth_invalid", true}}};
  for (const json& state : links) {
    link("seenr", state);
    const size_t statusReads = calls("GET", path(profileA, "/seenr/status"));
    await(container->read(seenrServiceProvider)->syncForeground(profileA));
    // The link changed in the database after the cell had loaded, so the run has to read the
    // status itself. The extra request proves that it does.
    EXPECT_EQ(calls("GET", path(profileA, "/seenr/status")), statusReads + 1) << state.dump();
    EXPECT_EQ(calls("POST", path(profileA, "/seenr/sync")), 0U) << state.dump();
  }
  // A profile that is no longer current starts no job either.
  link("seenr", {{"auto_sync", true}});
  // The link is now valid, which leaves the changed profile as the reason that no job starts.
  switchProfile(profileB);
  settled(currentProfileProvider);
  await(container->read(seenrServiceProvider)->syncForeground(profileA));
  EXPECT_EQ(calls("POST", path(profileA, "/seenr/sync")), 0U);
}

}  // namespace
}  // namespace ombrix
