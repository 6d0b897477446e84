/*
 * Mirrors four state cells into plain members for the appearance controls and sends edits back
 * through the cells' notifiers. Data runs in a circle: a setter calls a notifier, the changed cell
 * calls its listener, and reload copies all four values and emits `changed` once. The setters
 * leave the members alone, so what is shown comes from the cells. The free functions at the top
 * turn sizes into labels and margins and hold no state.
 */
#include "app/settings/appearance_settings_model.h"

#include <algorithm>
#include <cmath>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/appearance_cells.h"
#include "providers/interface_scale_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/percent_format.h"

namespace ombrix {

QString cardScaleLabel(double scale) {
  // Rounding comes before the cast because 1.15 * 100 lies just under 115 in binary and a plain
  // cast would show 114%.
  return QString::number(static_cast<int>(std::lround(scale * 100))) + QLatin1Char('%');
}

QString interfaceScaleLabel(double scale, const std::string& localeName) {
  // "ar_EG" and "ar-EG" both give "ar"; a name without a separator is taken whole.
  const std::string language = localeName.substr(0, localeName.find_first_of("_-"));
  // Rounds to a whole percent, so 0.847 is formatted as 0.85.
  const double whole = std::round(scale * 100) / 100;
  if (language == "ar") return formatLocalePercent(whole, localeName + "@numbers=latn");
  return formatLocalePercent(whole, localeName);
}

// The tolerance lets a size that misses 1.0 by a floating-point error, such as 0.9999999999999999,
// count as unchanged.
bool scaleResettable(double scale) { return std::abs(scale - 1.0) > 1e-9; }

// A window of 1240 leaves 200 on each side; one of 800 would give -20 and gets 0.
double appearanceSideMargin(double windowWidth) { return std::max(0.0, (windowWidth - 840) / 2); }

namespace {

AppearanceSettingsModel::ColorMode colorModeOf(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return AppearanceSettingsModel::ColorMode::Light;
    case ThemeMode::system:
      return AppearanceSettingsModel::ColorMode::System;
    case ThemeMode::dark:
      break;
  }
  return AppearanceSettingsModel::ColorMode::Dark;
}

}  // namespace

AppearanceSettingsModel::AppearanceSettingsModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &AppearanceSettingsModel::changed);
}

AppearanceSettingsModel::AppearanceSettingsModel(state::ProviderContainer& container,
                                                 QObject* parent)
    : AppearanceSettingsModel(parent) {
  start(container);
}

AppearanceSettingsModel::~AppearanceSettingsModel() { subscriptions_.clear(); }

void AppearanceSettingsModel::componentComplete() {
  if (content() && !container_) start(content()->container());
}

void AppearanceSettingsModel::start(state::ProviderContainer& container) {
  // Set before reload runs, since reload dereferences it without a check.
  container_ = &container;
  subscriptions_.push_back(container.listen(
      cardScaleProvider, [this](const double&) { reload(); }, false));
  subscriptions_.push_back(container.listen(
      interfaceScaleProvider, [this](const state::AsyncValue<double>&) { reload(); }, false));
  subscriptions_.push_back(container.listen(
      floatingNavbarProvider, [this](const bool&) { reload(); }, false));
  subscriptions_.push_back(container.listen(
      themeModeProvider, [this](const ThemeMode&) { reload(); }, false));
  reload();
}

void AppearanceSettingsModel::reload() {
  state::ProviderContainer& c = *container_;
  cardScale_ = c.read(cardScaleProvider);
  const state::AsyncValue<double> interfaceScale = c.read(interfaceScaleProvider);
  interfaceScaleLoaded_ = interfaceScale.hasValue();
  // Until the cell has a value, 1.0 is shown and interfaceScaleLoaded_ stays false, which tells
  // that default from a real size of 1.0.
  interfaceScale_ = interfaceScale.valueOrNull().value_or(1.0);
  floatingNavbar_ = c.read(floatingNavbarProvider);
  colorMode_ = colorModeOf(c.read(themeModeProvider));
  emit changed();
}

QString AppearanceSettingsModel::interfaceScaleText() const {
  return interfaceScaleTextFor(interfaceScale_);
}

QString AppearanceSettingsModel::interfaceScaleTextFor(double scale) const {
  return interfaceScaleLabel(scale, AppLocalizations::instance().localeName().toStdString());
}

void AppearanceSettingsModel::setCardScale(double scale) {
  if (!container_) return;
  container_->read(cardScaleProvider.notifier()).setScale(scale);
}

void AppearanceSettingsModel::setInterfaceScale(double scale) {
  // A change is refused until the cell has a value, so the default 1.0 on show cannot become the
  // base of a write.
  if (!container_ || !interfaceScaleLoaded_) return;
  // This notifier's setter gives a task, which is detached so that the UI thread does not wait for
  // it.
  detach(container_->read(interfaceScaleProvider.notifier()).setScale(scale),
         "[appearance] interface size");
}

void AppearanceSettingsModel::setFloatingNavbar(bool on) {
  if (!container_) return;
  container_->read(floatingNavbarProvider.notifier()).setFloatingNavbar(on);
}

void AppearanceSettingsModel::setColorMode(ColorMode mode) {
  if (!container_) return;
  ThemeMode next = ThemeMode::dark;
  if (mode == ColorMode::Light) next = ThemeMode::light;
  if (mode == ColorMode::System) next = ThemeMode::system;
  container_->read(themeModeProvider.notifier()).setThemeMode(next);
}

}  // namespace ombrix
