#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "xtream_panel.h"

namespace ombrix::test {

// Runs "make-demo-media --quick" on `dir`; throws when the script fails.
void makeQuickDemoMedia(const std::filesystem::path& dir);

// The quick demo media set ("make-demo-media --quick") in a temporary folder
// the test processes share, made by the first; throws when the script fails.
const std::filesystem::path& quickDemoMedia();

// The loop segment length of the quick set, in seconds.
inline constexpr double kQuickSegmentSeconds = 1.0;

// A small panel serving the quick media: 4 channels (the 1st and 4th with an
// archive), 2 films (mp4, mkv), 1 series (6 episodes), 2 categories.
tools::XtreamPanelOptions smallDemoPanel(const Clock* clock = nullptr);

// GET on loopback: status, body and content type. `limit` stops reading
// after that many body bytes (endless streams); `range` sends a Range header.
struct Fetched {
  int status = 0;
  std::string body;
  std::string contentType;
};
Fetched fetch(const std::string& baseUrl, const std::string& pathAndQuery, size_t limit = 0,
              const std::string& range = "");

}  // namespace ombrix::test
