#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <variant>

#include <QString>

#include "base/time/date_time.h"
#include "runtime/l10n/app_locale.h"

namespace ombrix {

// A lookup for a locale that no catalogue serves.
class LocalizationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The compiled texts of one locale (generated from src/runtime/l10n/app_*.json).
// `texts[id]` is null where the locale leaves the message to `base` (an index
// into kMessageTables, or -1). Texts with parameters are ICU message patterns.
struct MessageTable {
  const char* localeName;
  int base;
  const char* const* texts;
};
extern const MessageTable kMessageTables[];
extern const int kMessageTableCount;

// One argument of a message with parameters.
struct MessageArg {
  MessageArg(const char16_t* n, qint64 v) : name(n), value(v) {}
  MessageArg(const char16_t* n, const QString& v) : name(n), value(v) {}
  const char16_t* name;
  std::variant<qint64, QString> value;
};

// How `formatDate` writes a date.
enum class DateStyle { shortDate, mediumDate, longDate, fullDate };

// The messages of one locale. Immutable and cheap to copy; any thread.
class MessageCatalogue {
 public:
  // Brazilian Portuguese for "pt" with country "BR" (when it has a
  // catalogue), else the catalogue of the language alone ("en_US" gives
  // English). Throws LocalizationError for a language without a catalogue.
  static MessageCatalogue lookup(const AppLocale& locale);
  // True when `lookup` serves the locale's language.
  static bool isSupported(const AppLocale& locale);

  // "en", "pt_BR": the locale of every plural choice and number format.
  const std::string& localeName() const { return localeName_; }
  // True when the locale's script runs right to left ("ar"): the
  // application then lays itself out mirrored.
  bool rightToLeft() const;

  // A fixed message.
  QString text(int id) const;
  // A message with parameters, built on each call for this locale: plural
  // forms by the locale's CLDR rules, integers as ASCII digits unless the
  // message formats them for the locale, texts unchanged. The parsed pattern
  // is kept per thread, table and message. Throws LocalizationError when the
  // pattern or the arguments are rejected.
  QString format(int id, std::initializer_list<MessageArg> args) const;
  // A calendar date in this locale's words (ICU date formats).
  QString formatDate(const DateTime& date, DateStyle style = DateStyle::mediumDate) const;

 private:
  MessageCatalogue(int table, std::string localeName)
      : table_(table), localeName_(std::move(localeName)) {}
  const char* raw(int id) const;

  int table_;
  std::string localeName_;
};

}  // namespace ombrix
