/*
 * Decides which start-up sync page covers the shell and prepares the data that page shows. A
 * change in the sync state, the current setup, the import setup or the locale leads to update(),
 * which reads the cells again, derives one cover through bootSyncGateCover and refreshes the page
 * data before it emits changed. The button methods test the state kept by the last update and then
 * act through the BootSyncGateActions callbacks. The cover, page and row rules are free functions
 * that work from their arguments alone.
 */
#include "app/sync/boot_sync_gate_model.h"

#include <stdexcept>

#include "app/routes/router_cells.h"
#include "base/async/async.h"
#include "base/text/percent_encoding.h"
#include "core/sync/sync_error_texts.h"
#include "providers/boot_sync_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

// cover() casts between the two enums by number. Comparing the first and last values catches an
// entry added to one enum alone; a reordering in between leaves both ends equal, so it has to be
// mirrored by hand.
static_assert(static_cast<int>(BootSyncGateModel::Cover::NoCover) ==
                  static_cast<int>(BootSyncCover::none) &&
              static_cast<int>(BootSyncGateModel::Cover::FirstImportQueued) ==
                  static_cast<int>(BootSyncCover::firstImportQueued));

// The order of the tests is the precedence: open customisation, then the first import, then the
// plain sync state. An import setup with a background run and nothing queued matches nothing in
// the import block and falls through to none.
BootSyncCover bootSyncGateCover(const BootSyncGateInputs& in) {
  if (in.currentSetup && in.currentSetup->customizing) return BootSyncCover::none;
  const auto* running = std::get_if<BootSyncRunning>(&in.state);
  if (in.importSetup) {
    if (running && !running->background) return BootSyncCover::firstImportProgress;
    if (isBootSyncRecap(in.state)) return BootSyncCover::firstImportRecovery;
    // Reached when no foreground run and no recap is present, so the queued page can also stand
    // over a background run.
    if (in.importSetup->importAfterCustomization && in.hasPendingFirstImport)
      return BootSyncCover::firstImportQueued;
  }
  if (running) {
    if (running->background) return BootSyncCover::none;
    return running->visible ? BootSyncCover::running : BootSyncCover::blank;
  }
  if (isBootSyncRecap(in.state)) return BootSyncCover::recap;
  return BootSyncCover::none;
}

FirstImportProgressPage firstImportProgressPage(const BootSyncRunning& running,
                                                const AppLocalizations& l10n) {
  FirstImportProgressPage page;
  const std::string& phase = running.phase;
  // A phase not listed here, an empty one included, gets the connecting text.
  page.message = phase == "downloading"                          ? l10n.syncStageStepDownloading()
                 : phase == "parsing"                            ? l10n.syncStageStepAnalysing()
                 : phase == "storing" || phase == "storing_live" ? l10n.syncStageStepStoring()
                 : phase == "pushing_user_catalog"               ? l10n.syncStageStepRecommending()
                 : phase == "cleanup"                            ? l10n.syncStageStepOptimising()
                                                                 : l10n.syncStageStepConnecting();
  if (phase == "downloading" && running.byteMessage)
    page.detail = QString::fromStdString(*running.byteMessage);
  // While downloading, the byte fraction wins over the unit counts. Otherwise the processed count
  // is divided by knownTotal, or by totalUnits when that is unset: 50 processed of a known 200
  // gives 0.25.
  if (phase == "downloading" && running.downloadFraction) {
    page.progress = *running.downloadFraction;
  } else if (running.processed) {
    const std::optional<int64_t> total =
        running.knownTotal ? running.knownTotal : running.totalUnits;
    // A total below 1 leaves progress unset, which also avoids dividing by zero. The ratio is not
    // limited here: 120 of 100 gives 1.2.
    if (total && *total >= 1)
      page.progress = static_cast<double>(*running.processed) / static_cast<double>(*total);
  }
  return page;
}

FirstImportProgressPage firstImportQueuedPage(const AppLocalizations& l10n) {
  return {l10n.syncStageStepConnecting(), {}, std::nullopt};
}

SyncResultRow syncResultRow(const BootSyncResult& result, const AppLocalizations& l10n) {
  SyncResultRow row;
  row.name = QString::fromStdString(result.sourceName);
  // Sets the outcome's own label first, so the row has a second line even if no detail replaces it
  // below.
  switch (result.outcome) {
    case BootSyncOutcome::success:
      row.glyph = lucide::glyph(lucide::circleCheck);
      row.tone = BootSyncGateModel::Tone::Success;
      row.secondLine = l10n.bootSyncRecapSuccess();
      break;
    case BootSyncOutcome::error:
      row.glyph = lucide::glyph(lucide::circleAlert);
      row.tone = BootSyncGateModel::Tone::Danger;
      row.secondLine = l10n.bootSyncRecapError();
      break;
    case BootSyncOutcome::timeout:
      row.glyph = lucide::glyph(lucide::timerOff);
      row.tone = BootSyncGateModel::Tone::Danger;
      row.secondLine = l10n.bootSyncRecapTimeout();
      break;
  }
  const bool hasMessage = result.message && !result.message->empty();
  if (hasMessage && result.outcome != BootSyncOutcome::timeout && !result.fromReceivedShare) {
    const std::string locale = l10n.localeName().toStdString();
    // The stored error is preferred; a bare message is wrapped in an exception so that both go
    // through the same formatter. Without a message text this point is not reached, even if an
    // error is stored.
    const std::string detail =
        result.error ? formatSyncErrorMessage(result.error, locale)
                     : formatSyncErrorMessage(std::runtime_error(*result.message), locale);
    if (!detail.empty()) row.secondLine = QString::fromStdString(detail);
  }
  return row;
}

// Only the first failure decides about editing, matching editSource(), which opens that same one.
// If the first of two failures has an empty source id and the second has one, Retry is offered and
// Edit source is not.
FirstImportRecoveryActions firstImportRecoveryActions(const std::vector<BootSyncResult>& failures) {
  FirstImportRecoveryActions actions;
  actions.retry = !failures.empty();
  actions.editSource = !failures.empty() && !failures.front().sourceId.empty();
  return actions;
}

BootSyncGateActions defaultBootSyncGateActions(state::ProviderContainer& container) {
  // The callbacks keep this pointer, so they must not be called once the container is gone.
  auto* c = &container;
  BootSyncGateActions actions;
  actions.cancel = [c] { c->read(bootSyncStateProvider.notifier()).cancel(); };
  actions.dismissRecap = [c] { c->read(bootSyncStateProvider.notifier()).dismissRecap(); };
  actions.retryFirstImport = [c](std::string profileId, std::string sourceId) {
    detach(c->read(bootSyncStateProvider.notifier())
               .retryFirstImport(std::move(profileId), std::move(sourceId)),
           "auto-sync");
  };
  actions.completeImport = [c](const FirstSetup& setup) {
    c->read(firstSetupProvider.notifier()).completeImport(setup);
  };
  actions.editSource = [c](const std::string& sourceId) {
    // The value is encoded because a source id containing characters such as & or # would
    // otherwise cut the query short.
    c->read(routerProvider)
        ->router()
        .push("/settings/sources?sourceAction=" + percentEncode("edit-first-source:" + sourceId));
  };
  actions.hasPendingFirstImport = [c] {
    return c->read(bootSyncStateProvider.notifier()).hasPendingFirstImport();
  };
  return actions;
}

BootSyncGateModel::BootSyncGateModel(state::ProviderContainer& container, Clock& clock,
                                     BootSyncGateActions actions,
                                     CinemaQuoteRotation::Shuffle shuffle, QObject* parent)
    : QObject(parent),
      container_(container),
      clock_(clock),
      actions_(std::move(actions)),
      shuffle_(std::move(shuffle)) {
  // The handler ignores the new value, since the cover depends on all the cells together and
  // update() reads each of them afresh.
  auto onChange = [this](const auto&) { update(); };
  stateSub_ = container_.listen(bootSyncStateProvider, onChange);
  setupSub_ = container_.listen(currentFirstSetupProvider, onChange);
  importSub_ = container_.listen(firstSetupImportProvider, onChange);
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &BootSyncGateModel::update);
  update();
}

BootSyncGateModel::~BootSyncGateModel() = default;

void BootSyncGateModel::update() {
  // Kept before state_ is overwritten, so that the step from running to done can be recognised
  // below.
  const BootSyncState previous = state_;
  state_ = container_.read(bootSyncStateProvider);
  const std::optional<FirstSetup> current = container_.read(currentFirstSetupProvider);
  importSetup_ = container_.read(firstSetupImportProvider);
  const bool pendingImport = actions_.hasPendingFirstImport && actions_.hasPendingFirstImport();

  // A first import on the ordinary gate road ends with the foreground gate.
  const auto* wasRunning = std::get_if<BootSyncRunning>(&previous);
  if (wasRunning && !wasRunning->background && isBootSyncDone(state_) && importSetup_ &&
      !importSetup_->importAfterCustomization && actions_.completeImport) {
    // A copy, because completing the import can lead back into update(), which reassigns
    // importSetup_. state_ already holds the finished state by then, so such a nested pass does
    // not complete the import twice.
    const FirstSetup setup = *importSetup_;
    actions_.completeImport(setup);
    // Read again so the cover is chosen from the setup as it stands after completion.
    importSetup_ = container_.read(firstSetupImportProvider);
  }

  const BootSyncCover before = cover_;
  cover_ = bootSyncGateCover({state_, current, importSetup_, pendingImport});
  fadeOnLeave_ = isBootSyncDone(state_);
  const AppLocalizations& l10n = AppLocalizations::instance();
  page_ = {};
  if (cover_ == BootSyncCover::firstImportProgress) {
    page_ = firstImportProgressPage(std::get<BootSyncRunning>(state_), l10n);
  } else if (cover_ == BootSyncCover::firstImportQueued) {
    page_ = firstImportQueuedPage(l10n);
  }
  if (cover_ == BootSyncCover::running) {
    // The view, with its quotation order, is made each time it first shows.
    if (!stageView_) {
      // Stays empty when there is no cancel action. Otherwise it goes through cancel(), which
      // checks canCancel.
      std::function<void()> onCancel;
      if (actions_.cancel) onCancel = [this] { cancel(); };
      stageView_ = std::make_unique<SyncStageViewModel>(clock_, shuffle_, std::move(onCancel));
    }
    stageView_->setModel(SyncStageModel::fromBootSync(std::get<BootSyncRunning>(state_)));
  }
  emit changed();
  if (cover_ != BootSyncCover::running && stageView_) {
    // The stage view goes with its cover, but after the page that shows it:
    // the page reads it while `changed` removes the page (whose deletion is
    // deferred), and it is deleted later than that page.
    stageView_->setParent(this);
    // release() empties stageView_, so the next running cover builds a new view. The parent set
    // above still deletes the old one if this model is destroyed first.
    stageView_.release()->deleteLater();
  }
  // Moving from one cover to another, such as running to recap, does not emit this.
  if (before != BootSyncCover::none && cover_ == BootSyncCover::none) emit uncovered();
}

bool BootSyncGateModel::firstImportPage() const {
  return cover_ == BootSyncCover::firstImportProgress ||
         cover_ == BootSyncCover::firstImportRecovery || cover_ == BootSyncCover::firstImportQueued;
}

std::vector<BootSyncResult> BootSyncGateModel::recapResults() const {
  if (const auto* recap = std::get_if<BootSyncRecap>(&state_)) return recap->results;
  return {};
}

std::vector<BootSyncResult> BootSyncGateModel::failures() const {
  if (const auto* recap = std::get_if<BootSyncRecap>(&state_)) return recap->failures();
  return {};
}

QVariantList BootSyncGateModel::rows() const {
  // The recap lists every source; the recovery page only the failures.
  const std::vector<BootSyncResult> shown =
      cover_ == BootSyncCover::firstImportRecovery ? failures() : recapResults();
  QVariantList rows;
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const BootSyncResult& result : shown)
    rows << QVariant::fromValue(syncResultRow(result, l10n));
  return rows;
}

bool BootSyncGateModel::showsRetry() const { return firstImportRecoveryActions(failures()).retry; }

bool BootSyncGateModel::showsEditSource() const {
  return firstImportRecoveryActions(failures()).editSource;
}

// Checks the state again, as a press may arrive after the run has ended or can no longer be
// cancelled.
void BootSyncGateModel::cancel() {
  const auto* running = std::get_if<BootSyncRunning>(&state_);
  if (running && running->canCancel && actions_.cancel) actions_.cancel();
}

void BootSyncGateModel::continueFromRecap() {
  if (isBootSyncRecap(state_) && actions_.dismissRecap) actions_.dismissRecap();
}

void BootSyncGateModel::retryFirstImport() {
  const std::vector<BootSyncResult> failed = failures();
  if (failed.empty() || !importSetup_ || !actions_.retryFirstImport) return;
  // Retries the first failure's source; a setup without a profile id passes an empty string.
  actions_.retryFirstImport(importSetup_->profileId.value_or(""), failed.front().sourceId);
}

void BootSyncGateModel::editSource() {
  // Taken as a copy before the recap is dismissed, because failures() is empty once the state is
  // no longer a recap.
  const std::vector<BootSyncResult> failed = failures();
  if (failed.empty() || failed.front().sourceId.empty()) return;
  const std::string sourceId = failed.front().sourceId;
  if (actions_.dismissRecap) actions_.dismissRecap();
  if (actions_.editSource) actions_.editSource(sourceId);
}

// Without an import setup this only dismisses the recap.
void BootSyncGateModel::continueWithoutImport() {
  if (importSetup_ && actions_.completeImport) {
    const FirstSetup setup = *importSetup_;
    actions_.completeImport(setup);
  }
  if (actions_.dismissRecap) actions_.dismissRecap();
}

}  // namespace ombrix
