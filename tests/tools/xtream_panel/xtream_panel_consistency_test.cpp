// Every endpoint the application calls on the stand-in panel tells the same
// catalogue: ids, names, categories, guide ids, guide and archive listings.
#include <gtest/gtest.h>

#include <QByteArray>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "base/async/clock.h"
#include "demo_panel.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

// 12:17:41 UTC: inside a half hour, not on a boundary.
constexpr int64_t kNow = 1773145061;

std::string fromBase64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

std::string text(const json& value) { return value.get<std::string>(); }

// Takes a timestamp written as a string or as a number, so the checks hold for both spellings.
int64_t seconds(const json& value) {
  return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<int64_t>();
}

// Ids become text because they are matched against ids cut out of playlist links and used as map
// keys.
std::string idText(const json& value) {
  return value.is_string() ? value.get<std::string>() : std::to_string(value.get<int64_t>());
}

// "20260310120000 +0000" → unix seconds.
int64_t xmltvTime(const std::string& text) {
  // Zeroed because strptime fills in just the fields its format names. The offset is not read:
  // timegm takes the digits as UTC, which holds because the programme pattern below accepts
  // "+0000" alone.
  std::tm tm{};
  if (!strptime(text.c_str(), "%Y%m%d%H%M%S", &tm)) return -1;
  return timegm(&tm);
}

// Unix seconds, with `stop` exclusive: the next programme starts at exactly that second.
struct GuideEntry {
  int64_t start, stop;
  std::string title;
};

// The panel takes its time from a fake clock set to kNow, so the expected timestamps and segment
// numbers are exact values, not ranges.
class PanelConsistency : public ::testing::Test {
 protected:
  PanelConsistency()
      : clock(DateTime::fromSecondsSinceEpoch(kNow).toLocal()), panel(smallDemoPanel(&clock)) {}

  // `query` is appended to the credentials, so it is empty or starts with "&". A body that is not
  // JSON throws and ends the test.
  json api(const std::string& query) {
    const Fetched f = fetch(panel.baseUrl(), "/player_api.php?username=demo&password=demo" + query);
    EXPECT_EQ(f.status, 200) << query;
    return json::parse(f.body);
  }
  std::string path(const std::string& kind, const std::string& rest) {
    return "/" + kind + "/demo/demo/" + rest;
  }

  // Has to stay above the panel, which is given its address: members are built in this order and
  // destroyed in reverse, so the clock outlives the panel.
  FakeClock clock;
  tools::XtreamPanel panel;
};

// First gathers what the JSON lists say, then holds the playlist, the guide, the archive listing
// and the playback paths against it. The episodes have to be collected before the playlist is
// read, because the playlist lists them too.
TEST_F(PanelConsistency, EveryEndpointTellsTheSameCatalogue) {
  // The account answer carries the panel's time.
  const json account = api("");
  EXPECT_EQ(account["user_info"]["auth"], 1);
  EXPECT_EQ(account["server_info"]["timestamp_now"], kNow);

  // Each stream sits in a listed category of its kind.
  std::map<std::string, std::map<std::string, std::string>> categories;  // kind → id → name
  std::map<std::string, json> lists;
  for (const std::string kind : {"live", "vod", "series"}) {
    for (const json& c : api("&action=get_" + kind + "_categories"))
      categories[kind][text(c["category_id"])] = text(c["category_name"]);
    // The series action has no "_streams" ending, unlike the other two.
    lists[kind] = api(kind == "series" ? "&action=get_series" : "&action=get_" + kind + "_streams");
    for (const json& item : lists[kind])
      EXPECT_TRUE(categories[kind].contains(text(item["category_id"]))) << item;
  }
  // Fixed sizes keep the loops below from passing over empty lists.
  ASSERT_EQ(lists["live"].size(), 4u);
  ASSERT_EQ(lists["vod"].size(), 2u);
  ASSERT_EQ(lists["series"].size(), 1u);

  // What "get.php" must list: id → {name, tvg-id, group, extension}.
  struct Expected {
    std::string name, tvgId, group, extension, kind;
  };
  // Channels, films and episodes share this one map, so their ids must not collide.
  std::map<std::string, Expected> expected;
  for (const json& s : lists["live"])
    expected[idText(s["stream_id"])] = {text(s["name"]), text(s["epg_channel_id"]),
                                        categories["live"][text(s["category_id"])], "ts", "live"};
  for (const json& m : lists["vod"])
    expected[idText(m["stream_id"])] = {text(m["name"]), "",
                                        categories["vod"][text(m["category_id"])],
                                        text(m["container_extension"]), "movie"};
  std::set<std::string> episodeIds;
  for (const json& s : lists["series"]) {
    const json info = api("&action=get_series_info&series_id=" + idText(s["series_id"]));
    EXPECT_EQ(text(info["info"]["name"]), text(s["name"]));
    for (const auto& [season, episodes] : info["episodes"].items()) {
      for (const json& e : episodes) {
        const std::string id = idText(e["id"]);
        EXPECT_TRUE(episodeIds.insert(id).second) << "episode id " << id << " repeats";
        // A collision would let the assignment below overwrite a stream's entry and hide it from
        // the playlist check.
        EXPECT_FALSE(expected.contains(id)) << "episode id " << id << " is also a stream id";
        const std::string extension = e["container_extension"];
        expected[id] = {text(e["title"]), "", categories["series"][text(s["category_id"])],
                        extension, "series"};
        // The file behind the listed extension plays; another extension is not there.
        const Fetched file =
            fetch(panel.baseUrl(), path("series", id + "." + extension), 0, "bytes=0-99");
        // Both ends of a range count, so "bytes=0-99" is 100 bytes, and 206 shows that the range
        // was honoured.
        EXPECT_EQ(file.status, 206) << id;
        EXPECT_EQ(file.body.size(), 100u);
        EXPECT_EQ(file.contentType, extension == "mkv" ? "video/x-matroska" : "video/mp4");
        const std::string other = extension == "mkv" ? "mp4" : "mkv";
        EXPECT_EQ(fetch(panel.baseUrl(), path("series", id + "." + other)).status, 404);
      }
    }
  }
  EXPECT_EQ(episodeIds.size(), 6u);

  // "get.php": every entry an item with the same id, name, tvg-id, group and extension.
  const Fetched m3u =
      fetch(panel.baseUrl(), "/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
  ASSERT_EQ(m3u.status, 200);
  // Captures tvg-id, tvg-name, group, the name after the comma and the link, in that order. The
  // logo must be empty; an entry of another shape does not match and is missed by the count after
  // the loop.
  const std::regex entry(
      R"re(#EXTINF:-1 +tvg-id="([^"]*)" tvg-name="([^"]*)" tvg-logo="" group-title="([^"]*)",([^\n]*)\n(http://[^\n]+))re");
  const std::regex url(R"re(/(live|movie|series)/demo/demo/(\d+)\.(\w+)$)re");
  size_t entries = 0;
  for (auto it = std::sregex_iterator(m3u.body.begin(), m3u.body.end(), entry);
       it != std::sregex_iterator(); ++it, ++entries) {
    const std::smatch& m = *it;
    std::smatch u;
    const std::string link = m[5].str();
    ASSERT_TRUE(std::regex_search(link, u, url)) << link;
    // Must come before the lookup: operator[] would add an empty entry for an unknown id and
    // change the size compared below.
    ASSERT_TRUE(expected.contains(u[2].str())) << link;
    const Expected& e = expected[u[2].str()];
    EXPECT_EQ(u[1].str(), e.kind);
    EXPECT_EQ(m[1].str(), e.tvgId);
    EXPECT_EQ(m[2].str(), e.name);
    EXPECT_EQ(m[4].str(), e.name);
    EXPECT_EQ(m[3].str(), e.group);
    EXPECT_EQ(u[3].str(), e.extension);
  }
  // An entry left out of the playlist, or written in a form the pattern rejects, makes this count
  // fall short.
  EXPECT_EQ(entries, expected.size());
  const Fetched hlsList =
      fetch(panel.baseUrl(), "/get.php?username=demo&password=demo&output=m3u8");
  EXPECT_NE(hlsList.body.find("/live/demo/demo/1.m3u8"), std::string::npos);

  // The guide: one channel per live stream, programmes without gap or overlap
  // from the archive start (or the current programme) to 72 h ahead.
  const Fetched xmltv = fetch(panel.baseUrl(), "/xmltv.php?username=demo&password=demo");
  ASSERT_EQ(xmltv.status, 200);
  std::map<std::string, std::string> displayNames;
  const std::regex channel(R"re(<channel id="([^"]+)"><display-name>([^<]*)</display-name>)re");
  for (auto it = std::sregex_iterator(xmltv.body.begin(), xmltv.body.end(), channel);
       it != std::sregex_iterator(); ++it)
    displayNames[(*it)[1].str()] = (*it)[2].str();
  std::map<std::string, std::vector<GuideEntry>> guide;
  // Demands a 14-digit UTC start and stop and a title and description that are not empty. A
  // programme that breaks this is skipped here and shows up later as a gap or a differing count.
  const std::regex programme(
      R"re(<programme start="(\d{14}) \+0000" stop="(\d{14}) \+0000" channel="([^"]+)"><title>([^<]+)</title><desc>[^<]+</desc>)re");
  for (auto it = std::sregex_iterator(xmltv.body.begin(), xmltv.body.end(), programme);
       it != std::sregex_iterator(); ++it)
    guide[(*it)[3].str()].push_back(
        {xmltvTime((*it)[1].str()), xmltvTime((*it)[2].str()), (*it)[4].str()});
  // Counted before the loop, where operator[] would add an entry for a missing channel.
  EXPECT_EQ(displayNames.size(), 4u);
  EXPECT_EQ(guide.size(), 4u);

  for (const json& s : lists["live"]) {
    const std::string id = idText(s["stream_id"]);
    const std::string epg = s["epg_channel_id"];
    SCOPED_TRACE("channel " + id);
    EXPECT_EQ(displayNames[epg], text(s["name"]));
    const auto& programmes = guide[epg];
    ASSERT_FALSE(programmes.empty());
    const bool archive = s["tv_archive"] == 1;
    // The duration is a string of days: "3" would give 1773145061 - 259200 = 1772885861. A channel
    // without archive starts at the present instead.
    const int64_t archiveStart =
        archive ? kNow - 86400 * std::stoll(s["tv_archive_duration"].get<std::string>()) : kNow;
    // The first programme is the one running when the window opens: begun by then and not yet
    // over.
    EXPECT_LE(programmes.front().start, archiveStart);
    EXPECT_GT(programmes.front().stop, archiveStart);
    EXPECT_GE(programmes.back().stop, kNow + int64_t{72} * 3600);
    for (size_t i = 0; i < programmes.size(); ++i) {
      const GuideEntry& p = programmes[i];
      // Programmes sit on half-hour marks and last one or two slots. kNow is 1061 s past such a
      // mark, so the window's edge falls inside a programme.
      EXPECT_EQ(p.start % 1800, 0);
      EXPECT_TRUE(p.stop - p.start == 1800 || p.stop - p.start == 3600) << p.start;
      if (i > 0) {
        EXPECT_EQ(p.start, programmes[i - 1].stop) << "gap or overlap at " << p.start;
      }
    }

    // The archive listing is the same guide, titles in base64, "has_archive"
    // for the past programmes inside the window.
    const json listings = api("&action=get_simple_data_table&stream_id=" + id)["epg_listings"];
    // Equal lengths let the loop pair listing and programme by index.
    ASSERT_EQ(listings.size(), programmes.size());
    int archived = 0, playing = 0;
    for (size_t i = 0; i < listings.size(); ++i) {
      const json& l = listings[i];
      EXPECT_EQ(seconds(l["start_timestamp"]), programmes[i].start);
      EXPECT_EQ(seconds(l["stop_timestamp"]), programmes[i].stop);
      EXPECT_EQ(fromBase64(text(l["title"])), programmes[i].title);
      // The whole programme has to lie in the window. One that began before it opened, or is still
      // running, carries no archive flag.
      const bool past = programmes[i].stop <= kNow && programmes[i].start >= archiveStart;
      EXPECT_EQ(l["has_archive"], archive && past ? 1 : 0) << programmes[i].start;
      archived += l["has_archive"].get<int>();
      playing += l["now_playing"].get<int>();
    }
    // Programmes neither overlap nor leave gaps, so exactly one covers the present.
    EXPECT_EQ(playing, 1);
    if (archive) {
      EXPECT_GT(archived, 100);
    }

    // The live paths: an endless transport stream and a sliding HLS window.
    const Fetched ts = fetch(panel.baseUrl(), path("live", id + ".ts"), size_t{188} * 20);
    EXPECT_EQ(ts.status, 200);
    // Transport packets are 188 bytes and start with 0x47. Twenty of them, 3760 bytes, must be
    // there before bytes 0 and 188 are read.
    ASSERT_GE(ts.body.size(), 188u * 20);
    EXPECT_EQ(ts.body[0], 0x47);
    EXPECT_EQ(ts.body[188], 0x47);
    const Fetched hls = fetch(panel.baseUrl(), path("live", id + ".m3u8"));
    EXPECT_EQ(hls.contentType, "application/vnd.apple.mpegurl");
    const int64_t segmentNow = kNow;  // one-second segments
    // Segments are numbered by unix second, and the playlist opens five behind the present:
    // 1773145061 - 5 = 1773145056.
    EXPECT_NE(hls.body.find("#EXT-X-MEDIA-SEQUENCE:" + std::to_string(segmentNow - 5)),
              std::string::npos)
        << hls.body;
    const Fetched segment =
        fetch(panel.baseUrl(), path("live", id + "/" + std::to_string(segmentNow) + ".ts"));
    EXPECT_EQ(segment.status, 200);
    EXPECT_EQ(segment.body.substr(0, 1), "\x47");
    // A segment five seconds ahead does not exist yet.
    EXPECT_EQ(
        fetch(panel.baseUrl(), path("live", id + "/" + std::to_string(segmentNow + 5) + ".ts"))
            .status,
        404);

    // Catch-up: a past programme inside the window plays in every form; one
    // before the window, one ahead or a channel without archive gets 404.
    GuideEntry past{kNow - 7200 - kNow % 1800, kNow - 5400 - kNow % 1800, ""};
    // Keeps the last match, the latest programme that ended within the past day. A channel without
    // archive has no finished programme in its guide, so it keeps the slot set above: 1773136800
    // to 1773138600, 30 minutes that started at 10:00 UTC.
    for (const auto& p : programmes)
      if (p.stop <= kNow && p.start >= kNow - 86400) past = p;
    const std::string minutes = std::to_string((past.stop - past.start) / 60);
    std::tm local{};
    const std::time_t pastStart = std::time_t(past.start);
    // The dated forms are written in local time and the numeric form in unix seconds; both name
    // the same instant.
    localtime_r(&pastStart, &local);
    char date[32];
    // Gives text such as "2026-03-10:10-00". The date takes ten characters, so the colon sits at
    // index 10, where the last form below replaces it with "%3A".
    std::strftime(date, sizeof date, "%Y-%m-%d:%H-%M", &local);
    const int want = archive ? 206 : 404;
    for (const std::string& form :
         {path("timeshift", minutes + "/" + date + "/" + id + ".ts"),
          path("timeshift", minutes + "/" + std::to_string(past.start) + "/" + id + ".ts"),
          "/streaming/timeshift.php?username=demo&password=demo&stream=" + id + "&start=" + date +
              "&duration=" + minutes,
          // A seek's start carries seconds, its ":" percent-encoded.
          "/streaming/timeshift.php?username=demo&password=demo&stream=" + id +
              "&start=" + std::string(date).replace(10, 1, "%3A") + "-30&duration=" + minutes}) {
      // The range keeps the answer to its first 1024 bytes instead of a whole programme.
      const Fetched replay = fetch(panel.baseUrl(), form, 0, "bytes=0-1023");
      EXPECT_EQ(replay.status, want) << form;
      if (archive) {
        EXPECT_EQ(replay.contentType, "video/mp2t");
        EXPECT_EQ(replay.body.substr(0, 1), "\x47");
      }
    }
    // Four days back has to lie before the longest archive window, so a panel with a longer
    // archive needs a larger number here.
    for (const int64_t start : {kNow - int64_t{4} * 86400, kNow + 3600})
      EXPECT_EQ(fetch(panel.baseUrl(),
                      path("timeshift", "30/" + std::to_string(start) + "/" + id + ".ts"))
                    .status,
                404);
  }

  // Films: files with Range at their listed extension.
  for (const json& m : lists["vod"]) {
    const std::string file =
        idText(m["stream_id"]) + "." + m["container_extension"].get<std::string>();
    // Starts away from zero, so an offset is asked for as well as a length.
    const Fetched head = fetch(panel.baseUrl(), path("movie", file), 0, "bytes=10-19");
    EXPECT_EQ(head.status, 206) << file;
    EXPECT_EQ(head.body.size(), 10u);
  }

  // Unknown ids and wrong credentials.
  EXPECT_EQ(fetch(panel.baseUrl(), path("live", "99.ts")).status, 404);
  // Id 1 is a live channel, and an id is found under its own kind alone.
  EXPECT_EQ(fetch(panel.baseUrl(), path("movie", "1.mp4")).status, 404);
  EXPECT_EQ(fetch(panel.baseUrl(), "/live/demo/wrong/1.ts").status, 401);
  EXPECT_EQ(fetch(panel.baseUrl(), "/get.php?username=demo&password=wrong").status, 401);
  EXPECT_EQ(api("").contains("server_info"), true);
}

TEST_F(PanelConsistency, TheGuideFollowsTheClockAndKeepsItsSchedule) {
  const auto listingsAt = [&](int64_t now) {
    // The panel is not rebuilt: the next request must follow the moved clock by itself.
    clock.setNow(DateTime::fromSecondsSinceEpoch(now).toLocal());
    return api("&action=get_simple_data_table&stream_id=2")["epg_listings"];
  };
  const json before = listingsAt(kNow);
  const json later = listingsAt(kNow + 86400 + 1800);
  ASSERT_FALSE(before.empty());
  EXPECT_LE(seconds(before.front()["start_timestamp"]), kNow);
  EXPECT_LE(seconds(later.front()["start_timestamp"]), kNow + 86400 + 1800);
  // The time is now kNow + 88200 and a programme lasts an hour at most, so the running one began
  // no earlier than kNow + 84600. The bound, kNow + 82800, leaves half an hour to spare and still
  // fails if yesterday's programmes stay listed.
  EXPECT_GT(seconds(later.front()["start_timestamp"]), kNow + 86400 - 3600);
  // The programmes both windows hold are the same ones.
  std::map<int64_t, std::string> titles;
  for (const json& l : before) titles[seconds(l["start_timestamp"])] = text(l["title"]);
  size_t shared = 0;
  for (const json& l : later) {
    auto it = titles.find(seconds(l["start_timestamp"]));
    if (it == titles.end()) continue;
    ++shared;
    EXPECT_EQ(it->second, text(l["title"]));
  }
  // The first window reaches 72 h ahead and the second starts 24.5 h later, so they share about
  // 47.5 h. More than 50 programmes fit because some take half an hour.
  EXPECT_GT(shared, 50u);
}

// The long lists are generated once and then sent from what was kept: every
// request, also several at once, gets the bytes of the first, whole and of
// the announced size, and a cut answer is their start.
TEST(PanelLists, RepeatedAndConcurrentRequestsGetTheSameBytes) {
  tools::XtreamPanelOptions o = tinyPanel();
  // Each list spans several of the kept blocks.
  o.liveCount = 700;
  o.movieCount = 900;
  o.seriesCount = 400;
  tools::XtreamPanel panel(o);
  const std::string query = "/player_api.php?username=demo&password=demo&action=";
  for (const std::string action : {"get_live_streams", "get_vod_streams", "get_series"}) {
    // All four slots exist before the threads start. Each thread writes to its own slot, so no
    // lock is needed, but the vector must not grow until they are joined.
    std::vector<Fetched> answers(4);
    {
      std::vector<std::thread> readers;
      readers.reserve(answers.size());
      for (Fetched& answer : answers) {
        // Captures by reference, which holds because the threads are joined before `action` and
        // the slots go away.
        readers.emplace_back([&] { answer = fetch(panel.baseUrl(), query + action); });
      }
      for (std::thread& reader : readers) reader.join();
    }
    // A fifth, later request has to match the concurrent ones. It is added before `first` is
    // bound, since push_back may move the elements and leave a reference dangling.
    answers.push_back(fetch(panel.baseUrl(), query + action));
    const std::string& first = answers.front().body;
    EXPECT_EQ(first.size(), panel.listSize(action)) << action;
    EXPECT_EQ(json::parse(first).size(), action == "get_live_streams"  ? o.liveCount
                                         : action == "get_vod_streams" ? o.movieCount
                                                                       : o.seriesCount)
        << action;
    for (const Fetched& answer : answers) {
      EXPECT_EQ(answer.status, 200) << action;
      // Compared as a bool so that a failure does not print two whole lists.
      EXPECT_TRUE(answer.body == first) << action;
    }
    // Set after the full answers are compared. fetch still returns the part received, because it
    // throws only when no status arrived.
    panel.cutAfter(action, 100000);
    const Fetched cut = fetch(panel.baseUrl(), query + action);
    EXPECT_EQ(cut.body, first.substr(0, cut.body.size())) << action;
    EXPECT_LE(cut.body.size(), 100000u) << action;
  }
  const Fetched playlist = fetch(panel.baseUrl(), "/get.php?username=demo&password=demo");
  EXPECT_EQ(fetch(panel.baseUrl(), "/get.php?username=demo&password=demo").body, playlist.body);
  // Asked for after the plain playlist, so text kept for one output form must not be sent for the
  // other.
  EXPECT_NE(
      fetch(panel.baseUrl(), "/get.php?username=demo&password=demo&output=m3u8").body.find(".m3u8"),
      std::string::npos);
}

}  // namespace
}  // namespace ombrix::test
