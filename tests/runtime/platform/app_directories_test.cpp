/*
 * Checks where the application keeps its files and how those places are found. One part resolves
 * base folders from an environment passed in as a function and from the user-dirs file; the other
 * maps base folders to application folders and creates them on request. Each test that touches the
 * disk works below its own temporary root, so the real home folder stays out of it.
 */
#include "runtime/platform/app_directories.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// Masks off the set-id and sticky bits, which a folder can inherit from its parent and which would
// upset an exact comparison.
fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

// Stands in for getenv. The map is moved into the returned lambda, which therefore needs nothing
// from the caller's scope. An unset name gives nullopt, which differs from a variable set to an
// empty text.
auto envFrom(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(AppDirectories, FoldersMapToXdgLocationsAndAreCreatedPrivate) {
  test::TempDir root;
  AppDirectories dirs(XdgBaseDirectories::underRoot(root.path()));

  EXPECT_EQ(dirs.documentsDirectory(), root / "data/ombrix");
  EXPECT_EQ(dirs.supportDirectory(), root / "config/ombrix");
  EXPECT_EQ(dirs.cacheDirectory(), root / "cache/ombrix");
  EXPECT_EQ(dirs.downloadsDirectory(), root / "downloads/Ombrix");
  EXPECT_EQ(dirs.recordingsDirectory(), root / "videos/Ombrix");
  // The system's temporary folder is shared between users, so the name carries the effective user
  // id: user 1000 gets tmp/ombrix-1000.
  EXPECT_EQ(dirs.temporaryDirectory(), root / ("tmp/ombrix-" + std::to_string(::geteuid())));

  // Nothing creates these folders beforehand; asking for one is what makes it.
  for (const auto& p : {dirs.documentsDirectory(), dirs.supportDirectory(), dirs.cacheDirectory(),
                        dirs.temporaryDirectory()}) {
    ASSERT_TRUE(fs::is_directory(p)) << p;
    // Mode 0700. The downloads and recordings folders below are only required to exist, with no
    // demand on their mode.
    EXPECT_EQ(permsOf(p), fs::perms::owner_all) << p;
  }
  EXPECT_TRUE(fs::is_directory(dirs.downloadsDirectory()));
  EXPECT_TRUE(fs::is_directory(dirs.recordingsDirectory()));
}

// Recorded videos go where the user keeps videos, else with the data: never
// with the settings.
TEST(AppDirectories, RecordingsGoToTheVideosFolderElseTheDataFolder) {
  test::TempDir root;
  XdgBaseDirectories base = XdgBaseDirectories::underRoot(root.path());
  base.videosDir = std::nullopt;
  AppDirectories dirs(base);
  EXPECT_EQ(dirs.recordingsDirectory(), root / "data/ombrix/recordings");
  EXPECT_TRUE(fs::is_directory(dirs.recordingsDirectory()));
  // The parent folder has to be private as well, even when it is first made on the way to the
  // recordings.
  EXPECT_EQ(permsOf(root / "data/ombrix"), fs::perms::owner_all);
}

TEST(AppDirectories, FolderRemovedWhileRunningIsMadeAgain) {
  test::TempDir root;
  AppDirectories dirs(XdgBaseDirectories::underRoot(root.path()));
  const auto cache = dirs.cacheDirectory();
  fs::remove_all(cache);
  // The path is not just remembered: a later call has to notice that the folder is gone.
  EXPECT_EQ(dirs.cacheDirectory(), cache);
  EXPECT_TRUE(fs::is_directory(cache));
}

TEST(AppDirectories, PlantedTemporaryFolderIsNotUsed) {
  test::TempDir root;
  // Exactly the name that would be chosen, occupied before AppDirectories gets to it.
  const auto planted = root / ("tmp/ombrix-" + std::to_string(::geteuid()));
  fs::create_directories(root / "elsewhere");
  fs::create_directories(root / "tmp");
  // The link leads to a real folder of the same user, so a check that follows links would accept
  // it. The cache folder must be used instead.
  fs::create_directory_symlink(root / "elsewhere", planted);

  AppDirectories dirs(XdgBaseDirectories::underRoot(root.path()));
  EXPECT_EQ(dirs.temporaryDirectory(), root / "cache/ombrix/tmp");

  // Removes the link itself and leaves its target alone.
  fs::remove(planted);
  fs::create_directory(planted);
  // Set in a separate step because the umask would trim the mode at creation.
  fs::permissions(planted, fs::perms::all);  // readable and writable by everyone
  // A new object, so that no choice made by the first one can carry over.
  AppDirectories again(XdgBaseDirectories::underRoot(root.path()));
  EXPECT_EQ(again.temporaryDirectory(), root / "cache/ombrix/tmp");
}

TEST(XdgBaseDirectories, ResolvesEnvironmentWithHomeFallbacks) {
  const auto defaults = XdgBaseDirectories::fromEnvironment(envFrom({{"HOME", "/home/ann"}}));
  EXPECT_EQ(defaults.dataHome, "/home/ann/.local/share");
  EXPECT_EQ(defaults.configHome, "/home/ann/.config");
  EXPECT_EQ(defaults.cacheHome, "/home/ann/.cache");
  EXPECT_EQ(defaults.downloadDir, "/home/ann/Downloads");
  EXPECT_EQ(defaults.systemTemp, "/tmp");
  // Videos have no default folder, unlike downloads. The empty value is what sends recordings to
  // the data folder.
  EXPECT_EQ(defaults.videosDir, std::nullopt);

  const auto set =
      XdgBaseDirectories::fromEnvironment(envFrom({{"HOME", "/home/ann"},
                                                   {"XDG_DATA_HOME", "/d"},
                                                   {"XDG_CONFIG_HOME", "/c"},
                                                   {"XDG_CACHE_HOME", "relative/ignored"},
                                                   {"TMPDIR", "/var/tmp"},
                                                   {"XDG_VIDEOS_DIR", "/media/films"}}));
  EXPECT_EQ(set.videosDir, fs::path("/media/films"));
  EXPECT_EQ(set.dataHome, "/d");
  EXPECT_EQ(set.configHome, "/c");
  // The XDG rules accept absolute paths only, so the relative value counts as unset and the
  // default under HOME applies.
  EXPECT_EQ(set.cacheHome, "/home/ann/.cache");
  EXPECT_EQ(set.systemTemp, "/var/tmp");
}

TEST(XdgBaseDirectories, DownloadFolderComesFromUserDirs) {
  test::TempDir home;
  fs::create_directories(home / ".config");
  {
    // The inner block closes the stream, so the text is on disk before it is read back.
    std::ofstream out(home / ".config/user-dirs.dirs");
    out << "# written by xdg-user-dirs-update\n"
        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        << "XDG_DOWNLOAD_DIR=\"$HOME/T\\\"el\\\"echargements\"\n"
        << "XDG_VIDEOS_DIR=\"$HOME/Vid\u00e9os\"\n";
  }
  // $HOME is expanded and escaped quotes are unescaped: T\"el\"echargements in the file becomes
  // T"el"echargements.
  const auto dirs = XdgBaseDirectories::fromEnvironment(envFrom({{"HOME", home.path().string()}}));
  EXPECT_EQ(dirs.downloadDir, home / "T\"el\"echargements");
  EXPECT_EQ(dirs.videosDir, home / "Vid\u00e9os");

  // A videos folder set to the home folder itself is none.
  {
    // Opening the file again truncates it, so the earlier videos line is gone.
    std::ofstream out(home / ".config/user-dirs.dirs");
    out << "XDG_VIDEOS_DIR=\"$HOME/\"\n";
  }
  EXPECT_EQ(
      XdgBaseDirectories::fromEnvironment(envFrom({{"HOME", home.path().string()}})).videosDir,
      std::nullopt);
}

}  // namespace
}  // namespace ombrix
