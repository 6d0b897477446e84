// The start-up sync gate over held states: the covers a run goes through,
// the hand-back of focus, the first import's completion and the buttons.
#include <gtest/gtest.h>

#include "app/sync/boot_sync_gate_model.h"
#include "runtime/l10n/app_localizations.h"
#include "sync_views_support.h"

namespace ombrix {
namespace {

using test::foreground;
using test::result;
using C = BootSyncCover;

// Each test builds its own copy and drives the gate by showing held states. The actions write to
// calls in the order they happen, so tests can check sequences as well as single calls.
struct GateFixture {
  test::SyncViewsContainer held;
  FakeClock clock;
  std::vector<std::string> calls;
  bool pendingFirstImport = false;
  // Consecutive different covers, starting after construction; the cover the gate begins with is
  // not in the list.
  std::vector<C> covers;
  int uncovered = 0;
  std::unique_ptr<BootSyncGateModel> gate;

  GateFixture() {
    BootSyncGateActions actions;
    actions.cancel = [this] { calls.push_back("cancel"); };
    // Besides recording the call, it moves the held state to done, so the gate sees its recap end
    // the way a real dismissal would end it.
    actions.dismissRecap = [this] {
      calls.push_back("dismiss");
      held.show(BootSyncDone{});
    };
    actions.retryFirstImport = [this](std::string profile, std::string source) {
      calls.push_back("retry " + profile + " " + source);
    };
    // Clears the pending import as well, so the gate is not left with an import that has already
    // been completed.
    actions.completeImport = [this](const FirstSetup& setup) {
      calls.push_back("complete " + setup.profileId.value_or(""));
      held.setImport(std::nullopt);
    };
    actions.editSource = [this](const std::string& id) { calls.push_back("edit " + id); };
    actions.hasPendingFirstImport = [this] { return pendingFirstImport; };
    gate = std::make_unique<BootSyncGateModel>(held.container, clock, std::move(actions));
    // The signal may fire several times under one cover, for example as progress moves, so a cover
    // is added only when it differs from the last one.
    QObject::connect(gate.get(), &BootSyncGateModel::changed, [this] {
      if (covers.empty() || covers.back() != gate->currentCover())
        covers.push_back(gate->currentCover());
    });
    QObject::connect(gate.get(), &BootSyncGateModel::uncovered, [this] { ++uncovered; });
  }
};

// A first setup whose import is still due. The flag says whether that import follows a
// customisation, which changes who completes it.
FirstSetup pendingSetup(bool afterCustomization = false) {
  FirstSetup s;
  s.ownerId = "acc";
  s.profileId = "p1";
  s.importPending = true;
  s.importAfterCustomization = afterCustomization;
  return s;
}

TEST(BootSyncGateModel, ShortForegroundGateShowsOnlyTheBlankPage) {
  GateFixture f;
  f.held.show(foreground(false));
  EXPECT_TRUE(f.gate->covered());
  EXPECT_EQ(f.gate->stageView(), nullptr);
  f.held.show(BootSyncDone{});  // ended before it turned visible
  // The running cover is missing from the list: a gate that ends before turning visible goes from
  // the blank page straight to none.
  EXPECT_EQ(f.covers, (std::vector<C>{C::blank, C::none}));
  EXPECT_EQ(f.uncovered, 1);
}

TEST(BootSyncGateModel, VisibleGateThenRecapThenContinue) {
  GateFixture f;
  f.held.show(foreground(false));
  BootSyncRunning visible = foreground(true, "parsing");
  visible.processed = 40;
  visible.totalUnits = 200;
  visible.canCancel = true;
  f.held.show(visible);
  ASSERT_NE(f.gate->stageView(), nullptr);
  EXPECT_TRUE(f.gate->stageView()->canCancel());
  // 40 of 200 units is 0.2 of the parsing stage; with two stages before it that makes 2.2 of 6,
  // about 0.37.
  EXPECT_NEAR(f.gate->stageView()->model().globalFraction(), 2.2 / 6, 1e-12);
  f.gate->stageView()->cancel();
  EXPECT_EQ(f.calls, std::vector<std::string>{"cancel"});
  // A gate that may not be cancelled has no cancel.
  visible.canCancel = false;
  f.held.show(visible);
  EXPECT_FALSE(f.gate->stageView()->canCancel());
  // Called on the gate itself, past the stage view, to show that the ban holds there too; the
  // count stays at the one earlier cancel.
  f.gate->cancel();
  EXPECT_EQ(f.calls.size(), 1u);

  f.held.show(BootSyncRecap{{result("s1", "A", BootSyncOutcome::success),
                             result("s2", "B", BootSyncOutcome::error, "HTTP 500"),
                             result("s3", "C", BootSyncOutcome::timeout, "slow")}});
  EXPECT_EQ(f.gate->currentCover(), C::recap);
  EXPECT_EQ(f.gate->stageView(), nullptr);
  ASSERT_EQ(f.gate->rows().size(), 3);
  // A timeout shows a fixed text; the detail "slow" given with the result does not appear.
  EXPECT_EQ(f.gate->rows()[2].value<SyncResultRow>().secondLine, "Timed out");
  // Going from the running cover to the recap is no uncovering, so focus is not handed back
  // between the two.
  EXPECT_EQ(f.uncovered, 0);
  f.gate->continueFromRecap();
  EXPECT_EQ(f.gate->currentCover(), C::none);
  EXPECT_EQ(f.covers, (std::vector<C>{C::blank, C::running, C::recap, C::none}));
  EXPECT_EQ(f.uncovered, 1);
}

TEST(BootSyncGateModel, BackgroundGateAndOpenCustomisationNeverCover) {
  GateFixture f;
  BootSyncRunning background = foreground(true);
  background.background = true;
  f.held.show(background);
  EXPECT_FALSE(f.gate->covered());
  FirstSetup customizing = pendingSetup();
  // An open customisation outranks the pending import and every foreground state, including a
  // recap with an error.
  customizing.customizing = true;
  f.held.setCurrent(customizing);
  f.held.setImport(customizing);
  for (const BootSyncState& state :
       std::vector<BootSyncState>{foreground(false), foreground(true),
                                  BootSyncRecap{{result("s", "A", BootSyncOutcome::error)}}}) {
    f.held.show(state);
    EXPECT_FALSE(f.gate->covered());
  }
  // The gate was never covered, so there is no focus to hand back.
  EXPECT_EQ(f.uncovered, 0);
}

TEST(BootSyncGateModel, FirstImportRecoveryButtons) {
  GateFixture f;
  f.held.setCurrent(pendingSetup());
  f.held.setImport(pendingSetup());
  BootSyncRunning running = foreground(false, "parsing");
  running.processed = 50;
  running.totalUnits = 200;
  // The gate is not yet visible, which alone would give the blank page; the pending import shows
  // its progress page at once instead.
  f.held.show(running);
  EXPECT_EQ(f.gate->currentCover(), C::firstImportProgress);
  EXPECT_TRUE(f.gate->firstImportPage());
  // 50 of 200 units, the share of this phase alone and not the fraction over all stages.
  EXPECT_DOUBLE_EQ(f.gate->progress().toDouble(), 0.25);
  EXPECT_EQ(f.gate->progressMessage(), "Analysing catalogue");

  f.held.show(BootSyncRecap{{result("s1", "A", BootSyncOutcome::success),
                             result("s2", "B", BootSyncOutcome::error, "HTTP 500")}});
  EXPECT_EQ(f.gate->currentCover(), C::firstImportRecovery);
  EXPECT_EQ(f.gate->rows().size(), 1);  // only the failures
  EXPECT_TRUE(f.gate->showsRetry());
  EXPECT_TRUE(f.gate->showsEditSource());
  f.gate->retryFirstImport();
  f.gate->editSource();
  // Retry names the profile and the source that failed, s2. Editing dismisses the recap before it
  // opens the source, so the editor does not end up under the cover.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"retry p1 s2", "dismiss", "edit s2"}));
}

TEST(BootSyncGateModel, ContinueEndsThePendingImport) {
  GateFixture f;
  f.held.setCurrent(pendingSetup());
  f.held.setImport(pendingSetup());
  // A failure without a source id can be retried, but there is nothing to edit, and editSource()
  // then does nothing.
  f.held.show(BootSyncRecap{{result("", "", BootSyncOutcome::error, "no source")}});
  EXPECT_TRUE(f.gate->showsRetry());
  EXPECT_FALSE(f.gate->showsEditSource());
  f.gate->editSource();
  EXPECT_TRUE(f.calls.empty());
  f.gate->continueWithoutImport();
  // The import is completed before the recap is dismissed. In the other order the gate would see
  // the run end with the import still pending.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"complete p1", "dismiss"}));
  EXPECT_FALSE(f.gate->covered());
}

TEST(BootSyncGateModel, OrdinaryGateCompletesTheFirstImportWhenItEnds) {
  GateFixture f;
  f.held.setCurrent(pendingSetup());
  f.held.setImport(pendingSetup());
  f.held.show(foreground(true));
  f.held.show(BootSyncDone{});
  // No button was pressed: the end of the run itself completes the import, and it does so once.
  EXPECT_EQ(f.calls, std::vector<std::string>{"complete p1"});
  EXPECT_TRUE(f.gate->fadeOnLeave());
  // An import of a customisation is completed by the first-import run.
  f.calls.clear();
  f.held.setCurrent(pendingSetup(true));
  f.held.setImport(pendingSetup(true));
  f.held.show(foreground(true));
  f.held.show(BootSyncDone{});
  EXPECT_TRUE(f.calls.empty());
}

TEST(BootSyncGateModel, QueuedImportOfACustomisation) {
  GateFixture f;
  // A background gate normally covers nothing. Here a first import is waiting in the queue after a
  // customisation, so the page says so.
  f.pendingFirstImport = true;
  f.held.setCurrent(pendingSetup(true));
  f.held.setImport(pendingSetup(true));
  BootSyncRunning background = foreground(true);
  background.background = true;
  f.held.show(background);
  EXPECT_EQ(f.gate->currentCover(), C::firstImportQueued);
  EXPECT_EQ(f.gate->progressMessage(), "Connecting to provider");
  // An invalid value means there is no progress to show yet, which differs from a progress of
  // zero.
  EXPECT_FALSE(f.gate->progress().isValid());
}

}  // namespace
}  // namespace ombrix
