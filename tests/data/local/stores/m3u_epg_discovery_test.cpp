#include <gtest/gtest.h>

#include "data/local/stores/m3u_epg_discovery.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(M3uEpgDiscovery, ReadsTheGuideUrlFromTheHeader) {
  const char* playlist = "http://p.example/lists/tv.m3u";
  const struct {
    const char* text;
    const char* url;  // nullptr: none
  } cases[] = {
      {"\xEF\xBB\xBF#EXTM3U x-tvg-url=\"guide.xml.gz, http://g.example/b.xml\"\n",
       "http://p.example/lists/guide.xml.gz"},
      {"\n\n#EXTM3U url-tvg='ftp://x/a, https://g.example/a.xml'", "https://g.example/a.xml"},
      {"#EXTM3U url-tvg=http://g.example/a.xml", nullptr},
      {"#EXTM3UX tvg-url=\"http://g.example/a.xml\"", nullptr},
      {"#EXTINF:-1 tvg-url=\"http://g.example/a.xml\",A", nullptr},
      {"#extm3u TVG-URL=\"http://g.example/c.xml\"", "http://g.example/c.xml"},
      {"#EXTM3U", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto url = M3uEpgDiscovery::fromHeader(c.text, playlist);
    if (c.url) {
      EXPECT_EQ(url, c.url) << c.text;
    } else {
      EXPECT_FALSE(url) << c.text;
    }
  }
}

using test::MemoryAppMeta;

TEST(M3uEpgDiscovery, RecordIsTiedToThePlaylistUrl) {
  MemoryAppMeta meta;
  M3uEpgDiscovery discovery(meta);
  EXPECT_EQ(M3uEpgDiscovery::cacheKey("s"), "cache:m3u_epg:s");
  EXPECT_FALSE(test::await(discovery.lookup("s", "http://a")));
  test::await(discovery.record("s", "http://a", std::string("http://g/1.xml")));
  EXPECT_EQ(meta.rows.at("cache:m3u_epg:s").find("http://a"),
            std::string::npos);  // fingerprint only
  EXPECT_EQ(test::await(discovery.lookup("s", "http://a"))->url, "http://g/1.xml");
  EXPECT_FALSE(test::await(discovery.lookup("s", "http://b")));
  EXPECT_FALSE(test::await(discovery.lookup("s", "")));
  test::await(discovery.record("s", "http://a", std::nullopt));
  const auto none = test::await(discovery.lookup("s", "http://a"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->url);
  meta.rows["cache:m3u_epg:s"] = "{broken";
  EXPECT_FALSE(test::await(discovery.lookup("s", "http://a")));
}

}  // namespace
}  // namespace ombrix
