#include <gtest/gtest.h>

#include <map>

#include "base/async/clock.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

using test::MemoryAppMeta;

// Answers after `delay` on the given clock, counting calls.
class FakeBackend : public XtreamCredentialsProvider {
 public:
  explicit FakeBackend(Clock& clock) : clock_(clock) {}
  QCoro::Task<nlohmann::json> fetchCredentials(std::string, std::string) override {
    ++calls;
    co_await clock_.delay(10ms);
    if (fail) throw std::runtime_error("backend down");
    nlohmann::json copy = answer;
    co_return copy;
  }
  int calls = 0;
  bool fail = false;
  nlohmann::json answer = {{"xtream_host", "http://panel:8080/"},
                           {"xtream_username", "a b"},
                           {"xtream_password", "p/?#"}};

 private:
  Clock& clock_;
};

struct Fixture {
  FakeClock clock;
  FakeBackend backend{clock};
  MemoryAppMeta meta;
  bool hls = false;
  std::optional<std::string> preferred;
  XtreamUrlBuilder builder{
      XtreamUrlBuilder::Dependencies{backend, meta,
                                     [this](std::string) -> QCoro::Task<bool> {
                                       const bool value = hls;
                                       co_return value;
                                     },
                                     [this]() -> QCoro::Task<std::optional<std::string>> {
                                       std::optional<std::string> value = preferred;
                                       co_return value;
                                     },
                                     clock}};

  template <typename T>
  T run(QCoro::Task<T>&& task) {
    EXPECT_TRUE(
        test::processEventsUntil([&] { return clock.pendingTimers() > 0 || task.isReady(); }, 1s));
    clock.advance(10ms);
    return test::await(std::move(task));
  }
};

LocalChannel row(std::string type, std::optional<int64_t> id, std::optional<std::string> ext = {}) {
  LocalChannel r;
  r.sourceId = "s1";
  r.sourceLocalRef = "ref";
  r.type = std::move(type);
  r.xtreamId = id;
  r.containerExtension = std::move(ext);
  return r;
}

TEST(XtreamUrlBuilder, BuildsStreamUrlsWithEncodedCredentials) {
  Fixture f;
  EXPECT_EQ(f.run(f.builder.buildUrl(row("movie", 42, "mkv"), "p1")),
            "http://panel:8080/movie/a%20b/p%2F%3F%23/42.mkv");
  EXPECT_EQ(test::await(f.builder.buildUrl(row("movie", 42), "p1")),
            "http://panel:8080/movie/a%20b/p%2F%3F%23/42");
  EXPECT_EQ(test::await(f.builder.buildUrl(row("series", 7, "mp4"), "p1")),
            "http://panel:8080/series/a%20b/p%2F%3F%23/7.mp4");
  EXPECT_EQ(test::await(f.builder.buildUrl(row("live", 9), "p1")),
            "http://panel:8080/live/a%20b/p%2F%3F%23/9.ts");
  EXPECT_EQ(test::await(f.builder.buildUrl(row("radio", 9), "p1")), std::nullopt);
  EXPECT_EQ(test::await(f.builder.buildUrl(row("movie", std::nullopt), "p1")), std::nullopt);
  LocalChannel direct = row("movie", std::nullopt);
  direct.streamUrl = "http://cdn/x.mp4";
  EXPECT_EQ(test::await(f.builder.buildUrl(direct, "other")), "http://cdn/x.mp4");
  EXPECT_EQ(f.backend.calls, 1);
}

TEST(XtreamUrlBuilder, LiveFormatFollowsStoredFormatsPreferenceAndHls) {
  Fixture f;
  EXPECT_EQ(test::await(f.builder.liveFormat("s1")), "ts");
  f.hls = true;
  EXPECT_EQ(test::await(f.builder.liveFormat("s1")), "m3u8");
  XtreamLiveFormats formats(f.meta);
  test::await(formats.save("s1", {"m3u8"}));
  f.hls = false;
  f.preferred = "ts";
  EXPECT_EQ(test::await(f.builder.liveFormat("s1")), "m3u8");
  EXPECT_EQ(f.meta.rows["cache:xtream-live-formats:s1"], "m3u8");

  using F = XtreamFormatSet;
  EXPECT_EQ(XtreamLiveFormats::select(F{"m3u8", "ts"}, std::nullopt, false), "ts");
  EXPECT_EQ(XtreamLiveFormats::select(F{"m3u8", "ts"}, std::nullopt, true), "m3u8");
  EXPECT_EQ(XtreamLiveFormats::select(F{"m3u8", "ts"}, std::string("ts"), true), "ts");
  EXPECT_EQ(XtreamLiveFormats::select(F{"ts"}, std::string("m3u8"), true), "ts");
  EXPECT_EQ(XtreamLiveFormats::select(F{}, std::nullopt, true), "ts");
  EXPECT_EQ(XtreamLiveFormats::fromProvider({"M3U8 ", "ts", "rtmp"}), (F{"m3u8", "ts"}));
  EXPECT_EQ(XtreamLiveFormats::fromProvider({"ts", 1}), std::nullopt);
  test::await(formats.save("s2", {}));
  EXPECT_EQ(test::await(formats.forSource("s2")), F{});
  EXPECT_EQ(test::await(formats.forSource("s3")), std::nullopt);
}

TEST(XtreamUrlBuilder, CredentialsAreCachedForADayAndFetchedOnce) {
  Fixture f;
  auto first = f.builder.getCredentials("p1", "s1");
  auto second = f.builder.getCredentials("p1", "s1");
  f.clock.advance(10ms);
  EXPECT_TRUE(test::await(std::move(first)));
  EXPECT_TRUE(test::await(std::move(second)));
  EXPECT_EQ(f.backend.calls, 1);
  f.clock.advance(23h);
  EXPECT_TRUE(test::await(f.builder.getCredentials("p1", "s1")));
  EXPECT_EQ(f.backend.calls, 1);
  f.clock.advance(2h);
  EXPECT_TRUE(f.run(f.builder.getCredentials("p1", "s1")));
  EXPECT_EQ(f.backend.calls, 2);

  f.backend.fail = true;
  EXPECT_EQ(f.run(f.builder.getCredentials("p1", "s2")), std::nullopt);
  EXPECT_EQ(f.run(f.builder.getCredentials("p1", "s2")), std::nullopt);
  EXPECT_EQ(f.backend.calls, 4);  // failures are not cached
}

TEST(XtreamUrlBuilder, CatchupUrlsClampMinutesAndFormatLocalTime) {
  Fixture f;
  const DateTime start = DateTime::local(2024, 3, 5, 7, 4);
  struct Case {
    Duration duration;
    int minutes;
  };
  for (const Case& c : {Case{0s, 1}, Case{30s, 1}, Case{90min, 90}, Case{48h, 1440}}) {
    auto task = f.builder.buildCatchupUrl(std::nullopt, row("live", 9), c.duration, std::nullopt,
                                          "p1", start);
    EXPECT_EQ(f.run(std::move(task)), "http://panel:8080/timeshift/a%20b/p%2F%3F%23/" +
                                          std::to_string(c.minutes) + "/2024-03-05:07-04/9.ts");
  }
  EXPECT_EQ(test::await(f.builder.buildCatchupUrl(std::nullopt, row("movie", 9), 1h, std::nullopt,
                                                  "p1", start)),
            std::nullopt);
  EXPECT_EQ(XtreamClient::formatCatchupTimestamp(DateTime::local(999, 1, 1)), "0999-01-01:00-00");
}

TEST(XtreamClientUrls, TimeshiftForms) {
  XtreamClient client("http://panel/", "u s", "p&");
  EXPECT_EQ(client.timeshiftURL("12", 60, 1700000000),
            "http://panel/timeshift/u%20s/p%26/60/1700000000/12.ts");
  EXPECT_EQ(client.streamingTimeshiftURL("12", 30, DateTime::local(2024, 3, 5, 7, 4)),
            "http://panel/streaming/timeshift.php?username=u%20s&password=p%26&stream=12&start="
            "2024-03-05%3A07-04&duration=30");
}

TEST(XtreamPlaylistConnection, RecognisesPanelExports) {
  const auto c = XtreamPlaylistConnection::fromUrl(
      "http://h:8080/get.php?username=a&password=b&type=m3u_plus&output=ts");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->xtreamHost, "http://h:8080");
  EXPECT_EQ(
      XtreamPlaylistConnection::fromUrl("https://h/iptv/get.php?username=a&password=b")->xtreamHost,
      "https://h/iptv");
  const std::string extra = "http://h/get.php?username=a&password=b&foo=1";
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(extra));
  EXPECT_TRUE(XtreamPlaylistConnection::fromUrl(extra, false));
  for (const char* bad :
       {"http://h/get.php?username=a&username=c&password=b",
        "http://h/GET.PHP?username=a&password=b", "http://u:p@h/get.php?username=a&password=b",
        "http://h/get.php?username=a&password=b#x", "http://h/get.php?username=%20a&password=b",
        "http://h/get.php?username=a&password=b&type=m3u8",
        "ftp://h/get.php?username=a&password=b"})
    EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(bad)) << bad;
  EXPECT_FALSE(XtreamPlaylistConnection::fromUrl(
      "http://h/get.php?username=" + std::string(256, 'a') + "&password=b"));
  EXPECT_EQ(buildXtreamPlaylistUrl("http://h/", "a b", "p&w"),
            "http://h/get.php?username=a+b&password=p%26w&type=m3u_plus");
}

}  // namespace
}  // namespace ombrix
