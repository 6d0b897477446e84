// The recap and the first-import recovery page, driven with the keyboard
// in the real gate view.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "app/sync/boot_sync_gate_model.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "sync_views_support.h"

namespace ombrix {
namespace {

using test::foreground;
using test::result;

// A foreground gate whose only source fails goes from the stage view to the
// recap without a QML warning (the stage view's model goes away with it).
// The stage view follows the progress meanwhile.
TEST(SyncRecapScene, AFailedGateGoesFromTheStageViewToTheRecapWithoutWarnings) {
  KitStyle::instance().setReducedMotion(true);
  test::SyncViewsContainer held;
  FakeClock clock;
  BootSyncGateActions actions;
  actions.cancel = [] {};
  actions.dismissRecap = [&] { held.show(BootSyncDone{}); };
  BootSyncGateModel gate(held.container, clock, std::move(actions));

  test::QmlEngine engine;
  test::QmlWarnings warnings(engine);
  test::QuickScene scene(
      engine,
      ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"), QStringLiteral("BootSyncGate.qml")), 1280,
      800, {{"model", QVariant::fromValue(&gate)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  BootSyncRunning running = foreground(true, "downloading");
  running.currentIndex = 1;
  running.totalSources = 2;
  held.show(running);
  scene.settle();
  scene.frame();
  ASSERT_TRUE(scene.find("syncStageCancel"));
  EXPECT_TRUE(scene.find("syncStageCancel")->isVisible());
  // The ladder's rows follow the stages in place.
  auto stepStatus = [&](int row) {
    const QList<QQuickItem*> rows = scene.find("syncStageSteps")->childItems();
    return rows.size() > row ? rows[row]->property("status").toInt() : -1;
  };
  EXPECT_EQ(stepStatus(1), static_cast<int>(SyncStageRows::Status::Active));
  running.phase = "parsing";
  held.show(running);
  scene.settle();
  EXPECT_EQ(stepStatus(1), static_cast<int>(SyncStageRows::Status::Done));
  EXPECT_EQ(stepStatus(2), static_cast<int>(SyncStageRows::Status::Active));

  held.show(BootSyncRecap{{result("s1", "Home", BootSyncOutcome::error, "HTTP 500")}});
  scene.settle();
  scene.frame();
  EXPECT_EQ(scene.focusedName(), "syncRecapContinue");
  EXPECT_EQ(scene.find("syncStageCancel"), nullptr);
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();

  scene.tap(Qt::Key_Return);
  EXPECT_FALSE(gate.covered());
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();

  // Gates that start and fail within one turn of the event loop.
  held.show(running);
  scene.settle();
  held.show(BootSyncRecap{{result("s1", "Home", BootSyncOutcome::error, "HTTP 500")}});
  held.show(running);
  held.show(BootSyncRecap{{result("s1", "Home", BootSyncOutcome::error, "HTTP 500")}});
  gate.continueFromRecap();
  scene.settle();
  scene.frame();
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
}

TEST(SyncRecapScene, KeyboardThroughTheRecapAndTheRecoveryPage) {
  KitStyle::instance().setReducedMotion(true);
  test::SyncViewsContainer held;
  FakeClock clock;
  std::vector<std::string> calls;
  BootSyncGateActions actions;
  actions.dismissRecap = [&] {
    calls.push_back("dismiss");
    held.show(BootSyncDone{});
  };
  actions.retryFirstImport = [&](std::string profile, std::string source) {
    calls.push_back("retry " + profile + " " + source);
  };
  actions.completeImport = [&](const FirstSetup& setup) {
    calls.push_back("complete " + setup.profileId.value_or(""));
    held.setImport(std::nullopt);
  };
  actions.editSource = [&](const std::string& id) { calls.push_back("edit " + id); };
  BootSyncGateModel gate(held.container, clock, std::move(actions));

  test::QmlEngine engine;
  test::QuickScene scene(
      engine,
      ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"), QStringLiteral("BootSyncGate.qml")), 1280,
      800, {{"model", QVariant::fromValue(&gate)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  EXPECT_FALSE(scene.root()->isVisible());

  // The recap: one row per source, "Continue" focused; Enter removes it.
  held.show(BootSyncRecap{{result("s1", "Home", BootSyncOutcome::success),
                           result("s2", "Office", BootSyncOutcome::timeout, "slow")}});
  scene.settle();
  scene.frame();
  EXPECT_TRUE(scene.root()->isVisible());
  EXPECT_EQ(scene.focusedName(), "syncRecapContinue");
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(calls, std::vector<std::string>{"dismiss"});
  EXPECT_FALSE(gate.covered());
  EXPECT_FALSE(scene.root()->isVisible());

  // The recovery page of a failed first import: Retry focused, arrows move
  // through Edit source and Continue; Enter on Continue ends the import.
  calls.clear();
  FirstSetup setup;
  setup.ownerId = "acc";
  setup.profileId = "p1";
  setup.importPending = true;
  held.setCurrent(setup);
  held.setImport(setup);
  held.show(BootSyncRecap{{result("s2", "Office", BootSyncOutcome::error, "HTTP 500")}});
  scene.settle();
  scene.frame();
  EXPECT_EQ(gate.cover(), BootSyncGateModel::Cover::FirstImportRecovery);
  EXPECT_EQ(scene.focusedName(), "firstImportRetry");
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(calls, std::vector<std::string>{"retry p1 s2"});
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(scene.focusedName(), "firstImportEditSource");
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(scene.focusedName(), "firstImportContinue");
  scene.tap(Qt::Key_Up);
  EXPECT_EQ(scene.focusedName(), "firstImportEditSource");
  scene.tap(Qt::Key_Down);
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(calls, (std::vector<std::string>{"retry p1 s2", "complete p1", "dismiss"}));
  EXPECT_FALSE(gate.covered());
}

}  // namespace
}  // namespace ombrix
