#include "base/text/search_fold.h"

#include <QString>
#include <cstdint>

#include "base/text/utf8_lenient.h"

namespace ombrix {

namespace {

// The base letter of a folded lower-case letter, or 0 when it stays.
const char* foldedLetter(char16_t c) {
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

// The lower case of `c` where it is plain (one code point, no context), or
// -1 where QString's case mapping is asked instead: ASCII, Latin-1, basic
// Greek and Cyrillic letters, and scripts and signs without case.
int32_t plainLower(char32_t c) {
  if (c < 0x80)
    return c >= 'A' && c <= 'Z' ? static_cast<int32_t>(c + 0x20) : static_cast<int32_t>(c);
  if (c < 0xC0) return static_cast<int32_t>(c);
  if (c <= 0xFF)
    return c <= 0xDE && c != 0xD7 ? static_cast<int32_t>(c + 0x20) : static_cast<int32_t>(c);
  if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB))
    return static_cast<int32_t>(c + 0x20);
  if (c >= 0x03AC && c <= 0x03CE) return static_cast<int32_t>(c);
  if (c >= 0x0400 && c <= 0x040F) return static_cast<int32_t>(c + 0x50);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<int32_t>(c + 0x20);
  if (c >= 0x0430 && c <= 0x045F) return static_cast<int32_t>(c);
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0900 && c <= 0x097F) ||
      (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x30FF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || c == 0xFFFD) {
    return static_cast<int32_t>(c);
  }
  return -1;
}

// The folded form of a text whose every character plainLower knows, read
// straight from its UTF-8 bytes; false (and `out` unspecified) when the text
// has another character or is not well-formed UTF-8 of at most three bytes
// per character.
bool foldPlain(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    char32_t c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      c = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
               (p[2] & 0xC0) == 0x80) {
      c = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return false;
      p += 3;
    } else {
      return false;
    }
    const int32_t lower = plainLower(c);
    if (lower < 0) return false;
    if (const char* base = foldedLetter(static_cast<char16_t>(lower))) {
      out += base;
    } else {
      appendUtf8(static_cast<uint32_t>(lower), out);
    }
  }
  return true;
}

}  // namespace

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
  if (std::string out; foldPlain(text, out)) return out;
  return searchFoldByCaseMapping(text);
}

std::string searchFoldByCaseMapping(std::string_view text) {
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
