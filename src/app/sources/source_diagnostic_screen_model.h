#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "core/sources/source.h"
#include "core/sources/source_diagnostic_service.h"
#include "runtime/net/diagnostic_dns_resolver.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class AppLocalizations;
class Clipboard;
struct DiagnosticOutcomePresentation;

struct SourceDiagnosticScreenServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen
  Clipboard* clipboard = nullptr;
  // The 4-second toast ("Report copied").
  std::function<void(const QString&)> showToast;
  // Hands the text to the platform's share sheet; false when there is none
  // or it failed (the desktop has none: the text goes to the clipboard).
  std::function<bool(const QString&)> share;
  // "<version>+<build>"; default: this build's.
  QString appVersion;
};

QString diagnosticCheckLabel(const AppLocalizations& l10n, DiagnosticCheckId id);

// The value rows of an account (label, value), empty for none.
QVariantList diagnosticAccountRows(const AppLocalizations& l10n,
                                   const std::optional<DiagnosticAccount>& account);

// The values the share text blanks out, in order: the source's id, name and
// url, the provider address written out, its host, then the values of its
// query parameters in order.
std::vector<std::string> diagnosticRedactedValues(const Source& source,
                                                  const SourceDiagnosticTarget& target);

// "/settings/sources/:sourceId/diagnostic": tests one source end to end and
// shows the reports of the run as they arrive. Opening it runs nothing; the
// run button starts a run (ending the previous one first); closing the
// screen cancels the run, which aborts its connections.
//
// Thread affinity: the UI thread.
class SourceDiagnosticScreenModel : public SourceContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::SourceDiagnosticScreenModel::View view READ view NOTIFY changed)
  Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)
  Q_PROPERTY(QString sourceSubtitle READ sourceSubtitle NOTIFY changed)
  Q_PROPERTY(QString sourceGlyph READ sourceGlyph NOTIFY changed)
  // The outcome panel.
  Q_PROPERTY(bool outcomeBusy READ outcomeBusy NOTIFY changed)
  Q_PROPERTY(QString outcomeGlyph READ outcomeGlyph NOTIFY changed)
  Q_PROPERTY(QString outcomeTitle READ outcomeTitle NOTIFY changed)
  Q_PROPERTY(QString outcomeSubtitle READ outcomeSubtitle NOTIFY changed)
  Q_PROPERTY(ombrix::SourceDiagnosticScreenModel::Tone outcomeTone READ outcomeTone NOTIFY changed)
  Q_PROPERTY(QString lastChecked READ lastChecked NOTIFY changed)
  // Check rows {id, label, status (a CheckStatus), glyph, tone (a Tone),
  // trailing, busy}.
  Q_PROPERTY(QVariantList connectionRows READ connectionRows NOTIFY changed)
  Q_PROPERTY(QVariantList serverRows READ serverRows NOTIFY changed)
  Q_PROPERTY(QVariantList localRows READ localRows NOTIFY changed)
  // Value rows {name, label, value}.
  Q_PROPERTY(QVariantList serverDetails READ serverDetails NOTIFY changed)
  Q_PROPERTY(QVariantList localDetails READ localDetails NOTIFY changed)
  Q_PROPERTY(bool showLegend READ showLegend NOTIFY changed)
  // The action bar.
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(bool canShare READ canShare NOTIFY changed)
  Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
  Q_PROPERTY(QString runLabel READ runLabel NOTIFY changed)
  Q_PROPERTY(QString runGlyph READ runGlyph NOTIFY changed)
  Q_PROPERTY(QString shareGlyph READ shareGlyph CONSTANT)
  Q_PROPERTY(QString errorGlyph READ errorGlyph CONSTANT)
  Q_PROPERTY(QString connectionGlyph READ connectionGlyph CONSTANT)
  Q_PROPERTY(QString serverGlyph READ serverGlyph CONSTANT)
  Q_PROPERTY(QString localGlyph READ localGlyph CONSTANT)

 public:
  // The source and its target are loading, one of them failed, or the
  // report shows.
  enum class View { Loading, SourceError, TargetError, Content };
  Q_ENUM(View)
  // The colour role of the verdict and of a check.
  enum class Tone { Primary, Success, Warning, Danger, Muted, Subtle };
  Q_ENUM(Tone)
  // The QML face of DiagnosticCheckStatus (same order).
  enum class CheckStatus {
    CheckPending,
    CheckRunning,
    CheckPassed,
    CheckWarning,
    CheckFailed,
    CheckUnavailable,
  };
  Q_ENUM(CheckStatus)

  // The width from which the two network sections stand side by side.
  static constexpr qreal kSideBySideWidth = 760;

  explicit SourceDiagnosticScreenModel(QObject* parent = nullptr);
  SourceDiagnosticScreenModel(SourceDiagnosticScreenServices services, QString sourceId,
                              QObject* parent = nullptr);
  ~SourceDiagnosticScreenModel() override;

  View view() const;
  QString sourceName() const;
  QString sourceSubtitle() const;
  QString sourceGlyph() const;
  DiagnosticOutcome outcome() const { return currentOutcome(); }
  bool outcomeBusy() const { return currentOutcome() == DiagnosticOutcome::running; }
  QString outcomeGlyph() const;
  QString outcomeTitle() const;
  QString outcomeSubtitle() const;
  Tone outcomeTone() const;
  QString lastChecked() const;
  QVariantList connectionRows() const;
  QVariantList serverRows() const;
  QVariantList localRows() const;
  QVariantList serverDetails() const;
  QVariantList localDetails() const;
  bool showLegend() const;
  bool running() const { return report_ && report_->outcome == DiagnosticOutcome::running; }
  bool canShare() const { return report_ && report_->outcome != DiagnosticOutcome::running; }
  bool hasReport() const { return report_.has_value(); }
  QString runLabel() const;
  QString runGlyph() const;
  QString shareGlyph() const;
  QString errorGlyph() const;
  QString connectionGlyph() const;
  QString serverGlyph() const;
  QString localGlyph() const;

  Q_INVOKABLE static bool sideBySide(qreal width) { return width >= kSideBySideWidth; }

  // The run and rerun action.
  Q_INVOKABLE void run();
  QCoro::Task<void> startRun();
  // Shares the last report (clipboard and "Report copied" on this desktop).
  Q_INVOKABLE void share();
  // The load error's retry: the source and the target after a source
  // failure, else the target only.
  Q_INVOKABLE void retry();

  // The text `share` hands on, for the report shown; empty without one.
  QString shareText() const;
  const std::optional<SourceDiagnosticReport>& report() const { return report_; }
  std::optional<DiagnosticDnsResolver> dnsChoice() const { return dnsChoice_; }

  // Starts the screen without a scene (tests): loads the source, the target
  // and the DNS choice.
  void start();

  void componentComplete() override;

 signals:
  void changed();

 private:
  DiagnosticOutcome currentOutcome() const;
  DiagnosticOutcomePresentation presentation() const;
  QVariantList checkRows(std::initializer_list<DiagnosticCheckId> ids,
                         const SourceDiagnosticReport* report) const;
  void stopRun();
  std::optional<Source> source() const;
  std::optional<SourceDiagnosticTarget> target() const;
  std::optional<std::string> shownHost() const;

  SourceDiagnosticScreenServices services_;
  bool started_ = false;
  std::optional<SourceDiagnosticRun> run_;
  state::StreamSubscription subscription_;
  std::optional<SourceDiagnosticReport> report_;
  std::optional<DiagnosticDnsResolver> dnsChoice_;
  uint64_t generation_ = 0;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The presentation of a verdict on the outcome panel.
struct DiagnosticOutcomePresentation {
  QString glyph;
  QString title;
  QString subtitle;
  SourceDiagnosticScreenModel::Tone tone = SourceDiagnosticScreenModel::Tone::Primary;
};
DiagnosticOutcomePresentation outcomePresentation(const AppLocalizations& l10n,
                                                  DiagnosticOutcome outcome);
// The same for a report's verdict: incomplete local data names the part
// that is missing (the catalogue, the guide, or both), as the check rows do.
DiagnosticOutcomePresentation outcomePresentation(const AppLocalizations& l10n,
                                                  const SourceDiagnosticReport& report);

}  // namespace ombrix
