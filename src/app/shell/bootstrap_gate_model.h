#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "providers/bootstrap_cells.h"
#include "providers/first_setup_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The bootstrap gate for QML: the view to show and the two actions of the
// error view. Thread affinity: the UI thread; must not outlive its container.
class BootstrapGateModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(ombrix::BootstrapGateModel::View view READ view NOTIFY changed)
  Q_PROPERTY(QString stage READ stage NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)

 public:
  enum class View {
    page,             // the page below the gate
    progress,         // "Preparing your catalogue"
    libraryProgress,  // the first-setup library progress with "Loading..."
    error,            // "Sync failed" with "Retry" and "Continue anyway"
  };
  Q_ENUM(View)

  explicit BootstrapGateModel(state::ProviderContainer& container, QObject* parent = nullptr);

  View view() const;
  QString stage() const;
  QString message() const;

  // Resets the state and runs the migration again.
  Q_INVOKABLE void retry();
  // Resets the state: the page shows; the migration runs again next time.
  Q_INVOKABLE void continueAnyway();

 signals:
  void changed();

 private:
  state::ProviderContainer& container_;
  state::ProviderSubscription stateSub_;
  state::ProviderSubscription setupSub_;
  state::ProviderSubscription importSub_;
};

// What the gate shows: the page during a first-setup customisation, when
// idle or done; while migrating, the library progress when an import is
// pending for the selected profile, else the migration progress; the error
// view after a failure.
BootstrapGateModel::View bootstrapGateView(const BootstrapState& state,
                                           const std::optional<FirstSetup>& currentSetup,
                                           bool importPendingForSelectedProfile);

}  // namespace ombrix
