/*
 * Offers the languages of a fixed table as chooser rows and saves the picked one through the
 * notifier of appLocaleProvider. The current choice is not cached: label, index and rows are
 * worked out from the cell at each call, and a change of the cell or of the catalogue just emits
 * `changed`. A chooser runs from beginChoice, which raises busy_, to dismiss or choose, which
 * lower it, choose after the save has ended. Until start has set the container, the getters show
 * the device language and choose saves nothing.
 */
#include "app/settings/app_language_setting_model.h"

#include <array>
#include <exception>
#include <utility>

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "providers/app_locale_cells.h"
#include "runtime/l10n/app_locale_resolution.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

struct LanguageOption {
  const char* tag;  // "" for the device language
  const char* nativeName;
};

// A position here is the index that QML hands to choose, so the order is the menu order and row 0
// must stay the device language, which optionLocale gives as none.
constexpr std::array<LanguageOption, 11> kOptions{{
    {"", ""},
    {"ar", "العربية"},
    {"bg", "Български"},
    {"de", "Deutsch"},
    {"en", "English"},
    {"es", "Español"},
    {"fr", "Français"},
    {"pl", "Polski"},
    {"pt", "Português (Portugal)"},
    {"pt-BR", "Português (Brasil)"},
    {"tr", "Türkçe"},
}};

}  // namespace

QString languageLabel(const std::optional<AppLocale>& locale, const AppLocalizations& l10n) {
  if (!locale) return l10n.deviceLanguage();
  const std::string tag = appLocaleTag(*locale);
  // Tags are compared whole, so "pt-BR" finds its own row and not the one of "pt". A locale
  // outside the table falls through to its bare tag.
  for (const LanguageOption& option : kOptions) {
    if (tag == option.tag) return QString::fromUtf8(option.nativeName);
  }
  return QString::fromStdString(tag);
}

std::optional<AppLocale> AppLanguageSettingModel::optionLocale(int index) {
  // Row 0 and an index out of range both give none. A caller that has to tell them apart checks
  // the range first, as choose does.
  if (index <= 0 || index >= optionCount()) return std::nullopt;
  return AppLocale::parse(kOptions[static_cast<size_t>(index)].tag);
}

int AppLanguageSettingModel::optionCount() { return static_cast<int>(kOptions.size()); }

AppLanguageSettingModel::AppLanguageSettingModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &AppLanguageSettingModel::changed);
}

AppLanguageSettingModel::AppLanguageSettingModel(state::ProviderContainer& container,
                                                 QObject* parent)
    : AppLanguageSettingModel(parent) {
  start(container);
}

AppLanguageSettingModel::~AppLanguageSettingModel() { *alive_ = false; }

void AppLanguageSettingModel::componentComplete() {
  if (content() && !container_) start(content()->container());
}

void AppLanguageSettingModel::start(state::ProviderContainer& container) {
  container_ = &container;
  subscription_ = container.listen(
      appLocaleProvider, [this](const std::optional<AppLocale>&) { emit changed(); }, false);
  emit changed();
}

QString AppLanguageSettingModel::subtitle() const {
  const std::optional<AppLocale> current =
      container_ ? container_->read(appLocaleProvider) : std::nullopt;
  return languageLabel(current, AppLocalizations::instance());
}

int AppLanguageSettingModel::selectedIndex() const {
  const std::optional<AppLocale> current =
      container_ ? container_->read(appLocaleProvider) : std::nullopt;
  for (int i = 0; i < optionCount(); ++i) {
    if (optionLocale(i) == current) return i;
  }
  // Reached when the current locale is not in the table: no row is marked then, while the subtitle
  // still shows the tag.
  return -1;
}

QVariantList AppLanguageSettingModel::options() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const int selected = selectedIndex();
  QVariantList out;
  for (int i = 0; i < optionCount(); ++i) {
    out.push_back(
        QVariantMap{{"label", languageLabel(optionLocale(i), l10n)}, {"selected", i == selected}});
  }
  return out;
}

void AppLanguageSettingModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

bool AppLanguageSettingModel::beginChoice() {
  if (busy_ || !container_) return false;
  setBusy(true);
  return true;
}

void AppLanguageSettingModel::dismiss() { setBusy(false); }

void AppLanguageSettingModel::choose(int index) {
  if (!container_ || index < 0 || index >= optionCount()) {
    // Without this a bad index after beginChoice would leave the row busy and deaf to further
    // taps.
    setBusy(false);
    return;
  }
  setBusy(true);
  AppLocaleNotifier& notifier = container_->read(appLocaleProvider.notifier());
  // The lambda captures nothing: its parameters are kept in the coroutine's frame, while captures
  // would be gone with the closure once this call returns.
  detach(
      [](AppLocaleNotifier& notifier, std::optional<AppLocale> locale, std::shared_ptr<bool> alive,
         AppLanguageSettingModel* self) -> QCoro::Task<void> {
        bool failed = false;
        try {
          auto saving = notifier.setLocale(std::move(locale));
          co_await std::move(saving);
        } catch (const std::exception& e) {
          AppLogger::instance().warning("settings",
                                        std::string("[settings] language not saved: ") + e.what());
          failed = true;
        }
        // The model may have been destroyed during the save. The coroutine shares the flag, so it
        // can test it before it touches `self`.
        if (!*alive) co_return;
        if (failed) {
          const QString message = AppLocalizations::instance().errorGenericRetryHint();
          emit self->saveFailed(message);
          showSnackBar(message);
        }
        self->setBusy(false);
      }(notifier, optionLocale(index), alive_, this),
      "[settings] language");
}

}  // namespace ombrix
