#pragma once

#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/home/home_screen_controller.h"
#include "runtime/state/container.h"

namespace ombrix {

// The "/home" page for QML: what to show and the page's actions. The rules
// are HomeScreenController's; `inputsChanged` is called by whoever watches
// the cells the page reads.
//
// Thread affinity: the UI thread.
class HomeScreenModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(ombrix::home_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool retryable READ retryable NOTIFY changed)
  // Seconds until the automatic retry; -1 when none is shown.
  Q_PROPERTY(int countdown READ countdown NOTIFY changed)
  Q_PROPERTY(bool pairing READ pairing NOTIFY changed)
  Q_PROPERTY(bool addLater READ addLater NOTIFY changed)

 public:
  // Turns a failure into the sentence the error view shows and whether a
  // retry makes sense.
  using ErrorText = std::function<std::pair<QString, bool>(std::exception_ptr, bool serverError)>;

  HomeScreenModel(HomeScreenServices services, std::function<HomeInputs()> inputs,
                  ErrorText errorText, QObject* parent = nullptr);
  ~HomeScreenModel() override;

  HomeViewKind kind() const { return view_.kind; }
  QString errorText() const { return errorText_; }
  bool retryable() const { return retryable_; }
  int countdown() const { return view_.countdownSeconds.value_or(-1); }
  bool pairing() const { return view_.pairing; }
  bool addLater() const { return view_.addLater; }

  // Draws the page again (an input changed).
  Q_INVOKABLE void inputsChanged();
  Q_INVOKABLE void retry() { controller_->retry(); }
  Q_INVOKABLE void logout() { controller_->logout(); }
  Q_INVOKABLE void openPairing() { controller_->openPairing(); }
  Q_INVOKABLE void addSource() { controller_->addSource(view_.addLater); }
  Q_INVOKABLE void openExtensions() { controller_->openExtensions(); }

  const HomeView& view() const { return view_; }

  // Keeps `subscriptions` (of the cells the inputs read) as long as the model.
  void keep(std::vector<state::ProviderSubscription> subscriptions) {
    subscriptions_ = std::move(subscriptions);
  }

 signals:
  void changed();

 private:
  ErrorText describe_;
  std::unique_ptr<HomeScreenController> controller_;
  HomeView view_;
  QString errorText_;
  bool retryable_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
