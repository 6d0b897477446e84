#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include "base/async/clock.h"
#include "core/sources/source.h"
#include "core/sync/boot_sync_state.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// What a sync progress card shows. `progress` none: an indeterminate ring.
struct SyncProgressCardContent {
  QString title;
  QString subtitle;
  std::optional<double> progress;
  bool complete = false;
  bool failed = false;
  bool approximate = false;
  friend bool operator==(const SyncProgressCardContent&, const SyncProgressCardContent&) = default;
};

// The card's percentage of the value it shows: "≈" for an estimate, the
// value × 100 rounded down, "%".
QString syncCardPercentText(double shown, bool approximate);

// The card's derived figures for QML (`SyncProgressCard`).
class SyncProgressCardFigures : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(bool approximate READ approximate WRITE setApproximate NOTIFY changed)
  Q_PROPERTY(bool complete READ complete WRITE setComplete NOTIFY changed)
  Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY changed)
  Q_PROPERTY(bool determinate READ determinate NOTIFY changed)
  Q_PROPERTY(qreal value READ value NOTIFY changed)
  Q_PROPERTY(bool finished READ finished NOTIFY changed)
  // The finished icon: done when complete (complete wins), error when failed.
  Q_PROPERTY(QString glyph READ glyph NOTIFY changed)
  Q_PROPERTY(ombrix::SyncProgressCardFigures::Accent accent READ accent NOTIFY changed)
  Q_PROPERTY(int subtitleLines READ subtitleLines NOTIFY changed)

 public:
  // The colour role of the ring and the finished icon: error when failed,
  // else success when complete, else primary.
  enum class Accent { Primary, Success, Error };
  Q_ENUM(Accent)

  using QObject::QObject;
  QVariant progress() const { return progress_; }
  void setProgress(const QVariant& progress);
  bool approximate() const { return approximate_; }
  void setApproximate(bool approximate);
  bool complete() const { return complete_; }
  void setComplete(bool complete);
  bool failed() const { return failed_; }
  void setFailed(bool failed);
  bool determinate() const;
  qreal value() const;
  bool finished() const { return complete_ || failed_; }
  QString glyph() const;
  Accent accent() const;
  int subtitleLines() const { return failed_ ? 4 : 2; }
  Q_INVOKABLE QString percentText(qreal shown) const;

 signals:
  void changed();

 private:
  QVariant progress_;
  bool approximate_ = false;
  bool complete_ = false;
  bool failed_ = false;
};

// Follows one background start-up gate at a time: its source and active
// stage while it runs, then "Sync complete" or "Sync failed" for 3 s. A
// foreground gate, the recap or an end it did not see running shows nothing.
//
// Thread affinity: the UI thread; must not outlive its container.
class AutomaticSyncProgressToastModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the sync banner host")
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
  Q_PROPERTY(bool showing READ showing NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
  Q_PROPERTY(bool complete READ complete NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)

 public:
  static constexpr Millis kFinishedFor{3000};

  // Follows `bootSyncStateProvider` (the current state at once).
  AutomaticSyncProgressToastModel(state::ProviderContainer& container, Clock& clock,
                                  QObject* parent = nullptr);
  // Fed only through `handle` (tests).
  explicit AutomaticSyncProgressToastModel(Clock& clock, QObject* parent = nullptr);
  ~AutomaticSyncProgressToastModel() override;

  void handle(const BootSyncState& state);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // The card, when one shows.
  std::optional<SyncProgressCardContent> card() const;
  bool showing() const { return card().has_value(); }
  QString title() const;
  QString subtitle() const;
  QVariant progress() const;
  bool complete() const;
  bool failed() const;

 signals:
  void changed();

 private:
  Clock& clock_;
  bool enabled_ = true;
  bool tracking_ = false;
  std::optional<BootSyncRunning> running_;
  std::optional<BootSyncBackgroundDone> finished_;
  std::unique_ptr<ClockTimer> hideTimer_;
  state::ProviderSubscription stateSub_;
};

// The progress block of a source tile in the settings while the backend
// syncs it: the step of four, its label, the bar and the counts.
struct SyncProgressViewContent {
  int step = 1;
  QString stepIndicator;  // "Step 2/4"
  QString stepLabel;
  std::optional<double> fraction;  // none: an indeterminate bar
  QString countsText;              // "30 / 120" with a fraction, else empty
};
int syncProgressViewStep(const std::optional<std::string>& phase);
SyncProgressViewContent syncProgressViewContent(const std::optional<std::string>& phase,
                                                std::optional<int64_t> current,
                                                std::optional<int64_t> total,
                                                const AppLocalizations& l10n);

// The settings block for QML (`SyncProgressView`): set the source's phase
// fields; an empty phase or a negative count means none.
class SyncProgressViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString phase READ phase WRITE setPhase NOTIFY changed)
  Q_PROPERTY(qint64 current READ current WRITE setCurrent NOTIFY changed)
  Q_PROPERTY(qint64 total READ total WRITE setTotal NOTIFY changed)
  Q_PROPERTY(QString stepIndicator READ stepIndicator NOTIFY changed)
  Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY changed)
  Q_PROPERTY(bool determinate READ determinate NOTIFY changed)
  Q_PROPERTY(qreal fraction READ fraction NOTIFY changed)
  Q_PROPERTY(QString countsText READ countsText NOTIFY changed)

 public:
  explicit SyncProgressViewModel(QObject* parent = nullptr);
  // The source's own fields.
  void setSource(const Source& source);

  QString phase() const { return phase_; }
  void setPhase(const QString& phase);
  qint64 current() const { return current_; }
  void setCurrent(qint64 current);
  qint64 total() const { return total_; }
  void setTotal(qint64 total);
  const SyncProgressViewContent& content() const { return content_; }
  QString stepIndicator() const { return content_.stepIndicator; }
  QString stepLabel() const { return content_.stepLabel; }
  bool determinate() const { return content_.fraction.has_value(); }
  qreal fraction() const { return content_.fraction.value_or(0); }
  QString countsText() const { return content_.countsText; }

 signals:
  void changed();

 private:
  void update();
  QString phase_;
  qint64 current_ = -1;
  qint64 total_ = -1;
  SyncProgressViewContent content_;
};

}  // namespace ombrix
