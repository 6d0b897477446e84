#include "runtime/l10n/app_localizations.h"

#include <QGuiApplication>
#include <QJSEngine>

#include "runtime/l10n/qt_translations.h"

namespace ombrix {

AppLocalizations& AppLocalizations::instance() {
  static AppLocalizations* localizations =
      new AppLocalizations(MessageCatalogue::lookup(AppLocale{"en", ""}));
  return *localizations;
}

AppLocalizations* AppLocalizations::create(QQmlEngine*, QJSEngine*) {
  AppLocalizations* localizations = &instance();
  QJSEngine::setObjectOwnership(localizations, QJSEngine::CppOwnership);
  return localizations;
}

void AppLocalizations::setLocale(const AppLocale& locale) {
  MessageCatalogue next = MessageCatalogue::lookup(locale);
  // The direction follows the catalogue in force, also when it is unchanged
  // (a headless process has no layout to turn).
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setLayoutDirection(next.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  }
  if (next.localeName() == catalogue_.localeName()) return;
  catalogue_ = std::move(next);
  // Qt's own texts follow (its translations are asked for only once the
  // language is not the start's English).
  installQtTranslations(QString::fromStdString(catalogue_.localeName()));
  emit localeChanged();
}

}  // namespace ombrix
