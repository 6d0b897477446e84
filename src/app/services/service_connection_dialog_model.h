#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace ombrix {

class Clipboard;

// What a device-code flow shows at one moment: a code request running, a
// failure, or the code with the page where it is entered.
struct ServiceDialogContent {
  bool loading = false;
  std::optional<QString> errorText;
  std::optional<QString> userCode;
  std::optional<QString> verificationUrl;
};

// The platform services of the dialog. `openUrl` throws `UrlLaunchError`
// when nothing could be opened.
struct ServiceDialogServices {
  Clipboard* clipboard = nullptr;            // null: the system clipboard
  std::function<void(const QUrl&)> openUrl;  // empty: the desktop's handler
};

// The one dialog that shows a device-code authorisation of an outside
// service: a spinner while the code is requested, the failure with Retry,
// or the code with its copy button, the "Continue to" button that copies
// the code and opens the verification page, and the waiting line. The flow
// that drives it calls `present` whenever its state changes; the copy and
// browser flags are the dialog's own and only a new code resets them.
//
// Thread affinity: the UI thread.
class ServiceConnectionDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by a device-code flow")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString serviceName READ serviceName CONSTANT)
  Q_PROPERTY(Body body READ body NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString userCode READ userCode NOTIFY changed)
  Q_PROPERTY(QString verificationUrl READ verificationUrl NOTIFY changed)
  Q_PROPERTY(bool copied READ copied NOTIFY changed)
  Q_PROPERTY(bool opening READ opening NOTIFY changed)
  Q_PROPERTY(bool browserFailed READ browserFailed NOTIFY changed)
  Q_PROPERTY(bool showsContinue READ showsContinue NOTIFY changed)
  Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
  Q_PROPERTY(QString instructionText READ instructionText NOTIFY changed)
  Q_PROPERTY(QString continueText READ continueText NOTIFY changed)
  Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)
  Q_PROPERTY(QString browserFailedText READ browserFailedText NOTIFY changed)

 public:
  // Exactly one of these fills the dialog's body.
  enum class Body { loading, error, code, empty };
  Q_ENUM(Body)

  ServiceConnectionDialogModel(QString serviceName, QString title,
                               ServiceDialogServices services = {}, QObject* parent = nullptr);

  QString title() const { return title_; }
  QString serviceName() const { return serviceName_; }
  Body body() const;
  QString errorText() const { return content_.errorText.value_or(QString()); }
  QString userCode() const { return content_.userCode.value_or(QString()); }
  QString verificationUrl() const { return content_.verificationUrl.value_or(QString()); }
  bool copied() const { return copied_; }
  bool opening() const { return opening_; }
  bool browserFailed() const { return browserFailed_; }
  bool showsContinue() const { return body() == Body::code && content_.verificationUrl; }
  bool showsRetry() const { return !content_.loading && content_.errorText; }
  QString instructionText() const;
  QString continueText() const;
  // The copy button's tooltip: "Copy", then "Code copied to clipboard".
  QString copyLabel() const;
  QString browserFailedText() const;

  // The flow's new state; a code other than the previous one clears the
  // copy and browser flags.
  void present(const ServiceDialogContent& content);
  const ServiceDialogContent& content() const { return content_; }
  // What Retry runs.
  void setRetryAction(std::function<void()> retry) { retry_ = std::move(retry); }

  // Puts the code on the clipboard.
  Q_INVOKABLE void copyCode();
  // Copies the code, then opens the verification page. Only an http or https
  // address with a host is handed to the browser; any other address, and a
  // browser that cannot be started, sets `browserFailed` so the address is
  // shown for another device.
  Q_INVOKABLE void openBrowser();
  Q_INVOKABLE void retry();
  // The close button: the dialog goes without a result.
  Q_INVOKABLE void close() { emit closeRequested(); }

 signals:
  void changed();
  void closeRequested();

 private:
  QString serviceName_;
  QString title_;
  ServiceDialogServices services_;
  ServiceDialogContent content_;
  std::function<void()> retry_;
  bool copied_ = false;
  bool opening_ = false;
  bool browserFailed_ = false;
};

}  // namespace ombrix
