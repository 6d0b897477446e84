#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/sync/sync_stage_model.h"

namespace ombrix {

class AppLocalizations;

// The label of a stage ("Connecting to provider" …).
QString syncStageLabel(SyncStageStep step, const AppLocalizations& l10n);
// The Lucide glyph of a stage row: the stage's own while pending or active,
// the done and error glyphs otherwise.
QString syncStageGlyph(const SyncStageStepState& state);
// The content being downloaded ("films" → "Films" …); empty for others.
QString syncDownloadSubLabel(const std::optional<std::string>& subLabel,
                             const AppLocalizations& l10n);
// The line under an active stage's label: on the downloading stage the
// content label and the byte text (else the counts) joined by " · "; on
// the others the counts ("3000 / 12000") when the total is above 0.
QString syncStageSubLine(const SyncStageStepState& state, const AppLocalizations& l10n);
// The rows of the stage ladder for QML: six fixed rows, updated in place so
// that each keeps its entrance animation. Roles: step, status, label, glyph,
// subLine, showsBar, determinate, fraction, entranceDelayMs.
class SyncStageRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the stage view")

 public:
  // The QML face of SyncStepStatus (same order), the status role's value.
  enum class Status { Pending, Active, Done, Error };
  Q_ENUM(Status)
  enum Role {
    StepRole = Qt::UserRole + 1,
    StatusRole,
    LabelRole,
    GlyphRole,
    SubLineRole,
    ShowsBarRole,
    DeterminateRole,
    FractionRole,
    EntranceDelayRole,
  };
  static constexpr int kEntranceStaggerMs = 60;

  explicit SyncStageRows(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setSteps(const std::array<SyncStageStepState, kSyncStageCount>& steps);
  const std::array<SyncStageStepState, kSyncStageCount>& steps() const { return steps_; }

 private:
  std::array<SyncStageStepState, kSyncStageCount> steps_;
};

// The quotation under the stage ladder: the twelve quotations in an order
// drawn once, the next every 6 s (a 600 ms fade out, the change, a 600 ms
// fade in), the order repeating after the twelfth.
class CinemaQuoteRotation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the stage view")
  Q_PROPERTY(QString quote READ quote NOTIFY changed)
  Q_PROPERTY(QString author READ author NOTIFY changed)
  // False while the shown quotation fades out (the view fades it back in
  // when this turns true again).
  Q_PROPERTY(bool shown READ shown NOTIFY changed)

 public:
  static constexpr int kQuoteCount = 12;
  static constexpr Millis kInterval{6000};
  static constexpr Millis kFade{600};
  // Draws an order of 0..count-1.
  using Shuffle = std::function<std::vector<int>(int count)>;
  static Shuffle randomShuffle();

  CinemaQuoteRotation(Clock& clock, const Shuffle& shuffle, QObject* parent = nullptr);

  int current() const;  // the number of the quotation shown (0..11)
  const std::vector<int>& order() const { return order_; }
  QString quote() const;
  QString author() const;
  bool shown() const { return shown_; }

 signals:
  void changed();

 private:
  Clock& clock_;
  std::vector<int> order_;
  int position_ = 0;
  bool shown_ = true;
  std::unique_ptr<ClockTimer> rotation_;
  std::unique_ptr<ClockTimer> fade_;
};

// The full-screen stage view's figures: the source line and dots, the rows,
// the cancel button and the quotation. Fed with a new ladder on every
// progress value.
class SyncStageViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the start-up sync gate")
  Q_PROPERTY(bool showsSourceIndicator READ showsSourceIndicator NOTIFY changed)
  Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed)
  // One dot per source (`SourceDot` values).
  Q_PROPERTY(QList<int> sourceDots READ sourceDots NOTIFY changed)
  Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
  Q_PROPERTY(ombrix::SyncStageRows* rows READ rows CONSTANT)
  Q_PROPERTY(ombrix::CinemaQuoteRotation* quote READ quote CONSTANT)

 public:
  // How a source's place among the gate's sources is drawn.
  enum class SourceDot { Done, Current, Pending };
  Q_ENUM(SourceDot)

  SyncStageViewModel(Clock& clock, const CinemaQuoteRotation::Shuffle& shuffle,
                     std::function<void()> onCancel, QObject* parent = nullptr);

  void setModel(const SyncStageModel& model);
  const SyncStageModel& model() const { return model_; }

  bool showsSourceIndicator() const { return model_.currentIndex.has_value(); }
  QString sourceLabel() const;
  QList<int> sourceDots() const;
  // A cancel button shows only when the gate may be cancelled and a cancel
  // action was given.
  bool canCancel() const { return model_.canCancel && static_cast<bool>(onCancel_); }
  SyncStageRows* rows() { return &rows_; }
  CinemaQuoteRotation* quote() { return &quote_; }

  Q_INVOKABLE void cancel();

 signals:
  void changed();

 private:
  SyncStageModel model_;
  SyncStageRows rows_;
  CinemaQuoteRotation quote_;
  std::function<void()> onCancel_;
};

// The dots of the sources before the current one (1-based), the current
// one and those after it, for `total` sources.
std::vector<SyncStageViewModel::SourceDot> syncSourceDots(int current, int total);

}  // namespace ombrix
