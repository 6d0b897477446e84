/*
 * Drives the account row and its connect dialog. The row mirrors the provider's authentication
 * state into state_, and activate() uses it to choose between opening a dialog and asking for
 * confirmation. The dialog knows nothing of the provider: it runs the login callback it was given
 * and emits accepted() on success, which the row answers by closing it. Failure keeps the dialog
 * open with a message. The result of a login or logout reaches the row through its subscription,
 * not through the dialog.
 */
#include "app/settings/opensubtitles_settings_section.h"

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/opensubtitles_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// ---- The connect dialog ----

OpenSubtitlesConnectDialogModel::OpenSubtitlesConnectDialogModel(ConnectAction connect,
                                                                 QObject* parent)
    : QObject(parent), connect_(std::move(connect)) {}

OpenSubtitlesConnectDialogModel::~OpenSubtitlesConnectDialogModel() { *alive_ = false; }

void OpenSubtitlesConnectDialogModel::clearConnectError() {
  // Decided before the error is cleared, since afterwards there would be no sign that it had been
  // shown. A past empty attempt counts too, because attempted_ stays set and the missing-field
  // notes follow the text as it is typed.
  const bool redraw = attempted_ || !connectError_.isEmpty();
  connectError_.clear();
  if (redraw) emit changed();
}

void OpenSubtitlesConnectDialogModel::setUsername(const QString& text) {
  if (text == username_) return;
  username_ = text;
  clearConnectError();
  emit changed();
}

void OpenSubtitlesConnectDialogModel::setPassword(const QString& text) {
  if (text == password_) return;
  password_ = text;
  clearConnectError();
  emit changed();
}

void OpenSubtitlesConnectDialogModel::submit() { detach(submitAndWait(), "os"); }

QCoro::Task<void> OpenSubtitlesConnectDialogModel::submitAndWait() {
  if (submitting_) co_return;
  // Only the username is trimmed. A username of two spaces therefore counts as missing, while a
  // password of two spaces is sent unchanged.
  const std::string username = username_.trimmed().toStdString();
  std::string password = password_.toStdString();
  if (username.empty() || password.empty()) {
    attempted_ = true;
    connectError_.clear();
    emit changed();
    co_return;
  }
  submitting_ = true;
  attempted_ = false;
  connectError_.clear();
  emit changed();
  // The local copy of the flag outlives the dialog, which may be destroyed while the login is
  // suspended; no member may be touched after the await until it has been checked.
  std::shared_ptr<bool> alive = alive_;
  bool failed = false;
  try {
    // A missing callback throws here so that it takes the same path as a refused login, including
    // the reset of submitting_.
    if (!connect_) throw std::runtime_error("OpenSubtitles: no account service");
    auto connecting = connect_(username, std::move(password));
    co_await std::move(connecting);
  } catch (...) {
    failed = true;
  }
  if (!*alive) co_return;
  submitting_ = false;
  if (failed) {
    // Whatever the service said: one generic message.
    connectError_ = AppLocalizations::instance().openSubtitlesLoginError();
    emit changed();
    co_return;
  }
  // The password is dropped only on success; after a failure it stays in the field for another
  // try.
  password_.clear();
  emit changed();
  emit accepted();
}

// ---- The row ----

OpenSubtitlesSettingsSection::OpenSubtitlesSettingsSection(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &OpenSubtitlesSettingsSection::changed);
}

OpenSubtitlesSettingsSection::OpenSubtitlesSettingsSection(state::ProviderContainer& container,
                                                           QObject* parent)
    : OpenSubtitlesSettingsSection(parent) {
  container_ = &container;
  start();
}

OpenSubtitlesSettingsSection::~OpenSubtitlesSettingsSection() { *alive_ = false; }

void OpenSubtitlesSettingsSection::componentComplete() {
  if (!content() || container_) return;
  container_ = &content()->container();
  start();
}

void OpenSubtitlesSettingsSection::start() {
  subscription_ = container_->listen(
      openSubtitlesProvider,
      [this](const OsAuthState& state) {
        state_ = state;
        emit changed();
      },
      true);
}

QString OpenSubtitlesSettingsSection::title() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return state_.isLoggedIn ? l.openSubtitlesDisconnect() : l.openSubtitlesConnect();
}

QString OpenSubtitlesSettingsSection::subtitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  if (!state_.isLoggedIn) return l.openSubtitlesConnectSubtitle();
  // The account kind is optional: without a user or a known kind, the neutral connected text is
  // shown rather than a guess at free.
  if (!state_.user || !state_.user->vip) return l.openSubtitlesConnectedSubtitle();
  return *state_.user->vip ? l.openSubtitlesProAccount() : l.openSubtitlesFreeAccount();
}

void OpenSubtitlesSettingsSection::activate() {
  if (!container_) return;
  if (state_.isLoggedIn) {
    confirming_ = true;
    emit dialogChanged();
    return;
  }
  if (dialog_) return;
  state::ProviderContainer* container = container_;
  dialog_ = std::make_unique<OpenSubtitlesConnectDialogModel>(
      [container](std::string username, std::string password) -> QCoro::Task<void> {
        // The captured container is used only before the first suspension, so the running login
        // does not depend on this closure afterwards.
        auto signingIn = container->read(openSubtitlesProvider.notifier())
                             .login(std::move(username), std::move(password));
        co_await std::move(signingIn);
      });
  // Queued, because accepted() is emitted from inside the dialog's own coroutine; closing waits
  // until control is back in the event loop.
  connect(dialog_.get(), &OpenSubtitlesConnectDialogModel::accepted, this,
          &OpenSubtitlesSettingsSection::closeConnectDialog, Qt::QueuedConnection);
  emit dialogChanged();
}

void OpenSubtitlesSettingsSection::closeConnectDialog() {
  if (!dialog_) return;
  // Emptying dialog_ before the signal makes connectDialog() return null when bindings read it
  // again. The object itself is deleted later, so those bindings can let go of it first.
  std::unique_ptr<OpenSubtitlesConnectDialogModel> closing = std::move(dialog_);
  emit dialogChanged();
  closing.release()->deleteLater();
}

void OpenSubtitlesSettingsSection::answerDisconnect(bool confirmed) {
  if (!confirming_) return;
  // Cleared before the logout starts, so a second answer to the same question is ignored.
  confirming_ = false;
  emit dialogChanged();
  if (!confirmed || !container_) return;
  detach(container_->read(openSubtitlesProvider.notifier()).logout(), "os");
}

}  // namespace ombrix
