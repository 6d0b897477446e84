#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ombrix {

// The base folders of the XDG base-directory and user-dirs conventions, already
// resolved to absolute paths.
struct XdgBaseDirectories {
  std::filesystem::path dataHome;     // $XDG_DATA_HOME, else ~/.local/share
  std::filesystem::path configHome;   // $XDG_CONFIG_HOME, else ~/.config
  std::filesystem::path cacheHome;    // $XDG_CACHE_HOME, else ~/.cache
  std::filesystem::path downloadDir;  // XDG_DOWNLOAD_DIR (user-dirs.dirs), else ~/Downloads
  std::filesystem::path systemTemp;   // $TMPDIR, else /tmp
  // XDG_VIDEOS_DIR (user-dirs.dirs); none when it is not set or is the home
  // folder itself (the user keeps no videos folder).
  std::optional<std::filesystem::path> videosDir;

  // Resolves the folders from `lookup` (an environment reader; relative
  // values are ignored as the convention requires) and, for the download
  // folder, from "$XDG_CONFIG_HOME/user-dirs.dirs".
  static XdgBaseDirectories fromEnvironment(
      const std::function<std::optional<std::string>(const char*)>& lookup);
  // The same with the process environment.
  static XdgBaseDirectories fromProcessEnvironment();
  // Every folder under `root` (root/data, root/config, root/cache,
  // root/downloads, root/tmp): for tests.
  static XdgBaseDirectories underRoot(const std::filesystem::path& root);
};

// The application's own folders:
//   documents  $XDG_DATA_HOME/ombrix        (local database, user data; never ~/Documents)
//   support    $XDG_CONFIG_HOME/ombrix      (preferences and other settings files)
//   cache      $XDG_CACHE_HOME/ombrix       (HTTP and image caches; may be deleted at any time)
//   downloads  <XDG download dir>/Ombrix    (files the user asked to download)
//   recordings <XDG videos dir>/Ombrix      (recorded programmes; without a videos
//              folder <documents>/recordings)
//   temporary  <system temp>/ombrix-<uid>   (scratch files; per user, mode 0700)
//
// Each folder is created on first use (parents included); the private ones
// with mode 0700. When the per-user temporary folder exists but is not a real
// directory owned by this user (a link or another user's folder planted in a
// shared temp dir), "<cache>/tmp" is used instead.
//
// Thread-safe. Throws std::filesystem::filesystem_error when a folder cannot
// be created.
class AppDirectories {
 public:
  explicit AppDirectories(XdgBaseDirectories base);

  std::filesystem::path documentsDirectory();
  std::filesystem::path supportDirectory();
  std::filesystem::path cacheDirectory();
  std::filesystem::path downloadsDirectory();
  std::filesystem::path recordingsDirectory();
  std::filesystem::path temporaryDirectory();

  const XdgBaseDirectories& base() const { return base_; }

  // The process-wide folders, resolved from the environment at first use.
  static AppDirectories& system();

 private:
  enum class Kind { documents, support, cache, downloads, recordings, temporary, count };
  std::filesystem::path ensure(Kind kind);
  std::filesystem::path resolve(Kind kind);

  XdgBaseDirectories base_;
  std::mutex mutex_;  // guards created_
  std::optional<std::filesystem::path> created_[static_cast<int>(Kind::count)];
};

}  // namespace ombrix
