/*
 * Turns the states of the sync stages into the labels, glyphs, sub-lines and dots that QML draws,
 * and rotates a quotation beside them. A new ladder enters through `SyncStageViewModel::setModel`,
 * which stores it, hands its steps to the row list and then signals its own properties. Translated
 * texts are looked up when read instead of being stored, so the view model and the quotation only
 * have to emit `changed` when the locale changes. The quotation runs on its own clock timers,
 * independent of the ladder.
 */
#include "app/sync/sync_stage_presentation.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

QString syncStageLabel(SyncStageStep step, const AppLocalizations& l10n) {
  switch (step) {
    case SyncStageStep::connecting:
      return l10n.syncStageStepConnecting();
    case SyncStageStep::downloading:
      return l10n.syncStageStepDownloading();
    case SyncStageStep::analysing:
      return l10n.syncStageStepAnalysing();
    case SyncStageStep::storing:
      return l10n.syncStageStepStoring();
    case SyncStageStep::recommending:
      return l10n.syncStageStepRecommending();
    case SyncStageStep::optimising:
      return l10n.syncStageStepOptimising();
  }
  // Reached only by a value outside the cases above, each of which returns.
  return l10n.syncStageStepConnecting();
}

QString syncStageGlyph(const SyncStageStepState& state) {
  if (state.status == SyncStepStatus::done) return lucide::glyph(lucide::circleCheck);
  if (state.status == SyncStepStatus::error) return lucide::glyph(lucide::circleAlert);
  switch (state.step) {
    case SyncStageStep::connecting:
      return lucide::glyph(lucide::cloud);
    case SyncStageStep::downloading:
      return lucide::glyph(lucide::download);
    case SyncStageStep::analysing:
      return lucide::glyph(lucide::braces);
    case SyncStageStep::storing:
      return lucide::glyph(lucide::save);
    case SyncStageStep::recommending:
      return lucide::glyph(lucide::thumbsUp);
    case SyncStageStep::optimising:
      return lucide::glyph(lucide::slidersHorizontal);
  }
  return lucide::glyph(lucide::cloud);
}

QString syncDownloadSubLabel(const std::optional<std::string>& subLabel,
                             const AppLocalizations& l10n) {
  // Keys match exactly, case included. An unknown key gives an empty string, which
  // `syncStageSubLine` treats as having no label.
  if (!subLabel) return {};
  if (*subLabel == "films") return l10n.syncStageSubFilms();
  if (*subLabel == "series") return l10n.syncStageSubSeries();
  if (*subLabel == "live") return l10n.syncStageSubLive();
  if (*subLabel == "playlist") return l10n.syncStageSubPlaylist();
  return {};
}

namespace {

// Empty when either figure is absent or the total is below `minimumTotal`. With a minimum of 1, 0
// of 120 gives "0 / 120" but a total of 0 gives nothing. The processed figure is not capped at the
// total.
QString counts(const SyncStageStepState& state, int64_t minimumTotal) {
  if (!state.processed || !state.total || *state.total < minimumTotal) return {};
  return QString::number(*state.processed) + QStringLiteral(" / ") + QString::number(*state.total);
}

}  // namespace

QString syncStageSubLine(const SyncStageStepState& state, const AppLocalizations& l10n) {
  if (state.step != SyncStageStep::downloading) return counts(state, 1);
  const QString label = syncDownloadSubLabel(state.subLabel, l10n);
  // An empty byte message counts as none, so the counts take its place.
  const QString detail = state.byteMessage && !state.byteMessage->empty()
                             ? QString::fromStdString(*state.byteMessage)
                             : counts(state, 1);
  // The separator appears only between two non-empty parts: "Films" and "30 / 120" give "Films ·
  // 30 / 120". With one part missing the other stands alone, and with both missing the line is
  // empty.
  if (!label.isEmpty() && !detail.isEmpty()) return label + QStringLiteral(" · ") + detail;
  return label.isEmpty() ? detail : label;
}

// `data` hands out a SyncStepStatus as a plain int that QML compares with `Status`, so the numbers
// must agree. Only the two ends are pinned here; Active and Done between them must keep the same
// order too.
static_assert(static_cast<int>(SyncStageRows::Status::Pending) ==
                  static_cast<int>(SyncStepStatus::pending) &&
              static_cast<int>(SyncStageRows::Status::Error) ==
                  static_cast<int>(SyncStepStatus::error));

std::vector<SyncStageViewModel::SourceDot> syncSourceDots(int current, int total) {
  using Dot = SyncStageViewModel::SourceDot;
  std::vector<Dot> dots;
  // `p` is 1-based like `current`: current 2 of 4 gives Done, Current, Pending, Pending. A total
  // of 0 gives no dots, and a current above the total makes them all Done.
  for (int p = 1; p <= total; ++p)
    dots.push_back(p < current ? Dot::Done : p == current ? Dot::Current : Dot::Pending);
  return dots;
}

SyncStageRows::SyncStageRows(QObject* parent) : QAbstractListModel(parent) {
  for (int k = 0; k < kSyncStageCount; ++k) {
    // Row k starts as the stage whose enum value is k, so the enum has to run from 0 without gaps.
    steps_[static_cast<size_t>(k)].step = static_cast<SyncStageStep>(k);
  }
}

int SyncStageRows::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is one of the rows, and rows have no children.
  return parent.isValid() ? 0 : kSyncStageCount;
}

QVariant SyncStageRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= kSyncStageCount) return {};
  const SyncStageStepState& state = steps_[static_cast<size_t>(index.row())];
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (role) {
    case StepRole:
      return static_cast<int>(state.step);
    case StatusRole:
      return static_cast<int>(state.status);
    case LabelRole:
      return syncStageLabel(state.step, l10n);
    case GlyphRole:
      return syncStageGlyph(state);
    case SubLineRole:
      return state.status == SyncStepStatus::active ? syncStageSubLine(state, l10n) : QString();
    case ShowsBarRole:
      return state.status == SyncStepStatus::active;
    case DeterminateRole:
      // A missing fraction reads as 0 in the next role, so this one tells an unknown progress from
      // a real 0.
      return state.fraction().has_value();
    case FractionRole:
      return state.fraction().value_or(0);
    case EntranceDelayRole:
      // Row 0 enters at once, row 1 after 60 ms, row 5 after 300 ms.
      return index.row() * kEntranceStaggerMs;
    default:
      return {};
  }
}

QHash<int, QByteArray> SyncStageRows::roleNames() const {
  return {{StepRole, "step"},
          {StatusRole, "status"},
          {LabelRole, "label"},
          {GlyphRole, "glyph"},
          {SubLineRole, "subLine"},
          {ShowsBarRole, "showsBar"},
          {DeterminateRole, "determinate"},
          {FractionRole, "fraction"},
          {EntranceDelayRole, "entranceDelayMs"}};
}

void SyncStageRows::setSteps(const std::array<SyncStageStepState, kSyncStageCount>& steps) {
  if (steps == steps_) return;
  steps_ = steps;
  // No role list is given, which tells views that every role may have changed. A model reset here
  // would rebuild the delegates and replay their entrance.
  emit dataChanged(index(0), index(kSyncStageCount - 1));
}

CinemaQuoteRotation::Shuffle CinemaQuoteRotation::randomShuffle() {
  return [](int count) {
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
    return order;
  };
}

CinemaQuoteRotation::CinemaQuoteRotation(Clock& clock, const Shuffle& shuffle, QObject* parent)
    : QObject(parent), clock_(clock), order_((shuffle ? shuffle : randomShuffle())(kQuoteCount)) {
  // An order that is not a permutation of the twelve falls back to 0..11.
  std::vector<int> sorted = order_;
  // Comparing the sorted copy with 0..11 catches a wrong length, a duplicate and an out-of-range
  // number in one test. `quote` and `author` index their tables with these numbers unchecked, so
  // they rely on it.
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(kQuoteCount);
  std::iota(expected.begin(), expected.end(), 0);
  if (sorted != expected) order_ = expected;
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &CinemaQuoteRotation::changed);
  // Each tick first hides the quotation, and the position moves only once the fade has run, so the
  // text never changes while shown. The fade must stay shorter than the interval, or the next tick
  // would replace `fade_` before it fires. After position 11 comes 0 again.
  rotation_ = clock_.schedule(
      kInterval,
      [this] {
        shown_ = false;
        emit changed();
        fade_ = clock_.schedule(kFade, [this] {
          position_ = (position_ + 1) % kQuoteCount;
          shown_ = true;
          emit changed();
        });
      },
      true);
}

int CinemaQuoteRotation::current() const { return order_[static_cast<size_t>(position_)]; }

QString CinemaQuoteRotation::quote() const {
  using Text = QString (AppLocalizations::*)() const;
  // Indexed by quotation number, not by position; entry n must belong to entry n of the table in
  // `author`.
  static constexpr Text texts[kQuoteCount] = {
      &AppLocalizations::syncStageQuote0,  &AppLocalizations::syncStageQuote1,
      &AppLocalizations::syncStageQuote2,  &AppLocalizations::syncStageQuote3,
      &AppLocalizations::syncStageQuote4,  &AppLocalizations::syncStageQuote5,
      &AppLocalizations::syncStageQuote6,  &AppLocalizations::syncStageQuote7,
      &AppLocalizations::syncStageQuote8,  &AppLocalizations::syncStageQuote9,
      &AppLocalizations::syncStageQuote10, &AppLocalizations::syncStageQuote11};
  return (AppLocalizations::instance().*texts[current()])();
}

QString CinemaQuoteRotation::author() const {
  using Text = QString (AppLocalizations::*)() const;
  static constexpr Text texts[kQuoteCount] = {
      &AppLocalizations::syncStageQuote0Author,  &AppLocalizations::syncStageQuote1Author,
      &AppLocalizations::syncStageQuote2Author,  &AppLocalizations::syncStageQuote3Author,
      &AppLocalizations::syncStageQuote4Author,  &AppLocalizations::syncStageQuote5Author,
      &AppLocalizations::syncStageQuote6Author,  &AppLocalizations::syncStageQuote7Author,
      &AppLocalizations::syncStageQuote8Author,  &AppLocalizations::syncStageQuote9Author,
      &AppLocalizations::syncStageQuote10Author, &AppLocalizations::syncStageQuote11Author};
  return (AppLocalizations::instance().*texts[current()])();
}

SyncStageViewModel::SyncStageViewModel(Clock& clock, const CinemaQuoteRotation::Shuffle& shuffle,
                                       std::function<void()> onCancel, QObject* parent)
    : QObject(parent), quote_(clock, shuffle), onCancel_(std::move(onCancel)) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &SyncStageViewModel::changed);
}

void SyncStageViewModel::setModel(const SyncStageModel& model) {
  if (model == model_) return;
  model_ = model;
  // The rows and the stored model are both updated before `changed` goes out, so a handler reads
  // one consistent ladder.
  rows_.setSteps(model_.steps);
  emit changed();
}

QString SyncStageViewModel::sourceLabel() const {
  // A missing index or total reads as 1, which words the label as source 1 of 1.
  return AppLocalizations::instance().bootSyncSourceLabel(
      model_.currentIndex.value_or(1), model_.totalSources.value_or(1),
      QString::fromStdString(model_.currentSourceName));
}

QList<int> SyncStageViewModel::sourceDots() const {
  if (!model_.currentIndex) return {};
  QList<int> dots;
  for (const SourceDot dot : syncSourceDots(*model_.currentIndex, model_.totalSources.value_or(1)))
    dots << static_cast<int>(dot);
  return dots;
}

void SyncStageViewModel::cancel() {
  // QML can call this at any time, so the condition is tested again; calling an empty
  // std::function would throw.
  if (canCancel()) onCancel_();
}

}  // namespace ombrix
