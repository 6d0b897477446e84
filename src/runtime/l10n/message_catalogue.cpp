/*
 * Finds the message table for a locale and turns its texts into strings. A lookup resolves the
 * locale to an index into kMessageTables once, and the catalogue then carries only that index and
 * the table's name. Fixed texts are decoded straight from the table, while those with parameters
 * go through a per-thread cache of parsed ICU patterns. Dates skip the tables and use ICU's own
 * styles for the locale name.
 */
#include "runtime/l10n/message_catalogue.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace ombrix {

namespace {

// The languages with a catalogue, in the order a lookup tries them.
constexpr const char* _languageOrder[] = {"ar", "bg", "de", "en", "es", "fr", "pl", "pt", "tr"};

int _tableOf(std::string_view name) {
  for (int i = 0; i < kMessageTableCount; ++i)
    if (name == kMessageTables[i].localeName) return i;
  return -1;
}

// Countries other than BR are ignored: "de" with "AT" gives the "de" table. "pt" with "BR" falls
// through to "pt" when no "pt_BR" table exists. -1 means that no table serves the locale.
int _resolve(const AppLocale& locale) {
  if (locale.languageCode == "pt" && locale.countryCode == "BR") {
    if (int t = _tableOf("pt_BR"); t >= 0) return t;
  }
  for (const char* language : _languageOrder)
    if (locale.languageCode == language) return _tableOf(language);
  return -1;
}

QString _toQString(const icu::UnicodeString& s) {
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// The name under which an integer argument also travels as its ASCII digits:
// the generator writes a plain integer "{count}" as "{count__digits}", so no
// locale adds its own digits, grouping or direction marks.
const icu::UnicodeString _digitsSuffix(u"__digits");

icu::UnicodeString _toUnicode(const QString& s) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()),
                            static_cast<int32_t>(s.size()));
}

// ICU's formatter sets parts of itself up on first use, so a parsed pattern
// is never shared between threads: each thread keeps its own, by table and
// message.
const icu::MessageFormat& _parsed(int table, int id, const char* text,
                                  const std::string& localeName) {
  thread_local std::unordered_map<std::int64_t, std::unique_ptr<icu::MessageFormat>> cache;
  // The table fills the high 32 bits and the message the low ones: table 2, message 5 gives
  // 0x200000005. The unsigned cast keeps the sign of an id from spilling into the table half.
  const std::int64_t key =
      (static_cast<std::int64_t>(table) << 32) | static_cast<std::uint32_t>(id);
  if (auto it = cache.find(key); it != cache.end()) return *it->second;
  UErrorCode status = U_ZERO_ERROR;
  auto pattern = std::make_unique<icu::MessageFormat>(icu::UnicodeString::fromUTF8(text),
                                                      icu::Locale(localeName.c_str()), status);
  // Thrown before the emplace, so a rejected pattern is not cached and the next call parses it
  // again.
  if (U_FAILURE(status)) {
    throw LocalizationError(std::string("message ") + std::to_string(id) + " of " + localeName +
                            " is not a valid pattern: " + u_errorName(status));
  }
  // The pattern sits on the heap, so the reference stays valid while the map grows, until the
  // thread ends.
  return *cache.emplace(key, std::move(pattern)).first->second;
}

}  // namespace

MessageCatalogue MessageCatalogue::lookup(const AppLocale& locale) {
  const int table = _resolve(locale);
  if (table < 0) {
    throw LocalizationError(
        "AppLocalizations.delegate failed to load unsupported locale \"" + locale.name() +
        "\". This is likely an issue with the localizations generation tool. Please report it "
        "to the maintainers of the catalogue generator, with a sample application and the "
        "generator configuration that was used.");
  }
  // The name comes from the table, not from the request: "en" with "US" yields a catalogue named
  // "en", and ICU formats by that name.
  return MessageCatalogue(table, kMessageTables[table].localeName);
}

bool MessageCatalogue::isSupported(const AppLocale& locale) {
  for (const char* language : _languageOrder)
    if (locale.languageCode == language) return _tableOf(language) >= 0;
  return false;
}

bool MessageCatalogue::rightToLeft() const {
  return icu::Locale(localeName_.c_str()).isRightToLeft();
}

const char* MessageCatalogue::raw(int id) const {
  // A null text defers to the same id in the base table, and so on until a base of -1. The id must
  // be a valid index in each table visited, and the bases must not form a loop.
  for (int t = table_; t >= 0; t = kMessageTables[t].base) {
    if (const char* text = kMessageTables[t].texts[id]) return text;
  }
  return "";  // the generator guarantees every key in every locale
}

QString MessageCatalogue::text(int id) const { return QString::fromUtf8(raw(id)); }

QString MessageCatalogue::format(int id, std::initializer_list<MessageArg> args) const {
  // Keyed and parsed under this catalogue's own table and locale even when raw found the text in a
  // base table, so plural choices follow this locale and not the base's.
  const icu::MessageFormat& pattern = _parsed(table_, id, raw(id), localeName_);
  // Every integer also travels as its ASCII digits (see _digitsSuffix).
  std::vector<icu::UnicodeString> names;
  std::vector<icu::Formattable> values;
  // Room for two entries per argument, the case where all are integers. Both vectors must grow in
  // step, since ICU pairs names and values by position.
  names.reserve(2 * args.size());
  values.reserve(2 * args.size());
  for (const auto& arg : args) {
    names.emplace_back(arg.name);
    // An integer "count" of 1234 goes in twice: as the number under "count", for plural choices,
    // and as the text "1234" under "count__digits".
    if (const auto* n = std::get_if<qint64>(&arg.value)) {
      values.emplace_back(static_cast<int64_t>(*n));
      names.emplace_back(icu::UnicodeString(arg.name) + _digitsSuffix);
      values.emplace_back(_toUnicode(QString::number(*n)));
    } else {
      values.emplace_back(_toUnicode(std::get<QString>(arg.value)));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out;
  pattern.format(names.data(), values.data(), static_cast<int32_t>(names.size()), out, status);
  if (U_FAILURE(status)) {
    throw LocalizationError(std::string("message ") + std::to_string(id) + " of " + localeName_ +
                            " could not be formatted: " + u_errorName(status));
  }
  return _toQString(out);
}

QString MessageCatalogue::formatDate(const DateTime& date, DateStyle style) const {
  icu::DateFormat::EStyle icuStyle = icu::DateFormat::kMedium;
  switch (style) {
    case DateStyle::shortDate:
      icuStyle = icu::DateFormat::kShort;
      break;
    case DateStyle::mediumDate:
      icuStyle = icu::DateFormat::kMedium;
      break;
    case DateStyle::longDate:
      icuStyle = icu::DateFormat::kLong;
      break;
    case DateStyle::fullDate:
      icuStyle = icu::DateFormat::kFull;
      break;
  }
  std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createDateInstance(icuStyle, icu::Locale(localeName_.c_str())));
  if (!formatter) return {};
  if (date.isUtc()) formatter->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString out;
  formatter->format(static_cast<UDate>(date.millisecondsSinceEpoch()), out);
  return _toQString(out);
}

}  // namespace ombrix
