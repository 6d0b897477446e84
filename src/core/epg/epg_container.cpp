/*
 * Recognises from its first bytes how a guide is packed and serves the plain content through one
 * pull interface. Plain and unrecognised input is passed through as it is, while gzip, xz and zip
 * go through libarchive; 7-Zip is refused. Readers call read() until it returns 0. Both stream
 * kinds count the bytes they deliver, so the size limit applies to the unpacked guide and not to
 * the download. The two unpacking functions at the end drain such a stream into memory or into a
 * file.
 */
#include "core/epg/epg_container.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace ombrix {

namespace {

bool startsWithBytes(std::string_view bytes, std::initializer_list<unsigned char> signature) {
  if (bytes.size() < signature.size()) return false;
  size_t i = 0;
  for (unsigned char b : signature) {
    // Where char is signed, the byte 0x8B reads as -117 and would never equal 139, hence the cast.
    if (static_cast<unsigned char>(bytes[i++]) != b) return false;
  }
  return true;
}

// Frees the archive handle when the owner goes.
struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

// Copies the message, because libarchive's text belongs to the handle, which is freed while the
// exception is still on its way. The fallback covers a handle that has no message.
std::string archiveError(archive* a, const char* fallback) {
  const char* text = archive_error_string(a);
  return text && *text ? std::string(text) : std::string(fallback);
}

// Where libarchive reads from: a file by name or bytes in memory.
struct ArchiveInput {
  // Takes precedence over `bytes` when set.
  std::optional<std::filesystem::path> file;
  // Only a view: libarchive goes on reading from this memory after opening, so its owner must
  // outlive the handle.
  std::string_view bytes;
};

ArchivePtr openArchive(const ArchiveInput& input, EpgContainer container) {
  ArchivePtr a(archive_read_new());
  if (!a) throw std::bad_alloc();
  switch (container) {
    case EpgContainer::gzip:
      // Gzip and xz pack a single stream without entries. The raw format presents the unpacked
      // data as one entry, so that it can be read like a zip member; the empty format accepts a
      // stream with no content, which raw does not.
      archive_read_support_filter_gzip(a.get());
      archive_read_support_format_raw(a.get());
      archive_read_support_format_empty(a.get());
      break;
    case EpgContainer::xz:
      archive_read_support_filter_xz(a.get());
      archive_read_support_format_raw(a.get());
      archive_read_support_format_empty(a.get());
      break;
    default:
      archive_read_support_format_zip(a.get());
      break;
  }
  const int rc = input.file
                     ? archive_read_open_filename(a.get(), input.file->c_str(), 1 << 16)
                     : archive_read_open_memory(a.get(), input.bytes.data(), input.bytes.size());
  if (rc != ARCHIVE_OK) {
    throw FormatException(archiveError(a.get(), "cannot open the guide archive"));
  }
  return a;
}

bool endsWithXml(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".xml";
}

// The position of the zip entry to read: the first file named "*.xml", else
// the first file.
size_t chooseZipEntry(const ArchiveInput& input) {
  // A handle only moves forward, so the search uses one of its own and ArchiveStream opens the
  // archive again to read the chosen entry.
  ArchivePtr a = openArchive(input, EpgContainer::zip);
  std::optional<size_t> firstFile;
  archive_entry* entry = nullptr;
  for (size_t index = 0;; ++index) {
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    // Codes from ARCHIVE_WARN upwards leave the entry usable; only the worse ones end the search.
    if (rc < ARCHIVE_WARN) throw FormatException(archiveError(a.get(), "corrupt zip archive"));
    // Directories are skipped but still counted, because the caller steps over headers by this
    // index: for "guide/", "readme.txt", "guide/epg.xml" the result is 2 and the third header is
    // the one read.
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* name = archive_entry_pathname(entry);
    if (name && endsWithXml(name)) return index;
    if (!firstFile) firstFile = index;
  }
  if (!firstFile) throw FormatException("zip archive has no files");
  return *firstFile;
}

class PlainStream final : public EpgByteStream {
 public:
  PlainStream(std::string bytes, std::optional<std::filesystem::path> file, EpgContainer kind,
              uint64_t maxBytes)
      : bytes_(std::move(bytes)), kind_(kind), maxBytes_(maxBytes) {
    if (file) {
      file_ = std::fopen(file->c_str(), "rb");
      if (!file_)
        throw std::runtime_error("cannot open the guide file: " +
                                 std::string(std::strerror(errno)));
    }
  }
  ~PlainStream() override {
    if (file_) std::fclose(file_);
  }

  size_t read(char* out, size_t capacity) override {
    size_t n = 0;
    if (file_) {
      n = std::fread(out, 1, capacity, file_);
      // fread returns 0 both at the end and on an error; only ferror tells them apart, and without
      // it a broken read would pass for a complete guide.
      if (n == 0 && std::ferror(file_)) throw std::runtime_error("cannot read the guide file");
    } else {
      // Once `offset_` reaches the size this is 0, which tells the reader that the end is reached.
      n = std::min(capacity, bytes_.size() - offset_);
      std::memcpy(out, bytes_.data() + offset_, n);
      offset_ += n;
    }
    total_ += n;
    // The check follows the read, so a guide of exactly `maxBytes_` passes and one byte more
    // throws.
    if (total_ > maxBytes_) throw EpgTooLargeException(maxBytes_);
    return n;
  }
  EpgContainer container() const override { return kind_; }

 private:
  std::string bytes_;
  size_t offset_ = 0;
  std::FILE* file_ = nullptr;
  EpgContainer kind_;
  uint64_t maxBytes_;
  uint64_t total_ = 0;
};

class ArchiveStream final : public EpgByteStream {
 public:
  ArchiveStream(std::string bytes, std::optional<std::filesystem::path> file, EpgContainer kind,
                uint64_t maxBytes)
      : bytes_(std::move(bytes)), kind_(kind), maxBytes_(maxBytes) {
    // The view is taken from the member, not from the parameter that was just moved from, since
    // libarchive reads it for the life of the stream.
    const ArchiveInput input{std::move(file), bytes_};
    const size_t entryIndex = kind == EpgContainer::zip ? chooseZipEntry(input) : 0;
    a_ = openArchive(input, kind);
    archive_entry* entry = nullptr;
    // Reading a header skips the data of the entry before it, so after entryIndex + 1 headers the
    // handle stands at the data of the chosen entry.
    for (size_t index = 0; index <= entryIndex; ++index) {
      const int rc = archive_read_next_header(a_.get(), &entry);
      if (rc == ARCHIVE_EOF) {
        atEnd_ = true;  // an empty gzip or xz stream
        break;
      }
      if (rc < ARCHIVE_WARN) throw FormatException(archiveError(a_.get(), "corrupt guide archive"));
    }
  }

  size_t read(char* out, size_t capacity) override {
    // A request for no bytes must return before the read below, whose 0 would be taken for the end
    // of the data.
    if (atEnd_ || capacity == 0) return 0;
    const la_ssize_t n = archive_read_data(a_.get(), out, capacity);
    if (n < 0) throw FormatException(archiveError(a_.get(), "corrupt guide archive"));
    if (n == 0) atEnd_ = true;
    total_ += static_cast<uint64_t>(n);
    // Counting unpacked bytes stops a small archive that expands hugely after at most one buffer
    // beyond the limit.
    if (total_ > maxBytes_) throw EpgTooLargeException(maxBytes_);
    return static_cast<size_t>(n);
  }
  EpgContainer container() const override { return kind_; }

 private:
  std::string bytes_;  // libarchive reads from here when there is no file
  EpgContainer kind_;
  uint64_t maxBytes_;
  uint64_t total_ = 0;
  // Declared after `bytes_` and therefore destroyed before it, so the handle never outlives the
  // memory it reads.
  ArchivePtr a_;
  bool atEnd_ = false;
};

std::unique_ptr<EpgByteStream> open(std::string bytes, std::optional<std::filesystem::path> file,
                                    EpgContainer kind, uint64_t maxBytes) {
  switch (kind) {
    case EpgContainer::gzip:
    case EpgContainer::xz:
    case EpgContainer::zip:
      return std::make_unique<ArchiveStream>(std::move(bytes), std::move(file), kind, maxBytes);
    case EpgContainer::sevenZip:
      throw FormatException(
          "7-Zip EPG archives are not supported; use the .zip or .xml.gz variant");
    // Unrecognised content is not an error here; it is served unchanged and left for the reader to
    // judge.
    case EpgContainer::xml:
    case EpgContainer::unknown:
      break;
  }
  return std::make_unique<PlainStream>(std::move(bytes), std::move(file), kind, maxBytes);
}

// The first bytes of a file, enough for every signature and a few blank lines.
std::string fileHead(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open the guide file: " + std::string(std::strerror(errno)));
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer sets the stream's fail state, but gcount() still tells how much
  // arrived; the zero padding has to go before detection.
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

}  // namespace

const char* toString(EpgContainer container) {
  switch (container) {
    case EpgContainer::gzip:
      return "gzip";
    case EpgContainer::xz:
      return "xz";
    case EpgContainer::zip:
      return "zip";
    case EpgContainer::sevenZip:
      return "sevenZip";
    case EpgContainer::xml:
      return "xml";
    case EpgContainer::unknown:
      return "unknown";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new container is not handled.
  return "unknown";
}

EpgTooLargeException::EpgTooLargeException(uint64_t limit)
    : FormatException("XMLTV guide is larger than " + std::to_string(limit) + " bytes"),
      limit_(limit) {}

EpgContainer detectEpgContainer(std::string_view bytes) {
  if (startsWithBytes(bytes, {0x1F, 0x8B})) return EpgContainer::gzip;
  if (startsWithBytes(bytes, {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00})) return EpgContainer::xz;
  if (startsWithBytes(bytes, {0x50, 0x4B, 0x03, 0x04})) return EpgContainer::zip;
  if (startsWithBytes(bytes, {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C})) return EpgContainer::sevenZip;
  // A UTF-8 byte order mark and blanks may stand before the first tag: for two spaces and a line
  // feed before "<tv>" the loop stops at 3. From a file only the first 4096 bytes arrive here, so
  // a longer run of blanks gives `unknown`, which is read as plain all the same.
  size_t i = startsWithBytes(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
  while (i < bytes.size() &&
         (bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == ' '))
    ++i;
  if (i < bytes.size() && bytes[i] == '<') return EpgContainer::xml;
  return EpgContainer::unknown;
}

std::unique_ptr<EpgByteStream> EpgByteStream::fromBytes(std::string bytes, uint64_t maxBytes) {
  // Needs its own statement: inside the call, detection and the move of `bytes` would have no
  // fixed order.
  const EpgContainer kind = detectEpgContainer(bytes);
  return open(std::move(bytes), std::nullopt, kind, maxBytes);
}

std::unique_ptr<EpgByteStream> EpgByteStream::fromFile(const std::filesystem::path& file,
                                                       uint64_t maxBytes) {
  // The head is read through a separate handle and the file is then opened again by name, so it
  // must stay in place between the two.
  const std::string head = fileHead(file);
  return open({}, file, detectEpgContainer(head), maxBytes);
}

std::string decompressEpgBytes(std::string bytes, uint64_t maxBytes) {
  const EpgContainer kind = detectEpgContainer(bytes);
  // Plain input is handed back without a stream, so the limit that a stream would enforce is
  // checked here. A 7-Zip archive goes on and throws in fromBytes.
  if (kind == EpgContainer::xml || kind == EpgContainer::unknown) {
    if (bytes.size() > maxBytes) throw EpgTooLargeException(maxBytes);
    return bytes;
  }
  auto stream = EpgByteStream::fromBytes(std::move(bytes), maxBytes);
  std::string out;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const size_t n = stream->read(chunk.data(), chunk.size());
    if (n == 0) break;
    out.append(chunk.data(), n);
  }
  return out;
}

bool unpackEpgFile(const std::filesystem::path& packed, const std::filesystem::path& plain,
                   uint64_t maxBytes) {
  auto stream = EpgByteStream::fromFile(packed, maxBytes);
  const EpgContainer kind = stream->container();
  // False means that nothing was unpacked and `plain` was not created, so the caller reads
  // `packed` itself. A 7-Zip archive has already thrown by now.
  if (kind == EpgContainer::xml || kind == EpgContainer::unknown) return false;
  std::FILE* out = std::fopen(plain.c_str(), "wb");
  if (!out)
    throw std::runtime_error("cannot create the unpacked guide: " +
                             std::string(std::strerror(errno)));
  std::vector<char> chunk(1 << 20);
  try {
    for (;;) {
      const size_t n = stream->read(chunk.data(), chunk.size());
      if (n == 0) break;
      if (std::fwrite(chunk.data(), 1, n, out) != n) {
        throw std::runtime_error("cannot write the unpacked guide: " +
                                 std::string(std::strerror(errno)));
      }
    }
  } catch (...) {
    // Closes the file and passes the error on; what was written so far stays at `plain`.
    std::fclose(out);
    throw;
  }
  // fclose writes out the last buffered bytes, so a full disk may show only here.
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write the unpacked guide");
  return true;
}

}  // namespace ombrix
