/*
 * Reduces text to lower case without the common Latin accents, and builds the FTS5 prefix query
 * from that same form. Both public routines share one folding step, which lowers the text first
 * and then replaces whole code points, so the replacement table needs lower-case entries only. No
 * state is kept between calls.
 */
#include "core/search/search_normalize.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

namespace ombrix {
namespace {

// The folding table: one lower-case code point to its plain replacement.
const char* foldedReplacement(char32_t cp) {
  switch (cp) {
    case U'\u00E0': case U'\u00E1': case U'\u00E2': case U'\u00E4': case U'\u00E3':
    case U'\u00E5':
      return "a";
    case U'\u00E7':
      return "c";
    case U'\u00E8': case U'\u00E9': case U'\u00EA': case U'\u00EB':
      return "e";
    case U'\u00EC': case U'\u00ED': case U'\u00EE': case U'\u00EF':
      return "i";
    case U'\u00F2': case U'\u00F3': case U'\u00F4': case U'\u00F6': case U'\u00F5':
      return "o";
    case U'\u00F9': case U'\u00FA': case U'\u00FB': case U'\u00FC':
      return "u";
    case U'\u00F1':
      return "n";
    case U'\u00FD': case U'\u00FF':
      return "y";
    case U'\u0153':
      return "oe";
    case U'\u00E6':
      return "ae";
    case U'\u00DF':
      return "ss";
    default:
      return nullptr;
  }
}

QString foldQString(const QString& text) {
  const QString lower = text.toLower();
  bool ascii = true;
  for (QChar ch : lower) {
    if (ch.unicode() > 0x7F) {
      ascii = false;
      break;
    }
  }
  if (ascii) return lower;
  QString out;
  out.reserve(lower.size());
  // UCS-4 joins surrogate pairs, so a character outside the basic plane is looked up and copied as
  // one unit.
  const auto ucs4 = lower.toUcs4();
  for (uint cp : ucs4) {
    if (const char* r = foldedReplacement(static_cast<char32_t>(cp))) {
      out += QLatin1String(r);
    } else {
      const char32_t one[1] = {static_cast<char32_t>(cp)};
      out += QString::fromUcs4(one, 1);
    }
  }
  return out;
}

}  // namespace

std::string searchFold(std::string_view text) {
  if (text.empty()) return {};
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) {
      ascii = false;
      break;
    }
  }
  // For ASCII text this gives the same result as the Qt path but avoids the conversion to UTF-16
  // and back.
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return foldQString(in).toStdString();
}

std::string buildFts5Query(std::string_view text) {
  const QString folded =
      foldQString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed());
  std::string out;
  QString piece;
  auto flush = [&] {
    // The size counts UTF-16 units: "Spider-Man 2" becomes "spider* man*", as the "2" is too
    // short, while one letter outside the basic plane counts as two and stays.
    if (piece.size() >= 2) {
      if (!out.empty()) out += ' ';
      out += piece.toStdString();
      out += '*';
    }
    piece.clear();
  };
  const auto ucs4 = folded.toUcs4();
  for (uint cp : ucs4) {
    if (QChar::isLetterOrNumber(static_cast<char32_t>(cp))) {
      const char32_t one[1] = {static_cast<char32_t>(cp)};
      piece += QString::fromUcs4(one, 1);
    } else {
      flush();
    }
  }
  // The last piece has no separator behind it, so without this call the final word would be lost.
  flush();
  return out;
}

}  // namespace ombrix
