/*
 * Holds the one localisation object that C++ and QML share, starting in English and announcing
 * each change of language.
 */
#include "l10n/app_localizations.h"

#include <QJSEngine>

namespace ombrix {

AppLocalizations& AppLocalizations::instance() {
  static AppLocalizations* localizations =
      new AppLocalizations(MessageCatalogue::lookup(AppLocale{"en", ""}));
  return *localizations;
}

AppLocalizations* AppLocalizations::create(QQmlEngine*, QJSEngine*) {
  AppLocalizations* localizations = &instance();
  // Without this the QML engine would take ownership and could delete the shared object.
  QJSEngine::setObjectOwnership(localizations, QJSEngine::CppOwnership);
  return localizations;
}

void AppLocalizations::setLocale(const AppLocale& locale) {
  MessageCatalogue next = MessageCatalogue::lookup(locale);
  if (next.localeName() == catalogue_.localeName()) return;
  catalogue_ = std::move(next);
  emit localeChanged();
}

}  // namespace ombrix
