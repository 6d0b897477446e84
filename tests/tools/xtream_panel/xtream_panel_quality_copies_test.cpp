// The demo panel's quality channel: three copies after the live channels,
// each playing its own size, and the master playlist naming the three.
#include <gtest/gtest.h>

#include <chrono>

#include "core/player/mpv_handle.h"
#include "core/player/mpv_names.h"
#include "demo_panel.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The picture width libmpv decodes from `url` within 10 s (0: none).
double decodedWidthOf(const std::string& url) {
  MpvHandle mpv;
  mpv.setOption(mpv_names::kVideoOutput, "null");
  mpv.setOption(mpv_names::kAudioOutput, "null");
  mpv.initialize();
  mpv.command({mpv_names::kLoadFile, url});
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Returns at the first positive width. An early end, a shutdown or the deadline all fall through
  // to 0, which matches no expected size.
  while (std::chrono::steady_clock::now() < deadline) {
    const MpvEventKind event = mpv.waitEvent(50ms);
    if (event == MpvEventKind::endFile || event == MpvEventKind::shutdown) break;
    const double width = mpv.doubleProperty(mpv_names::kVideoParamsWidth).value_or(0);
    if (width > 0) return width;
  }
  return 0;
}

TEST(PanelQualityCopies, ThreeCopiesPlayAtTheirOwnSizeAndTheMasterPlaylistNamesThem) {
  tools::XtreamPanelOptions options = smallDemoPanel();
  options.qualityCopies = true;
  tools::XtreamPanel panel(options);
  const json live = json::parse(
      fetch(panel.baseUrl(), "/player_api.php?username=demo&password=demo&action=get_live_streams")
          .body);
  // Four ordinary channels plus three copies. This must be an assertion that stops the test, since
  // the loop below reads up to index 6.
  ASSERT_EQ(live.size(), 7u);
  const std::pair<const char*, double> copies[] = {
      {"Ombrix News FHD", 320}, {"Ombrix News HD", 240}, {"Ombrix News SD", 160}};
  for (size_t i = 0; i < 3; ++i) {
    const json& channel = live[4 + i];
    EXPECT_EQ(channel["name"], copies[i].first);
    const std::string id = std::to_string(channel["stream_id"].get<int64_t>());
    // The three widths differ, so a copy that served another copy's picture would fail here.
    EXPECT_EQ(decodedWidthOf(panel.baseUrl() + "/live/demo/demo/" + id + ".m3u8"), copies[i].second)
        << copies[i].first;
  }
  const Fetched master = fetch(panel.baseUrl(), "/quality/master.m3u8");
  EXPECT_EQ(master.status, 200);
  size_t variants = 0;
  // Each search resumes one character past the last match, so every tag is counted once and the
  // loop ends at npos.
  for (size_t at = master.body.find("#EXT-X-STREAM-INF"); at != std::string::npos;
       at = master.body.find("#EXT-X-STREAM-INF", at + 1)) {
    ++variants;
  }
  EXPECT_EQ(variants, 3u);
  // Given a master playlist, libmpv by default picks the variant with the highest bitrate, so the
  // width expected is that of the FHD copy.
  EXPECT_EQ(decodedWidthOf(panel.baseUrl() + "/quality/master.m3u8"), 320) << "the top variant";
}

}  // namespace
}  // namespace ombrix::test
