/*
 * Holds the input of the source form in input_ and reports each edit to its owner. Setters drop
 * unchanged values, then go through notifyChanged(), which refreshes the fields and, once start()
 * has run, hands value() to onChanged_. Errors come from two places: setFieldError() stores one
 * from outside, while the address and guide checks are worked out on each read during onboarding.
 */
#include "app/sources/source_form_model.h"

#include <QPointer>
#include <QTimer>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr const char* kDefaultName = "My IPTV";

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

SourceFormModel::SourceFormModel(QObject* parent) : QObject(parent) { input_.name = kDefaultName; }

void SourceFormModel::setXtream(bool xtream) {
  if (input_.xtream == xtream) return;
  input_.xtream = xtream;
  emit xtreamChanged();
  notifyChanged();
}

// Fills in an interval only when there is none; one already entered survives switching off and on.
void SourceFormModel::setAutoSync(bool on) {
  if (input_.autoSync == on) return;
  input_.autoSync = on;
  if (on && input_.interval.empty()) input_.interval = "7";
  notifyChanged();
}

// The default name replaces the current one the first time onboarding is set, and never again.
// onChanged_ is not called here, so setting this before start() lets the first delivery carry the
// name.
void SourceFormModel::setOnboarding(bool onboarding) {
  if (onboarding_ == onboarding) return;
  onboarding_ = onboarding;
  if (onboarding && !defaultNameApplied_) {
    defaultNameApplied_ = true;
    input_.name = AppLocalizations::instance().onboardingDefaultSourceName().toStdString();
  }
  emit fieldsChanged();
}

// Stopping on equal text keeps a field that writes its own value back from causing another round
// of signals.
void SourceFormModel::setText(std::string& field, const QString& text) {
  std::string next = text.toStdString();
  if (field == next) return;
  field = std::move(next);
  notifyChanged();
}

void SourceFormModel::setName(const QString& text) { setText(input_.name, text); }
void SourceFormModel::setM3uUrl(const QString& text) { setText(input_.m3uUrl, text); }
void SourceFormModel::setHost(const QString& text) { setText(input_.host, text); }
void SourceFormModel::setUsername(const QString& text) { setText(input_.username, text); }
void SourceFormModel::setPassword(const QString& text) { setText(input_.password, text); }
void SourceFormModel::setEpgUrl(const QString& text) { setText(input_.epgUrl, text); }
void SourceFormModel::setInterval(const QString& text) { setText(input_.interval, text); }

void SourceFormModel::setFieldError(bool targetsPassword, const QString& message) {
  // Must be compared before the members are overwritten; repeating the same error doesn't scroll
  // again.
  const bool same = message == errorMessage_ && targetsPassword == errorTargetsPassword_;
  errorTargetsPassword_ = targetsPassword;
  errorMessage_ = message;
  emit fieldsChanged();
  if (same || message.isEmpty() || !started_) return;
  // After the next frame, when the same error still stands.
  QPointer<SourceFormModel> self(this);
  QTimer::singleShot(0, this, [self, targetsPassword, message] {
    // If a password error gives way to an address error before the timer fires, the first scroll
    // is dropped.
    if (!self || self->errorMessage_ != message || self->errorTargetsPassword_ != targetsPassword)
      return;
    emit self->scrollToField(targetsPassword);
  });
}

// The stored error wins over the live check. A blank address is not reported as invalid, so an
// untouched form shows no error.
QString SourceFormModel::addressError() const {
  if (!errorMessage_.isEmpty() && !errorTargetsPassword_) return errorMessage_;
  if (!onboarding_) return {};
  const std::string& address = input_.xtream ? input_.host : input_.m3uUrl;
  if (blank(address) || isValidEpgUrl(trimSourceText(address))) return {};
  return AppLocalizations::instance().epgUrlInvalid();
}

QString SourceFormModel::passwordError() const {
  return errorTargetsPassword_ ? errorMessage_ : QString();
}

QString SourceFormModel::epgError() const {
  if (!onboarding_ || blank(input_.epgUrl)) return {};
  if (isValidEpgUrl(trimSourceText(input_.epgUrl))) return {};
  return AppLocalizations::instance().epgUrlInvalid();
}

void SourceFormModel::componentComplete() {
  QPointer<SourceFormModel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->start();
  });
}

void SourceFormModel::start() {
  if (started_) return;
  started_ = true;
  notifyChanged();
}

// Before start() only the fields refresh. Afterwards the callback also runs when value() is empty,
// which tells the owner that there is no usable input.
void SourceFormModel::notifyChanged() {
  emit fieldsChanged();
  if (!started_) return;
  const std::optional<SourceFormData> data = value();
  if (onChanged_) onChanged_(data);
  emit delivered();
}

}  // namespace ombrix
