/*
 * Derives what the sync card, the automatic toast and the four-step progress view draw. The toast
 * is a small state machine: `handle` stores either the running sync or its result, and the getters
 * build the card from that when read, so a change of locale needs only the signal. The step view
 * model works the other way round: it keeps finished content and recomputes it in `update`
 * whenever a field or the locale changes.
 */
#include "app/sync/sync_progress_views.h"

#include <algorithm>
#include <cmath>

#include "app/sync/sync_stage_presentation.h"
#include "core/sync/sync_stage_model.h"
#include "providers/boot_sync_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// Undefined, null, non-numeric and non-finite values give none, which the card treats as
// indeterminate; this also keeps NaN away from `std::clamp`.
std::optional<double> numberOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

QString syncCardPercentText(double shown, bool approximate) {
  // Rounds down, so 0.999 reads 99 and 100 is kept for a full bar. The small addend makes up for
  // binary rounding: 0.29 * 100 comes out just under 29 and would otherwise read 28.
  const int percent = static_cast<int>(std::floor(std::clamp(shown, 0.0, 1.0) * 100 + 1e-9));
  return (approximate ? QStringLiteral("\u2248") : QString()) + QString::number(percent) +
         QLatin1Char('%');
}

void SyncProgressCardFigures::setProgress(const QVariant& progress) {
  progress_ = progress;
  emit changed();
}

void SyncProgressCardFigures::setApproximate(bool approximate) {
  if (approximate_ == approximate) return;
  approximate_ = approximate;
  emit changed();
}

void SyncProgressCardFigures::setComplete(bool complete) {
  if (complete_ == complete) return;
  complete_ = complete;
  emit changed();
}

void SyncProgressCardFigures::setFailed(bool failed) {
  if (failed_ == failed) return;
  failed_ = failed;
  emit changed();
}

bool SyncProgressCardFigures::determinate() const { return numberOf(progress_).has_value(); }

// Gives 0 without a usable progress, so `determinate` has to be asked to tell that from a real 0.
qreal SyncProgressCardFigures::value() const {
  return std::clamp(numberOf(progress_).value_or(0), 0.0, 1.0);
}

QString SyncProgressCardFigures::glyph() const {
  if (complete_) return lucide::glyph(lucide::circleCheck);
  if (failed_) return lucide::glyph(lucide::circleAlert);
  return {};
}

SyncProgressCardFigures::Accent SyncProgressCardFigures::accent() const {
  if (failed_) return Accent::Error;
  if (complete_) return Accent::Success;
  return Accent::Primary;
}

// Takes the figure to print as an argument, so the view can print a value other than the stored
// one.
QString SyncProgressCardFigures::percentText(qreal shown) const {
  return syncCardPercentText(shown, approximate_);
}

AutomaticSyncProgressToastModel::AutomaticSyncProgressToastModel(
    state::ProviderContainer& container, Clock& clock, QObject* parent)
    : AutomaticSyncProgressToastModel(clock, parent) {
  // The current state is handled at once, so a background sync that is already running gets
  // tracked.
  stateSub_ = container.listen(
      bootSyncStateProvider, [this](const BootSyncState& state) { handle(state); }, true);
}

AutomaticSyncProgressToastModel::AutomaticSyncProgressToastModel(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &AutomaticSyncProgressToastModel::changed);
}

AutomaticSyncProgressToastModel::~AutomaticSyncProgressToastModel() { hideTimer_.reset(); }

// Background runs alone are tracked, and a result shows only after such a run: an end that arrives
// untracked falls into the last branch and shows nothing, as does a sync in the foreground.
void AutomaticSyncProgressToastModel::handle(const BootSyncState& state) {
  const auto* running = std::get_if<BootSyncRunning>(&state);
  const auto* ended = std::get_if<BootSyncBackgroundDone>(&state);
  if (running && running->background) {
    hideTimer_.reset();
    tracking_ = true;
    running_ = *running;
    finished_.reset();
  } else if (ended && tracking_) {
    finished_ = *ended;
    running_.reset();
    // An end closes the tracking, so each tracked run yields one result.
    tracking_ = false;
    hideTimer_ = clock_.schedule(kFinishedFor, [this] {
      finished_.reset();
      emit changed();
    });
  } else {
    hideTimer_.reset();
    running_.reset();
    finished_.reset();
    tracking_ = false;
  }
  emit changed();
}

// Gates the card only. `handle` keeps following while disabled, so a toast enabled again shows the
// state of that moment, including a result whose time has not run out.
void AutomaticSyncProgressToastModel::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  emit changed();
}

std::optional<SyncProgressCardContent> AutomaticSyncProgressToastModel::card() const {
  if (!enabled_ || (!running_ && !finished_)) return std::nullopt;
  const AppLocalizations& l10n = AppLocalizations::instance();
  SyncProgressCardContent card;
  // At most one of `running_` and `finished_` is set, as `handle` clears one when it sets the
  // other; past this branch `finished_` has a value.
  if (running_) {
    const SyncStageModel model = SyncStageModel::fromBootSync(*running_);
    const SyncStageStepState* active = model.activeStep();
    card.title = QString::fromStdString(running_->currentSourceName);
    // Before any step is active the card reads as connecting.
    card.subtitle = syncStageLabel(active ? active->step : SyncStageStep::connecting, l10n);
    // A download prefers its own fraction and falls back to the step's counts only with a total of
    // at least 1. With neither, `progress` stays empty and the bar runs indeterminate instead of
    // standing at 0.
    if (active && active->step == SyncStageStep::downloading) {
      if (running_->downloadFraction) {
        card.progress = std::clamp(*running_->downloadFraction, 0.0, 1.0);
      } else if (active->total && *active->total >= 1) {
        card.progress = active->fraction();
      }
    } else if (active) {
      card.progress = active->fraction();
    }
    return card;
  }
  // One result other than success marks the whole sync as failed; an empty result list counts as
  // complete.
  const bool failed =
      std::any_of(finished_->results.begin(), finished_->results.end(),
                  [](const BootSyncResult& r) { return r.outcome != BootSyncOutcome::success; });
  card.title = l10n.syncProgressTitle();
  card.subtitle = failed ? l10n.syncFailed() : l10n.syncComplete();
  // The bar is full for both endings; the two flags tell them apart.
  card.progress = 1.0;
  card.complete = !failed;
  card.failed = failed;
  return card;
}

QString AutomaticSyncProgressToastModel::title() const {
  const auto c = card();
  return c ? c->title : QString();
}

QString AutomaticSyncProgressToastModel::subtitle() const {
  const auto c = card();
  return c ? c->subtitle : QString();
}

QVariant AutomaticSyncProgressToastModel::progress() const {
  const auto c = card();
  // An invalid `QVariant` reaches QML as undefined, which keeps "no progress" apart from 0.
  return c && c->progress ? QVariant(*c->progress) : QVariant();
}

bool AutomaticSyncProgressToastModel::complete() const {
  const auto c = card();
  return c && c->complete;
}

bool AutomaticSyncProgressToastModel::failed() const {
  const auto c = card();
  return c && c->failed;
}

// An unknown phase gives step 1, just as a missing one does, so the result stays within 1..4.
int syncProgressViewStep(const std::optional<std::string>& phase) {
  if (!phase) return 1;
  if (*phase == "downloading" || *phase == "parsing") return 2;
  if (*phase == "storing" || *phase == "storing_live") return 3;
  if (*phase == "categories" || *phase == "cleanup") return 4;
  return 1;
}

SyncProgressViewContent syncProgressViewContent(const std::optional<std::string>& phase,
                                                std::optional<int64_t> current,
                                                std::optional<int64_t> total,
                                                const AppLocalizations& l10n) {
  SyncProgressViewContent content;
  content.step = syncProgressViewStep(phase);
  content.stepIndicator = l10n.syncStepIndicator(content.step);
  switch (content.step) {
    case 2:
      content.stepLabel = l10n.syncStepAnalysing();
      break;
    case 3:
      content.stepLabel = l10n.syncStepStoring();
      break;
    case 4:
      content.stepLabel = l10n.syncStepOrganising();
      break;
    default:
      content.stepLabel = l10n.syncStepConnecting();
      break;
  }
  const int64_t done = current.value_or(0);
  const int64_t all = total.value_or(0);
  // Without a positive total there is no fraction and no counts text, which also rules out a
  // division by zero. 150 of 200 gives 0.75 and "150 / 200"; 250 of 200 is limited to 1.0, but the
  // text keeps "250 / 200".
  if (all > 0) {
    content.fraction = std::clamp(static_cast<double>(done) / static_cast<double>(all), 0.0, 1.0);
    content.countsText = QString::number(done) + QStringLiteral(" / ") + QString::number(all);
  }
  return content;
}

SyncProgressViewModel::SyncProgressViewModel(QObject* parent) : QObject(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &SyncProgressViewModel::update);
  // Fills `content_` before the first read.
  update();
}

// Sets all three fields before a single `update`, so no half-changed mix is signalled. A missing
// count is stored as -1 and a missing phase as an empty string.
void SyncProgressViewModel::setSource(const Source& source) {
  phase_ = source.syncPhase ? QString::fromStdString(*source.syncPhase) : QString();
  current_ = source.syncCurrent.value_or(-1);
  total_ = source.syncTotal.value_or(-1);
  update();
}

void SyncProgressViewModel::setPhase(const QString& phase) {
  phase_ = phase;
  update();
}

void SyncProgressViewModel::setCurrent(qint64 current) {
  current_ = current;
  update();
}

void SyncProgressViewModel::setTotal(qint64 total) {
  total_ = total;
  update();
}

// Turns the stored forms back into optionals: an empty phase and negative counts become none,
// while a count of 0 remains a real value.
void SyncProgressViewModel::update() {
  content_ = syncProgressViewContent(
      phase_.isEmpty() ? std::nullopt : std::optional<std::string>(phase_.toStdString()),
      current_ < 0 ? std::nullopt : std::optional<int64_t>(current_),
      total_ < 0 ? std::nullopt : std::optional<int64_t>(total_), AppLocalizations::instance());
  emit changed();
}

}  // namespace ombrix
