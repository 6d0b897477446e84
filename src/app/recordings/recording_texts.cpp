/*
 * Offers the recording strings to QML through one shared object, looking them up for the
 * application's current locale at each call. A locale change is passed on as changed, so that
 * bindings can read again.
 */
#include "app/recordings/recording_texts.h"

#include <QJSEngine>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

RecordingTexts::RecordingTexts(QObject* parent) : QObject(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &RecordingTexts::changed);
}

RecordingTexts& RecordingTexts::instance() {
  // Created at first use and not deleted here, so the returned reference stays valid.
  static auto* texts = new RecordingTexts();
  return *texts;
}

RecordingTexts* RecordingTexts::create(QQmlEngine*, QJSEngine*) {
  RecordingTexts* texts = &instance();
  QJSEngine::setObjectOwnership(texts, QJSEngine::CppOwnership);
  return texts;
}

RecordingStrings RecordingTexts::current() {
  return RecordingStrings::of(AppLocalizations::instance().localeName().toStdString());
}

QString RecordingTexts::offset(int minutes) const {
  return QString::fromStdString(current().offset(minutes));
}

QString RecordingTexts::status(const QString& code) const {
  return QString::fromStdString(current().status(code.toStdString()));
}

}  // namespace ombrix
