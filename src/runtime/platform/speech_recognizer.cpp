/*
 * Hands out one process-wide recogniser: the installed one when the slot is filled, otherwise a
 * static object that answers that recognition is unavailable. It also turns a Qt locale into the
 * hyphenated id that listening options carry.
 */
#include "runtime/platform/speech_recognizer.h"

#include <QLocale>

namespace ombrix {

namespace {

std::shared_ptr<SpeechRecognizer>& installed() {
  static std::shared_ptr<SpeechRecognizer> recognizer;
  return recognizer;
}

}  // namespace

SpeechRecognizer& SpeechRecognizer::instance() {
  static UnavailableSpeechRecognizer desktop;
  // The slot is read on each call, so an install takes effect at once; the returned reference does
  // not keep the recogniser alive.
  if (const auto& r = installed()) return *r;
  return desktop;
}

void SpeechRecognizer::install(std::shared_ptr<SpeechRecognizer> recognizer) {
  installed() = std::move(recognizer);
}

QCoro::Task<bool> UnavailableSpeechRecognizer::initialize(ErrorHandler onError) {
  errorHandler = std::move(onError);
  co_return false;
}

std::string speechLocaleId(const QLocale& locale) {
  // "de_DE", "pt_BR", or a bare "de" for a locale without a country.
  const QString name = locale.name();
  // For "pt_BR" cut is 2, which splits the name into "pt" and "BR" and gives "pt-BR".
  const qsizetype cut = name.indexOf('_');
  const QString language = cut < 0 ? name : name.left(cut);
  QString country = cut < 0 ? QString() : name.mid(cut + 1);
  if (locale.territory() == QLocale::AnyTerritory || country.isEmpty())
    country = language.toUpper();
  return (language + "-" + country).toStdString();
}

}  // namespace ombrix
