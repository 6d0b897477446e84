// The sync progress views over held states.
#include "sync_shots.h"
#include "app/qml_modules.h"

#include <QCoreApplication>

#include "app/sync/boot_sync_gate_model.h"
#include "app/sync/sync_progress_views.h"
#include "app/sync/sync_stage_presentation.h"
#include "app/sync/sync_views_support.h"
#include "base/async/clock.h"

namespace ombrix {

namespace {

// Used for the QML files that exist only for these shots and are read from the source tree; the
// app's own views are addressed through their QML module instead.
const QString kTools = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/");

// Stands in where the models take an ordering function, giving the same order on each run. It
// yields each index exactly once as long as count is not a multiple of 5: for 4 the result is 3,
// 0, 1, 2. A count of zero gives an empty list, as the loop body with its modulo is not entered.
std::vector<int> fixedOrder(int count) {
  std::vector<int> order;
  for (int i = 0; i < count; ++i) order.push_back((i * 5 + 3) % count);
  return order;
}

// The index counts from one, as in 2 of 3. The units stand at 3,000 of 12,000, a quarter. With
// more than one source the name changes and cancelling is offered; a single source cannot be
// cancelled.
BootSyncRunning downloading(int current, int total) {
  BootSyncRunning r;
  r.visible = true;
  r.phase = "downloading";
  r.currentIndex = current;
  r.totalSources = total;
  r.currentSourceName = total > 1 ? "Living room panel" : "Home IPTV";
  r.processed = 3000;
  r.totalUnits = 12000;
  r.subLabel = "series";
  r.canCancel = total > 1;
  return r;
}

}  // namespace

bool shootSyncViews(const ShootFile& shoot) {
  bool ok = true;
  // Shared by the models below and declared before them, so it outlives them all. Nothing here
  // advances it.
  FakeClock clock;
  const std::pair<int, int> sizes[] = {{1280, 800}, {500, 900}};
  auto suffix = [](int w, int h) { return QString("%1x%2").arg(w).arg(h); };

  // The stage view over one source, then the second of three.
  for (const int sources : {1, 3}) {
    SyncStageViewModel view(clock, fixedOrder, [] {});
    // Only the multi-source pass uses index 2, which puts one source behind the current one and
    // one ahead.
    view.setModel(SyncStageModel::fromBootSync(downloading(sources > 1 ? 2 : 1, sources)));
    for (const auto& [w, h] : sizes) {
      ok &= shoot(
          ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"), QStringLiteral("SyncStageView.qml"))
              .toString(),
          {{"model", QVariant::fromValue(&view)}}, w, h,
          QString("sync-stage-%1-%2")
              .arg(sources > 1 ? "three-sources" : "one-source")
              .arg(suffix(w, h)),
          nullptr);
    }
  }

  // The recap and the recovery page.
  {
    test::SyncViewsContainer held;
    BootSyncResult ok1{"s1", "Home IPTV", BootSyncOutcome::success, {}, false, {}};
    BootSyncResult failed{
        "s2", "Living room panel", BootSyncOutcome::error, "Exception: Connection refused", false,
        {}};
    BootSyncResult slow{"s3", "Sports playlist", BootSyncOutcome::timeout, "took too long", false,
                        {}};
    // One gate is kept through the three pages that follow. It reads from held, so each page is
    // made by changing the held state and then pumping events before the shots.
    BootSyncGateModel gate(held.container, clock, BootSyncGateActions{}, fixedOrder);
    held.show(BootSyncRecap{{ok1, failed, slow}});
    QCoreApplication::processEvents();
    for (const auto& [w, h] : sizes) {
      ok &= shoot(
          ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"), QStringLiteral("BootSyncGate.qml"))
              .toString(),
          {{"model", QVariant::fromValue(&gate)}}, w, h, "sync-recap-" + suffix(w, h), nullptr);
    }
    // An import still pending for the current profile is what separates the recovery page from the
    // plain recap. Both setters receive the same setup, and they run before the new recap is shown
    // so that the gate sees the two together.
    FirstSetup setup;
    setup.ownerId = "acc";
    setup.profileId = "p1";
    setup.importPending = true;
    held.setCurrent(setup);
    held.setImport(setup);
    held.show(BootSyncRecap{{failed}});
    QCoreApplication::processEvents();
    for (const auto& [w, h] : sizes) {
      ok &= shoot(
          ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"), QStringLiteral("BootSyncGate.qml"))
              .toString(),
          {{"model", QVariant::fromValue(&gate)}}, w, h,
          "sync-first-import-recovery-" + suffix(w, h), nullptr);
    }
    // The first import's progress page while it stores.
    BootSyncRunning storing;
    // The pending setup is still held from the step before, so this running state appears as the
    // first import. 5,200 of 8,000 units is 65 percent.
    storing.phase = "storing";
    storing.processed = 5200;
    storing.totalUnits = 8000;
    storing.currentSourceName = "Home IPTV";
    storing.totalSources = 1;
    held.show(storing);
    QCoreApplication::processEvents();
    for (const auto& [w, h] : sizes) {
      ok &= shoot(
          ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"), QStringLiteral("BootSyncGate.qml"))
              .toString(),
          {{"model", QVariant::fromValue(&gate)}}, w, h,
          "sync-first-import-progress-" + suffix(w, h), nullptr);
    }
  }

  // The background toast: running, complete, failed.
  {
    AutomaticSyncProgressToastModel toast(clock);
    BootSyncRunning running = downloading(1, 1);
    running.background = true;
    // This fraction is set apart from the unit counts that the helper filled in, which stand at 25
    // percent.
    running.downloadFraction = 0.42;
    const std::pair<const char*, BootSyncState> states[] = {
        {"running", running},
        {"complete", BootSyncBackgroundDone{{{"s1", "Home IPTV", BootSyncOutcome::success}}}},
        {"failed", BootSyncBackgroundDone{{{"s1", "Home IPTV", BootSyncOutcome::error, "x"}}}},
    };
    for (const auto& [name, state] : states) {
      // Each outcome is fed after a running state, because the toast is reused and a finish should
      // follow a run. It also replaces the finished state left by the previous pass. For the first
      // entry the same running state is simply handled twice.
      toast.handle(running);
      toast.handle(state);
      for (const auto& [w, h] : sizes) {
        ok &= shoot(kTools + "SyncToastOverPage.qml", {{"toast", QVariant::fromValue(&toast)}}, w,
                    h, QString("sync-toast-%1-%2").arg(name).arg(suffix(w, h)), nullptr);
      }
    }
  }

  // The settings block in four phases.
  for (const auto& [w, h] : sizes) {
    // No properties are passed, so this page brings its own sample states.
    ok &= shoot(kTools + "SyncSettingsBlocks.qml", {}, w, h, "sync-settings-block-" + suffix(w, h),
                nullptr);
  }
  return ok;
}

}  // namespace ombrix
