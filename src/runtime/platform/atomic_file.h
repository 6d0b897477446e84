#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace ombrix {

// How far a replaced file is pushed towards the disk.
enum class FileDurability {
  // The new content and the directory entry are flushed: after a power loss
  // the file holds the old or the new content.
  flushed,
  // Renamed over the old file without a flush: readers see the old or the
  // new content, but a power loss may leave neither. For copies that may be
  // lost (caches).
  replaced,
};

// Replaces `path` with `data` so that a reader sees either the old or the new
// content, never a mix: a temporary file in the same directory is written,
// given `mode`, flushed to disk, renamed over `path`, and the directory entry
// is flushed (the flushes only when `durability` is `flushed`). Creates the
// parent directory when missing. Throws std::system_error on failure (the old
// file is then left untouched). Blocking: call a flushed write off the UI
// thread.
void writeFileAtomically(const std::filesystem::path& path, std::string_view data,
                         mode_t mode = 0600, FileDurability durability = FileDurability::flushed);

// The same through the named temporary file `temporary` (in the directory of
// `path`; created, or emptied when it exists) instead of a unique one: for a
// writer that owns that name (one process writing one file at a time).
void writeFileAtomicallyThrough(const std::filesystem::path& path,
                                const std::filesystem::path& temporary, std::string_view data,
                                mode_t mode = 0600,
                                FileDurability durability = FileDurability::flushed);

}  // namespace ombrix
