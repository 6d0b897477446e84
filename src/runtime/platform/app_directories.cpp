#include "runtime/platform/app_directories.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>
#include <QLoggingCategory>

namespace ombrix {

namespace fs = std::filesystem;

namespace {

Q_LOGGING_CATEGORY(lcDirs, "ombrix.platform.directories")

constexpr const char* kAppFolder = "ombrix";
// The application's folder inside the user's own folders (downloads, videos).
constexpr const char* kUserFolder = "Ombrix";

std::optional<fs::path> absoluteFrom(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  fs::path p(*value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

constexpr const char* kRecordingsFolder = "recordings";

// Reads one folder (`name`: "XDG_DOWNLOAD_DIR", "XDG_VIDEOS_DIR") from a
// user-dirs.dirs file: lines of the form XDG_DOWNLOAD_DIR="$HOME/Downloads"
// (only "$HOME/" or an absolute path are allowed).
std::optional<fs::path> userDirFromUserDirs(const fs::path& file, const std::string& name,
                                            const fs::path& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  const std::string key = name + "=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    if (unescaped.rfind("$HOME/", 0) == 0) return home / unescaped.substr(6);
    if (unescaped == "$HOME") return home;  // the folder disabled: the home folder
    if (!unescaped.empty() && unescaped.front() == '/') return fs::path(unescaped);
    return std::nullopt;
  }
  return std::nullopt;
}

void createPrivate(const fs::path& dir) {
  fs::create_directories(dir.parent_path());
  std::error_code ec;
  if (fs::create_directory(dir, ec)) {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  } else if (ec) {
    throw fs::filesystem_error("cannot create directory", dir, ec);
  }
}

// True when `dir` is a real directory (not a link) owned by this user with
// no access for others; such a folder is safe to use inside a shared /tmp.
bool isOwnPrivateDirectory(const fs::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

XdgBaseDirectories XdgBaseDirectories::fromEnvironment(
    const std::function<std::optional<std::string>(const char*)>& lookup) {
  XdgBaseDirectories d;
  const fs::path home = absoluteFrom(lookup("HOME")).value_or(fs::path("/"));
  d.dataHome = absoluteFrom(lookup("XDG_DATA_HOME")).value_or(home / ".local/share");
  d.configHome = absoluteFrom(lookup("XDG_CONFIG_HOME")).value_or(home / ".config");
  d.cacheHome = absoluteFrom(lookup("XDG_CACHE_HOME")).value_or(home / ".cache");
  auto download = absoluteFrom(lookup("XDG_DOWNLOAD_DIR"));
  const fs::path userDirs = d.configHome / "user-dirs.dirs";
  if (!download) download = userDirFromUserDirs(userDirs, "XDG_DOWNLOAD_DIR", home);
  d.downloadDir = download.value_or(home / "Downloads");
  auto videos = absoluteFrom(lookup("XDG_VIDEOS_DIR"));
  if (!videos) videos = userDirFromUserDirs(userDirs, "XDG_VIDEOS_DIR", home);
  // (Compared with a trailing separator on both: "$HOME/" is the home folder too.)
  if (videos && videos->lexically_normal() / "" != home.lexically_normal() / "")
    d.videosDir = videos;
  d.systemTemp = absoluteFrom(lookup("TMPDIR")).value_or(fs::path("/tmp"));
  return d;
}

XdgBaseDirectories XdgBaseDirectories::fromProcessEnvironment() {
  return fromEnvironment([](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  });
}

XdgBaseDirectories XdgBaseDirectories::underRoot(const fs::path& root) {
  return XdgBaseDirectories{root / "data",      root / "config", root / "cache",
                            root / "downloads", root / "tmp",    root / "videos"};
}

AppDirectories::AppDirectories(XdgBaseDirectories base) : base_(std::move(base)) {}

AppDirectories& AppDirectories::system() {
  static AppDirectories instance(XdgBaseDirectories::fromProcessEnvironment());
  return instance;
}

fs::path AppDirectories::documentsDirectory() { return ensure(Kind::documents); }
fs::path AppDirectories::supportDirectory() { return ensure(Kind::support); }
fs::path AppDirectories::cacheDirectory() { return ensure(Kind::cache); }
fs::path AppDirectories::downloadsDirectory() { return ensure(Kind::downloads); }
fs::path AppDirectories::recordingsDirectory() { return ensure(Kind::recordings); }
fs::path AppDirectories::temporaryDirectory() { return ensure(Kind::temporary); }

fs::path AppDirectories::ensure(Kind kind) {
  std::lock_guard lock(mutex_);
  auto& slot = created_[static_cast<int>(kind)];
  // A folder removed while the application runs (a cache cleaner) is made again.
  if (slot && fs::is_directory(*slot)) return *slot;
  slot = resolve(kind);
  return *slot;
}

fs::path AppDirectories::resolve(Kind kind) {
  switch (kind) {
    case Kind::documents: {
      auto dir = base_.dataHome / kAppFolder;
      createPrivate(dir);
      return dir;
    }
    case Kind::support: {
      auto dir = base_.configHome / kAppFolder;
      createPrivate(dir);
      return dir;
    }
    case Kind::cache: {
      auto dir = base_.cacheHome / kAppFolder;
      createPrivate(dir);
      return dir;
    }
    case Kind::downloads: {
      // Visible to the user like any download: the umask decides its mode.
      auto dir = base_.downloadDir / kUserFolder;
      fs::create_directories(dir);
      return dir;
    }
    case Kind::recordings: {
      // In the videos folder, visible like the user's other videos; else
      // with the application's data.
      if (base_.videosDir) {
        auto dir = *base_.videosDir / kUserFolder;
        fs::create_directories(dir);
        return dir;
      }
      auto dir = resolve(Kind::documents) / kRecordingsFolder;
      fs::create_directories(dir);
      return dir;
    }
    case Kind::temporary:
    case Kind::count:
      break;
  }
  auto dir = base_.systemTemp / (std::string(kAppFolder) + "-" + std::to_string(::geteuid()));
  std::error_code ec;
  fs::create_directories(base_.systemTemp, ec);
  if (::mkdir(dir.c_str(), 0700) == 0 || isOwnPrivateDirectory(dir)) return dir;
  qCWarning(lcDirs)
      << "[platform] temporary folder in the system temp dir is not private; using the cache";
  auto fallback = base_.cacheHome / kAppFolder / "tmp";
  createPrivate(base_.cacheHome / kAppFolder);
  createPrivate(fallback);
  return fallback;
}

}  // namespace ombrix
