/*
 * Replaces files by writing a temporary and renaming it over the target. Both public functions
 * make sure the parent directory exists and open a temporary, one under a unique name and the
 * other under the caller's, then hand it to replaceWith, which does the writing, flushing and
 * renaming. Failures surface as exceptions carrying errno.
 */
#include "runtime/platform/atomic_file.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrix {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Sole owner of a descriptor: closes it on scope exit unless release() has handed it over.
// Negative means none.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

namespace {

// Writes `data` to the open temporary `fd` named `name`, then renames it over
// `path`; the temporary is removed on any failure.
void replaceWith(Fd& fd, const std::string& name, const std::filesystem::path& path,
                 const std::filesystem::path& dir, std::string_view data, mode_t mode,
                 FileDurability durability) {
  const bool flush = durability == FileDurability::flushed;
  bool renamed = false;
  // Holds a reference to `renamed`, so setting that flag later disarms the unlink; every throw
  // before then removes the temporary.
  struct Cleanup {
    const std::string& name;
    const bool& done;
    ~Cleanup() {
      if (!done) ::unlink(name.c_str());
    }
  } cleanup{name, renamed};

  // Sets the mode explicitly because the umask can narrow the one given at creation, and opening
  // an existing file keeps its old mode.
  if (::fchmod(fd.get(), mode) != 0) fail("cannot set the mode of " + name);
  const char* p = data.data();
  size_t left = data.size();
  // write may accept only part of the data: if 4 of 10 bytes go out, the loop continues with the
  // remaining 6. An interrupted call is retried.
  while (left > 0) {
    const ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write " + name);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The content must reach the disk before the rename, or a power loss could leave the new name
  // pointing at incomplete data.
  if (flush && ::fsync(fd.get()) != 0) fail("cannot flush " + name);
  // Closed by hand so that an error is reported before the old file is replaced; release() keeps
  // the destructor from closing the descriptor again.
  if (::close(fd.release()) != 0) fail("cannot close " + name);
  if (::rename(name.c_str(), path.c_str()) != 0) fail("cannot replace " + path.string());
  renamed = true;
  if (!flush) return;

  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());  // best effort: the rename itself is done
}

std::filesystem::path parentOf(const std::filesystem::path& path) {
  // A bare file name has an empty parent path, which means the current directory.
  auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::system_error(ec, "cannot create " + dir.string());
  return dir;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode,
                         FileDurability durability) {
  const std::filesystem::path dir = parentOf(path);
  // Placed beside the target because rename cannot cross file systems. mkstemp overwrites the X's
  // in place, so `tmpl` afterwards holds the actual name that replaceWith needs.
  std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  Fd fd(::mkstemp(tmpl.data()));
  if (fd.get() < 0) fail("cannot create a temporary file in " + dir.string());
  replaceWith(fd, tmpl, path, dir, data, mode, durability);
}

void writeFileAtomicallyThrough(const std::filesystem::path& path,
                                const std::filesystem::path& temporary, std::string_view data,
                                mode_t mode, FileDurability durability) {
  const std::filesystem::path dir = parentOf(path);
  const std::string name = temporary.string();
  Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (fd.get() < 0) fail("cannot create " + name);
  replaceWith(fd, name, path, dir, data, mode, durability);
}

}  // namespace ombrix
