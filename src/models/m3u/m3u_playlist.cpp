// The line grammar of extended M3U playlists: one pass over the text with
// string views (a large text in stretches read side by side); no regular
// expression runs per line.
#include "models/m3u/m3u_playlist.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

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

// What one reader makes besides its entries: texts that are no slice of
// the playlist's text (rewritten names, lines with a BOM) and the options of
// entries that carry any.
struct ReaderStore {
  TextArena rewritten;
  std::deque<M3uPlaybackOptions> options;
};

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
  std::deque<ReaderStore> readers;  // one per stretch read
  // Every entry without options of its own shares `none`.
  const M3uPlaybackOptions none{};
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Reads the entries of one stretch of a decoded text into the places given.
class PlaylistReader {
 public:
  PlaylistReader(ReaderStore& store, const M3uPlaybackOptions& none, M3uEntry* out, size_t capacity,
                 M3uAttributes headerCatchup)
      : store_(store),
        none_(none),
        out_(out),
        capacity_(capacity),
        headerCatchup_(std::move(headerCatchup)) {}

  // Throws std::length_error rather than write past its places (their count
  // is an upper bound of the entries: see StretchScan).
  void read(std::string_view text);
  size_t count() const { return count_; }

 private:
  void addEntry(std::string_view extinfLine, std::string_view urlLine);
  void put(const M3uEntry& entry) {
    if (count_ == capacity_) throw std::length_error("More playlist entries than entry lines");
    out_[count_++] = entry;
  }

  ReaderStore& store_;
  const M3uPlaybackOptions& none_;
  M3uEntry* out_;
  size_t capacity_;
  size_t count_ = 0;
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
  entry.name = slice || name.empty() ? name : store_.rewritten.keep(name);
  entry.type = M3uParser::detectType(entry.groupTitle, entry.name);

  const size_t pipe = urlLine.find('|');
  if (!entryCatchup && headerCatchup_.empty() && pipe == std::string_view::npos &&
      pendingHeaders_.empty()) {
    entry.playbackOptions = &none_;
    put(entry);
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
  M3uPlaybackOptions& options = store_.options.emplace_back();
  if (!entryCatchup && headerCatchup_.empty()) {
    // Without catch-up attributes there is no template, window or correction.
    options.headers = std::move(headers);
  } else {
    M3uAttributes catchup = headerCatchup_;
    addCatchupAttributes(extinfLine, catchup);
    options = M3uPlaybackOptions::fromPlaylist(catchup, std::move(headers), playbackUrl);
  }
  entry.playbackOptions = &options;
  put(entry);
}

// A line of the text as the reader takes it: its first byte order mark
// dropped (the result then lives in `rewritten`), white space trimmed.
std::string_view readerLine(std::string_view line, size_t bom, TextArena& rewritten) {
  if (bom != std::string_view::npos) {
    std::string bomFree(line.substr(0, bom));
    bomFree.append(line.substr(bom + kBom.size()));
    line = rewritten.keep(bomFree);
  }
  return ecmaTrimView(line);
}

void PlaylistReader::read(std::string_view text) {
  std::string_view pending;  // the pending "#EXTINF:" line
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
    size_t bom = std::string_view::npos;
    if (nextBom < end) {  // a byte order mark is dropped wherever it stands
      bom = nextBom - pos;
      nextBom = text.find(kBom, end);
    }
    pos = end + 1;
    line = readerLine(line, bom, store_.rewritten);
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
}

// The line of `text` around position `at`: [start, end).
std::pair<size_t, size_t> lineAround(std::string_view text, size_t at) {
  const size_t feedBefore = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  const size_t feedAfter = text.find('\n', at);
  return {feedBefore == std::string_view::npos ? 0 : feedBefore + 1,
          feedAfter == std::string_view::npos ? text.size() : feedAfter};
}

// Whether the line `raw` starts with `prefix` (short, ASCII) as the reader
// takes it (readerLine), without building that line.
bool readerLineStartsWith(std::string_view raw, std::string_view prefix) {
  const size_t bom = raw.find(kBom);
  if (bom == std::string_view::npos) return ecmaTrimView(raw).starts_with(prefix);
  // The text is well-formed UTF-8, so dropping the mark joins no bytes into
  // a new character: the line is the head's text from its first non-space,
  // then the tail; or the tail's, when the head is all white space.
  const std::string_view head = raw.substr(0, bom);
  const std::string_view tail = raw.substr(bom + kBom.size());
  const std::string_view headText = ecmaTrimView(head);
  if (headText.empty()) return ecmaTrimView(tail).starts_with(prefix);
  const std::string_view from = head.substr(static_cast<size_t>(headText.data() - head.data()));
  std::string start(from.substr(0, prefix.size()));
  start.append(tail.substr(0, prefix.size()));
  return std::string_view(start).starts_with(prefix);
}

// An upper bound of the entries of a stretch, and its last header line. An
// entry comes from a line that starts with "#EXTINF:" once its first byte
// order mark is dropped: a line that holds "#EXTINF:" as written, or one with
// a mark. A header line holds "#EXTM3U" as written, or a mark. Each line is
// looked at once at most, so the scan stays linear.
struct StretchScan {
  size_t entries = 0;
  size_t lastHeader = std::string_view::npos;  // start of the last header line
};

StretchScan scanStretch(std::string_view text) {
  StretchScan scan;
  auto noteHeader = [&](size_t lineStart) {
    if (scan.lastHeader == std::string_view::npos || lineStart > scan.lastHeader) {
      scan.lastHeader = lineStart;
    }
  };
  for (size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("#EXTINF:")) {
      ++scan.entries;
    } else if (rest.starts_with("#EXTM3U")) {
      const auto [start, end] = lineAround(text, at);
      if (readerLineStartsWith(text.substr(start, end - start), "#EXTM3U")) noteHeader(start);
      at = end;  // the rest of the line adds no header
    }
  }
  // Lines with a mark, the first of each.
  for (size_t at = text.find(kBom); at != std::string_view::npos;) {
    const auto [start, end] = lineAround(text, at);
    const std::string_view line = text.substr(start, end - start);
    if (readerLineStartsWith(line, "#EXTINF:")) ++scan.entries;
    if (readerLineStartsWith(line, "#EXTM3U")) noteHeader(start);
    at = end < text.size() ? text.find(kBom, end + 1) : std::string_view::npos;
  }
  return scan;
}

// The catch-up attributes of the header line that starts at `lineStart`.
M3uAttributes headerCatchupOf(std::string_view text, size_t lineStart) {
  const auto [start, end] = lineAround(text, lineStart);
  const std::string_view raw = text.substr(start, end - start);
  TextArena scratch;
  M3uAttributes catchup;
  addCatchupAttributes(readerLine(raw, raw.find(kBom), scratch), catchup);
  return catchup;
}

// The threads this process may run on, at most `limit`.
size_t usableThreads(size_t limit) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int count = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp<size_t>(static_cast<size_t>(count), 1, limit);
}

// Texts below this size are read on the calling thread alone; above, each
// thread reads a stretch of at least this size.
constexpr size_t kStretchBytes = size_t{4} << 20;
constexpr size_t kMaxThreads = 4;

// Reads `storage.text` into `entries`, in stretches on up to `threads`
// threads. Each stretch but the first starts at an "#EXTINF:" line, where a
// reader holds nothing from the lines before it but the last header's
// catch-up attributes; those are found first, so every entry reads as in one
// pass over the whole text.
void readEntries(PlaylistStorage& storage, M3uEntries& entries, size_t threads) {
  const std::string_view text = storage.text;
  if (threads == 0) threads = usableThreads(kMaxThreads);
  threads = std::clamp<size_t>(text.size() / kStretchBytes, 1, threads);

  std::vector<size_t> starts{0};
  for (size_t t = 1; t < threads; ++t) {
    const size_t at = text.find("\n#EXTINF:", std::max(starts.back(), t * text.size() / threads));
    if (at == std::string_view::npos) break;
    starts.push_back(at + 1);
  }
  const size_t stretches = starts.size();
  starts.push_back(text.size());
  auto stretchText = [&](size_t k) { return text.substr(starts[k], starts[k + 1] - starts[k]); };

  // Runs `work(k)` for every stretch, the first on this thread (and those
  // no thread could be started for); rethrows the first failure once all
  // are done.
  auto eachStretch = [&](auto work) {
    std::vector<std::exception_ptr> failures(stretches);
    auto run = [&](size_t k) {
      try {
        work(k);
      } catch (...) {
        failures[k] = std::current_exception();
      }
    };
    std::vector<std::thread> workers;
    workers.reserve(stretches - 1);
    size_t threaded = 1;
    for (; threaded < stretches; ++threaded) {
      try {
        workers.emplace_back(run, threaded);
      } catch (const std::system_error&) {
        break;
      }
    }
    run(0);
    for (size_t k = threaded; k < stretches; ++k) run(k);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
  };

  std::vector<StretchScan> scans(stretches);
  eachStretch([&](size_t k) { scans[k] = scanStretch(stretchText(k)); });

  // Where each stretch writes, and the header in force where it starts.
  std::vector<size_t> offsets(stretches + 1, 0);
  std::vector<M3uAttributes> headerAtStart(stretches);
  for (size_t k = 0; k < stretches; ++k) {
    offsets[k + 1] = offsets[k] + scans[k].entries;
    if (k + 1 < stretches) {
      headerAtStart[k + 1] = scans[k].lastHeader == std::string_view::npos
                                 ? headerAtStart[k]
                                 : headerCatchupOf(stretchText(k), scans[k].lastHeader);
    }
  }

  entries = M3uEntries(offsets[stretches]);
  for (size_t k = 0; k < stretches; ++k) storage.readers.emplace_back();
  std::vector<size_t> counts(stretches, 0);
  eachStretch([&](size_t k) {
    PlaylistReader reader(storage.readers[k], storage.none, entries.writable() + offsets[k],
                          offsets[k + 1] - offsets[k], std::move(headerAtStart[k]));
    reader.read(stretchText(k));
    counts[k] = reader.count();
  });

  // The stretches' entries, closed up.
  size_t size = counts[0];
  for (size_t k = 1; k < stretches; ++k) {
    if (offsets[k] != size && counts[k] > 0) {
      std::memmove(static_cast<void*>(entries.writable() + size), entries.writable() + offsets[k],
                   counts[k] * sizeof(M3uEntry));
    }
    size += counts[k];
  }
  entries.finish(size);
}

}  // namespace

static_assert(std::is_trivially_copyable_v<M3uEntry>, "entries are copied as bytes");

M3uEntries::M3uEntries(size_t capacity) : capacity_(capacity) {
  if (capacity_ > 0) data_ = LargePageAllocator<M3uEntry>().allocate(capacity_);
}

M3uEntries::M3uEntries(M3uEntries&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

M3uEntries& M3uEntries::operator=(M3uEntries&& other) noexcept {
  if (this != &other) {
    if (data_) LargePageAllocator<M3uEntry>().deallocate(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

M3uEntries::~M3uEntries() {
  if (data_) LargePageAllocator<M3uEntry>().deallocate(data_, capacity_);
}

void M3uEntries::finish(size_t size) {
  size_ = size;
  // The count was an upper bound; give back a large excess only.
  if (capacity_ - size_ <= size_ / 8) return;
  M3uEntries exact(size_);
  if (size_ > 0) std::memcpy(static_cast<void*>(exact.data_), data_, size_ * sizeof(M3uEntry));
  exact.size_ = size_;
  *this = std::move(exact);
}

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

M3uPlaylist M3uPlaylist::read(std::string bytes, size_t threads) {
  M3uPlaylist playlist;
  playlist.storage_ = std::make_unique<Storage>();
  Storage& storage = *playlist.storage_;
  storage.owned = std::move(bytes);
  storage.decode(storage.owned);
  readEntries(storage, playlist.entries_, threads);
  return playlist;
}

M3uPlaylist M3uPlaylist::readFile(const std::string& path, size_t threads) {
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
  readEntries(storage, playlist.entries_, threads);
  return playlist;
}

std::string_view M3uPlaylist::text() const {
  return storage_ ? storage_->text : std::string_view();
}

M3uPlaylist M3uParser::parse(std::string text) { return M3uPlaylist::read(std::move(text)); }

}  // namespace ombrix
