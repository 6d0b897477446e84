/*
 * Folds text to lower case without common Latin accents, so that "Éa" and "ea" give the same
 * result. ASCII input takes a short path without QString; one byte of 0x80 or above sends the
 * whole text through Qt's Unicode lower-casing and then the letter table.
 */
#include "core/text/search_fold.h"

#include <QString>

namespace ombrix {

namespace {

// The base letter of a folded lower-case letter, or 0 when it stays.
const char* foldedLetter(char16_t c) {
  // Lists lower-case letters only, so the caller must lower-case first. A result may be two
  // letters, as œ gives "oe".
  switch (c) {
    case u'à':
    case u'á':
    case u'â':
    case u'ä':
    case u'ã':
    case u'å':
      return "a";
    case u'ç':
      return "c";
    case u'è':
    case u'é':
    case u'ê':
    case u'ë':
      return "e";
    case u'ì':
    case u'í':
    case u'î':
    case u'ï':
      return "i";
    case u'ò':
    case u'ó':
    case u'ô':
    case u'ö':
    case u'õ':
      return "o";
    case u'ù':
    case u'ú':
    case u'û':
    case u'ü':
      return "u";
    case u'ñ':
      return "n";
    case u'ý':
    case u'ÿ':
      return "y";
    case u'œ':
      return "oe";
    case u'æ':
      return "ae";
    case u'ß':
      return "ss";
    default:
      return nullptr;
  }
}

}  // namespace

// Avoids a copy when folding changes nothing: the view then points into text, otherwise into
// scratch. It is valid only while that buffer lives unchanged, so reusing scratch for another call
// invalidates an earlier result.
std::string_view searchFold(std::string_view text, std::string& scratch) {
  bool upper = false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      scratch = searchFold(text);
      return scratch == text ? text : std::string_view(scratch);
    }
    upper = upper || (c >= 'A' && c <= 'Z');
  }
  if (!upper) return text;
  scratch.assign(text);
  for (char& c : scratch) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scratch;
}

std::string searchFold(std::string_view text) {
  bool ascii = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  const QString lower =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
  QString out;
  out.reserve(lower.size());
  for (const QChar c : lower) {
    if (const char* base = foldedLetter(c.unicode())) {
      out += QLatin1StringView(base);
    } else {
      out += c;
    }
  }
  return out.toStdString();
}

}  // namespace ombrix
