#include "core/player/stream_blocked_dialog_model.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

StreamBlockedDialogModel::~StreamBlockedDialogModel() {  // NOLINT(bugprone-exception-escape)
  if (closed_) closed_->complete();
}

QString StreamBlockedDialogModel::messageFor(bool noSourceFree,
                                             const std::optional<std::string>& activeProfileName,
                                             const std::optional<std::string>& activeDeviceName) {
  const AppLocalizations& l = AppLocalizations::instance();
  if (noSourceFree) return l.noSourceAvailable();
  if (activeProfileName) {
    const QString profile = QString::fromStdString(*activeProfileName);
    if (activeDeviceName && !activeDeviceName->empty()) {
      return l.streamBlockedByProfileOnDevice(profile, QString::fromStdString(*activeDeviceName));
    }
    return l.streamBlockedByProfileOnOtherDevice(profile);
  }
  return l.streamBlockedOtherDevice();
}

QCoro::Task<void> StreamBlockedDialogModel::show(QString message) {
  if (closed_) closed_->complete();
  message_ = std::move(message);
  auto closed = std::make_shared<SharedCompletion>();
  closed_ = closed;
  emit changed();
  auto waiting = closed->wait();
  co_await std::move(waiting);
}

void StreamBlockedDialogModel::close() {
  if (!closed_) return;
  std::shared_ptr<SharedCompletion> closed = std::move(closed_);
  emit changed();
  closed->complete();
}

QString StreamBlockedDialogModel::title() const {
  return AppLocalizations::instance().streamBlockedTitle();
}

QString StreamBlockedDialogModel::okLabel() const { return AppLocalizations::instance().ok(); }

}  // namespace ombrix
