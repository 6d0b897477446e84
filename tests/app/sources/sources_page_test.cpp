// The sources page's model on the stand-in backend and panel: the sync of
// one card and of all sources, the toggle, the removal, the page's source
// actions and the first-import edit.
#include "sources_page_fixture.h"

#include "app/app_state.h"
#include "app/sources/source_card_rules.h"
#include "core/api/api_health.h"
#include "core/api/profile_sync_tracker.h"
#include "core/player/native_player_presentation.h"
#include "core/sync/boot_sync_state.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/stand_in_cells.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;

class SourcesPageModelTest : public SourcesPageFixture {};

// A card whose sync moves changes in place; its menu's rows change only with
// its items (values compared by what they hold), so an open menu stays.
TEST(SourceCardList, ACardChangesInPlaceAndItsMenuOnlyWithItsItems) {
  // Only the synced text and the sync item's label vary; the id stays "a1", so each update
  // concerns the same card.
  auto card = [](const char* synced, const char* syncLabel) {
    const QVariantList actions{QVariant::fromValue(SourceCardAction{"sync", syncLabel}),
                               QVariant::fromValue(SourceCardAction{"edit", "Edit"})};
    return QVariant(QVariantMap{{"id", "a1"}, {"syncedText", synced}, {"actions", actions}});
  };
  SourceCardList list;
  // The first fill happens before the signals are connected, so it counts neither as a change nor
  // as a reset.
  list.update({card("Never synced", "Sync")});
  std::vector<QList<int>> changed;
  int resets = 0;
  QObject::connect(&list, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                     changed.push_back(roles);
                   });
  QObject::connect(&list, &QAbstractItemModel::modelReset, [&] { ++resets; });
  // Equal content in newly built values must raise no signal, which is why three updates lead to
  // two expected entries.
  list.update({card("Never synced", "Sync")});
  list.update({card("Just now", "Sync")});
  list.update({card("Just now", "Sync now")});
  EXPECT_EQ(resets, 0);
  // UserRole + 1 is the card and UserRole + 2 its menu. "Never synced" to "Just now" touches the
  // card alone; "Sync" to "Sync now" alters an action inside the card, so both roles are reported.
  EXPECT_EQ(changed,
            (std::vector<QList<int>>{{Qt::UserRole + 1}, {Qt::UserRole + 1, Qt::UserRole + 2}}));
}

TEST_F(SourcesPageModelTest, OneCardSyncsWithProgressThenReportsCompletion) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  addXtream("a2", "Kitchen", panel.baseUrl());
  SourcesPageModel& model = openPage();
  EXPECT_EQ(model.view(), SourcesPageModel::View::List);
  EXPECT_TRUE(model.showSyncAll());
  EXPECT_EQ(card("a1").value("syncedText").toString(), "Never synced");

  std::vector<QVariantMap> seen;
  // Progress is gone once the sync ends, so the card is copied at each change and the copies are
  // examined afterwards.
  QObject::connect(&model, &SourcesPageModel::changed, [&] { seen.push_back(card("a1")); });
  await(model.handleAction("a1", "sync"));
  // Waits for the progress entries to clear instead of relying on their being gone when the action
  // returns.
  ASSERT_TRUE(
      processEventsUntil([&] { return container->read(activeSyncProgressProvider).empty(); }));
  // The flags gather over the copies, so spinner, phase and counts may appear in different ones
  // and in any order.
  bool spinner = false, phase = false, counts = false;
  for (const QVariantMap& c : seen) {
    spinner |= c.value("syncing").toBool();
    phase |= !c.value("phaseLabel").toString().isEmpty();
    counts |= c.value("countsText").toString().contains(" / ");
  }
  EXPECT_TRUE(spinner);
  EXPECT_TRUE(phase);
  EXPECT_TRUE(counts);
  EXPECT_EQ(snacks.back(), "Sync complete");
  EXPECT_GT(localRows("a1"), 0);
  // The synced text may arrive after the progress has cleared, so it is polled, and only its
  // prefix is compared because the rest depends on the time.
  ASSERT_TRUE(processEventsUntil(
      [&] { return card("a1").value("syncedText").toString().startsWith("Last synced: "); }));
  EXPECT_EQ(await(getSyncedSourceIdsForProfile(kSourcesPageProfile)).count("a1"), 1u);
}

TEST_F(SourcesPageModelTest, SyncAllReportsOnlyTheFailedSourceAndLeavesNoProgress) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "First", panel.baseUrl());
  // The panel's user has the password "demo", so this source fails while its two neighbours can
  // succeed. Its place in the middle shows that a failure does not end the run.
  addXtream("a2", "Second", panel.baseUrl(), "wrong");
  addXtream("a3", "Third", panel.baseUrl());
  SourcesPageModel& model = openPage();
  int catalogueLoads = 0;
  // The subscription has to stay in a variable for the listener to keep counting. The baseline is
  // read after it is set up, so loads reported during that call are left out.
  auto catalogue = container->listen(
      catalogueProvider, [&](const state::AsyncValue<CategoryList>&) { ++catalogueLoads; }, true);
  const int loadsBefore = catalogueLoads;

  // Not awaited yet: the running flag and "1/3" can be seen only while the run is suspended part
  // way.
  auto run = model.syncAllSources(model.sources());
  EXPECT_TRUE(model.syncAllRunning());
  EXPECT_EQ(model.syncAllProgress(), "1/3");
  // A second tap while it runs starts nothing.
  await(model.syncAllSources(model.sources()));
  await(std::move(run));
  EXPECT_FALSE(model.syncAllRunning());
  // Progress counts the sources handled, not those that succeeded: it reaches 3/3 although the
  // second one failed.
  EXPECT_EQ(model.syncAllProgress(), "3/3");
  ASSERT_FALSE(snacks.empty());
  EXPECT_EQ(snacks.back(), "Sync failed: Second");
  // A single message for the whole run also shows that the second tap did not report a failure of
  // its own.
  EXPECT_EQ(std::count(snacks.begin(), snacks.end(), snacks.back()), 1);
  EXPECT_TRUE(container->read(activeSyncProgressProvider).empty());
  EXPECT_GT(catalogueLoads, loadsBefore);  // two succeeded: the catalogue reloads
  EXPECT_GT(localRows("a1"), 0);
  EXPECT_GT(localRows("a3"), 0);
  EXPECT_EQ(localRows("a2"), 0);
}

TEST_F(SourcesPageModelTest, SyncAllOverInactiveSourcesStartsNothing) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "First", panel.baseUrl());
  addXtream("a2", "Second", panel.baseUrl());
  // The server marks a source inactive by a row in this table. The rows go in before the page
  // opens, so the first load already sees both as inactive.
  for (const char* id : {"a1", "a2"})
    server->db().run("INSERT INTO inactive_sources (source_id) VALUES (?)", {std::string(id)});
  SourcesPageModel& model = openPage();
  bool everRunning = false;
  // The flag latches, since a run that started and finished would look the same at the end as one
  // that never started.
  QObject::connect(&model, &SourcesPageModel::changed,
                   [&] { everRunning |= model.syncAllRunning(); });
  // Forgets the calls made while the page loaded, so the count below covers the sync attempt
  // alone.
  server->clearCalls();
  await(model.syncAllSources(model.sources()));
  EXPECT_FALSE(everRunning);
  EXPECT_TRUE(snacks.empty());
  EXPECT_EQ(server->count("GET", profilePath("/sources/a1/credentials")), 0u);
}

TEST_F(SourcesPageModelTest, DisablingStoresInactiveWithTheStoredCredentials) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  SourcesPageModel& model = openPage();
  // With the earlier calls cleared, the single credentials request counted below belongs to the
  // toggle.
  server->clearCalls();
  await(model.handleAction("a1", "toggle"));
  EXPECT_EQ(server->count("GET", profilePath("/sources/a1/credentials")), 1u);
  // The update carries host, user name and password along with the flag, so the stored values must
  // come through unchanged. The source was added without a guide address, and the body leaves that
  // key out instead of sending it empty.
  const nlohmann::json body = lastBody("PUT", "/sources/a1");
  EXPECT_EQ(body["is_active"], false);
  EXPECT_EQ(body["xtream_host"], panel.baseUrl());
  EXPECT_EQ(body["xtream_username"], "demo");
  EXPECT_EQ(body["xtream_password"], "demo");
  EXPECT_FALSE(body.contains("epg_url"));
  EXPECT_FALSE(
      server->db().query("SELECT 1 FROM inactive_sources WHERE source_id = 'a1'", {}).empty());
  // The card follows when the page has the new state. An absent card would also read as not
  // active, so the type line checked next confirms that the card is still there.
  ASSERT_TRUE(processEventsUntil([&] { return !card("a1").value("active").toBool(); }));
  EXPECT_EQ(card("a1").value("typeLine").toString(), "XTREAM • Inactive");
  EXPECT_TRUE(menuLabels("a1").contains("Enable"));
  for (const QVariant& a : card("a1").value("actions").toList()) {
    const auto action = a.value<SourceCardAction>();
    // The item is found by its value, which names the action; labels can change with the source's
    // state, as "Enable" does here. The item stays in the menu but is disabled.
    if (action.value == "sync") {
      EXPECT_FALSE(action.enabled);
    }
  }
  // Syncing an inactive source from its menu does nothing.
  await(model.handleAction("a1", "sync"));
  EXPECT_TRUE(container->read(activeSyncProgressProvider).empty());
}

TEST_F(SourcesPageModelTest, RemovalAsksAsTheSourceIsSharedAcrossProfiles) {
  XtreamPanel panel(tinyPanel());
  // Without this subscription nothing in the fixture keeps the purge going, and the wait for zero
  // local rows further down depends on it.
  followReconciliation();
  addXtream("a1", "Living room", panel.baseUrl());
  SourcesPageModel& model = openPage();
  await(model.handleAction("a1", "sync"));
  // Proves that there are rows to purge; otherwise the later count of zero would mean nothing.
  ASSERT_GT(localRows("a1"), 0);

  // The task is kept and not awaited, because it is suspended on the dialog: awaiting it here
  // would wait for an answer that only the later answerDialog() gives. The other dialog tests use
  // the same order.
  auto removal = model.handleAction("a1", "delete");
  ASSERT_TRUE(model.dialogOpen());
  EXPECT_EQ(model.dialogTitle(), "Remove from account");
  EXPECT_EQ(model.dialogConfirm(), "Remove from account");
  EXPECT_EQ(model.dialogMessage(),
            "Delete \"Living room\" from your account? All synced channels will be permanently "
            "removed.");
  model.answerDialog(true);
  await(std::move(removal));
  EXPECT_TRUE(server->db().query("SELECT 1 FROM sources WHERE id = 'a1'", {}).empty());
  // The awaited task covers the removal on the server. The page's list and the local rows follow
  // on their own, so each is polled.
  ASSERT_TRUE(processEventsUntil([&] { return model.view() == SourcesPageModel::View::Empty; }));
  EXPECT_TRUE(processEventsUntil([&] { return localRows("a1") == 0; }));

  // On two profiles: the source leaves this profile only.
  standin::insertProfile(server->db(), userId, {{"name", "Bob"}}, 1);
  addXtream("b1", "Bedroom", panel.baseUrl());
  // The row went into the server's database behind the client's back, so the page learns of it
  // only through a new load.
  container->invalidate(sourcesProvider);
  ASSERT_TRUE(processEventsUntil([&] { return model.view() == SourcesPageModel::View::List; }));
  EXPECT_TRUE(menuLabels("b1").contains("Remove from profile"));
  auto fromProfile = model.handleAction("b1", "delete");
  EXPECT_EQ(model.dialogTitle(), "Remove from profile");
  EXPECT_EQ(model.dialogMessage(),
            "Remove \"Bedroom\" from this profile? The source will remain available on other "
            "profiles.");
  model.answerDialog(false);  // cancelled: nothing sent
  await(std::move(fromProfile));
  EXPECT_EQ(server->count("DELETE", profilePath("/sources/b1")), 0u);

  // Read-only and linked to this profile alone: neither the item nor the swipe.
  server->db().run(
      "INSERT INTO profile_source_unlinks (profile_id, source_id) "
      "SELECT id, 'b1' FROM profiles WHERE id <> ?",
      {std::string(kSourcesPageProfile)});
  standin::setSourceReadOnly(server->db(), "b1", true);
  container->invalidate(sourcesProvider);
  // Waits for a value that only the reloaded card can have, because an empty map would satisfy the
  // negative checks that follow.
  ASSERT_TRUE(processEventsUntil([&] { return card("b1").value("readOnly").toBool(); }));
  EXPECT_FALSE(menuLabels("b1").contains("Remove from profile"));
  EXPECT_FALSE(menuLabels("b1").contains("Delete"));
  EXPECT_FALSE(card("b1").value("swipeable").toBool());
  // Can be awaited directly: the refusal comes without a dialog, so nothing is left to answer.
  EXPECT_FALSE(await(model.removeBySwipe("b1")));
  EXPECT_FALSE(model.dialogOpen());
}

TEST_F(SourcesPageModelTest, SourceActionsOpenTheirPagesOrDoNothing) {
  XtreamPanel panel(tinyPanel());
  // The space in the id shows that it is escaped when placed in a location: "a 1" becomes "a%201"
  // in the pushes below.
  addXtream("a 1", "Living room", panel.baseUrl());
  SourcesPageModel& model = openPage();
  // With a single source the action goes straight to its page, with no choice in between.
  await(model.chooseAction("diagnostic"));
  await(model.chooseAction("refresh-schedule"));
  await(model.chooseAction("nonsense"));
  await(model.chooseAction("edit-first-source:a 1"));  // no pending first import
  await(model.handleAction("a 1", "share"));
  const std::vector<std::string> expected{"/settings/sources/a%201/diagnostic",
                                          "/settings/sources/a%201/refresh-schedule",
                                          "/settings/sources/a%201/share"};
  // Five actions give three pushes: the unknown one and the first-source edit add none, and the
  // latter opens no editor either.
  EXPECT_EQ(pushes, expected);
  EXPECT_EQ(model.editor(), nullptr);

  // Two sources: a choice first; closing it chooses nothing.
  addPlaylist("b", "Kitchen", panel.baseUrl() + "/plain.m3u");
  container->invalidate(sourcesProvider);
  ASSERT_TRUE(processEventsUntil([&] { return model.sources().size() == 2; }));
  pushes.clear();
  // Held like a dialog task: it is suspended until choose() is called, so the rows can be examined
  // in the meantime.
  auto choosing = model.chooseAction("diagnostic");
  ASSERT_EQ(model.choiceRows().size(), 2);
  model.choose("");
  await(std::move(choosing));
  EXPECT_TRUE(pushes.empty());
  // Assigning a new task to the moved-from variable is allowed. The choice is asked again, so the
  // earlier cancelled one was not remembered.
  choosing = model.chooseAction("diagnostic");
  model.choose("b");
  await(std::move(choosing));
  EXPECT_EQ(pushes, std::vector<std::string>{"/settings/sources/b/diagnostic"});
}

TEST_F(SourcesPageModelTest, RouteActionRunsOnceAfterTheSourcesLoad) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  // Built by hand instead of with openPage(), because the action has to be set before start() for
  // the first load to run it.
  page = std::make_unique<SourcesPageModel>(pageServices());
  page->setSourceAction("diagnostic");
  page->start();
  ASSERT_TRUE(processEventsUntil([&] { return !pushes.empty(); }));
  // A second load must not replay the action; a page that kept it would push the same location
  // twice.
  container->invalidate(sourcesProvider);
  ASSERT_TRUE(processEventsUntil([&] { return page->view() == SourcesPageModel::View::List; }));
  // The view may already be List when the wait above begins, so a few more rounds of events give a
  // repeated push the chance to show.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(pushes, std::vector<std::string>{"/settings/sources/a1/diagnostic"});
}

TEST_F(SourcesPageModelTest, NoSourceOffersToAddOne) {
  SourcesPageModel& model = openPage();
  EXPECT_EQ(model.view(), SourcesPageModel::View::Empty);
  EXPECT_FALSE(model.showSyncAll());
  // Editing the guide needs a source, so the model offers to add one instead; accepting leads to
  // the add page and not to an editor.
  auto action = model.chooseAction("edit-epg");
  ASSERT_TRUE(model.dialogOpen());
  EXPECT_EQ(model.dialogTitle(), "No sources configured");
  model.answerDialog(true);
  await(std::move(action));
  EXPECT_EQ(pushes, std::vector<std::string>{"/settings/add-source"});
}

// With the service stopped, a sync fails on the service's own call: the
// message names the service, not the source, and the shell shows that the
// service cannot be reached. Once the service is back the next sync succeeds
// and the banner goes.
TEST_F(SourcesPageModelTest, AStoppedServiceIsNamedAndTheNextSyncSucceedsOnceItIsBack) {
  // Health is tracked in statics, so a failure seen by an earlier test could otherwise show the
  // banner before this one starts.
  ApiHealthTracker::resetForTesting();
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  SourcesPageModel& model = openPage();
  // Declared ahead of the shell that is handed them, so they are destroyed after it.
  FakeClock clock;
  AppLifecycleTracker lifecycle;
  NativePlayerPresentation native{std::make_unique<DetachedMethodChannel>("n")};
  AppState shell(AppHooks{}, lifecycle, native, clock);
  // The device is reported online first, so that a later failure can be put down to the service
  // and the two banners told apart.
  shell.onConnectivityChanged(std::nullopt, true);
  shell.followServiceHealth();
  EXPECT_FALSE(shell.serviceBannerVisible());
  // Serves both the failing and the succeeding sync. It returns whether the progress cleared in
  // time, so a sync that leaves its progress behind fails the test in either case.
  auto syncOnce = [&] {
    await(model.handleAction("a1", "sync"));
    return processEventsUntil([&] { return container->read(activeSyncProgressProvider).empty(); });
  };

  // The page has loaded its sources by now, so the sync can still be asked for and the failure
  // comes from the sync itself.
  server->stop();
  ASSERT_TRUE(syncOnce());
  ASSERT_FALSE(snacks.empty());
  const std::string failed = snacks.back().toStdString();
  // Two checks are needed: the text must name the service and must not also blame the source's
  // connection.
  EXPECT_NE(failed.find("Ombrix service"), std::string::npos) << failed;
  EXPECT_EQ(failed.find("connection to the source"), std::string::npos) << failed;
  EXPECT_TRUE(shell.serviceBannerVisible());
  EXPECT_FALSE(shell.offlineBannerVisible());  // the device itself is online
  EXPECT_EQ(localRows("a1"), 0);

  // The client keeps the base URL it was given in SetUp(), so another port would be out of its
  // reach; the kept data means that the account and source are still known.
  server->start();  // on the same port, with the same data
  ASSERT_TRUE(syncOnce());
  EXPECT_EQ(snacks.back(), "Sync complete");
  EXPECT_GT(localRows("a1"), 0);
  EXPECT_FALSE(shell.serviceBannerVisible());
}

// A panel and its plain playlist hold the same series: the panel lists each
// series once, the playlist lists every episode. Both cards count series.
TEST_F(SourcesPageModelTest, APanelAndItsPlainPlaylistCountTheSameSeries) {
  XtreamPanel panel(tinyPanel());
  addXtream("x1", "Panel", panel.baseUrl());
  addPlaylist("m1", "Playlist", panel.baseUrl() + "/plain.m3u");
  SourcesPageModel& model = openPage();
  // The sources are synced one after the other, so that each "Sync complete" can be tied to its
  // own id.
  for (const char* id : {"x1", "m1"}) {
    await(model.handleAction(id, "sync"));
    ASSERT_TRUE(
        processEventsUntil([&] { return container->read(activeSyncProgressProvider).empty(); }));
    EXPECT_EQ(snacks.back(), "Sync complete") << id;
  }
  // The expected count comes from the same panel description that the panel was built with, so the
  // test follows if that description changes.
  const int64_t series = static_cast<int64_t>(tinyPanel().seriesCount);
  for (const char* id : {"x1", "m1"}) {
    // Drops any stats computed earlier, so that the read below counts the rows the sync has just
    // written.
    container->invalidate(localSourceStatsProvider(id));
    const SourceStats stats = await(container->read(localSourceStatsProvider(id).future()));
    EXPECT_EQ(stats.seriesCount, series) << id;
    // The provider's count is optional, so comparing with a filled optional also requires that a
    // count was recorded.
    EXPECT_EQ(stats.providerSeriesCount, std::optional<int64_t>(series)) << id;
    EXPECT_EQ(stats.movieCount, static_cast<int64_t>(tinyPanel().movieCount)) << id;
  }
  // More episode rows than series: the playlist's rows are episodes.
  EXPECT_GT(dbFixture.scalar("SELECT count(*) FROM local_channels WHERE source_id = 'm1' "
                             "AND type = 'series'"),
            series);
}

// A received share whose removal the service refuses stays, and the toast
// says what failed (not the share screen's own message).
TEST_F(SourcesPageModelTest, AFailedShareRemovalSaysWhatFailed) {
  // A second account owns the source, so on the page it is a received share and not one of the
  // user's own.
  const RegisteredAccount lender = registerAccount(server->baseUrl(), "bea@example.com");
  // Nothing in this test syncs the source, so no playlist has to answer at its address.
  standin::insertSource(server->db(), lender.userId,
                        {{"id", "lent"},
                         {"name", "Lent playlist"},
                         {"source_type", "m3u"},
                         {"url", "http://127.0.0.1:9/lent.m3u"}});
  // The expiry lies far ahead, so the share is current whenever the test runs.
  standin::shareSource(server->db(), "lent", userId, "2099-01-01T00:00:00.000Z");
  // The star stands for the share's id, which the test does not need to know. The fault covers
  // only DELETE calls on this path, so the page still loads normally.
  server->script("DELETE", "/users/me/source-shares/*",
                 standin::Fault{.status = 500, .body = {{"error", "internal"}}});
  SourcesPageModel& model = openPage();
  // Requires the card to be a share beforehand, so that the same check at the end shows that it
  // stayed.
  ASSERT_TRUE(card("lent").value("shared").toBool());
  auto removal = model.handleAction("lent", "remove_share");
  ASSERT_TRUE(model.dialogOpen());
  model.answerDialog(true);
  await(std::move(removal));
  // An ASSERT, because the lines below index the first toast. Exactly one is expected, so the
  // failure is not reported twice.
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(toasts[0].startsWith("Failed: ")) << toasts[0].toStdString();
  EXPECT_NE(toasts[0], "Could not share the source. Try again.");
  EXPECT_TRUE(card("lent").value("shared").toBool());
}

}  // namespace
}  // namespace ombrix::test
