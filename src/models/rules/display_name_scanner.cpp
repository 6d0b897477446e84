/*
 * Cuts provider tags off display names by moving byte indexes over string views. Results are
 * sub-views of the argument, which must outlive them, except where a bracket group was removed and
 * the text had to be rebuilt. One tag table, reached through tagAt, serves both the bracket groups
 * and the trailing run, so a new tag word affects both. The index from trailingTagRunStart is the
 * runStart that bareYearBeforeTags expects. Nothing is kept between calls.
 */
#include "models/rules/display_name_scanner.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/text/ascii_text.h"
#include "base/text/ecma_space.h"

namespace ombrix::display_names {

namespace {

// The plain tag words by length (upper case).
bool isPlainTag(std::string_view word) {
  auto any = [&](std::initializer_list<std::string_view> tags) {
    for (const auto tag : tags) {
      if (equalsAsciiUpper(word, tag)) return true;
    }
    return false;
  };
  // The length picks the one list that could match, so a new tag has to go under the case of its
  // own length.
  switch (word.size()) {
    case 2:
      return any({"4K", "HD", "SD", "HQ", "LQ", "DV", "VF", "VO"});
    case 3:
      return any({"FHD", "UHD", "HDR", "SDR", "AV1", "VFF"});
    case 4:
      return any({"720P", "480P", "HEVC", "X265", "X264", "H265", "H264", "VOST"});
    case 5:
      return any({"2160P", "1080P", "HDR10", "MULTI"});
    case 6:
      return any({"VOSTFR"});
    case 10:
      return any({"TRUEFRENCH"});
    default:
      return false;
  }
}

// A tag word starting at `i` (a word start) and ending at a word boundary;
// returns its end or npos. Covers the dotted codec forms "X.265", "H.264".
size_t tagAt(std::string_view s, size_t i) {
  size_t j = i;
  while (j < s.size() && isAsciiWordChar(s[j])) ++j;
  // The lookup takes the entire word run, so "HDTV" is no tag although it starts with "HD".
  if (isPlainTag(s.substr(i, j - i))) return j;
  // "X.26[45]" / "H.26[45]": one letter, a dot, then 26x and a boundary.
  if (j == i + 1 && (asciiUpper(s[i]) == 'X' || asciiUpper(s[i]) == 'H') && j + 4 <= s.size() &&
      s[j] == '.' && s[j + 1] == '2' && s[j + 2] == '6' && (s[j + 3] == '4' || s[j + 3] == '5') &&
      (j + 4 == s.size() || !isAsciiWordChar(s[j + 4]))) {
    return j + 4;
  }
  return std::string_view::npos;
}

// A whitespace-delimited token of a trailing run: a tag word and an optional "+".
bool isTrailingTagToken(std::string_view token) {
  if (token.empty() || !isAsciiWordChar(token[0])) return false;
  const size_t end = tagAt(token, 0);
  if (end == std::string_view::npos) return false;
  // "4K+" has its tag end at 2 with a single "+" left, and passes; "4K++" and "HD-TV" leave more
  // than that and fail.
  return end == token.size() || (end + 1 == token.size() && token[end] == '+');
}

}  // namespace

// Accepts 1900 to 2099 by shape alone; whether the year is plausible for a release is not checked
// here.
bool isYearToken(std::string_view t) {
  return t.size() == 4 && isAsciiDigit(t[2]) && isAsciiDigit(t[3]) &&
         ((t[0] == '1' && t[1] == '9') || (t[0] == '2' && t[1] == '0'));
}

bool hasNonAsciiSpace(std::string_view name) {
  size_t i = 0;
  // ASCII runs eight bytes at a time.
  while (i + 8 <= name.size()) {
    uint64_t word;
    // memcpy reads the eight bytes without any alignment demand on the text.
    std::memcpy(&word, name.data() + i, sizeof word);
    // A set top bit marks a byte outside ASCII. The mask is the same in each byte, so byte order
    // does not matter. The break leaves `i` in place, and the loop below goes through this block
    // again byte by byte.
    if ((word & 0x8080808080808080ULL) != 0) break;
    i += 8;
  }
  for (; i < name.size(); ++i) {
    // 0xC2 is the lowest lead byte of a multi-byte UTF-8 character (a no-break space is C2 A0), so
    // ASCII and continuation bytes skip the costlier test.
    if (static_cast<unsigned char>(name[i]) >= 0xC2 && ecmaSpaceAt(name, i) != 0) return true;
  }
  return false;
}

std::string_view trimAsciiSpace(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && isAsciiSpace(s[a])) ++a;
  while (b > a && isAsciiSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string_view stripPipeTags(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == '|') {
    const size_t close = s.find('|', i + 1);
    // A pipe that is never closed is part of the name: "|FR| |News" gives "|News".
    if (close == std::string_view::npos) break;
    i = close + 1;
    while (i < s.size() && isAsciiSpace(s[i])) ++i;
  }
  return s.substr(i);
}

std::string_view stripPipeResidue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (isAsciiWordChar(s[i]) && s[i] != '_' ? true : s[i] == '+')) ++i;
  // The run is measured in full before its length is judged, so seven or more characters before
  // the pipe leave the name whole instead of losing six of them. "FR| News" stops at 2 and gives
  // "News".
  if (i == 0 || i > 6 || i >= s.size() || s[i] != '|') return s;
  ++i;
  while (i < s.size() && isAsciiSpace(s[i])) ++i;
  return s.substr(i);
}

std::string_view stripDashPrefix(std::string_view s) {
  auto code = [](char c) { return (c >= 'A' && c <= 'Z') || isAsciiDigit(c); };
  if (s.empty() || !code(s[0])) return s;
  size_t i = 1;
  while (i < s.size() && (code(s[i]) || s[i] == '-')) ++i;
  // The first character plus at most nine more.
  if (i > 10) return s;
  size_t j = i;
  while (j < s.size() && isAsciiSpace(s[j])) ++j;
  // White space is needed on both sides of the dash: "FR - News" gives "News", while "FR-News"
  // stays whole because its dash was already taken into the code run.
  if (j == i || j >= s.size() || s[j] != '-') return s;
  size_t k = j + 1;
  while (k < s.size() && isAsciiSpace(s[k])) ++k;
  if (k == j + 1) return s;
  return s.substr(k);
}

// The result views `out` after a removal and `s` otherwise, and `out` is left untouched in the
// second case. `s` must not view `out`, which is cleared while `s` is still being read.
std::string_view removeBracketTags(std::string_view s, std::string& out) {
  bool removed = false;
  size_t copied = 0;  // s[copied..] not yet copied
  size_t p = 0;
  while (p < s.size()) {
    const char c = s[p];
    if (c != '[' && c != '{' && c != '(') {
      ++p;
      continue;
    }
    size_t close = p + 1;
    while (close < s.size() && s[close] != ')' && s[close] != ']' && s[close] != '}') ++close;
    // With no closing bracket from here to the end, no later group can close either.
    if (close == s.size()) break;
    bool tagged = false;
    for (size_t i = p + 1; i < close && !tagged; ++i) {
      if (isAsciiWordChar(s[i]) && (i == 0 || !isAsciiWordChar(s[i - 1]))) {
        const size_t end = tagAt(s, i);
        tagged = end != std::string_view::npos && end <= close;
      }
    }
    if (!tagged) {
      ++p;
      continue;
    }
    if (!removed) out.clear();
    removed = true;
    // White space before the group goes and that after it stays, so "Film [HD] 2019" gives "Film
    // 2019". Stopping at `copied` keeps the walk out of text already handled.
    size_t start = p;
    while (start > copied && isAsciiSpace(s[start - 1])) --start;
    out.append(s.substr(copied, start - copied));
    copied = close + 1;
    p = close + 1;
  }
  if (!removed) return s;
  out.append(s.substr(copied));
  return out;
}

std::string removeBracketTags(std::string_view s) {
  std::string out;
  return std::string(removeBracketTags(s, out));
}

// Takes tokens from the right for as long as they are tags. "TF1 FHD HDR" moves the cut to 7, then
// to 3, and stops at "TF1".
size_t trailingTagRunStart(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && isAsciiSpace(s[end - 1])) --end;
  size_t cut = std::string_view::npos;
  while (true) {
    size_t tokenStart = end;
    while (tokenStart > 0 && !isAsciiSpace(s[tokenStart - 1])) --tokenStart;
    // A word at index 0 is never part of the run, so "FHD" alone gives npos and "4K HDR" gives 2,
    // keeping "4K" as the name.
    if (tokenStart == 0 || !isTrailingTagToken(s.substr(tokenStart, end - tokenStart))) break;
    size_t spaceStart = tokenStart;
    while (spaceStart > 0 && isAsciiSpace(s[spaceStart - 1])) --spaceStart;
    cut = spaceStart;
    end = spaceStart;
  }
  return cut;
}

// Without a tag run there is no bare year, so "Title 2019" gives none. For "Movie Title 2019 MULTI
// 1080p" the run starts at 16, the year at 12 and the white space before it at 11.
std::optional<BareYear> bareYearBeforeTags(std::string_view s, size_t runStart) {
  if (runStart == std::string_view::npos) return std::nullopt;
  const std::string_view head = s.substr(0, runStart);
  size_t yearStart = head.size();
  while (yearStart > 0 && !isAsciiSpace(head[yearStart - 1])) --yearStart;
  // A year that opens the name is the title itself, as in "2019 HD".
  if (yearStart == 0 || !isYearToken(head.substr(yearStart))) return std::nullopt;
  size_t spaceStart = yearStart;
  while (spaceStart > 0 && isAsciiSpace(head[spaceStart - 1])) --spaceStart;
  const std::string_view y = head.substr(yearStart);
  return BareYear{(y[0] - '0') * 1000 + (y[1] - '0') * 100 + (y[2] - '0') * 10 + (y[3] - '0'),
                  spaceStart};
}

std::string_view stripTrailingSingleLetterParen(std::string_view s) {
  const size_t n = s.size();
  // The bracket must be the very last character, so trailing white space has to be trimmed
  // beforehand.
  if (n < 4 || s[n - 1] != ')' || s[n - 3] != '(' || s[n - 2] < 'A' || s[n - 2] > 'Z') return s;
  size_t i = n - 3;
  if (i == 0 || !isAsciiSpace(s[i - 1])) return s;
  while (i > 0 && isAsciiSpace(s[i - 1])) --i;
  return s.substr(0, i);
}

}  // namespace ombrix::display_names
