/*
 * Decides what the error, empty and loading views show. A backend error becomes an
 * ErrorStateInputs value, which the error model copies in; its texts are then worked out on each
 * read from the stored fields and the current locale. Setters compare first and emit changed only
 * for a new value, and that one signal also refreshes the properties derived from it. The loading
 * dots follow a pure function of the animation value.
 */
#include "app/kit/state_views.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/api/api_error.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

ErrorStateInputs ErrorStateInputs::fromApiError(const ApiError& error, bool hasRetry) {
  ErrorStateType type = ErrorStateType::generic;
  switch (error.kind()) {
    case ApiErrorKind::network:
      type = ErrorStateType::network;
      break;
    case ApiErrorKind::timeout:
      type = ErrorStateType::timeout;
      break;
    case ApiErrorKind::server:
      type = ErrorStateType::server;
      break;
    case ApiErrorKind::maintenance:
      type = ErrorStateType::maintenance;
      break;
    case ApiErrorKind::auth:
      type = ErrorStateType::auth;
      break;
    case ApiErrorKind::rateLimited:
      type = ErrorStateType::rateLimited;
      break;
    // These kinds have no view of their own and keep the generic type set above.
    case ApiErrorKind::client:
    case ApiErrorKind::unknown:
    case ApiErrorKind::cancelled:
      break;
  }
  ErrorStateInputs inputs;
  inputs.type = type;
  inputs.icon = ErrorStateModel::glyphFor(type);
  // Without a server text the optional stays unset, which apply turns into an empty string and
  // messageText into the type's default.
  if (error.message()) inputs.message = QString::fromStdString(*error.message());
  inputs.retry = hasRetry && error.isRetryable();
  return inputs;
}

ErrorStateModel::ErrorStateModel(QObject* parent)
    : QObject(parent), icon_(lucide::glyph(lucide::circleAlert)) {
  // The texts are looked up on read, so a new locale needs only the signal to make bindings fetch
  // them again.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ErrorStateModel::changed);
}

void ErrorStateModel::setMessage(const QString& v) {
  if (v == message_) return;
  message_ = v;
  emit changed();
}

// The cast relies on Type and ErrorStateType listing their values in the same order. The icon is
// left alone: a caller that changes only the type keeps the old glyph.
void ErrorStateModel::setType(Type v) {
  const auto t = static_cast<ErrorStateType>(v);
  if (t == type_) return;
  type_ = t;
  emit changed();
}

void ErrorStateModel::setIcon(const QString& v) {
  if (v == icon_) return;
  icon_ = v;
  emit changed();
}

void ErrorStateModel::setHasRetry(bool v) {
  if (v == hasRetry_) return;
  hasRetry_ = v;
  emit changed();
}

void ErrorStateModel::setHasLogOut(bool v) {
  if (v == hasLogOut_) return;
  hasLogOut_ = v;
  emit changed();
}

void ErrorStateModel::setCountdown(int v) {
  // Clamped before the comparison, so -5 while no countdown runs is no change and emits nothing. 0
  // still counts as a countdown and keeps retry disabled.
  v = std::max(-1, v);
  if (v == countdown_) return;
  countdown_ = v;
  emit changed();
}

// Writes all four fields before the single signal, so no binding sees the new type with the old
// message. The log-out flag and the countdown keep their values.
void ErrorStateModel::apply(const ErrorStateInputs& inputs) {
  type_ = inputs.type;
  icon_ = inputs.icon;
  message_ = inputs.message.value_or(QString());
  hasRetry_ = inputs.retry;
  emit changed();
}

QString ErrorStateModel::messageText() const {
  // A custom type without a message yields an empty text, which makes showMessage false.
  return message_.isEmpty() ? defaultMessage(type_) : message_;
}

QString ErrorStateModel::retryText() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return countdown_ >= 0 ? l10n.retryInSeconds(countdown_) : l10n.retry();
}

QString ErrorStateModel::logOutText() const { return AppLocalizations::instance().logOut(); }

QString ErrorStateModel::logOutGlyph() const { return lucide::glyph(lucide::logOut); }

QString ErrorStateModel::defaultMessage(ErrorStateType type) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (type) {
    case ErrorStateType::custom:
      return {};
    case ErrorStateType::network:
      return l10n.errorNoInternet();
    case ErrorStateType::generic:
      return l10n.somethingWentWrong();
    case ErrorStateType::server:
      return l10n.errorServerUnavailable();
    case ErrorStateType::timeout:
      return l10n.errorTimeout();
    case ErrorStateType::maintenance:
      return l10n.errorMaintenance();
    case ErrorStateType::rateLimited:
      return l10n.errorRateLimited();
    case ErrorStateType::auth:
      return l10n.errorSessionExpired();
  }
  // Reached only by a value outside the enumerators, which the cast in setType could let in.
  return l10n.somethingWentWrong();
}

QString ErrorStateModel::glyphFor(ErrorStateType type) {
  switch (type) {
    case ErrorStateType::network:
      return lucide::glyph(lucide::wifiOff);
    case ErrorStateType::server:
      return lucide::glyph(lucide::cloudOff);
    case ErrorStateType::timeout:
      return lucide::glyph(lucide::hourglass);
    case ErrorStateType::maintenance:
      return lucide::glyph(lucide::wrench);
    case ErrorStateType::rateLimited:
      return lucide::glyph(lucide::gauge);
    case ErrorStateType::auth:
      return lucide::glyph(lucide::lockKeyhole);
    // Neither has a glyph of its own; they share the alert circle that the constructor also starts
    // with.
    case ErrorStateType::custom:
    case ErrorStateType::generic:
      break;
  }
  return lucide::glyph(lucide::circleAlert);
}

// The label takes part in showAction, so clearing it hides the button even while an action is set.
void EmptyStateLogic::setActionLabel(const QString& v) {
  if (v == actionLabel_) return;
  actionLabel_ = v;
  emit changed();
}

void EmptyStateLogic::setHasAction(bool v) {
  if (v == hasAction_) return;
  hasAction_ = v;
  emit changed();
}

QString EmptyStateLogic::actionGlyph() const { return lucide::glyph(lucide::plus); }

void LoadingStateLogic::setCompact(bool v) {
  if (v == compact_) return;
  compact_ = v;
  emit changed();
}

namespace {

// The ease-in-out curve: a cubic Bézier through (0.42, 0) and (0.58, 1).
double easeInOut(double x) {
  constexpr double x1 = 0.42, y1 = 0.0, x2 = 0.58, y2 = 1.0;
  // One coordinate of the curve at parameter s. The end points 0 and 1 are built in: the term for
  // 0 drops out and the one for 1 is the bare s cubed.
  auto bezier = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  // Bisection on the curve's x (monotone for these control points).
  double lo = 0, hi = 1, s = x;
  // Each pass halves the interval, so 40 passes pin s down to about 1e-12. The fixed count needs
  // no tolerance test.
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (bezier(x1, x2, s) < x)
      lo = s;
    else
      hi = s;
  }
  // The s found from x now gives the curve's height; x = 0.5 gives 0.5 by symmetry.
  return bezier(y1, y2, s);
}

}  // namespace

qreal LoadingStateLogic::dotPulse(int index, qreal t) {
  // The windows are 0 to 0.6, 0.2 to 0.8 and 0.4 to 1.0, so the last dot comes to rest just as the
  // run ends and the repeat shows no jump. Dot 1 at t = 0.5 is halfway through its window: eased
  // 0.5, sine of π/2, full pulse 1.
  const double begin = 0.2 * index;
  const double local = std::clamp((t - begin) / 0.6, 0.0, 1.0);
  return std::sin(std::numbers::pi * easeInOut(local));
}

}  // namespace ombrix
