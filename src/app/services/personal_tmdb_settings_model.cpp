/*
 * The row mirrors the credential cell and creates a dialog model holding a copy of the credential
 * and a save action that writes back to that cell. In the dialog, save and remove both run through
 * saveText(), which moves the phase from idle or failed to saving and back. Success emits
 * accepted, which the row answers by closing the dialog.
 */
#include "app/services/personal_tmdb_settings_model.h"

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// ---- The dialog ----

PersonalTmdbCredentialDialogModel::PersonalTmdbCredentialDialogModel(
    std::optional<std::string> stored, SaveAction save, QObject* parent)
    : QObject(parent),
      text_(stored ? QString::fromStdString(*stored) : QString()),
      canRemove_(stored.has_value()),
      save_(std::move(save)) {}

// A running saveText() shares this flag and reads it after its wait, when the members may be gone.
PersonalTmdbCredentialDialogModel::~PersonalTmdbCredentialDialogModel() { *alive_ = false; }

void PersonalTmdbCredentialDialogModel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // Only the failed phase is reset: typing during a save leaves it marked as saving, and that save
  // goes on with the text it was started with.
  if (phase_ == Phase::failed) phase_ = Phase::idle;
  emit changed();
}

void PersonalTmdbCredentialDialogModel::save() { detach(saveText(text_), "personal-tmdb"); }

void PersonalTmdbCredentialDialogModel::remove() { detach(saveText(QString()), "personal-tmdb"); }

QCoro::Task<void> PersonalTmdbCredentialDialogModel::saveText(QString text) {
  if (phase_ == Phase::saving) co_return;
  phase_ = Phase::saving;
  emit changed();
  const std::shared_ptr<bool> alive = alive_;
  bool ok = false;
  try {
    // A missing action takes the same path as a failed save and ends in the failed phase.
    if (!save_) throw std::runtime_error("no save action");
    auto saving = save_(text.toStdString());
    co_await std::move(saving);
    ok = true;
  } catch (...) {
    // One message for every failure: the credential is never shown in one.
  }
  // Must precede any use of a member, since the dialog can be destroyed while the save is awaited.
  if (!*alive) co_return;
  phase_ = ok ? Phase::idle : Phase::failed;
  emit changed();
  if (ok) emit accepted();
}

// ---- The row ----

PersonalTmdbSettingsModel::PersonalTmdbSettingsModel(QObject* parent) : ContentModel(parent) {
  // Title and subtitle are looked up on each read, so announcing a change is enough to translate
  // them.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &PersonalTmdbSettingsModel::changed);
}

PersonalTmdbSettingsModel::PersonalTmdbSettingsModel(state::ProviderContainer& container,
                                                     QObject* parent)
    : PersonalTmdbSettingsModel(parent) {
  container_ = &container;
  start();
}

PersonalTmdbSettingsModel::~PersonalTmdbSettingsModel() = default;

void PersonalTmdbSettingsModel::componentComplete() {
  if (!content() || container_) return;
  container_ = &content()->container();
  start();
}

void PersonalTmdbSettingsModel::start() {
  subscription_ = container_->listen(
      personalTmdbCredentialProvider,
      [this](const state::AsyncValue<std::optional<std::string>>& value) {
        loading_ = value.isLoading();
        // Flattens the nested optional: both "no value yet" and "value present, but no credential"
        // become nullopt.
        credential_ = value.valueOrNull().value_or(std::nullopt);
        emit changed();
      },
      true);
}

QString PersonalTmdbSettingsModel::title() const {
  return AppLocalizations::instance().personalTmdbTitle();
}

QString PersonalTmdbSettingsModel::subtitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return credential_ ? l.personalTmdbEnabled() : l.personalTmdbDescription();
}

void PersonalTmdbSettingsModel::open() {
  if (!container_ || loading_ || dialog_) return;
  // The save action captures the container rather than the row, so it does not depend on the row's
  // lifetime.
  state::ProviderContainer* container = container_;
  dialog_ = std::make_unique<PersonalTmdbCredentialDialogModel>(
      credential_, [container](std::string text) -> QCoro::Task<void> {
        auto saving = container->read(personalTmdbCredentialProvider.notifier())
                          .setCredential(std::move(text));
        co_await std::move(saving);
      });
  // Queued, so the dialog is closed from the event loop and not from inside the coroutine that
  // emits accepted.
  connect(dialog_.get(), &PersonalTmdbCredentialDialogModel::accepted, this,
          &PersonalTmdbSettingsModel::closeDialog, Qt::QueuedConnection);
  emit dialogChanged();
}

void PersonalTmdbSettingsModel::closeDialog() {
  if (!dialog_) return;
  // Moving the pointer out first makes dialog() return null when dialogChanged is handled, while
  // the object itself still exists. release() then hands ownership to deleteLater(), so it is
  // deleted only once.
  std::unique_ptr<PersonalTmdbCredentialDialogModel> closing = std::move(dialog_);
  emit dialogChanged();
  closing.release()->deleteLater();
}

}  // namespace ombrix
