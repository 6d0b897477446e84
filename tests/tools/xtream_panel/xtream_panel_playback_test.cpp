// Every stream URL of the stand-in panel plays in libmpv (no video or audio
// output): films, episodes, live channels as ts and m3u8, and a past
// programme of each archived channel through every catch-up form.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "core/player/mpv_handle.h"
#include "core/player/mpv_names.h"
#include "demo_panel.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Asks the panel's API for its catalogue, turns each entry into the URLs a player would open, and
// plays them one after another, each in a fresh libmpv handle. play() reports two stages: a
// picture width greater than zero, then a playback position that moves. The second is looked at
// only after the first, so advanced implies decodedFrame. The size of the URL list is asserted
// before anything plays, so a shrunken catalogue cannot pass by testing less.
struct PlayResult {
  bool decodedFrame = false;
  bool advanced = false;
  std::string detail;
};

// Plays `url` until a frame is decoded and the position moved on, or 10 s.
PlayResult play(const std::string& url) {
  MpvHandle mpv;
  mpv.setOption(mpv_names::kVideoOutput, "null");
  mpv.setOption(mpv_names::kAudioOutput, "null");
  mpv.initialize();
  mpv.command({mpv_names::kLoadFile, url});
  PlayResult result;
  std::optional<double> firstPosition;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls in steps of at most 50 ms. On a timeout detail stays empty, which tells it apart from a
  // stream that "ended early".
  while (!result.advanced && std::chrono::steady_clock::now() < deadline) {
    const MpvEventKind event = mpv.waitEvent(50ms);
    if (event == MpvEventKind::endFile || event == MpvEventKind::shutdown) {
      result.detail = "ended early";
      break;
    }
    if (!result.decodedFrame) {
      result.decodedFrame = mpv.doubleProperty(mpv_names::kVideoParamsWidth).value_or(0) > 0;
      continue;
    }
    const auto position = mpv.doubleProperty(mpv_names::kTimePosition);
    if (!position) continue;
    // Progress is measured from the first position reported, not from zero, so a stream whose
    // clock starts at 5.0 must pass 5.2 to count.
    if (!firstPosition) firstPosition = position;
    result.advanced = *position > *firstPosition + 0.2;
  }
  return result;
}

TEST(PanelPlayback, EveryStreamUrlPlays) {
  tools::XtreamPanel panel(smallDemoPanel());
  const std::string base = panel.baseUrl() + "/";
  const auto api = [&](const std::string& query) {
    return json::parse(
        fetch(panel.baseUrl(), "/player_api.php?username=demo&password=demo" + query).body);
  };

  std::vector<std::string> urls;
  for (const json& m : api("&action=get_vod_streams"))
    urls.push_back(base + "movie/demo/demo/" + std::to_string(m["stream_id"].get<int64_t>()) + "." +
                   m["container_extension"].get<std::string>());
  for (const json& s : api("&action=get_series")) {
    // Kept in a named variable because items() only refers to the JSON it walks; a temporary would
    // be gone before the loop ran.
    const json info =
        api("&action=get_series_info&series_id=" + std::to_string(s["series_id"].get<int64_t>()));
    for (const auto& [season, episodes] : info["episodes"].items())
      for (const json& e : episodes)
        urls.push_back(base + "series/demo/demo/" + e["id"].get<std::string>() + "." +
                       e["container_extension"].get<std::string>());
  }
  int archived = 0;
  for (const json& s : api("&action=get_live_streams")) {
    const std::string id = std::to_string(s["stream_id"].get<int64_t>());
    urls.push_back(base + "live/demo/demo/" + id + ".ts");
    urls.push_back(base + "live/demo/demo/" + id + ".m3u8");
    if (s["tv_archive"] != 1) continue;
    ++archived;
    // The latest programme the archive holds.
    json past;
    const json listings = api("&action=get_simple_data_table&stream_id=" + id)["epg_listings"];
    // The last match wins, so this is the latest programme only while the listings run in
    // ascending time order. With no archived listing, past stays null and the assertion below
    // stops the test.
    for (const json& l : listings)
      if (l["has_archive"] == 1) past = l;
    ASSERT_FALSE(past.is_null()) << id;
    const int64_t start = std::stoll(past["start_timestamp"].get<std::string>());
    const std::string minutes =
        std::to_string((std::stoll(past["stop_timestamp"].get<std::string>()) - start) / 60);
    std::tm local{};
    const std::time_t t = std::time_t(start);
    // The date form is written in this process's time zone, whereas the epoch form has no zone.
    localtime_r(&t, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d:%H-%M", &local);
    urls.push_back(base + "timeshift/demo/demo/" + minutes + "/" + date + "/" + id + ".ts");
    urls.push_back(base + "timeshift/demo/demo/" + minutes + "/" + std::to_string(start) + "/" +
                   id + ".ts");
    urls.push_back(base + "streaming/timeshift.php?username=demo&password=demo&stream=" + id +
                   "&start=" + date + "&duration=" + minutes);
  }
  ASSERT_EQ(archived, 2);
  // Two films, six episodes, four channels in two forms, and two archived channels in three
  // catch-up forms: 22 URLs.
  ASSERT_EQ(urls.size(), 2u + 6u + 8u + 6u);

  for (const std::string& url : urls) {
    const PlayResult result = play(url);
    EXPECT_TRUE(result.decodedFrame) << url << " " << result.detail;
    EXPECT_TRUE(result.advanced) << url << " " << result.detail;
  }
}

}  // namespace
}  // namespace ombrix::test
