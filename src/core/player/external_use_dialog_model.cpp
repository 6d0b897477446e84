#include "core/player/external_use_dialog_model.h"

#include "base/async/shared_completion.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

struct ExternalUseDialogModel::Pending {
  std::shared_ptr<SharedCompletion> answered = std::make_shared<SharedCompletion>();
  bool continuePlayback = false;
};

ExternalUseDialogModel::~ExternalUseDialogModel() {  // NOLINT(bugprone-exception-escape)
  if (pending_) pending_->answered->complete();
}

QCoro::Task<bool> ExternalUseDialogModel::ask() {
  if (pending_) answer(false);
  auto pending = std::make_shared<Pending>();
  pending_ = pending;
  emit changed();
  auto waiting = pending->answered->wait();
  co_await std::move(waiting);
  co_return pending->continuePlayback;
}

void ExternalUseDialogModel::answer(bool continuePlayback) {
  if (!pending_) return;
  std::shared_ptr<Pending> pending = std::move(pending_);
  pending->continuePlayback = continuePlayback;
  emit changed();
  pending->answered->complete();
}

QString ExternalUseDialogModel::title() const {
  return AppLocalizations::instance().externalUseDetectedTitle();
}

QString ExternalUseDialogModel::message() const {
  return AppLocalizations::instance().externalUseDetectedMessage();
}

QString ExternalUseDialogModel::declineLabel() const {
  return AppLocalizations::instance().externalUseDetectedDecline();
}

QString ExternalUseDialogModel::continueLabel() const {
  return AppLocalizations::instance().externalUseDetectedContinue();
}

}  // namespace ombrix
