/*
 * The owner pushes each state of a device-code sign-in through present(), and the model derives
 * from it which body to show and which texts to offer. The user's actions, copying the code and
 * opening the browser, add the copied and browser-failed marks, which last until the code changes
 * or the browser is tried again. Clipboard and URL opening are replaceable services.
 */
#include "app/services/service_connection_dialog_model.h"

#include <exception>
#include <string>

#include "app/services/verification_address.h"
#include "base/errors/describe_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/url_launcher.h"

namespace ombrix {

ServiceConnectionDialogModel::ServiceConnectionDialogModel(QString serviceName, QString title,
                                                           ServiceDialogServices services,
                                                           QObject* parent)
    : QObject(parent),
      serviceName_(std::move(serviceName)),
      title_(std::move(title)),
      services_(std::move(services)) {
  // Services left unset fall back to the system ones, so later calls need no null check.
  if (!services_.clipboard) services_.clipboard = &Clipboard::system();
  if (!services_.openUrl) services_.openUrl = [](const QUrl& url) { UrlLauncher().openUrl(url); };
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ServiceConnectionDialogModel::changed);
}

ServiceConnectionDialogModel::Body ServiceConnectionDialogModel::body() const {
  // The order sets the priority: content with both an error and a code shows the error, and
  // loading hides both.
  if (content_.loading) return Body::loading;
  if (content_.errorText) return Body::error;
  if (content_.userCode) return Body::code;
  return Body::empty;
}

QString ServiceConnectionDialogModel::instructionText() const {
  return AppLocalizations::instance().serviceDeviceMobileInstruction(serviceName_);
}

QString ServiceConnectionDialogModel::continueText() const {
  return AppLocalizations::instance().serviceContinueTo(serviceName_);
}

QString ServiceConnectionDialogModel::copyLabel() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return copied_ ? l.codeCopied() : l.copy();
}

QString ServiceConnectionDialogModel::browserFailedText() const {
  return AppLocalizations::instance().serviceBrowserOpenFailed(verificationUrl());
}

void ServiceConnectionDialogModel::present(const ServiceDialogContent& content) {
  // Repeated content with the same code keeps the marks; a new code has not been copied yet, so
  // they start over.
  if (content.userCode != content_.userCode) {
    copied_ = false;
    browserFailed_ = false;
  }
  content_ = content;
  emit changed();
}

void ServiceConnectionDialogModel::copyCode() {
  if (!content_.userCode) return;
  services_.clipboard->setText(*content_.userCode);
  // The clipboard is written on every call, as something else may have replaced the code, but the
  // label changes only once.
  if (copied_) return;
  copied_ = true;
  emit changed();
}

void ServiceConnectionDialogModel::openBrowser() {
  // Guards against a second start from a handler that runs while this one is still in progress.
  if (opening_ || !content_.verificationUrl) return;
  opening_ = true;
  browserFailed_ = false;
  emit changed();
  // Copied before the launch, so the code is ready to paste when the page appears, and also when
  // the launch fails.
  copyCode();
  // A local copy keeps the address intact if present() replaces the content during the launch.
  const QString address = *content_.verificationUrl;
  if (!isOpenableVerificationAddress(address)) {
    browserFailed_ = true;
  } else {
    try {
      services_.openUrl(QUrl(address.trimmed()));
    } catch (const UrlLaunchError&) {
      browserFailed_ = true;
    } catch (...) {
      // The address stays on screen for another device whatever went wrong.
      browserFailed_ = true;
      AppLogger::instance().warning("services", "[services] browser start failed: " +
                                                    describeException(std::current_exception()));
    }
  }
  opening_ = false;
  emit changed();
}

void ServiceConnectionDialogModel::retry() {
  // Calling an empty std::function would throw, hence the test of retry_ beside the visibility
  // rule.
  if (!showsRetry() || !retry_) return;
  retry_();
}

}  // namespace ombrix
