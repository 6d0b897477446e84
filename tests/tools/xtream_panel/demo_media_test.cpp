// The demo media maker: a set whose stamp matches is checked file by file,
// and what went missing is made again, the rest left as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_panel.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

namespace fs = std::filesystem;

TEST(DemoMedia, MissingFilesAreMadeAgainUnderAMatchingStamp) {
  TempDir dir;
  makeQuickDemoMedia(dir.path());
  const fs::path film = dir / "film.mkv";
  const fs::path segment = dir.path() / "live-2" / "seg001.ts";
  const fs::path variant = dir.path() / "quality" / "hd" / "seg000.ts";
  const fs::path kept = dir / "episode.mp4";
  for (const fs::path& file : {film, segment, variant, kept}) ASSERT_TRUE(fs::exists(file)) << file;
  const auto keptWritten = fs::last_write_time(kept);
  fs::remove(film);
  fs::remove(segment);
  fs::remove(variant);

  makeQuickDemoMedia(dir.path());
  for (const fs::path& file : {film, segment, variant}) {
    EXPECT_TRUE(fs::exists(file) && fs::file_size(file) > 0) << file;
  }
  EXPECT_EQ(fs::last_write_time(kept), keptWritten);
}

}  // namespace
}  // namespace ombrix::test
