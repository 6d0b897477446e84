// The demo media maker: a set whose stamp matches is checked file by file,
// and what went missing is made again, the rest left as it is; films and
// episodes take the length asked for, their subtitles running to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QProcess>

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

// The container's duration in seconds, by ffprobe.
double probedSeconds(const std::filesystem::path& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                          QString::fromStdString(file.string())});
  if (!probe.waitForFinished(30000)) return 0;
  return probe.readAllStandardOutput().trimmed().toDouble();
}

TEST(DemoMedia, FilmsAndEpisodesTakeTheLengthAskedFor) {
  TempDir dir;
  makeQuickDemoMedia(dir.path(), {"--film", "90", "--episode", "40"});
  // 90 s is three 30 s loops; 40 s is one loop of its own length.
  for (const char* film : {"film.mp4", "film.mkv"})
    EXPECT_NEAR(probedSeconds(dir / film), 90, 1) << film;
  for (const char* episode : {"episode.mp4", "episode.mkv"})
    EXPECT_NEAR(probedSeconds(dir / episode), 40, 1) << episode;
  // The subtitles hold a line for each second, minutes included.
  QProcess extract;
  extract.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i",
                           QString::fromStdString((dir / "film.mkv").string()), "-map", "0:s:0",
                           "-f", "srt", "-"});
  ASSERT_TRUE(extract.waitForFinished(30000));
  const QString subtitles = QString::fromUtf8(extract.readAllStandardOutput());
  EXPECT_TRUE(subtitles.contains("00:01:29,000 --> 00:01:29,900\nLine 90"))
      << subtitles.right(200).toStdString();

  // Another length is another set: made again.
  makeQuickDemoMedia(dir.path(), {"--film", "60"});
  EXPECT_NEAR(probedSeconds(dir / "film.mp4"), 60, 1);
}

}  // namespace
}  // namespace ombrix::test
