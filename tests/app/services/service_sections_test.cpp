// The Trakt, SIMKL and Seenr sections over the stand-in on a fake clock:
// the rows a status allows, the manual synchronisations and their messages,
// the foreground and a change of profile during them, the switch and the
// disconnection.
#include <gtest/gtest.h>

#include "app/services/tracker_settings_model.h"
#include "app/services/trakt_settings_model.h"
#include "providers/simkl_seenr_cells.h"
#include "services_fixture.h"

namespace ombrix::test {
namespace {

using nlohmann::json;
using Service = TrackerSettingsModel::Service;

class ServiceSections : public ServicesViewTest {
 protected:
  // start() has been called when this returns, but the status arrives later through the event
  // loop, so callers wait for the view they need.
  std::unique_ptr<TrackerSettingsModel> tracker(Service service) {
    auto model = std::make_unique<TrackerSettingsModel>(service, services);
    model->start();
    return model;
  }
  // The names serve both as link() keys and as parts of the request paths.
  static const char* nameOf(Service service) {
    return service == Service::simkl ? "simkl" : "seenr";
  }
  // Moves the clock 2 s at a time until the section is idle; the result
  // reads answered meanwhile.
  size_t followToTheEnd(TrackerSettingsModel& model, const std::string& service) {
    // The trailing slash leaves out the request that starts the job, whose path ends in "/sync";
    // only reads of a job's result are counted.
    const std::string part = "/" + service + "/sync/";
    size_t reads = answered(part);
    while (model.busy()) {
      // Each round ends when the model is idle or another read has been answered. If neither
      // happens in time the loop stops, so a stuck model fails the caller's checks instead of
      // hanging the test.
      if (!processEventsUntil([&] { return !model.busy() || answered(part) > reads; })) break;
      if (!model.busy()) break;
      reads = answered(part);
      // The next read waits for this pause on the fake clock. For a job of two reads: the first is
      // answered, the clock moves on once, the second is answered and the model goes idle.
      clock.advance(TrackerSettingsModel::kResultPause);
    }
    // This is a running total that includes earlier jobs, so callers subtract the count they took
    // before starting.
    return answered(part);
  }
};

TEST_F(ServiceSections, TrackerRowsFollowTheStatus) {
  struct Case {
    const char* name;
    json link;  // null: not connected (the first case only)
    TrackerSettingsModel::View view;
    bool syncEnabled;
    bool autoSyncEnabled;
  };
  // A lapsed link blocks Sync. Its switch stays usable only while it is on, so that it can still
  // be turned off; once off, it cannot be turned on again until the link is valid.
  const std::vector<Case> cases = {
      {"not connected", nullptr, TrackerSettingsModel::View::notConnected, true, true},
      {"connected", {{"auto_sync", false}}, TrackerSettingsModel::View::connected, true, true},
      {"lapsed, switch on",
       {{"auto_sync", true}, {"auth_invalid", true}},
       TrackerSettingsModel::View::connected,
       false,
       true},
      {"lapsed, switch off",
       {{"auto_sync", false}, {"auth_invalid", true}},
       TrackerSettingsModel::View::connected,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Links are added and never taken away between cases, so a "not connected" case placed later
    // would still find the previous link.
    if (!c.link.is_null()) link("simkl", c.link);
    // The container outlives the cases and keeps the status it has read, so the changed link is
    // seen only after an invalidation.
    container->invalidate(simklStatusProvider);
    auto model = tracker(Service::simkl);
    // The check for an object comes first because json's value() throws on null. A key that is
    // missing from the link reads as false.
    const bool lapsed = c.link.is_object() && c.link.value("auth_invalid", false);
    const bool autoSync = c.link.is_object() && c.link.value("auto_sync", false);
    // Three of the cases share the connected view, so the view alone could still belong to the
    // previous case's status. Waiting for all three values makes sure the new one has arrived.
    ASSERT_TRUE(processEventsUntil([&] {
      return model->view() == c.view && model->authInvalid() == lapsed &&
             model->autoSync() == autoSync;
    }));
    EXPECT_EQ(model->syncEnabled(), c.syncEnabled);
    EXPECT_EQ(model->autoSyncEnabled(), c.autoSyncEnabled);
    EXPECT_EQ(model->connectTitle(), QStringLiteral("Connect SIMKL"));
  }
  // With the link lapsed and the switch on, it can be turned off; then it
  // is disabled.
  auto model = tracker(Service::simkl);
  link("simkl", {{"auto_sync", true}, {"auth_invalid", true}});
  container->invalidate(simklStatusProvider);
  // The last case left the switch off, so seeing it on proves that the new status is in.
  ASSERT_TRUE(processEventsUntil([&] { return model->autoSync(); }));
  model->setAutoSync(false);
  ASSERT_TRUE(processEventsUntil([&] { return !model->autoSync() && !model->busy(); }));
  EXPECT_FALSE(model->autoSyncEnabled());
  EXPECT_EQ(model->message(), QString());
}

TEST_F(ServiceSections, SeenrMissingAtTheBackendReadsUnavailable) {
  // Set before the model exists, so that its first status read already finds the service missing.
  standin::setSeenrMissing(backend->db(), true);
  auto model = tracker(Service::seenr);
  ASSERT_TRUE(
      processEventsUntil([&] { return model->view() == TrackerSettingsModel::View::unavailable; }));
  EXPECT_EQ(model->statusRowText(), QStringLiteral("This service is not available right now."));
}

TEST_F(ServiceSections, TrackerSyncMessages) {
  struct Case {
    const char* name;
    Service service;
    int reads;                  // result reads until the job ends; < 0: never
    std::optional<json> fault;  // a scripted result in place of the stand-in's
    std::optional<json> start;  // a scripted start in place of the stand-in's
    // A scripted result ends the job at the first read, hence 1. Without a job id there is nothing
    // to ask for, hence 0. A job that never ends is given up after 150 reads, which at 2 s each is
    // about 300 s of fake time.
    size_t expectedReads;
    QString message;
  };
  // In the partial case, "pushed" 3 and "pulled" 2 fill the first line, and "error" adds the fixed
  // partial line without showing its own text "x". The blocked removals become "Favorites kept:
  // 2", and the absent history count reads as 0. Running out of reads is worded by service: SIMKL
  // reports a timeout, Seenr says that the sync goes on in the background.
  const std::vector<Case> cases = {
      {"completed", Service::simkl, 2, {}, {}, 2, QStringLiteral("Sent: 0. Imported: 0.")},
      {"completed with a partial and skips",
       Service::seenr,
       1,
       json{{"status", "completed"},
            {"pushed", 3},
            {"pulled", 2},
            {"error", "x"},
            {"favorites", {{"blocked_removals", 2}}}},
       {},
       1,
       QStringLiteral("Sent: 3. Imported: 2.\nSome items couldn\u2019t be synced. Try again.\n"
                      "Skipped history: 0. Favorites kept: 2.")},
      {"failed job",
       Service::simkl,
       1,
       json{{"status", "failed"}},
       {},
       1,
       QStringLiteral("Sync failed")},
      {"cancelled job",
       Service::seenr,
       1,
       json{{"status", "cancelled"}},
       {},
       1,
       QStringLiteral("Sync failed")},
      {"no job id",
       Service::simkl,
       2,
       {},
       json{{"job_id", nullptr}},
       0,
       QStringLiteral("Sync failed")},
      {"never ends",
       Service::simkl,
       -1,
       {},
       {},
       150,
       QStringLiteral("The request took too long. Please try again.")},
      {"never ends at Seenr",
       Service::seenr,
       -1,
       {},
       {},
       150,
       QStringLiteral("Sync continues in the background. You can leave this screen.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripts here have no limit on their use, so one left over would answer later cases: the
    // "failed" result scripted for SIMKL would end the SIMKL job that is meant never to end.
    backend->clearScripts();
    const std::string service = nameOf(c.service);
    link(service, {{"auto_sync", false}});
    standin::setTrackingJobReads(backend->db(), c.reads);
    if (c.fault) {
      // The star stands for the job id, which the test does not know in advance.
      backend->script("GET", "/profiles/" + profileA + "/" + service + "/sync/*",
                      {.status = 200, .body = *c.fault});
    }
    if (c.start) {
      backend->script("POST", "/profiles/" + profileA + "/" + service + "/sync",
                      {.status = 200, .body = *c.start});
    }
    auto model = tracker(c.service);
    ASSERT_TRUE(
        processEventsUntil([&] { return model->view() == TrackerSettingsModel::View::connected; }));
    // The count covers the whole test, so each case is judged by the difference.
    const size_t before = answered("/" + service + "/sync/");
    model->runSync();
    // The model is busy as soon as runSync() returns, before any answer, which keeps the row from
    // starting a second sync.
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->syncTitle(), QStringLiteral("Syncing..."));
    EXPECT_FALSE(model->syncEnabled());
    const size_t after = followToTheEnd(*model, service);
    EXPECT_EQ(after - before, c.expectedReads);
    EXPECT_EQ(model->message(), c.message);
    // The title returns to normal after every outcome, failures and timeouts included.
    EXPECT_EQ(model->syncTitle(), QStringLiteral("Sync"));
  }
}

TEST_F(ServiceSections, TrackerSyncWaitsForTheForegroundAndStopsWithTheProfile) {
  link("simkl", {{"auto_sync", false}});
  // Four reads keep the job unfinished through the whole test, which stops after the second.
  standin::setTrackingJobReads(backend->db(), 4);
  auto model = tracker(Service::simkl);
  ASSERT_TRUE(
      processEventsUntil([&] { return model->view() == TrackerSettingsModel::View::connected; }));
  model->runSync();
  ASSERT_TRUE(processEventsUntil([&] { return answered("/simkl/sync/") == 1; }));

  // Away: no result is asked for; the return asks at once.
  lifecycle.notifyLifecycle(AppLifecycleState::hidden);
  // The advance that follows covers 15 pauses of 2 s. An unchanged count means that no timer was
  // left running while the app was hidden.
  const size_t fired = clock.firedTimers();
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(clock.firedTimers(), fired);
  lifecycle.notifyLifecycle(AppLifecycleState::resumed);
  // The clock does not move here, so this second read comes from the return to the foreground and
  // not from a timer.
  ASSERT_TRUE(processEventsUntil([&] { return answered("/simkl/sync/") == 2; }));
  EXPECT_TRUE(model->busy());

  // Another profile: idle at once, no message, and the job is left alone.
  switchProfile(profileB);
  ASSERT_TRUE(processEventsUntil([&] { return !model->busy(); }));
  EXPECT_EQ(model->message(), QString());
  // Five more pauses pass, and the count stays at 2: the old job is no longer followed, although
  // it has not ended.
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(answered("/simkl/sync/"), 2u);
  EXPECT_EQ(model->message(), QString());
}

TEST_F(ServiceSections, TrackerDisconnectAsksFirstAndReportsAFailure) {
  link("seenr", {{"auto_sync", true}});
  auto model = tracker(Service::seenr);
  ASSERT_TRUE(
      processEventsUntil([&] { return model->view() == TrackerSettingsModel::View::connected; }));
  EXPECT_EQ(
      model->disconnectQuestion(),
      QStringLiteral("Disconnect Seenr from this profile? Your imported data stays in Ombrix."));
  // Asking only raises the question. The request is sent by answerDisconnect(true), so answering
  // false leaves the backend untouched.
  model->requestDisconnect();
  EXPECT_TRUE(model->confirmingDisconnect());
  model->answerDisconnect(false);
  EXPECT_EQ(backend->count("DELETE", "/profiles/" + profileA + "/seenr/disconnect"), 0u);

  backend->script("DELETE", "/profiles/" + profileA + "/seenr/disconnect",
                  {.status = 500, .times = 1});
  model->requestDisconnect();
  model->answerDisconnect(true);
  ASSERT_TRUE(processEventsUntil([&] { return !model->busy() && !model->message().isEmpty(); }));
  EXPECT_EQ(model->message(),
            QStringLiteral("Couldn\u2019t load or update this service. Try again."));
  // The failed request leaves the section connected, so the user can try again from the same
  // place.
  EXPECT_EQ(model->view(), TrackerSettingsModel::View::connected);

  model->requestDisconnect();
  model->answerDisconnect(true);
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->view() == TrackerSettingsModel::View::notConnected; }));
  // The earlier failure's message does not survive a disconnection that works.
  EXPECT_EQ(model->message(), QString());
}

TEST_F(ServiceSections, TraktRowsAndFullSync) {
  link("trakt", {{"username", "ada_t"}, {"auto_sync", true}, {"auth_invalid", true}});
  TraktSettingsModel model(services);
  model.start();
  ASSERT_TRUE(
      processEventsUntil([&] { return model.view() == TraktSettingsModel::View::connected; }));
  EXPECT_TRUE(model.authInvalid());
  EXPECT_FALSE(model.syncEnabled());
  EXPECT_FALSE(model.autoSyncEnabled());
  // Disconnecting stays possible with a lapsed link, while Sync and the switch are both blocked.
  EXPECT_TRUE(model.disconnectEnabled());

  link("trakt", {{"username", "ada_t"}, {"auto_sync", true}});
  container->invalidate(traktStatusProvider);
  // Sync was blocked by the lapsed link, so its becoming available shows that the refreshed status
  // has arrived.
  ASSERT_TRUE(processEventsUntil([&] { return model.syncEnabled(); }));
  model.runFullSync();
  EXPECT_EQ(model.syncTitle(), QStringLiteral("Syncing..."));
  // A running sync locks the disconnection as well.
  EXPECT_FALSE(model.disconnectEnabled());
  ASSERT_TRUE(processEventsUntil([&] { return !model.syncing(); }));
  // Results of a Trakt sync arrive as notices, unlike the trackers' message(). Notices add up over
  // the test, so the second run is found at index 1.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], QStringLiteral("Sent: 0. Imported: 0.\nMy Lists: 0/0"));

  // A failed part counts 0 and adds the partial line.
  backend->script("POST", "/profiles/" + profileA + "/trakt/sync-lists",
                  {.status = 500, .times = 1});
  // The main sync succeeds and only the list request fails. The "My Lists" line is then left out
  // and the partial line takes its place.
  model.runFullSync();
  ASSERT_TRUE(processEventsUntil([&] { return !model.syncing(); }));
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(
      notices[1],
      QStringLiteral("Sent: 0. Imported: 0.\nSome items couldn\u2019t be synced. Try again."));
}

TEST_F(ServiceSections, TraktSyncOfAnotherProfileShowsNothing) {
  link("trakt", {{"username", "ada_t"}});
  TraktSettingsModel model(services);
  model.start();
  ASSERT_TRUE(
      processEventsUntil([&] { return model.view() == TraktSettingsModel::View::connected; }));
  // The delay keeps the first request in flight while the profile changes underneath it.
  backend->script("POST", "/profiles/" + profileA + "/trakt/sync",
                  {.delay = std::chrono::milliseconds(300), .times = 1});
  model.runFullSync();
  switchProfile(profileB);
  ASSERT_TRUE(processEventsUntil([&] { return !model.syncing(); }))
      << "the new profile's Sync row is free at once";
  // Both of the old profile's requests must have been answered before the notices are checked;
  // looking earlier would find none simply because the run had not finished.
  ASSERT_TRUE(processEventsUntil([&] { return answered("/trakt/sync") >= 1; }));
  ASSERT_TRUE(processEventsUntil([&] { return answered("/trakt/sync-lists") >= 1; }));
  EXPECT_TRUE(notices.empty());
}

TEST_F(ServiceSections, TraktSwitchFailureShowsTheErrorAndKeepsTheSwitch) {
  link("trakt", {{"username", "ada_t"}, {"auto_sync", false}});
  TraktSettingsModel model(services);
  model.start();
  ASSERT_TRUE(
      processEventsUntil([&] { return model.view() == TraktSettingsModel::View::connected; }));
  // The switch is saved by this PUT, which fails once.
  backend->script("PUT", "/profiles/" + profileA + "/trakt/auto-sync", {.status = 500, .times = 1});
  model.setAutoSync(true);
  ASSERT_TRUE(processEventsUntil([&] { return notices.size() == 1; }));
  EXPECT_EQ(notices[0], QStringLiteral("Couldn\u2019t load or update this service. Try again."));
  // Read after the notice, when the failure has been handled, so this is the settled position of
  // the switch and not one still waiting for an answer.
  EXPECT_FALSE(model.autoSync());
}

}  // namespace
}  // namespace ombrix::test
