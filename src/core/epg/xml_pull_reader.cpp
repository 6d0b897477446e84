/*
 * Tokenizes XML out of a sliding byte window. next() looks at the byte at pos_, hands the
 * construct to the parser for its kind and, when that reports incomplete, calls fill() and parses
 * the same construct again from its first byte. The parsers therefore move pos_ only once they
 * have seen the whole construct. Names, attribute values and text are views into buf_, which
 * fill() may shift or replace, whereas the names of open elements are copied to openNames_ so that
 * the nesting check outlives the window.
 */
#include "core/epg/xml_pull_reader.h"

#include <algorithm>
#include <cstring>

#include "base/text/utf8_lenient.h"

namespace ombrix {

namespace {

inline bool isXmlSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
// The "=" is here because attribute names are scanned with the same test as tag names.
inline bool endsName(char c) { return isXmlSpace(c) || c == '/' || c == '>' || c == '='; }

// A character reference's code point as UTF-8; NUL, a surrogate or a value
// above U+10FFFF gives U+FFFD.
void appendReferencedChar(uint32_t cp, std::string& out) { appendUtf8(cp == 0 ? 0xFFFD : cp, out); }

// The value of a character reference body ("#38", "#x26"), or false.
bool characterReference(std::string_view body, uint32_t& cp) {
  if (body.size() < 2 || body[0] != '#') return false;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  size_t i = hex ? 2 : 1;
  if (i >= body.size()) return false;
  uint64_t value = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // One digit more still fits easily in 64 bits, and 0x110000 times 10 or 16 is again above the
    // limit, so a value once too large stays too large.
    if (value > 0x10FFFF) value = 0x110000;  // stays out of range, never overflows
  }
  cp = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

// The buffer starts uninitialised; only bytes below end_ hold input, so scans must stop there.
XmlPullReader::XmlPullReader(EpgByteStream& input, size_t window)
    : input_(input),
      initialWindow_(std::clamp<size_t>(window, 16, kMaxWindow)),
      capacity_(initialWindow_),
      buf_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

// The scan starts at index 1, so ":a" comes back whole, while "a:b:c" gives "b:c".
std::string_view XmlPullReader::localName(std::string_view name) {
  // Names are short: a plain scan finds a prefix's colon sooner than a call.
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] == ':') return name.substr(i + 1);
  }
  return name;
}

void XmlPullReader::decodeEntities(std::string_view raw, std::string& out) {
  size_t i = 0;
  while (i < raw.size()) {
    const void* amp = std::memchr(raw.data() + i, '&', raw.size() - i);
    if (!amp) {
      out.append(raw.data() + i, raw.size() - i);
      return;
    }
    const size_t a = static_cast<size_t>(static_cast<const char*>(amp) - raw.data());
    out.append(raw.data() + i, a - i);
    const size_t semi = raw.find(';', a + 1);
    // A reference body may have at most 11 bytes. With a ";" farther away, or none, the "&" is
    // taken as plain text and decoding goes on right after it.
    if (semi == std::string_view::npos || semi - a > 12) {
      out.push_back('&');
      i = a + 1;
      continue;
    }
    const std::string_view body = raw.substr(a + 1, semi - a - 1);
    uint32_t cp = 0;
    if (body == "amp")
      out.push_back('&');
    else if (body == "lt")
      out.push_back('<');
    else if (body == "gt")
      out.push_back('>');
    else if (body == "quot")
      out.push_back('"');
    else if (body == "apos")
      out.push_back('\'');
    else if (characterReference(body, cp))
      appendReferencedChar(cp, out);
    else {
      // Only the "&" is consumed here, not the text up to the ";", because a real reference may
      // start inside it: "&x&amp;" first yields "&", then "x", then the decoded "&", giving "&x&".
      out.push_back('&');
      i = a + 1;
      continue;
    }
    i = semi + 1;
  }
}

void XmlPullReader::fail(const std::string& what) const {
  throw FormatException("malformed XMLTV: " + what + " (byte " + std::to_string(offset()) + ")");
}

void XmlPullReader::resizeWindow(size_t capacity) {
  auto window = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(window.get(), buf_.get(), end_);
  buf_ = std::move(window);
  capacity_ = capacity;
}

bool XmlPullReader::fill() {
  if (eof_) return false;
  // Moving the unread bytes to the front invalidates every view into the window and any index
  // taken before the call, which is why next() starts its loop over after filling.
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    consumed_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  // Shrinking waits until the unread bytes take at most half of the first size, so the smaller
  // window still has room for the read below. Otherwise the window grows only when unread bytes
  // fill it: with a 64 KiB start, a 150 KiB tag takes it to 128 and then 256 KiB.
  if (capacity_ > initialWindow_ && end_ <= initialWindow_ / 2) {
    resizeWindow(initialWindow_);  // the long construct is behind
  } else if (end_ == capacity_) {
    if (capacity_ >= kMaxWindow)
      fail("construct longer than " + std::to_string(kMaxWindow >> 20) + " MiB");
    resizeWindow(std::min(capacity_ * 2, kMaxWindow));
  }
  // The steps above always leave free space, so a result of 0 is not caused by a request for no
  // bytes and can be taken as the end of input.
  const size_t n = input_.read(buf_.get() + end_, capacity_ - end_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

// Open names lie end to end in one string, with their starts in openOffsets_: "tv" and then
// "programme" give "tvprogramme" with offsets 0 and 2. The innermost name is thus the tail from
// the last offset.
void XmlPullReader::push(std::string_view n) {
  openOffsets_.push_back(static_cast<uint32_t>(openNames_.size()));
  openNames_.append(n);
}

// Needs at least one open element; callers test openOffsets_ first.
std::string_view XmlPullReader::top() const {
  return std::string_view(openNames_).substr(openOffsets_.back());
}

bool XmlPullReader::rawAttribute(std::string_view localName, std::string_view& value) const {
  for (const auto& [n, v] : attributes_) {
    // A name that does not end like the wanted one is passed over unsplit.
    if (n.size() < localName.size() || (!localName.empty() && n.back() != localName.back())) {
      continue;
    }
    if (XmlPullReader::localName(n) == localName) {
      value = v;
      return true;
    }
  }
  return false;
}

// `value` is replaced when the attribute exists and left untouched when it does not.
bool XmlPullReader::attribute(std::string_view localName, std::string& value) const {
  std::string_view raw;
  if (!rawAttribute(localName, raw)) return false;
  value.clear();
  decodeEntities(raw, value);
  return true;
}

void XmlPullReader::appendText(std::string& out) const {
  if (textIsCdata_)
    out.append(text_);
  else
    decodeEntities(text_, out);
}

void XmlPullReader::appendText(std::string& out, size_t limit) const {
  // Within 4 bytes of the limit the text counts as full (a cut may have left
  // up to 3 bytes unused).
  if (out.size() + 4 > limit) return;
  // Text arrives in pieces of at most a window; CDATA is copied only up to the limit.
  if (textIsCdata_)
    out.append(text_.substr(0, limit - out.size() + 1));
  else
    decodeEntities(text_, out);
  // The CDATA branch may copy one byte more than the limit, so that this test notices the overflow
  // and out[limit] exists for the cut below.
  if (out.size() <= limit) return;
  // Steps back over UTF-8 continuation bytes to the start of the character that crosses the limit.
  // With a limit of 10 and a two-byte character at bytes 9 and 10, cut goes from 10 to 9 and the
  // whole character is dropped.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
}

XmlPullReader::Parse XmlPullReader::skipPast(size_t from, std::string_view terminator,
                                             size_t& after) {
  const char* base = buf_.get();
  size_t i = from;
  while (i + terminator.size() <= end_) {
    const void* hit = std::memchr(base + i, terminator[0], end_ - i);
    if (!hit) break;
    i = static_cast<size_t>(static_cast<const char*>(hit) - base);
    // The first byte of the terminator was found, but the rest may lie beyond the window, so the
    // caller has to read more.
    if (i + terminator.size() > end_) break;
    if (std::memcmp(base + i, terminator.data(), terminator.size()) == 0) {
      after = i + terminator.size();
      return Parse::done;
    }
    ++i;
  }
  return Parse::incomplete;
}

// "<!DOCTYPE …>" and other declarations, with an internal subset in [ … ].
XmlPullReader::Parse XmlPullReader::skipDeclaration(size_t& after) {
  // A ">" ends the declaration only outside quotes and brackets: in "<!DOCTYPE tv [<!ELEMENT a
  // (b)>]>" the first one is inside the subset and the second one ends it.
  int brackets = 0;
  char quote = 0;
  for (size_t i = pos_ + 2; i < end_; ++i) {
    const char c = buf_[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      after = i + 1;
      return Parse::done;
    }
  }
  return Parse::incomplete;
}

XmlPullReader::Parse XmlPullReader::parseStartTag() {
  const char* b = buf_.get();
  size_t i = pos_ + 1;
  const size_t nameStart = i;
  while (i < end_ && !endsName(b[i])) ++i;
  if (i >= end_) return Parse::incomplete;
  if (i == nameStart) fail("invalid tag");
  name_ = std::string_view(b + nameStart, i - nameStart);
  attributes_.clear();
  for (;;) {
    while (i < end_ && isXmlSpace(b[i])) ++i;
    if (i >= end_) return Parse::incomplete;
    if (b[i] == '>') {
      selfClosing_ = false;
      ++i;
      break;
    }
    if (b[i] == '/') {
      // The byte after "/" decides whether the tag is valid, so it must be in the window before
      // judging.
      if (i + 1 >= end_) return Parse::incomplete;
      if (b[i + 1] != '>') fail("invalid tag <" + std::string(name_) + ">");
      selfClosing_ = true;
      i += 2;
      break;
    }
    const size_t attrStart = i;
    while (i < end_ && !endsName(b[i])) ++i;
    if (i >= end_) return Parse::incomplete;
    if (i == attrStart) fail("invalid attribute in <" + std::string(name_) + ">");
    const std::string_view attrName(b + attrStart, i - attrStart);
    while (i < end_ && isXmlSpace(b[i])) ++i;
    if (i >= end_) return Parse::incomplete;
    if (b[i] != '=') fail("attribute without value in <" + std::string(name_) + ">");
    ++i;
    while (i < end_ && isXmlSpace(b[i])) ++i;
    if (i >= end_) return Parse::incomplete;
    const char quote = b[i];
    if (quote != '"' && quote != '\'') fail("unquoted attribute in <" + std::string(name_) + ">");
    // Only the matching quote ends the value, so ">", "/" or the other quote character inside it
    // are ordinary text.
    const void* close = std::memchr(b + i + 1, quote, end_ - i - 1);
    if (!close) return Parse::incomplete;
    const size_t valueEnd = static_cast<size_t>(static_cast<const char*>(close) - b);
    // While an element is being skipped, attributes are still checked for form but not stored.
    if (collectAttributes_) {
      attributes_.emplace_back(attrName, std::string_view(b + i + 1, valueEnd - i - 1));
    }
    i = valueEnd + 1;
  }
  // Reached only with the whole tag in the window, so a repeated parse never pushes a name twice.
  // A self-closing element is not pushed and gets no endElement event; callers must check
  // isSelfClosing().
  pos_ = i;
  if (!selfClosing_) push(name_);
  return Parse::done;
}

XmlPullReader::Parse XmlPullReader::parseEndTag() {
  const char* b = buf_.get();
  // next() has made sure that at least the two bytes "</" are in the window.
  const void* close = std::memchr(b + pos_ + 2, '>', end_ - pos_ - 2);
  if (!close) return Parse::incomplete;
  const size_t gt = static_cast<size_t>(static_cast<const char*>(close) - b);
  size_t nameEnd = gt;
  while (nameEnd > pos_ + 2 && isXmlSpace(b[nameEnd - 1])) --nameEnd;
  name_ = std::string_view(b + pos_ + 2, nameEnd - pos_ - 2);
  if (openOffsets_.empty()) fail("unexpected </" + std::string(name_) + ">");
  // Names are compared as written, prefix included, after trailing blanks are trimmed: "</tv >"
  // closes "tv", but "</x:tv>" does not.
  if (top() != name_) {
    fail("expected </" + std::string(top()) + "> but found </" + std::string(name_) + ">");
  }
  openNames_.resize(openOffsets_.back());
  openOffsets_.pop_back();
  pos_ = gt + 1;
  return Parse::done;
}

XmlPullReader::Event XmlPullReader::next() {
  for (;;) {
    if (pos_ >= end_ && !fill()) {
      if (!openOffsets_.empty()) fail("missing </" + std::string(top()) + ">");
      return Event::end;
    }
    const char* b = buf_.get();
    if (b[pos_] != '<') {
      // Between tags there is mostly a line break and indentation, passed
      // over here before a search is called for.
      size_t blank = pos_;
      while (blank < end_ && isXmlSpace(b[blank])) ++blank;
      const void* lt = blank < end_ && b[blank] == '<' ? b + blank
                       : blank < end_                  ? std::memchr(b + blank, '<', end_ - blank)
                                                       : nullptr;
      const size_t stop = lt ? static_cast<size_t>(static_cast<const char*>(lt) - b) : end_;
      if (skipText_) {
        pos_ = stop;
        continue;
      }
      // Text that runs past the window is delivered once it fills half of it.
      if (!lt && !eof_ && end_ - pos_ < capacity_ / 2) {
        // The result can be ignored: if the input has ended, eof_ is set and the next round
        // delivers what is held.
        fill();
        continue;
      }
      size_t cut = stop;
      if (!lt && !eof_) {
        // A long text is delivered in pieces; a reference is never cut.
        const size_t from = cut > pos_ + 16 ? cut - 16 : pos_;
        // Looks back over the last 16 bytes, more than the 13 of the longest reference that
        // decodeEntities accepts. If the piece ends in "Tom &am", it is cut before the "&" and the
        // next piece starts there. An "&" at pos_ itself is not cut off, since an empty piece
        // would make no progress.
        for (size_t k = cut; k > from; --k) {
          if (b[k - 1] == ';') break;
          if (b[k - 1] == '&') {
            if (k - 1 > pos_) cut = k - 1;
            break;
          }
        }
      }
      text_ = std::string_view(b + pos_, cut - pos_);
      textIsCdata_ = false;
      pos_ = cut;
      return Event::text;
    }
    if (end_ - pos_ < 2) {
      if (!fill()) fail("unexpected end of input");
      continue;
    }
    Parse state = Parse::done;
    const char second = b[pos_ + 1];
    if (second == '/') {
      state = parseEndTag();
      if (state == Parse::done) return Event::endElement;
    } else if (second == '?') {
      size_t after = 0;
      state = skipPast(pos_ + 2, "?>", after);
      if (state == Parse::done) {
        pos_ = after;
        continue;
      }
    } else if (second == '!') {
      const size_t avail = end_ - pos_;
      // Nine bytes are the length of "<![CDATA["; with fewer, a section could be mistaken for a
      // declaration. At the end of input the choice is made with what is there.
      if (avail < 9 && !eof_) {
        fill();
        continue;
      }
      size_t after = 0;
      if (avail >= 4 && std::memcmp(b + pos_, "<!--", 4) == 0) {
        state = skipPast(pos_ + 4, "-->", after);
        if (state == Parse::done) {
          pos_ = after;
          continue;
        }
      } else if (avail >= 9 && std::memcmp(b + pos_, "<![CDATA[", 9) == 0) {
        state = skipPast(pos_ + 9, "]]>", after);
        if (state == Parse::done) {
          text_ = std::string_view(b + pos_ + 9, after - 3 - pos_ - 9);
          textIsCdata_ = true;
          pos_ = after;
          if (skipText_) continue;
          return Event::cdata;
        }
      } else {
        state = skipDeclaration(after);
        if (state == Parse::done) {
          pos_ = after;
          continue;
        }
      }
    } else {
      state = parseStartTag();
      if (state == Parse::done) return Event::startElement;
    }
    // The construct runs past the window: read more and parse it again.
    if (!fill()) fail("unexpected end of input");
  }
}

// The start tag has already pushed its element, so reading goes on until the stack is smaller than
// it was on entry: from depth 2, nested elements come and go until the matching end tag leaves 1.
// After a self-closing element this would consume the rest of its parent instead.
void XmlPullReader::skipElement() {
  const size_t depth = openOffsets_.size();
  const bool skipText = skipText_;
  skipText_ = true;
  collectAttributes_ = false;
  try {
    while (openOffsets_.size() >= depth && depth > 0) {
      if (next() == Event::end) break;
    }
  } catch (...) {
    // Restored on failure too, so an exception does not leave the reader dropping text or
    // attributes.
    skipText_ = skipText;
    collectAttributes_ = true;
    throw;
  }
  skipText_ = skipText;
  collectAttributes_ = true;
}

}  // namespace ombrix
