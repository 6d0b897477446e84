/*
 * Turns the events of an XML pull reader into guide items, one per call of `next`. `pendingOpen_`
 * tells whether a start tag belongs to a programme being gathered or stands outside one, and
 * `accumulator_` points at the text list being filled, if any. A programme's attributes are judged
 * first, so an unwanted one is skipped before its children are read; the rest gather in
 * `pending_`, and the end tag builds the row from it. The first programme fixes the channel
 * mapping, so only channels declared before it take part in matching. Rows for further local ids
 * wait in `copies_`.
 */
#include "core/epg/xmltv_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/crypto/digest.h"
#include "base/text/utf8_lenient.h"

namespace ombrix {

namespace {

const char* const kRootError = "malformed XMLTV: expected root element <tv>";

// RFC 4122 URL namespace, 6ba7b811-9dad-11d1-80b4-00c04fd430c8.
constexpr std::array<unsigned char, 16> kUrlNamespaceBytes = {
    0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// The longest text kept of any field of a programme or channel, and the most
// texts of one kind (titles, descriptions, categories, names) kept per item:
// a guide with one enormous field is read in flat memory.
constexpr size_t kMaxTextBytes = size_t{64} << 10;
constexpr size_t kMaxTextsPerKind = 64;

// Malformed UTF-8 in a kept text becomes U+FFFD, as if the whole guide had
// been decoded leniently (markup is ASCII, so the result is the same). A text
// longer than the limit is cut at a character boundary.
void repairText(std::string& text) {
  // The repair comes before the cut because it can lengthen the text: one bad byte becomes the
  // three bytes of U+FFFD. It also leaves well-formed UTF-8, which the search for a character
  // boundary below relies on.
  if (!isWellFormedUtf8(text)) text = decodeUtf8Lenient(text);
  if (text.size() > kMaxTextBytes) {
    size_t cut = kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
}

// Tells whether a blank starts at byte `i`, which must be inside `s`, and sets `width` to its
// length in bytes. `width` is left alone when the answer is false.
bool isBlankAt(const std::string& s, size_t i, size_t& width) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
    width = 1;
    return true;
  }
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
    width = 2;  // no-break space
    return true;
  }
  return false;
}

void trim(std::string& s) {
  size_t begin = 0;
  size_t width = 0;
  while (begin < s.size() && isBlankAt(s, begin, width)) begin += width;
  size_t end = s.size();
  // Walking backwards, a blank may end here as one byte or as the second byte of a no-break space,
  // so both starts are tried. The width checks matter: in "x y" the byte at `end - 2` is a blank
  // of width 1, and without `width == 2` the "y" would be cut off with it.
  while (end > begin) {
    if (isBlankAt(s, end - 1, width) && width == 1) {
      --end;
    } else if (end - begin >= 2 && isBlankAt(s, end - 2, width) && width == 2) {
      end -= 2;
    } else {
      break;
    }
  }
  if (begin > 0 || end < s.size()) s = s.substr(begin, end - begin);
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March, so a
// leap day falls at the end of its year, and are grouped in eras of 400 years, or 146097 days. For
// 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468
// gives 0.
int64_t daysSinceEpochOf(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool readNumber(std::string_view text, double& out) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && (text[b] == ' ' || (text[b] >= 0x09 && text[b] <= 0x0D))) ++b;
  while (e > b && (text[e - 1] == ' ' || (text[e - 1] >= 0x09 && text[e - 1] <= 0x0D))) --e;
  if (b == e) return false;
  // `from_chars` accepts neither a leading plus nor leading blanks, so both are stepped over by
  // hand.
  if (text[b] == '+') ++b;
  const auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, out);
  // The number must use up the whole trimmed text: "4x" is refused rather than read as 4.
  return ec == std::errc() && ptr == text.data() + e;
}

}  // namespace

XmltvReader::XmltvReader(EpgByteStream& input, XmltvReadOptions options)
    : xml_(input), options_(std::move(options)) {
  if (options_.namesByTvgId) matcher_.emplace(*options_.namesByTvgId);
  // Text is skipped by default and switched on only while a wanted element is open; whoever
  // switches it on must switch it off again at that element's end.
  xml_.setSkipText(true);
}

std::optional<DateTime> XmltvReader::parseXmltvTime(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  auto blank = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.size() < 14) return std::nullopt;
  int digits[14];
  for (size_t i = 0; i < 14; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits[i] = text[i] - '0';
  }
  // Blanks before the offset are optional: "20240115120000 +0100" and "20240115120000+0100" give
  // the same time.
  size_t i = 14;
  while (i < text.size() && blank(text[i])) ++i;
  int64_t offsetMinutes = 0;
  if (i < text.size()) {
    const std::string_view zone = text.substr(i);
    if (zone == "Z") {
      // UTC
    } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
      for (size_t k = 1; k < 5; ++k) {
        if (zone[k] < '0' || zone[k] > '9') return std::nullopt;
      }
      const int64_t hours = (zone[1] - '0') * 10 + (zone[2] - '0');
      const int64_t minutes = (zone[3] - '0') * 10 + (zone[4] - '0');
      offsetMinutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    } else {
      return std::nullopt;
    }
  } else if (i > 14) {
    return std::nullopt;  // trimmed away above; cannot happen
  }
  auto two = [&](size_t at) { return digits[at] * 10 + digits[at + 1]; };
  const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const int month = two(4);
  const int day = two(6);
  const int64_t hour = two(8);
  const int64_t minute = two(10);
  const int64_t second = two(12);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // The day is added to the first of its month, which is what makes an overlong day roll over: 30
  // February 2023 becomes 2 March.
  const int64_t days = daysSinceEpochOf(year, static_cast<unsigned>(month), 1) + (day - 1);
  // The offset is subtracted because the text gives local time: 12:00 at +0100 is 11:00 UTC, and
  // 12:00 at -0530 is 17:30 UTC.
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  return DateTime::fromSecondsSinceEpoch(seconds, true);
}

std::string XmltvReader::programUuid(std::string_view sourceId, std::string_view tvgId,
                                     int64_t startMs) {
  // The name is built on the stack when it fits (ids are short), else in a
  // string of its own.
  constexpr std::string_view kPrefix = "ombrix:epg:";
  char stack[256];
  std::string heap;
  // Room for the two colons and for the longest int64 in decimal, 20 characters with its minus
  // sign. `put` and `to_chars` below write without growing the buffer, so a change to the name's
  // layout must change this sum too.
  const size_t size =
      kUrlNamespaceBytes.size() + kPrefix.size() + sourceId.size() + 1 + tvgId.size() + 1 + 20;
  char* name = stack;
  if (size > sizeof stack) {
    heap.resize(size);
    name = heap.data();
  }
  char* at = name;
  auto put = [&at](std::string_view part) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  };
  put({reinterpret_cast<const char*>(kUrlNamespaceBytes.data()), kUrlNamespaceBytes.size()});
  put(kPrefix);
  put(sourceId);
  *at++ = ':';
  put(tvgId);
  *at++ = ':';
  at = std::to_chars(at, name + size, startMs).ptr;
  std::array<unsigned char, 20> digest =
      sha1Digest(std::string_view(name, static_cast<size_t>(at - name))).bytes;
  // These two lines set the version (5) and the variant bits that mark a name-based UUID. Only the
  // first 16 of the 20 digest bytes are used.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  // The string starts out as all hyphens; the loop steps over the four that stay, after bytes 4,
  // 6, 8 and 10.
  std::string out(36, '-');
  size_t pos = 0;
  for (size_t k = 0; k < 16; ++k) {
    if (k == 4 || k == 6 || k == 8 || k == 10) ++pos;
    out[pos++] = kHex[digest[k] >> 4];
    out[pos++] = kHex[digest[k] & 0x0f];
  }
  return out;
}

XmltvReader::Item XmltvReader::next(LocalEpgProgramsRowPatch& row) {
  // Copies of the previous row go out before any further reading, so the rows of one programme
  // come out one after another.
  if (!copies_.empty()) {
    row = std::move(copies_.front());
    copies_.pop_front();
    return Item::row;
  }
  for (;;) {
    // `startElement` only counts a channel; it is reported here on the next turn of the loop,
    // before another event is read.
    if (channelItems_ > 0) {
      --channelItems_;
      return Item::channel;
    }
    switch (xml_.next()) {
      case XmlPullReader::Event::startElement: {
        const std::string_view local = XmlPullReader::localName(xml_.name());
        if (!rootSeen_) {
          if (local != "tv") throw FormatException(kRootError);
          rootSeen_ = true;
          break;
        }
        if (pendingOpen_)
          startChild(local);
        else
          startElement(local);
        break;
      }
      case XmlPullReader::Event::endElement:
        if (endElement(XmlPullReader::localName(xml_.name()), row)) return Item::row;
        break;
      case XmlPullReader::Event::text:
      case XmlPullReader::Event::cdata:
        // One text may arrive in several pieces, plain and CDATA mixed, so each is appended and
        // the text is finished only at the end tag.
        if (accumulator_) xml_.appendText(accumulatorText_, kMaxTextBytes);
        break;
      case XmlPullReader::Event::end:
        if (!rootSeen_) throw FormatException(kRootError);
        return Item::end;
    }
  }
}

void XmltvReader::startElement(std::string_view local) {
  const bool selfClosing = xml_.isSelfClosing();
  if (local == "channel") {
    ++channelItems_;
    std::string id;
    xml_.attribute("id", id);
    // Names are read only while they can still matter: without a matcher, without an id, or once
    // `targets_` is fixed, the channel is merely counted and its content skipped.
    if (matcher_ && !id.empty() && !targets_) {
      repairText(id);
      const std::vector<std::string> names =
          selfClosing ? std::vector<std::string>{} : readChannelNames();
      matcher_->declare(id, names);
    } else if (!selfClosing) {
      xml_.skipElement();
    }
    return;
  }
  if (local == "programme") {
    startProgramme();
    return;
  }
  // Skipping the whole element keeps its children from being taken for channels or programmes of
  // the guide.
  if (!selfClosing) xml_.skipElement();
}

void XmltvReader::startProgramme() {
  const bool selfClosing = xml_.isSelfClosing();
  std::string channel;
  const bool hasChannel = xml_.attribute("channel", channel);
  if (hasChannel) repairText(channel);
  // Computed once, at the first programme, and not replaced afterwards. `pending_.mappedIds`
  // points into this map, so replacing it while a programme is open would leave that pointer
  // dangling.
  if (!targets_ && matcher_) targets_ = matcher_->targetIds();
  const std::vector<std::string>* mapped = nullptr;
  if (targets_ && hasChannel) {
    if (auto it = targets_->find(channel); it != targets_->end()) mapped = &it->second;
  }
  auto skip = [&] {
    if (!selfClosing) xml_.skipElement();
  };
  // A mapped channel passes whatever the allowed list says. An unmapped one keeps its own id, and
  // needs to be on the list only if there is one.
  if (!mapped && options_.allowedTvgIds &&
      (!hasChannel || !options_.allowedTvgIds->count(channel))) {
    skip();
    return;
  }
  Pending& p = pending_;
  p.hasStart = xml_.attribute("start", p.start);
  p.hasStop = xml_.attribute("stop", p.stop);
  p.startAt = p.hasStart ? parseXmltvTime(p.start) : std::nullopt;
  p.stopAt = p.hasStop ? parseXmltvTime(p.stop) : std::nullopt;
  // Only times that could be parsed decide here; a programme with a missing or unreadable time
  // goes on and is refused in `buildRow`. A stop equal to `windowStart` is dropped, while a start
  // equal to `windowEnd` is kept.
  if ((p.stopAt && !p.stopAt->isAfter(options_.windowStart)) ||
      (p.startAt && p.startAt->isAfter(options_.windowEnd))) {
    skip();
    return;
  }
  if (mapped)
    p.channelId = mapped->front();
  else
    p.channelId = std::move(channel);
  p.mappedIds = mapped;
  std::string catchup;
  if (xml_.attribute("catchup-id", catchup)) {
    repairText(catchup);
    p.catchupId = std::move(catchup);
  } else {
    p.catchupId.reset();
  }
  // `pending_` is reused, and `buildRow` takes only the texts it picks, so leftovers of the
  // previous programme have to be cleared here.
  p.titles.clear();
  p.descriptions.clear();
  p.categories.clear();
  p.icon.reset();
  p.ratings.clear();
  p.premiere = false;
  p.previouslyShown = false;
  // A self-closing programme has no title: it yields nothing.
  pendingOpen_ = !selfClosing;
}

void XmltvReader::startChild(std::string_view local) {
  const bool selfClosing = xml_.isSelfClosing();
  std::vector<LangText>* list = local == "title"      ? &pending_.titles
                                : local == "desc"     ? &pending_.descriptions
                                : local == "category" ? &pending_.categories
                                                      : nullptr;
  if (list) {
    std::string lang;
    xml_.attribute("lang", lang);
    if (selfClosing) {
      // An empty element still counts as a text in its language, so `pick` may choose it over
      // others that have content.
      if (list->size() < kMaxTextsPerKind) list->push_back({std::move(lang), {}});
    } else {
      accumulator_ = list;
      accumulatorLang_ = std::move(lang);
      accumulatorText_.clear();
      xml_.setSkipText(false);
    }
    return;
  }
  if (local == "icon") {
    std::string src;
    if (xml_.attribute("src", src) && !src.empty() && !pending_.icon) {
      repairText(src);
      pending_.icon = std::move(src);
    }
  } else if (!accumulator_ && local == "star-rating" && !selfClosing) {
    std::string system;
    xml_.attribute("system", system);
    if (const auto rating = readStarRating()) {
      trim(system);
      system = lowerAscii(std::move(system));
      // The first usable rating of each system counts, and " Stars " and "stars" are one system.
      // Ratings without a system share the empty name, so only the first of them is kept.
      bool known = false;
      for (const auto& [name, value] : pending_.ratings) known = known || name == system;
      if (!known && pending_.ratings.size() < kMaxTextsPerKind) {
        repairText(system);
        pending_.ratings.emplace_back(std::move(system), *rating);
      }
    }
    // `readStarRating` has already consumed the element up to its end tag; falling through to
    // `skipElement` would skip content beyond it.
    return;
  } else if (!accumulator_ && (local == "premiere" || local == "new")) {
    pending_.premiere = true;
  } else if (!accumulator_ && local == "previously-shown") {
    pending_.previouslyShown = true;
  }
  // Markup inside a text being gathered ends up here too: its content is dropped and the text
  // around it is kept.
  if (!selfClosing) xml_.skipElement();
}

bool XmltvReader::endElement(std::string_view local, LocalEpgProgramsRowPatch& row) {
  if (accumulator_ && (local == "title" || local == "desc" || local == "category")) {
    trim(accumulatorText_);
    repairText(accumulatorText_);
    repairText(accumulatorLang_);
    if (accumulator_->size() < kMaxTextsPerKind) {
      accumulator_->push_back({std::move(accumulatorLang_), std::move(accumulatorText_)});
    }
    accumulatorLang_.clear();
    accumulatorText_.clear();
    accumulator_ = nullptr;
    xml_.setSkipText(true);
    return false;
  }
  if (pendingOpen_ && local == "programme") {
    // Cleared whether or not a row results, so that the next start tag is again handled by
    // `startElement`. A refused programme gives false and `next` simply reads on.
    pendingOpen_ = false;
    if (buildRow(row)) {
      queueCopies(row);
      return true;
    }
  }
  return false;
}

namespace {

// Reads the text of each `child` element up to the end of `parent`, handing
// it to `take`, which says whether further ones are wanted (later ones are
// skipped then, as are other elements).
template <typename Take>
void readChildTexts(XmlPullReader& xml, std::string_view parent, std::string_view child,
                    Take take) {
  bool wanted = true;
  bool open = false;
  std::string buffer;
  for (;;) {
    switch (xml.next()) {
      case XmlPullReader::Event::startElement:
        // An element nested in an open child is skipped as well, so the buffer holds only the
        // child's own text.
        if (wanted && !open && XmlPullReader::localName(xml.name()) == child &&
            !xml.isSelfClosing()) {
          open = true;
          buffer.clear();
          xml.setSkipText(false);
        } else if (!xml.isSelfClosing()) {
          xml.skipElement();
        }
        break;
      case XmlPullReader::Event::text:
      case XmlPullReader::Event::cdata:
        if (open) xml.appendText(buffer, kMaxTextBytes);
        break;
      case XmlPullReader::Event::endElement: {
        const std::string_view local = XmlPullReader::localName(xml.name());
        if (open && local == child) {
          open = false;
          xml.setSkipText(true);
          wanted = take(buffer);
        } else if (local == parent) {
          // The parent's end tag is consumed here, so the caller carries on with whatever follows
          // the element.
          xml.setSkipText(true);
          return;
        }
        break;
      }
      case XmlPullReader::Event::end:
        return;  // not reached: the reader reports the open element
    }
  }
}

// A star rating's "<numerator>/<denominator>" (a comma read as a point) as a
// fraction from 0 to 1; none for any other text.
std::optional<double> starFraction(std::string& text) {
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  const size_t slash = text.find('/');
  // Exactly one slash is required: "4" and "4/5/10" give no rating.
  if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos) {
    return std::nullopt;
  }
  double numerator = 0;
  double denominator = 0;
  if (!readNumber(std::string_view(text).substr(0, slash), numerator) ||
      !readNumber(std::string_view(text).substr(slash + 1), denominator)) {
    return std::nullopt;
  }
  // "3,5/5" gives 0.7, while "6/5" and "1/0" give none. `from_chars` also reads "nan" and "inf";
  // the comparisons and `isfinite` keep these out of the average.
  if (numerator >= 0 && std::isfinite(denominator) && denominator > 0 && numerator <= denominator) {
    return numerator / denominator;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> XmltvReader::readChannelNames() {
  std::vector<std::string> names;
  readChildTexts(xml_, "channel", "display-name", [&](std::string& text) {
    repairText(text);
    if (names.size() < kMaxTextsPerKind) names.push_back(std::move(text));
    // Names past the limit are read and dropped, so the reader still reaches the channel's end
    // tag.
    return true;
  });
  return names;
}

std::optional<double> XmltvReader::readStarRating() {
  std::optional<double> rating;
  readChildTexts(xml_, "star-rating", "value", [&](std::string& text) {
    rating = starFraction(text);
    // Asks for another value until one can be read: after "N/A" a following "3/5" is still used.
    return !rating;
  });
  return rating;
}

std::string* XmltvReader::pick(std::vector<LangText>& list) {
  if (list.empty()) return nullptr;
  for (auto& entry : list) {
    // Setting bit 0x20 lower-cases an ASCII letter, so "FR" matches as well. A longer tag such as
    // "fr-FR" does not, and competes only as the first entry of the list.
    if (entry.lang.size() == 2 && (entry.lang[0] | 0x20) == 'f' && (entry.lang[1] | 0x20) == 'r') {
      return &entry.text;
    }
  }
  for (auto& entry : list) {
    if (entry.lang.empty()) return &entry.text;
  }
  return &list.front().text;
}

// The row takes the programme's texts: the next programme starts afresh.
bool XmltvReader::buildRow(LocalEpgProgramsRowPatch& row) {
  Pending& p = pending_;
  if (p.channelId.empty() || !p.hasStart || !p.hasStop || p.start.empty() || p.stop.empty() ||
      !p.startAt || !p.stopAt) {
    return false;
  }
  std::string* title = pick(p.titles);
  // Only the picked title is tested: if it is empty the programme is refused, even when another
  // language has one.
  if (!title || title->empty()) return false;
  std::string* description = pick(p.descriptions);
  std::string* category = pick(p.categories);
  row = LocalEpgProgramsRowPatch{};
  // The id must be computed before `channelId` is moved into the row below.
  row.id = programUuid(options_.sourceId, p.channelId, p.startAt->millisecondsSinceEpoch());
  row.sourceId = options_.sourceId;
  row.tvgId = std::move(p.channelId);
  row.title = std::move(*title);
  if (description && !description->empty()) row.description = std::move(*description);
  row.startTime = *p.startAt;
  row.endTime = *p.stopAt;
  if (category && !category->empty()) row.category = std::move(*category);
  if (p.icon) row.iconUrl = std::move(*p.icon);
  row.catchupId = Field<std::string>::of(std::move(p.catchupId));
  if (p.ratings.empty()) {
    row.starRating = Field<double>::null();
  } else {
    // The plain mean over the systems: 3/5 and 8/10 give (0.6 + 0.8) / 2 = 0.7.
    double sum = 0;
    for (const auto& [system, value] : p.ratings) sum += value;
    row.starRating = sum / static_cast<double>(p.ratings.size());
  }
  // A programme marked both ways, or neither way, is left undecided as null.
  if (p.premiere && !p.previouslyShown)
    row.isPremiere = true;
  else if (!p.premiere && p.previouslyShown)
    row.isPremiere = false;
  else
    row.isPremiere = Field<bool>::null();
  return true;
}

void XmltvReader::queueCopies(const LocalEpgProgramsRowPatch& row) {
  if (!pending_.mappedIds) return;
  const auto& ids = *pending_.mappedIds;
  // Starts at 1 because the row itself already carries the first id: for ids a, b and c, `next`
  // returns a's row and then the copies for b and c.
  for (size_t i = 1; i < ids.size(); ++i) {
    LocalEpgProgramsRowPatch copy = row;
    copy.tvgId = ids[i];
    // The id is derived from the channel, so each copy needs its own; otherwise all copies would
    // share the id of the first row.
    copy.id =
        programUuid(options_.sourceId, ids[i], row.startTime.value().millisecondsSinceEpoch());
    copies_.push_back(std::move(copy));
  }
}

}  // namespace ombrix
