/*
 * Keeps at most one Qt translator installed, owned by a function-local static because
 * QCoreApplication stores only the pointer. Each call with an application object takes the old
 * translator out before it looks for a new one.
 */
#include "runtime/l10n/qt_translations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ombrix {

namespace {

std::unique_ptr<QTranslator>& installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

bool installQtTranslations(const QString& localeName) {
  if (!QCoreApplication::instance()) return false;
  // Comes before the English check, so going from "de" to "en" still removes the German texts. The
  // translator is unregistered first and only then deleted.
  if (installed()) {
    QCoreApplication::removeTranslator(installed().get());
    installed().reset();
  }
  if (localeName.isEmpty() || localeName.startsWith(QLatin1String("en"))) return false;
  // Qt names Portugal's Portuguese "pt_PT" (a bare "pt" is Brazil's to Qt).
  const QLocale locale(localeName == QLatin1String("pt") ? QStringLiteral("pt_PT") : localeName);
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed() = std::move(translator);
  return true;
}

}  // namespace ombrix
