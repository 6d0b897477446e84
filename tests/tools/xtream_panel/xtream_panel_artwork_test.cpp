// The stand-in panel's artwork: with an artwork folder every film and series
// names a poster and a backdrop and every channel a logo, in the fields
// panels fill ("stream_icon", "cover", "backdrop_path", "movie_image",
// "tvg-logo"), each an image the panel serves; panels of one catalogue share
// the pictures made once; without the folder the fields stay empty.
#include <gtest/gtest.h>

#include <filesystem>

#include <QStandardPaths>

#include "demo_panel.h"
#include "panel_artwork.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

tools::XtreamPanelOptions artworkPanel(const std::filesystem::path& artwork) {
  tools::XtreamPanelOptions o = tinyPanel();
  o.genericBouquet = true;
  o.artworkDir = artwork;
  return o;
}

json api(const tools::XtreamPanel& panel, const std::string& query) {
  return json::parse(
      fetch(panel.baseUrl(), "/player_api.php?username=demo&password=demo" + query).body);
}

// The picture at `url` of the panel: a JPEG or PNG of its type.
void expectPicture(const tools::XtreamPanel& panel, const std::string& url, bool png) {
  ASSERT_TRUE(url.starts_with(panel.baseUrl() + "/images/")) << url;
  const Fetched picture = fetch(panel.baseUrl(), url.substr(panel.baseUrl().size()));
  ASSERT_EQ(picture.status, 200) << url;
  EXPECT_EQ(picture.contentType, png ? "image/png" : "image/jpeg") << url;
  ASSERT_GT(picture.body.size(), 100u) << url;
  EXPECT_EQ(picture.body.substr(0, png ? 4 : 2), png ? std::string("\x89PNG") : "\xFF\xD8") << url;
}

TEST(PanelArtwork, TitlesAndChannelsNameThePicturesThePanelServes) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "no ffmpeg";
  TempDir dir;
  tools::XtreamPanel panel(artworkPanel(dir.path()));

  for (const json& film : api(panel, "&action=get_vod_streams"))
    expectPicture(panel, film["stream_icon"].get<std::string>(), false);
  for (const json& series : api(panel, "&action=get_series")) {
    expectPicture(panel, series["cover"].get<std::string>(), false);
    ASSERT_EQ(series["backdrop_path"].size(), 1u);
    expectPicture(panel, series["backdrop_path"][0].get<std::string>(), false);
  }
  const json info = api(panel, "&action=get_series_info&series_id=1");
  expectPicture(panel, info["info"]["cover"].get<std::string>(), false);
  expectPicture(panel, info["episodes"]["1"][0]["info"]["movie_image"].get<std::string>(), false);
  // Every channel has its logo but the bouquet's divider rows.
  size_t dividers = 0;
  for (const json& channel : api(panel, "&action=get_live_streams")) {
    const std::string logo = channel["stream_icon"].get<std::string>();
    if (channel["name"].get<std::string>().starts_with("=====")) {
      EXPECT_EQ(logo, "");
      ++dividers;
      continue;
    }
    expectPicture(panel, logo, true);
  }
  EXPECT_GT(dividers, 0u);
  // The playlist export carries the same addresses.
  const std::string playlist =
      fetch(panel.baseUrl(), "/get.php?username=demo&password=demo&type=m3u_plus").body;
  EXPECT_NE(playlist.find("tvg-logo=\"" + panel.baseUrl() + "/images/live/1/logo.png\""),
            std::string::npos);
  EXPECT_NE(playlist.find("tvg-logo=\"" + panel.baseUrl() + "/images/movie/1000001/poster.jpg\""),
            std::string::npos);

  // Unknown items and pictures are not found.
  for (const char* missing : {"/images/movie/999/poster.jpg", "/images/movie/1000001/logo.png",
                              "/images/live/1/../../x", "/images/series/1"})
    EXPECT_EQ(fetch(panel.baseUrl(), missing).status, 404) << missing;

  // A second panel of the same catalogue finds the pictures made.
  const auto made = std::filesystem::last_write_time(
      tools::PanelArtwork(dir.path(), panel.catalogue()).folder() / "movie-poster" / "0.jpg");
  tools::XtreamPanel second(artworkPanel(dir.path()));
  EXPECT_EQ(
      std::filesystem::last_write_time(
          tools::PanelArtwork(dir.path(), second.catalogue()).folder() / "movie-poster" / "0.jpg"),
      made);
}

TEST(PanelArtwork, WithoutAnArtworkFolderItemsCarryNone) {
  tools::XtreamPanel panel(tinyPanel());
  EXPECT_EQ(api(panel, "&action=get_vod_streams")[0]["stream_icon"], "");
  EXPECT_EQ(api(panel, "&action=get_series")[0]["cover"], "");
  EXPECT_TRUE(api(panel, "&action=get_series")[0]["backdrop_path"].empty());
  EXPECT_EQ(api(panel, "&action=get_live_streams")[0]["stream_icon"], "");
  EXPECT_EQ(fetch(panel.baseUrl(), "/images/movie/1000001/poster.jpg").status, 404);
}

TEST(PanelArtwork, NamesAreLaidOutInLinesOfPlainCharacters) {
  using tools::PanelArtwork;
  EXPECT_EQ(PanelArtwork::lines("Quill Tidal (1988)", 11, 3),
            (std::vector<std::string>{"Quill Tidal", "(1988)"}));
  EXPECT_EQ(PanelArtwork::lines("Live Nova Atlas 120", 9, 3),
            (std::vector<std::string>{"Live Nova", "Atlas 120"}));
  // The last line takes the rest; quotes, colons, percents and backslashes
  // (which filter texts read) become blanks.
  EXPECT_EQ(PanelArtwork::lines("a b c d e", 1, 2), (std::vector<std::string>{"a", "b c d e"}));
  EXPECT_EQ(PanelArtwork::lines("It's 100%: a\\b", 20, 2),
            (std::vector<std::string>{"It s 100 a b"}));
  EXPECT_TRUE(PanelArtwork::lines("", 10, 2).empty());
}

}  // namespace
}  // namespace ombrix::test
