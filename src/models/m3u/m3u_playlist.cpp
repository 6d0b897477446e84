// The line grammar of extended M3U playlists: one pass over the text with
// string views; no regular expression runs per line.
#include "models/m3u/m3u_playlist.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "base/text/ascii_text.h"
#include "base/text/ecma_space.h"
#include "base/text/text_arena.h"
#include "base/text/utf8_lenient.h"
#include "models/m3u/m3u_parser.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

namespace {

// Byte classes of the attribute grammar, looked up once per byte.
constexpr uint8_t kWordByte = 1;   // a letter, a digit or "_"
constexpr uint8_t kNameByte = 2;   // a word byte or "-"
constexpr uint8_t kQuoteByte = 4;  // '"' or "'"
constexpr uint8_t kCommaByte = 8;  // ","
constexpr std::array<uint8_t, 256> kAttributeBytes = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (isAsciiWordChar(static_cast<char>(c))) classes[c] = kWordByte | kNameByte;
  }
  classes['-'] = kNameByte;
  classes['"'] = kQuoteByte;
  classes['\''] = kQuoteByte;
  classes[','] = kCommaByte;
  return classes;
}();

bool hasClass(char c, uint8_t byteClass) {
  return (kAttributeBytes[static_cast<unsigned char>(c)] & byteClass) != 0;
}

// The position of the display-name comma: the first "," outside a quoted run
// (a quote opens a run up to the next one of its kind, or to the end).
size_t displayNameComma(std::string_view line) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* p = begin; p < end; ++p) {
    const char c = *p;
    if (c == ',') return static_cast<size_t>(p - begin);
    if (c == '"' || c == '\'') {
      p = static_cast<const char*>(std::memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
      if (!p) break;
    }
  }
  return std::string_view::npos;
}

// Every name=value of the line, left to right, without overlap, handed to
// `visit(name, value)`: a name is a word character followed by word
// characters or "-", optional white space around "=", and a value in double
// or single quotes or a run of characters other than white space and ",".
// Returns the display-name comma (see displayNameComma), found on the way
// while every quote before it opens a quoted value, which the scan skips as
// that rule does; any other quote before it leaves it to displayNameComma.
template <class Visit>
size_t scanAttributes(std::string_view line, Visit&& visit) {
  const size_t n = line.size();
  size_t comma = std::string_view::npos;
  bool quotesSkipped = true;  // every quote so far opened a skipped value
  size_t i = 0;
  while (i < n) {
    const uint8_t byteClass = kAttributeBytes[static_cast<unsigned char>(line[i])];
    if ((byteClass & kWordByte) == 0) {
      if (comma == std::string_view::npos && quotesSkipped) {
        if (byteClass & kCommaByte) comma = i;
        if (byteClass & kQuoteByte) quotesSkipped = false;
      }
      ++i;
      continue;
    }
    const size_t nameStart = i;
    size_t j = i + 1;
    while (j < n && hasClass(line[j], kNameByte)) ++j;
    const size_t nameEnd = j;
    while (size_t w = ecmaSpaceAt(line, j)) j += w;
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
      const auto* found =
          static_cast<const char*>(std::memchr(line.data() + j + 1, quote, n - j - 1));
      if (found) {
        const auto close = static_cast<size_t>(found - line.data());
        visit(line.substr(nameStart, nameEnd - nameStart), line.substr(j + 1, close - j - 1));
        i = close + 1;
        continue;
      }
    }
    size_t k = j;
    bool quoted = false;
    while (k < n && line[k] != ',' && ecmaSpaceAt(line, k) == 0) {
      quoted = quoted || hasClass(line[k], kQuoteByte);
      ++k;
    }
    if (k == j) {
      i = nameEnd;
      continue;
    }
    if (quoted) quotesSkipped = false;
    visit(line.substr(nameStart, nameEnd - nameStart), line.substr(j, k - j));
    i = k;
  }
  if (comma == std::string_view::npos && !quotesSkipped) return displayNameComma(line);
  return comma;
}

bool isCatchupName(std::string_view name) {
  return name.starts_with("catchup") || name == "timeshift";
}

// The catch-up attributes of a line (later names replacing earlier ones).
void addCatchupAttributes(std::string_view line, M3uAttributes& out) {
  scanAttributes(line, [&](std::string_view name, std::string_view value) {
    if (isCatchupName(name)) out[std::string(name)] = std::string(value);
  });
}

// What a playlist owns besides its entries.
struct PlaylistStorage {
  PlaylistStorage() = default;
  PlaylistStorage(const PlaylistStorage&) = delete;
  PlaylistStorage& operator=(const PlaylistStorage&) = delete;
  ~PlaylistStorage() {
    if (mapped) ::munmap(mapped, mappedSize);
  }

  // Sets the text from `bytes`, repaired when they are not well-formed UTF-8.
  void decode(std::string_view bytes) {
    if (std::optional<std::string> repaired = repairUtf8(bytes)) {
      owned = std::move(*repaired);
      text = owned;
    } else {
      text = bytes;
    }
  }

  std::string_view text;  // decoded; the entries view it
  std::string owned;      // the text when it is not the mapped file
  void* mapped = nullptr;
  size_t mappedSize = 0;
  TextArena rewritten;  // texts not a slice of `text` (rewritten names, lines with a BOM)
  // The options of entries that carry any; every other entry shares `none`.
  std::deque<M3uPlaybackOptions> options;
  const M3uPlaybackOptions none{};
};

// Reads the entries of one decoded text into a playlist's storage.
class PlaylistReader {
 public:
  PlaylistReader(PlaylistStorage& storage, M3uPlaylist::Entries& entries)
      : storage_(storage), entries_(entries) {}

  void read(std::string_view text);

 private:
  void addEntry(std::string_view extinfLine, std::string_view urlLine);

  PlaylistStorage& storage_;
  M3uPlaylist::Entries& entries_;
  M3uAttributes headerCatchup_;
  StreamHeaders pendingHeaders_;
  std::string nameScratch_;
};

void PlaylistReader::addEntry(std::string_view extinfLine, std::string_view urlLine) {
  // The attributes an entry reads, in one pass (a later one replaces an
  // earlier one of the same name).
  std::string_view tvgId, tvgName, tvgLogo, groupTitle;
  bool entryCatchup = false;
  const size_t comma =
      scanAttributes(extinfLine, [&](std::string_view name, std::string_view value) {
        if (name == "tvg-id") {
          tvgId = value;
        } else if (name == "tvg-name") {
          tvgName = value;
        } else if (name == "tvg-logo") {
          tvgLogo = value;
        } else if (name == "group-title") {
          groupTitle = value;
        } else {
          entryCatchup = entryCatchup || isCatchupName(name);
        }
      });

  std::string_view rawName;
  if (comma != std::string_view::npos) {
    rawName = ecmaTrimView(extinfLine.substr(comma + 1));
  } else {
    rawName = tvgName;
  }
  if (rawName.empty()) return;

  M3uEntry entry;
  entry.rawName = rawName;
  entry.url = urlLine;
  entry.tvgId = tvgId;
  entry.tvgLogo = tvgLogo;
  entry.groupTitle = groupTitle;
  entry.quality = extractQualityWithFormat(rawName, entry.groupTitle);
  const std::string_view name = cleanDisplayName(rawName, nameScratch_);
  const bool slice =
      name.data() >= rawName.data() && name.data() + name.size() <= rawName.data() + rawName.size();
  entry.name = slice || name.empty() ? name : storage_.rewritten.keep(name);
  entry.type = M3uParser::detectType(entry.groupTitle, entry.name);

  const size_t pipe = urlLine.find('|');
  if (!entryCatchup && headerCatchup_.empty() && pipe == std::string_view::npos &&
      pendingHeaders_.empty()) {
    entry.playbackOptions = &storage_.none;
    entries_.push_back(entry);
    return;
  }

  StreamHeaders headers = std::move(pendingHeaders_);
  pendingHeaders_ = StreamHeaders();
  std::string_view playbackUrl = urlLine;
  if (pipe != std::string_view::npos) {
    const M3uStreamUrl parsed = parseM3uStreamUrl(urlLine);
    headers.setAll(parsed.headers);
    playbackUrl = urlLine.substr(0, pipe);
  }
  M3uPlaybackOptions& options = storage_.options.emplace_back();
  if (!entryCatchup && headerCatchup_.empty()) {
    // Without catch-up attributes there is no template, window or correction.
    options.headers = std::move(headers);
  } else {
    M3uAttributes catchup = headerCatchup_;
    addCatchupAttributes(extinfLine, catchup);
    options = M3uPlaybackOptions::fromPlaylist(catchup, std::move(headers), playbackUrl);
  }
  entry.playbackOptions = &options;
  entries_.push_back(entry);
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

void PlaylistReader::read(std::string_view text) {
  entries_.reserve(countEntryLines(text));  // one allocation, no growth copies
  std::string_view pending;                 // the pending "#EXTINF:" line
  bool hasPending = false;
  size_t nextBom = text.find(kBom);  // searched once, not per line

  size_t pos = 0;
  const size_t size = text.size();
  while (pos < size) {
    const char* start = text.data() + pos;
    const void* feed = std::memchr(start, '\n', size - pos);
    const size_t end =
        feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) : size;
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;

    // A byte order mark is dropped wherever it stands (the first in a line).
    if (nextBom < end) {
      const size_t bom = nextBom - (end - line.size());
      std::string bomFree(line.substr(0, bom));
      bomFree.append(line.substr(bom + kBom.size()));
      line = storage_.rewritten.keep(bomFree);
      nextBom = text.find(kBom, end);
    }
    line = ecmaTrimView(line);
    if (line.empty()) continue;

    if (line[0] == '#') {
      if (line.starts_with("#EXTM3U")) {
        headerCatchup_.clear();
        addCatchupAttributes(line, headerCatchup_);
      } else if (line.starts_with("#EXTINF:")) {
        pending = line;
        hasPending = true;
        pendingHeaders_ = StreamHeaders();
      } else if (hasPending) {
        applyM3uOptionLine(pendingHeaders_, line);
      }
      continue;
    }
    if (!hasPending) continue;
    addEntry(pending, line);
    hasPending = false;
  }
  // The count was an upper bound; give back a large excess only.
  if (entries_.capacity() - entries_.size() > entries_.size() / 8) entries_.shrink_to_fit();
}

}  // namespace

M3uAttributes M3uParser::_attributes(std::string_view line) {
  M3uAttributes out;
  scanAttributes(line, [&](std::string_view name, std::string_view value) {
    out[std::string(name)] = std::string(value);
  });
  return out;
}

struct M3uPlaylist::Storage : PlaylistStorage {};

M3uPlaylist::M3uPlaylist() = default;
M3uPlaylist::M3uPlaylist(M3uPlaylist&&) noexcept = default;
M3uPlaylist& M3uPlaylist::operator=(M3uPlaylist&&) noexcept = default;
M3uPlaylist::~M3uPlaylist() = default;

M3uPlaylist M3uPlaylist::read(std::string bytes) {
  M3uPlaylist playlist;
  playlist.storage_ = std::make_unique<Storage>();
  Storage& storage = *playlist.storage_;
  storage.owned = std::move(bytes);
  storage.decode(storage.owned);
  PlaylistReader(storage, playlist.entries_).read(storage.text);
  return playlist;
}

M3uPlaylist M3uPlaylist::readFile(const std::string& path) {
  M3uPlaylist playlist;
  playlist.storage_ = std::make_unique<Storage>();
  Storage& storage = *playlist.storage_;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot open the playlist");
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "Cannot read the playlist");
  }
  const auto size = static_cast<size_t>(st.st_size);
  if (size > 0) {
    // Populated up front: one call instead of a page fault per 4 KiB.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "Cannot map the playlist");
    }
    storage.mapped = mapped;
    storage.mappedSize = size;
  }
  ::close(fd);
  storage.decode(std::string_view(static_cast<const char*>(storage.mapped), size));
  if (!storage.owned.empty() && storage.mapped) {  // repaired: the mapping is no longer read
    ::munmap(storage.mapped, storage.mappedSize);
    storage.mapped = nullptr;
  }
  PlaylistReader(storage, playlist.entries_).read(storage.text);
  return playlist;
}

std::string_view M3uPlaylist::text() const {
  return storage_ ? storage_->text : std::string_view();
}

M3uPlaylist M3uParser::parse(std::string text) { return M3uPlaylist::read(std::move(text)); }

}  // namespace ombrix
