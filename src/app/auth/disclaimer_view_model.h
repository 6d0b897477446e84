#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "runtime/router/router.h"
#include "runtime/state/state.h"

namespace ombrix {

// The disclaimer page's accept action: writes "disclaimer_accepted" =
// "true", waits until the flag reads it, then (while the page is still
// shown) opens the sign-up form. A failed write leaves the user on the page
// with the button enabled again.
//
// Thread affinity: the UI thread. Must not outlive its container or router.
class DisclaimerViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  DisclaimerViewModel(state::ProviderContainer& container, Router& router,
                      QObject* parent = nullptr);
  ~DisclaimerViewModel() override;

  bool busy() const { return busy_; }
  Q_INVOKABLE void accept();
  // The same, awaitable (tests).
  QCoro::Task<void> acceptNow();

 signals:
  void busyChanged();
  void acceptFailed();

 private:
  state::ProviderContainer& container_;
  Router& router_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
