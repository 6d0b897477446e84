#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace ombrix {

// Replaces `path` with `data` so that a reader sees either the old or the new
// content, never a mix: a temporary file in the same directory is written,
// flushed to disk, given `mode`, renamed over `path`, and the directory entry
// is flushed. Creates the parent directory when missing. Throws
// std::system_error on failure (the old file is then left untouched).
// Blocking: call off the UI thread.
void writeFileAtomically(const std::filesystem::path& path, std::string_view data,
                         mode_t mode = 0600);

}  // namespace ombrix
