#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/epg/epg_progress_estimate.h"
#include "core/epg/epg_refresh_notifier.h"
#include "providers/epg_refresh_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

// The guide progress toast: follows the load progress of the sources whose
// guide was not usable when their refresh began (background refreshes stay
// silent) and the guide refresh run, and shows one card with an estimated,
// never falling percentage, then "Done" or the failure text, hidden 3 s
// after the end. The view lays out `title`, `subtitle`, `fraction`,
// `percentText`, `done` and `failed` while `showing` and its host shows it.
//
// Thread affinity: the UI thread. Destroying it stops both timers.
class EpgProgressToastModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the application content")
  Q_PROPERTY(bool showing READ showing NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(qreal fraction READ fraction NOTIFY changed)
  Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
  Q_PROPERTY(bool done READ done NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)

 public:
  static constexpr Millis kTick{1000};
  static constexpr Millis kHideAfter{3000};

  // Follows `epgLoadProgressProvider` (also once at once) and the overall
  // phase of `epgRefreshProvider` in `container`, which must outlive it.
  EpgProgressToastModel(state::ProviderContainer& container, Clock& clock,
                        QObject* parent = nullptr);
  // Fed only through `updateProgress` (tests).
  explicit EpgProgressToastModel(Clock& clock, QObject* parent = nullptr);
  ~EpgProgressToastModel() override;

  // One reaction to the progress map and the refresh state.
  void updateProgress(const EpgLoadProgressMap& progress, const EpgRefreshState& refresh);

  const std::optional<EpgLoadProgress>& shownProgress() const { return shown_; }
  bool showing() const { return shown_.has_value(); }
  QString title() const;
  QString subtitle() const;
  qreal fraction() const { return fraction_; }
  QString percentText() const;
  bool done() const { return shown_ && shown_->phase == EpgLoadPhase::ready; }
  bool failed() const { return shown_ && shown_->phase == EpgLoadPhase::error; }

 signals:
  void changed();

 private:
  void show(std::optional<EpgLoadProgress> entry);
  void stopTimers();

  Clock& clock_;
  std::set<std::string> followed_;
  std::optional<EpgLoadProgress> shown_;
  std::unique_ptr<ClockTimer> hideTimer_;
  std::unique_ptr<ClockTimer> tickTimer_;
  EpgProgressEstimate estimate_;
  double fraction_ = 0;
  state::ProviderSubscription progressSubscription_;
  state::ProviderSubscription phaseSubscription_;
};

}  // namespace ombrix
