#pragma once

// Stand-in Xtream panels of the sizes the sync tests share (only for tests
// that link the stand-in panel).
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <QProcess>
#include <QStringList>

#include "xtream_panel.h"

namespace ombrix::test {

// A few items of each kind in two categories: quick whole syncs.
inline tools::XtreamPanelOptions tinyPanel() {
  tools::XtreamPanelOptions o;
  o.liveCount = 6;
  o.movieCount = 6;
  o.seriesCount = 3;
  o.categoryCount = 2;
  return o;
}

// Enough items for batching and progress to show.
inline tools::XtreamPanelOptions smallPanel() {
  tools::XtreamPanelOptions o;
  o.liveCount = 60;
  o.movieCount = 60;
  o.seriesCount = 20;
  return o;
}

// Runs "make-demo-media --quick" on `dir`, with `options` before it;
// throws when the script fails.
inline void makeQuickDemoMedia(const std::filesystem::path& dir, QStringList options = {}) {
  QProcess script;
  options.prepend(QStringLiteral("--quick"));
  options.append(QString::fromStdString(dir.string()));
  script.start(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/xtream-panel/make-demo-media"), options);
  if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit ||
      script.exitCode() != 0) {
    throw std::runtime_error("make-demo-media failed: " +
                             script.readAllStandardError().toStdString());
  }
}

// The quick demo media set ("make-demo-media --quick") in a temporary folder
// the test processes share, made by the first; throws when the script fails.
inline const std::filesystem::path& quickDemoMedia() {
  static const std::filesystem::path dir = [] {
    auto out = std::filesystem::temp_directory_path() /
               ("ombrix-demo-media-quick-" + std::to_string(::getuid()));
    makeQuickDemoMedia(out);
    return out;
  }();
  return dir;
}

// The quick set with films and episodes as long as the demo's (10 and 3
// minutes, a tiny picture): for walks that seek through them. Made once into
// a temporary folder the test processes share; throws when the script fails.
inline constexpr int kRealFilmSeconds = 600;
inline constexpr int kRealEpisodeSeconds = 180;
inline const std::filesystem::path& realLengthDemoMedia() {
  static const std::filesystem::path dir = [] {
    auto out = std::filesystem::temp_directory_path() /
               ("ombrix-demo-media-real-length-" + std::to_string(::getuid()));
    makeQuickDemoMedia(out, {QStringLiteral("--film"), QString::number(kRealFilmSeconds),
                             QStringLiteral("--episode"), QString::number(kRealEpisodeSeconds)});
    return out;
  }();
  return dir;
}

// The loop segment length of the quick set, in seconds.
inline constexpr double kQuickSegmentSeconds = 1.0;

// A small panel serving the quick media: 4 channels (the 1st and 4th with an
// archive), 2 films (mp4, mkv), 1 series (6 episodes), 2 categories.
inline tools::XtreamPanelOptions smallDemoPanel(const Clock* clock = nullptr) {
  tools::XtreamPanelOptions o;
  o.seed = 7;
  o.liveCount = 4;
  o.movieCount = 2;
  o.seriesCount = 1;
  o.categoryCount = 2;
  o.mediaDir = quickDemoMedia();
  o.clock = clock;
  return o;
}

}  // namespace ombrix::test
