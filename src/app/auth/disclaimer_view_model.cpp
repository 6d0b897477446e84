/*
 * Acceptance runs as one coroutine guarded by a busy flag: it awaits the write, then either
 * signals failure or moves on to sign-up.
 */
#include "app/auth/disclaimer_view_model.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "providers/disclaimer_cells.h"

namespace ombrix {

DisclaimerViewModel::DisclaimerViewModel(state::ProviderContainer& container, Router& router,
                                         QObject* parent)
    : QObject(parent), container_(container), router_(router) {}

DisclaimerViewModel::~DisclaimerViewModel() = default;

void DisclaimerViewModel::accept() { detach(acceptNow(), "disclaimer"); }

QCoro::Task<void> DisclaimerViewModel::acceptNow() {
  if (busy_) co_return;
  busy_ = true;
  emit busyChanged();
  // Expires with the view model, so after the wait it tells whether members may still be touched.
  std::weak_ptr<bool> alive = alive_;
  bool accepted = false;
  try {
    auto accepting = acceptDisclaimer(container_);
    co_await accepting;
    accepted = true;
  } catch (const std::exception& e) {
    qCWarning(lcAuth).noquote() << "[disclaimer] accept failed:" << e.what();
  }
  if (alive.expired()) co_return;
  busy_ = false;
  emit busyChanged();
  if (!accepted) {
    emit acceptFailed();
    co_return;
  }
  // The user may have navigated elsewhere during the wait, and that route must not be replaced.
  if (router_.state().matchedLocation == "/disclaimer") router_.go("/login?mode=signup");
}

}  // namespace ombrix
