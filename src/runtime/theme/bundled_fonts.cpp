/*
 * Loads the bundled font files once, makes the text family the default, and maps a family to its
 * tabular companion. The family list and the loaded flag are unguarded function statics, so calls
 * must not overlap.
 */
#include "runtime/theme/bundled_fonts.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include "base/logging/log_categories.h"

namespace ombrix {

QStringList loadBundledFonts() {
  static QStringList families;
  static bool loaded = false;
  // A call made before the GUI application exists returns an empty list and leaves the flag unset,
  // so a later call can still load the fonts.
  if (loaded || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return families;
  loaded = true;
  const QDir dir(QStringLiteral(":/ombrix/fonts"));
  for (const QString& file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
    if (id < 0) {
      qCWarning(lcTheme).noquote() << "[fonts] could not load" << file;
      continue;
    }
    // One file can hold several families and several files can share one, hence the duplicate
    // check.
    for (const QString& family : QFontDatabase::applicationFontFamilies(id))
      if (!families.contains(family)) families.push_back(family);
  }
  // The default font stays untouched if the text family was not registered.
  if (families.contains(fonts::text)) {
    QFont font = QGuiApplication::font();
    font.setFamily(fonts::text);
    QGuiApplication::setFont(font);
  }
  return families;
}

QString tabularFamilyOf(const QString& family) {
  return family == fonts::text ? fonts::textTabular : family;
}

}  // namespace ombrix
