// The line grammar of extended M3U playlists: one pass over the text with
// string views; no regular expression runs per line.
#include <cstring>
#include <utility>

#include "core/sources/m3u/m3u_parser.h"
#include "core/text/ecma_space.h"

namespace ombrix {

namespace {

using AttributeList = std::vector<std::pair<std::string_view, std::string_view>>;

// ASCII only, so a byte of a multi-byte UTF-8 letter never starts or continues an attribute name.
bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every name=value of the line, left to right, without overlap: a name is a
// word character followed by word characters or "-", optional white space
// around "=", and a value in double or single quotes or a run of characters
// other than white space and ",".
void scanAttributes(std::string_view line, AttributeList& out) {
  // The pairs are views into `line`: they hold only while its text is neither changed nor freed,
  // and the next scan with the same list discards them.
  out.clear();
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    if (!isWordByte(line[i])) {
      ++i;
      continue;
    }
    const size_t nameStart = i;
    size_t j = i + 1;
    while (j < n && (isWordByte(line[j]) || line[j] == '-')) ++j;
    const size_t nameEnd = j;
    while (size_t w = ecmaSpaceAt(line, j)) j += w;
    // A word without "=" is not an attribute. The scan resumes right behind that word, not behind
    // the white space, so in "-1 tvg-id=..." the "1" is passed over and "tvg-id" is still read as
    // a name of its own.
    if (j >= n || line[j] != '=') {
      i = nameEnd;
      continue;
    }
    ++j;
    while (size_t w = ecmaSpaceAt(line, j)) j += w;
    if (j >= n) {
      i = nameEnd;
      continue;
    }
    const char quote = line[j];
    if (quote == '"' || quote == '\'') {
      const size_t close = line.find(quote, j + 1);
      // With no closing quote the value is read as a bare run that keeps its quote mark: a="b c
      // gives the value "b, quote included.
      if (close != std::string_view::npos) {
        out.emplace_back(line.substr(nameStart, nameEnd - nameStart),
                         line.substr(j + 1, close - j - 1));
        i = close + 1;
        continue;
      }
    }
    size_t k = j;
    while (k < n && line[k] != ',' && ecmaSpaceAt(line, k) == 0) ++k;
    // A bare value can be empty only when "," follows directly, as in "tvg-id=,News"; the name is
    // then dropped. A quoted empty value, tvg-id="", is kept as an empty string.
    if (k == j) {
      i = nameEnd;
      continue;
    }
    out.emplace_back(line.substr(nameStart, nameEnd - nameStart), line.substr(j, k - j));
    i = k;
  }
}

// The last value of `name` in the list (a later attribute replaces an earlier one).
std::string_view lastValue(const AttributeList& list, std::string_view name) {
  // Reading from the back makes the last duplicate win, which matches the map that _attributes()
  // builds by overwriting.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return {};
}

bool isCatchupName(std::string_view name) {
  return name.starts_with("catchup") || name == "timeshift";
}

// The position of the display-name comma: the first "," outside a quoted run.
size_t displayNameComma(std::string_view line) {
  // `open` holds the quote character that started the run, so the other kind is plain text inside
  // it: in group-title="Kid's, TV",News the comma before News is the one found.
  char open = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '"' || c == '\'') {
      open = c;
    } else if (c == ',') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::optional<M3UEntry> buildEntry(std::string_view extinfLine, std::string_view urlLine,
                                   const M3uAttributes& headerCatchup,
                                   const StreamHeaders& lineHeaders, AttributeList& scratch) {
  scanAttributes(extinfLine, scratch);

  // The tvg-name fallback applies only to a line without a display-name comma. A comma with
  // nothing but white space behind it leaves the name empty, and the entry is dropped.
  std::string rawName;
  const size_t comma = displayNameComma(extinfLine);
  if (comma != std::string_view::npos) {
    rawName = std::string(ecmaTrimView(extinfLine.substr(comma + 1)));
  } else {
    rawName = std::string(lastValue(scratch, "tvg-name"));
  }
  if (rawName.empty()) return std::nullopt;

  // Playlist-wide catch-up values are the starting point, and the entry's own attributes overwrite
  // them name by name; a header value the entry does not repeat stays in force.
  M3uAttributes catchup = headerCatchup;
  for (const auto& [name, value] : scratch) {
    if (isCatchupName(name)) catchup[std::string(name)] = std::string(value);
  }

  M3UEntry entry;
  entry.tvgId = std::string(lastValue(scratch, "tvg-id"));
  entry.tvgLogo = std::string(lastValue(scratch, "tvg-logo"));
  entry.groupTitle = std::string(lastValue(scratch, "group-title"));
  // Quality has to come from the raw name, because cleanDisplayName() removes trailing quality
  // tags. Type detection works on the cleaned name instead.
  entry.quality = M3UParser::extractQualityWithFormat(rawName, entry.groupTitle);
  entry.name = M3UParser::cleanDisplayName(rawName);
  entry.type = M3UParser::detectType(entry.groupTitle, entry.name);

  // Text behind "|" in the URL line carries stream headers. They are applied after those of the
  // option lines, and the playback options get only the address in front of the pipe.
  const size_t pipe = urlLine.find('|');
  StreamHeaders headers = lineHeaders;
  std::string_view playbackUrl = urlLine;
  if (pipe != std::string_view::npos) {
    const M3uStreamUrl parsed = parseM3uStreamUrl(urlLine);
    headers.setAll(parsed.headers);
    playbackUrl = urlLine.substr(0, pipe);
  }
  if (catchup.empty()) {
    // Without catch-up attributes there is no template, window or correction.
    entry.playbackOptions.headers = std::move(headers);
  } else {
    entry.playbackOptions =
        M3uPlaybackOptions::fromPlaylist(catchup, std::move(headers), playbackUrl);
  }
  // The stored URL keeps its pipe part, so code that needs the bare address has to cut it at "|"
  // again.
  entry.url = std::string(urlLine);
  entry.rawName = std::move(rawName);
  return entry;
}

M3uAttributes catchupOnly(const AttributeList& list) {
  M3uAttributes out;
  for (const auto& [name, value] : list) {
    if (isCatchupName(name)) out[std::string(name)] = std::string(value);
  }
  return out;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// An upper bound of the entries: the "#EXTINF:" occurrences.
size_t countEntryLines(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find("#EXTINF:"); at != std::string_view::npos;
       at = text.find("#EXTINF:", at + 8)) {
    ++count;
  }
  return count;
}

}  // namespace

M3uAttributes M3UParser::_attributes(std::string_view line) {
  AttributeList list;
  scanAttributes(line, list);
  M3uAttributes out;
  // Names and values are copied out of the views, so the result may outlive `line`.
  for (const auto& [name, value] : list) out[std::string(name)] = std::string(value);
  return out;
}

std::optional<M3UEntry> M3UParser::_parseEntry(std::string_view extinfLine,
                                               std::string_view urlLine,
                                               const M3uAttributes& headerAttributes,
                                               const StreamHeaders& lineHeaders) {
  // buildEntry() starts from everything in the header map it is given, so other header attributes
  // are filtered out here, as catchupOnly() does for parse().
  M3uAttributes headerCatchup;
  for (const auto& [name, value] : headerAttributes) {
    if (isCatchupName(name)) headerCatchup.emplace(name, value);
  }
  AttributeList scratch;
  return buildEntry(extinfLine, urlLine, headerCatchup, lineHeaders, scratch);
}

std::vector<M3UEntry> M3UParser::parse(std::string_view text) {
  std::vector<M3UEntry> entries;
  entries.reserve(countEntryLines(text));  // one allocation, no growth copies
  AttributeList scratch;
  M3uAttributes headerCatchup;
  std::string pending;  // the pending "#EXTINF:" line
  bool hasPending = false;
  StreamHeaders pendingHeaders;
  std::string bomFree;

  size_t pos = 0;
  const size_t size = text.size();
  while (pos < size) {
    const char* start = text.data() + pos;
    const void* feed = std::memchr(start, '\n', size - pos);
    const size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) : size;
    std::string_view line = text.substr(pos, end - pos);
    // On a last line without a line feed, `end` equals `size`, so `pos` moves past the end and the
    // loop stops.
    pos = end + 1;

    // The mark is cut out before trimming and before the "#" tests; a leading one would otherwise
    // keep "#EXTM3U" from being recognised.
    if (const size_t bom = line.find(kBom); bom != std::string_view::npos) {
      bomFree.assign(line.substr(0, bom));
      bomFree.append(line.substr(bom + kBom.size()));
      line = bomFree;
    }
    line = ecmaTrimView(line);
    if (line.empty()) continue;

    if (line[0] == '#') {
      if (line.starts_with("#EXTM3U")) {
        scanAttributes(line, scratch);
        // Each header line replaces the whole set, so one in the middle of joined playlists
        // governs just the entries after it.
        headerCatchup = catchupOnly(scratch);
      } else if (line.starts_with("#EXTINF:")) {
        // The line is copied because it may be a view of `bomFree`, which a later line can
        // overwrite. A second "#EXTINF:" before any URL replaces the first, and its headers start
        // empty.
        pending.assign(line);
        hasPending = true;
        pendingHeaders = StreamHeaders();
      } else if (hasPending) {
        applyM3uOptionLine(pendingHeaders, line);
      }
      continue;
    }
    // A URL without an "#EXTINF:" line before it gives no entry.
    if (!hasPending) continue;
    if (auto entry = buildEntry(pending, line, headerCatchup, pendingHeaders, scratch)) {
      entries.push_back(std::move(*entry));
    }
    // Cleared even when buildEntry() gave nothing, so a second URL line cannot be attached to the
    // same "#EXTINF:" line.
    hasPending = false;
  }
  return entries;
}

}  // namespace ombrix
