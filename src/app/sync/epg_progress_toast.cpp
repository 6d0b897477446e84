/*
 * Reduces the load progress map and the refresh state to one optional entry and a fraction, which
 * the getters turn into text. Both subscriptions end in `updateProgress`, which stays idle, shows
 * a working source, or decides whether the followed cycle has ended. `followed_` spans one cycle:
 * it fills while sources work and is emptied when the end is shown. Between events a repeating
 * tick moves the fraction, and a one-shot timer clears the card after the end.
 */
#include "app/sync/epg_progress_toast.h"

#include <algorithm>
#include <cmath>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

bool working(EpgLoadPhase phase) {
  return phase == EpgLoadPhase::downloading || phase == EpgLoadPhase::preparing ||
         phase == EpgLoadPhase::importing;
}

EpgLoadProgress entryIn(const std::string& sourceId, EpgLoadPhase phase) {
  EpgLoadProgress entry;
  entry.sourceId = sourceId;
  entry.phase = phase;
  return entry;
}

}  // namespace

EpgProgressToastModel::EpgProgressToastModel(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
  // The getters look their texts up when read, so a locale change needs the signal alone.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &EpgProgressToastModel::changed);
}

EpgProgressToastModel::EpgProgressToastModel(state::ProviderContainer& container, Clock& clock,
                                             QObject* parent)
    : EpgProgressToastModel(clock, parent) {
  state::ProviderContainer* c = &container;
  progressSubscription_ = container.listen(
      epgLoadProgressProvider,
      [this, c](const EpgLoadProgressMap& progress) {
        updateProgress(progress, c->read(epgRefreshProvider));
      },
      true);
  // Narrowed to the overall phase: a change confined to `sourcePhases` does not call back by
  // itself and is read at the next call.
  phaseSubscription_ = container.listen(
      epgRefreshProvider.select([](const EpgRefreshState& s) { return s.phase; }),
      [this, c](EpgRefreshPhase) {
        updateProgress(c->read(epgLoadProgressProvider), c->read(epgRefreshProvider));
      });
}

EpgProgressToastModel::~EpgProgressToastModel() { stopTimers(); }

void EpgProgressToastModel::stopTimers() {
  hideTimer_.reset();
  tickTimer_.reset();
}

// Callers set `fraction_` first, so that this one signal covers the entry and the percentage
// together.
void EpgProgressToastModel::show(std::optional<EpgLoadProgress> entry) {
  shown_ = std::move(entry);
  emit changed();
}

void EpgProgressToastModel::updateProgress(const EpgLoadProgressMap& progress,
                                           const EpgRefreshState& refresh) {
  std::set<std::string> background;
  for (const auto& [id, entry] : progress) {
    if (entry.background) background.insert(id);
  }
  // A source that turned background leaves the cycle, so it can no longer supply the end summary.
  for (const auto& id : background) followed_.erase(id);
  std::vector<std::string> runSources;
  for (const auto& id : refresh.runSourceIds) {
    if (!background.count(id)) runSources.push_back(id);
  }
  std::vector<const EpgLoadProgress*> active;
  for (const auto& [id, entry] : progress) {
    if (working(entry.phase) && !entry.background) active.push_back(&entry);
  }

  if (active.empty() && followed_.empty()) {
    // A source that turned out to have a usable guide hides the card at once.
    if (shown_ && background.count(shown_->sourceId)) {
      stopTimers();
      show(std::nullopt);
    }
    return;
  }

  if (!active.empty()) {
    // A load that starts while an end summary is still up takes the card over; the old timer would
    // otherwise hide it mid-load.
    hideTimer_.reset();
    if (followed_.empty()) estimate_.reset();  // a new cycle
    for (const auto* entry : active) followed_.insert(entry->sourceId);
    // Followed sources that have already finished stay in the input, so the estimate sees the
    // whole cycle and not just the working ones.
    EpgLoadProgressMap input;
    for (const auto& [id, entry] : progress) {
      if (followed_.count(id)) input[id] = entry;
    }
    for (const auto& id : runSources) {
      // A run source that the refresh reports ready enters as ready, even when the progress map
      // has no entry for it.
      if (refresh.sourcePhase(id) == EpgRefreshPhase::ready) {
        input[id] = entryIn(id, EpgLoadPhase::ready);
      }
    }
    // While a run loads, the estimate gets its sources that have not started too: with A, B and C
    // in the run and just A downloading, `ids` holds three.
    const std::set<std::string> ids =
        refresh.phase == EpgRefreshPhase::loading
            ? std::set<std::string>(runSources.begin(), runSources.end())
            : followed_;
    fraction_ = estimate_.update(input, ids);
    show(*active.front());
    // An existing timer is kept, since restarting it at each progress event would push the next
    // tick away.
    if (!tickTimer_) {
      tickTimer_ = clock_.schedule(
          kTick,
          [this] {
            fraction_ = estimate_.tick();
            emit changed();
          },
          true);
    }
    return;
  }

  // Nothing active, sources followed: has the cycle ended?
  const auto stillWorking = [&](const std::string& id) {
    // The progress entry decides where there is one; a source without one still holds the cycle
    // open while the refresh reports it loading.
    const auto it = progress.find(id);
    if (it != progress.end()) return working(it->second.phase);
    return refresh.sourcePhase(id) == EpgRefreshPhase::loading;
  };
  // `none_of` is true for an empty list, so a loading run without listed sources needs the
  // explicit test to count as unfinished.
  const bool finished =
      refresh.phase != EpgRefreshPhase::loading ||
      (!runSources.empty() && std::none_of(runSources.begin(), runSources.end(), stillWorking));
  if (!finished) {
    // Between two sources of the run: the card keeps reading as updating.
    if (shown_) show(entryIn(shown_->sourceId, EpgLoadPhase::preparing));
    return;
  }

  // An error among the followed sources wins over any other entry. This reads `followed_`, which
  // is therefore cleared only afterwards.
  std::optional<EpgLoadProgress> summary;
  for (const auto& [id, entry] : progress) {
    if (followed_.count(id) && entry.phase == EpgLoadPhase::error) {
      summary = entry;
      break;
    }
  }
  if (!summary) {
    for (const auto& [id, entry] : progress) {
      if (followed_.count(id)) {
        summary = entry;
        break;
      }
    }
  }
  // A failure known only to the refresh state counts too: with A ready in the map and B in error
  // there, the summary becomes an error under A's id.
  const bool anyFailure =
      std::any_of(refresh.sourcePhases.begin(), refresh.sourcePhases.end(), [&](const auto& p) {
        return p.second == EpgRefreshPhase::error && !background.count(p.first);
      });
  if (summary && anyFailure) summary = entryIn(summary->sourceId, EpgLoadPhase::error);
  tickTimer_.reset();
  // Only a ready end jumps to full; a failed one keeps the last estimate.
  if (summary && summary->phase == EpgLoadPhase::ready) fraction_ = 1.0;
  followed_.clear();
  show(std::move(summary));
  hideTimer_ = clock_.schedule(kHideAfter, [this] { show(std::nullopt); });
}

QString EpgProgressToastModel::title() const {
  return AppLocalizations::instance().epgProgressTitle();
}

QString EpgProgressToastModel::subtitle() const {
  const auto& texts = AppLocalizations::instance();
  if (!shown_) return {};
  switch (shown_->phase) {
    case EpgLoadPhase::downloading:
      return texts.epgProgressDownloading();
    case EpgLoadPhase::preparing:
    case EpgLoadPhase::importing:
      return texts.epgProgressImporting();
    case EpgLoadPhase::ready:
      return texts.done();
    case EpgLoadPhase::error:
      return texts.epgProgressFailed();
  }
  return {};
}

QString EpgProgressToastModel::percentText() const {
  // Rounds to the nearest whole: 0.994 reads 99, 0.996 reads 100.
  const int percent = static_cast<int>(std::lround(std::clamp(fraction_, 0.0, 1.0) * 100));
  return QStringLiteral("≈%1%").arg(percent);
}

}  // namespace ombrix
