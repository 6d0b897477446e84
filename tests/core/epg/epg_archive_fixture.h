/*
 * Packs strings into gzip, xz or zip data in memory, so the guide tests need no fixture files. The
 * public builders share one sequence: create a writer, choose its format, open it onto a string,
 * write header and data, then close and free. libarchive hands its output to a callback that
 * appends to that string.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ombrix::test {

// Packs test data the way guide servers do, with libarchive's writer.
class EpgArchive {
 public:
  struct Entry {
    std::string name;
    std::string content;
    bool directory = false;
  };

  static std::string gzip(const std::string& data) { return raw(data, ARCHIVE_FILTER_GZIP); }
  static std::string xz(const std::string& data) { return raw(data, ARCHIVE_FILTER_XZ); }

  // Entries are written in the order given, which matters to tests about the first file in an
  // archive.
  static std::string zip(const std::vector<Entry>& entries) {
    std::string out;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    open(a, out);
    for (const auto& e : entries) {
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname(entry, e.name.c_str());
      archive_entry_set_filetype(entry, e.directory ? AE_IFDIR : AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      // The size has to be known before the header is written, since libarchive accepts no more
      // data for an entry than its header declares.
      archive_entry_set_size(entry, e.directory ? 0 : static_cast<la_int64_t>(e.content.size()));
      archive_write_header(a, entry);
      if (!e.directory) archive_write_data(a, e.content.data(), e.content.size());
      archive_entry_free(entry);
    }
    // Closing writes the zip's central directory and flushes what is buffered, so out is complete
    // only after this call.
    archive_write_close(a);
    archive_write_free(a);
    return out;
  }

 private:
  static la_ssize_t append(archive*, void* out, const void* buffer, size_t length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
    // libarchive reads the result as the number of bytes taken, so the full length must be
    // returned.
    return static_cast<la_ssize_t>(length);
  }
  static void open(archive* a, std::string& out) {
    // Turns off padding of the last block; otherwise zeros would follow the packed data.
    archive_write_set_bytes_in_last_block(a, 1);
    // The writer keeps the address of out until it is closed, so the string must stay in place for
    // that long.
    if (archive_write_open(a, &out, nullptr, &EpgArchive::append, nullptr) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(a));
    }
  }
  static std::string raw(const std::string& data, int filter) {
    std::string out;
    archive* a = archive_write_new();
    archive_write_add_filter(a, filter);
    // The raw format adds no framing and takes a single regular file, so the result is just the
    // compressed stream.
    archive_write_set_format_raw(a);
    open(a, out);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
    archive_write_header(a, entry);
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
    return out;
  }
};

}  // namespace ombrix::test
