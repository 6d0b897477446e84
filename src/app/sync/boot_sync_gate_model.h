#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "app/sync/sync_stage_presentation.h"
#include "base/async/clock.h"
#include "core/sync/boot_sync_state.h"
#include "providers/first_setup_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// What the start-up sync gate lays over the shell.
enum class BootSyncCover {
  none,
  blank,                // a foreground gate before it turns visible (400 ms)
  running,              // the stage view
  recap,                // a foreground gate ended with failures
  firstImportProgress,  // the first import of a new profile runs
  firstImportRecovery,  // the first import ended with failures
  firstImportQueued,    // a first import of a customisation waits behind another gate
};

// What the cover depends on.
struct BootSyncGateInputs {
  BootSyncState state;
  std::optional<FirstSetup> currentSetup;  // `currentFirstSetupProvider`
  std::optional<FirstSetup> importSetup;   // `firstSetupImportProvider`
  bool hasPendingFirstImport = false;      // a first import is queued in the notifier
};
// Nothing while a profile customisation is open; a first-import page while
// the selected profile's import is pending; else by the sync state.
BootSyncCover bootSyncGateCover(const BootSyncGateInputs& inputs);

// The first import's progress page for a running state.
struct FirstImportProgressPage {
  QString message;
  QString detail;
  std::optional<double> progress;  // none: a running bar (the page limits it to 0..1)
};
FirstImportProgressPage firstImportProgressPage(const BootSyncRunning& running,
                                                const AppLocalizations& l10n);
// The page of a first import queued behind another gate.
FirstImportProgressPage firstImportQueuedPage(const AppLocalizations& l10n);

// Which ways out the recovery page offers: Retry with a failure, Edit
// source when the first failure names its source; Continue always.
struct FirstImportRecoveryActions {
  bool retry = false;
  bool editSource = false;
};
FirstImportRecoveryActions firstImportRecoveryActions(const std::vector<BootSyncResult>& failures);

// What the gate's buttons do; the application's go to the notifiers and
// the router.
struct BootSyncGateActions {
  std::function<void()> cancel;
  std::function<void()> dismissRecap;
  std::function<void(std::string profileId, std::string sourceId)> retryFirstImport;
  std::function<void(const FirstSetup&)> completeImport;
  std::function<void(const std::string& sourceId)> editSource;
  std::function<bool()> hasPendingFirstImport;
};
// The application's actions over the container; `editSource` pushes
// "/settings/sources" with "sourceAction" = "edit-first-source:" and the id.
BootSyncGateActions defaultBootSyncGateActions(state::ProviderContainer& container);

// The start-up sync gate for QML: which cover shows, the stage view while
// a visible foreground gate runs, the recap and recovery rows, the first
// import's page and the buttons. `uncovered` fires once each time a cover
// goes, for the shell to take focus back.
//
// Thread affinity: the UI thread; must not outlive its container.
class BootSyncGateModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(ombrix::BootSyncGateModel::Cover cover READ cover NOTIFY changed)
  Q_PROPERTY(bool covered READ covered NOTIFY changed)
  Q_PROPERTY(bool firstImportPage READ firstImportPage NOTIFY changed)
  Q_PROPERTY(ombrix::SyncStageViewModel* stageView READ stageView NOTIFY changed)
  // The recap's or the recovery page's rows (`SyncResultRow` values).
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
  Q_PROPERTY(bool showsEditSource READ showsEditSource NOTIFY changed)
  Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY changed)
  Q_PROPERTY(QString progressDetail READ progressDetail NOTIFY changed)
  Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
  // The first-import page fades out (180 ms) as the import ends.
  Q_PROPERTY(bool fadeOnLeave READ fadeOnLeave NOTIFY changed)

 public:
  // The QML face of BootSyncCover (same order).
  enum class Cover {
    NoCover,
    Blank,
    Running,
    Recap,
    FirstImportProgress,
    FirstImportRecovery,
    FirstImportQueued,
  };
  Q_ENUM(Cover)
  // How a source's result row is drawn.
  enum class Tone { Success, Danger };
  Q_ENUM(Tone)

  BootSyncGateModel(state::ProviderContainer& container, Clock& clock, BootSyncGateActions actions,
                    CinemaQuoteRotation::Shuffle shuffle = CinemaQuoteRotation::randomShuffle(),
                    QObject* parent = nullptr);
  ~BootSyncGateModel() override;

  BootSyncCover currentCover() const { return cover_; }
  Cover cover() const { return static_cast<Cover>(cover_); }
  bool covered() const { return cover_ != BootSyncCover::none; }
  bool firstImportPage() const;
  SyncStageViewModel* stageView() const { return stageView_.get(); }
  QVariantList rows() const;
  bool showsRetry() const;
  bool showsEditSource() const;
  QString progressMessage() const { return page_.message; }
  QString progressDetail() const { return page_.detail; }
  QVariant progress() const { return page_.progress ? QVariant(*page_.progress) : QVariant(); }
  bool fadeOnLeave() const { return fadeOnLeave_; }

  // The stage view's cancel (only while the gate may be cancelled).
  Q_INVOKABLE void cancel();
  // The recap's "Continue".
  Q_INVOKABLE void continueFromRecap();
  // The recovery page's buttons.
  Q_INVOKABLE void retryFirstImport();
  Q_INVOKABLE void editSource();
  Q_INVOKABLE void continueWithoutImport();

 signals:
  void changed();
  void uncovered();

 private:
  void update();
  std::vector<BootSyncResult> recapResults() const;
  std::vector<BootSyncResult> failures() const;

  state::ProviderContainer& container_;
  Clock& clock_;
  BootSyncGateActions actions_;
  CinemaQuoteRotation::Shuffle shuffle_;
  BootSyncState state_;
  std::optional<FirstSetup> importSetup_;
  BootSyncCover cover_ = BootSyncCover::none;
  FirstImportProgressPage page_;
  bool fadeOnLeave_ = false;
  std::unique_ptr<SyncStageViewModel> stageView_;
  state::ProviderSubscription stateSub_;
  state::ProviderSubscription setupSub_;
  state::ProviderSubscription importSub_;
};

// One source's row in the recap and the recovery page.
struct SyncResultRow {
  Q_GADGET
  QML_VALUE_TYPE(syncResultRow)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
  Q_PROPERTY(ombrix::BootSyncGateModel::Tone tone MEMBER tone CONSTANT)
  Q_PROPERTY(QString secondLine MEMBER secondLine CONSTANT)

 public:
  QString name;
  QString glyph;
  BootSyncGateModel::Tone tone = BootSyncGateModel::Tone::Danger;
  // The formatted failure, else the outcome's label. Timeouts and sources
  // received through a share never show their failure.
  QString secondLine;
};
SyncResultRow syncResultRow(const BootSyncResult& result, const AppLocalizations& l10n);

}  // namespace ombrix
