#include "xtream_panel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

namespace ombrix::tools {

namespace {

using test::BodySource;
using test::RecordedRequest;
using test::Reply;

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

const char* kWords[] = {"Nova",  "Atlas", "Echo",  "Orbit", "Pulse", "Drift", "Ember", "Vista",
                        "Lumen", "Delta", "Prism", "Sable", "Tidal", "Zenit", "Quill", "Rover"};

std::string title(uint64_t seed, uint64_t index) {
  const uint64_t h = mix(seed * 1000003 + index);
  return std::string(kWords[h % 16]) + " " + kWords[(h >> 8) % 16];
}

// "[r0,r1,…]" where every record is padded with blanks to `width` bytes:
// any byte is computed from its offset, so bodies of any size stream.
BodySource fixedRecords(std::string prefix, std::string suffix, char separator, uint64_t count,
                        size_t width, std::function<std::string(uint64_t)> record) {
  const uint64_t body = count == 0 ? 0 : count * width + (count - 1);
  BodySource source;
  source.size = prefix.size() + body + suffix.size();
  source.read = [=](uint64_t offset, char* out, size_t length) {
    uint64_t cachedIndex = UINT64_MAX;
    std::string cached;
    for (size_t i = 0; i < length; ++i) {
      const uint64_t p = offset + i;
      if (p < prefix.size()) {
        out[i] = prefix[p];
        continue;
      }
      const uint64_t q = p - prefix.size();
      if (q >= body) {
        out[i] = suffix[q - body];
        continue;
      }
      const uint64_t index = q / (width + 1);
      const uint64_t within = q % (width + 1);
      if (within == width) {
        out[i] = separator;
        continue;
      }
      if (index != cachedIndex) {
        cached = record(index);
        cached.resize(width, ' ');
        cachedIndex = index;
      }
      out[i] = cached[within];
    }
  };
  return source;
}

std::string categoryId(uint64_t i, uint64_t categories, int base) {
  return std::to_string(base + static_cast<int>(i % std::max<uint64_t>(categories, 1)));
}

// A synthetic MPEG transport stream: 188-byte packets starting with 0x47.
BodySource transportStream(uint64_t packets) {
  BodySource source;
  source.size = packets * 188;
  source.read = [](uint64_t offset, char* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const uint64_t p = (offset + i) % 188;
      out[i] = p == 0 ? char(0x47) : p == 1 ? char(0x1F) : p == 2 ? char(0xFF)
               : p == 3 ? char(0x10) : char(0xFF);
    }
  };
  return source;
}

}  // namespace

XtreamPanel::XtreamPanel(XtreamPanelOptions options) : options_(std::move(options)) {
  test::TestHttpServer::Options serverOptions;
  serverOptions.ipv6 = options_.ipv6;
  serverOptions.port = options_.port;
  server_ = std::make_unique<test::TestHttpServer>(serverOptions);
  server_->on("*", "/*", [this](const RecordedRequest& r) { return answer(r); });
}

XtreamPanel::~XtreamPanel() { server_->stop(); }

void XtreamPanel::fail(const std::string& endpoint, Reply reply) {
  std::lock_guard lock(mutex_);
  faults_[endpoint].push_back(Fault{std::move(reply), std::nullopt});
}

void XtreamPanel::rateLimit(const std::string& endpoint, int retryAfterSeconds) {
  fail(endpoint, Reply::text("Too Many Requests", 429)
                     .header("Retry-After", std::to_string(retryAfterSeconds)));
}

void XtreamPanel::cutAfter(const std::string& endpoint, uint64_t bytes) {
  std::lock_guard lock(mutex_);
  faults_[endpoint].push_back(Fault{std::nullopt, bytes});
}

void XtreamPanel::stall(const std::string& endpoint) { fail(endpoint, Reply::hanging()); }

void XtreamPanel::nestedJson(const std::string& endpoint, size_t depth) {
  fail(endpoint,
       Reply::text(std::string(depth, '[') + std::string(depth, ']'), 200, "application/json"));
}

void XtreamPanel::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

size_t XtreamPanel::requestCount(const std::string& endpoint) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(endpoint);
  return it == counts_.end() ? 0 : it->second;
}

std::optional<Reply> XtreamPanel::takeFault(const std::string& endpoint, bool& cut,
                                            uint64_t& cutAt) {
  std::lock_guard lock(mutex_);
  ++counts_[endpoint];
  auto it = faults_.find(endpoint);
  if (it == faults_.end() || it->second.empty()) return std::nullopt;
  Fault fault = std::move(it->second.front());
  it->second.pop_front();
  if (fault.cutAt) {
    cut = true;
    cutAt = *fault.cutAt;
    return std::nullopt;
  }
  return fault.reply;
}

bool XtreamPanel::authorised(const std::string& user, const std::string& pass) const {
  return user == options_.username && pass == options_.password;
}

Reply XtreamPanel::answer(const RecordedRequest& r) {
  const std::string& path = r.path;
  if (path == "/player_api.php") return api(r);
  std::string endpoint;
  if (path == "/get.php") endpoint = "get.php";
  else if (path == "/xmltv.php") endpoint = "xmltv.php";
  else if (path == "/streaming/timeshift.php") endpoint = "streaming";
  else {
    const size_t second = path.find('/', 1);
    endpoint = path.substr(1, second == std::string::npos ? std::string::npos : second - 1);
  }
  return stream(r, endpoint);
}

uint64_t XtreamPanel::listSize(const std::string& action) const {
  RecordedRequest fake;
  fake.path = "/player_api.php";
  fake.params = {{"username", options_.username}, {"password", options_.password},
                 {"action", action}};
  return const_cast<XtreamPanel*>(this)->api(fake).body.size;
}

Reply XtreamPanel::api(const RecordedRequest& r) {
  const std::string action = r.param("action");
  bool cut = false;
  uint64_t cutAt = 0;
  if (auto fault = takeFault(action, cut, cutAt)) return *fault;
  const XtreamPanelOptions& o = options_;
  const uint64_t seed = o.seed;
  Reply reply;
  if (!authorised(r.param("username"), r.param("password"))) {
    reply = Reply::json({{"user_info", {{"auth", 0}}}});
  } else if (action.empty()) {
    reply = Reply::json(
        {{"user_info",
          {{"username", o.username}, {"password", o.password}, {"message", ""}, {"auth", 1},
           {"status", "Active"}, {"exp_date", "1893456000"}, {"is_trial", "0"},
           {"active_cons", "0"}, {"created_at", "1519083710"}, {"max_connections", "2"},
           {"allowed_output_formats", {"m3u8", "ts"}}}},
         {"server_info",
          {{"url", "127.0.0.1"}, {"port", std::to_string(server_->port())},
           {"server_protocol", "http"}, {"timezone", "UTC"}, {"timestamp_now", 1700000000}}}});
  } else if (action == "get_live_categories" || action == "get_vod_categories" ||
             action == "get_series_categories") {
    const int base = action == "get_live_categories" ? 1 : action == "get_vod_categories" ? 100 : 200;
    nlohmann::json list = nlohmann::json::array();
    for (uint64_t i = 0; i < o.categoryCount; ++i)
      list.push_back({{"category_id", std::to_string(base + int(i))},
                      {"category_name", "Category " + title(seed, i + 7777)},
                      {"parent_id", 0}});
    reply = Reply::json(list);
  } else if (action == "get_live_streams") {
    reply = Reply::bytes(
        fixedRecords("[", "]", ',', o.liveCount, 320,
                     [seed, o](uint64_t i) {
                       const std::string id = std::to_string(i + 1);
                       const bool archive = i % 3 == 0;
                       return nlohmann::json{{"num", i + 1}, {"name", "Live " + title(seed, i) + " " + id},
                                             {"stream_type", "live"}, {"stream_id", i + 1},
                                             {"stream_icon", ""}, {"epg_channel_id", "ch" + id + ".demo"},
                                             {"added", "1527267703"},
                                             {"category_id", categoryId(i, o.categoryCount, 1)},
                                             {"custom_sid", ""}, {"tv_archive", archive ? 1 : 0},
                                             {"direct_source", ""},
                                             {"tv_archive_duration", archive ? "3" : "0"}}
                           .dump();
                     }),
        "application/json");
  } else if (action == "get_vod_streams") {
    reply = Reply::bytes(
        fixedRecords("[", "]", ',', o.movieCount, 360,
                     [seed, o](uint64_t i) {
                       return nlohmann::json{{"num", i + 1}, {"name", title(seed, i + 500000) + " (" + std::to_string(1980 + i % 45) + ")"},
                                             {"stream_type", "movie"}, {"stream_id", i + 1000001},
                                             {"stream_icon", ""}, {"rating", std::to_string(i % 10) + ".5"},
                                             {"added", "1535126376"},
                                             {"category_id", categoryId(i, o.categoryCount, 100)},
                                             {"container_extension", i % 2 ? "mkv" : "mp4"},
                                             {"custom_sid", ""}, {"direct_source", ""}}
                           .dump();
                     }),
        "application/json");
  } else if (action == "get_series") {
    reply = Reply::bytes(
        fixedRecords("[", "]", ',', o.seriesCount, 360,
                     [seed, o](uint64_t i) {
                       return nlohmann::json{{"num", i + 1}, {"name", title(seed, i + 900000)},
                                             {"series_id", i + 1}, {"cover", ""},
                                             {"plot", ""}, {"rating", "7"},
                                             {"last_modified", "1535126376"},
                                             {"category_id", categoryId(i, o.categoryCount, 200)}}
                           .dump();
                     }),
        "application/json");
  } else if (action == "get_series_info") {
    const std::string id = r.param("series_id");
    nlohmann::json episodes = nlohmann::json::object();
    for (int season = 1; season <= 2; ++season) {
      nlohmann::json list = nlohmann::json::array();
      for (int e = 1; e <= 3; ++e)
        list.push_back({{"id", id + std::to_string(season) + std::to_string(e)},
                        {"episode_num", std::to_string(e)}, {"title", "Episode " + std::to_string(e)},
                        {"container_extension", "mkv"}, {"season", season}});
      episodes[std::to_string(season)] = list;
    }
    reply = Reply::json({{"seasons", nlohmann::json::array()},
                         {"info", {{"name", "Series " + id}}},
                         {"episodes", episodes}});
  } else if (action == "get_simple_data_table") {
    nlohmann::json listings = nlohmann::json::array();
    const int64_t now = 1700000000;
    for (int i = 0; i < 4; ++i)
      listings.push_back({{"id", std::to_string(i)}, {"title", "UHJvZ3JhbW1l"},
                          {"start_timestamp", std::to_string(now - 3600 * (4 - i))},
                          {"stop_timestamp", std::to_string(now - 3600 * (3 - i))},
                          {"has_archive", 1}});
    reply = Reply::json({{"epg_listings", listings}});
  } else {
    reply = Reply::json(nlohmann::json::array());
  }
  if (cut) reply.dropAfter = cutAt;
  return reply;
}

Reply XtreamPanel::stream(const RecordedRequest& r, const std::string& endpoint) {
  bool cut = false;
  uint64_t cutAt = 0;
  if (auto fault = takeFault(endpoint, cut, cutAt)) return *fault;
  const XtreamPanelOptions& o = options_;
  Reply reply;
  if (endpoint == "get.php") {
    if (!authorised(r.param("username"), r.param("password"))) return Reply::withStatus(401);
    const std::string base = baseUrl();
    const std::string user = o.username, pass = o.password;
    const uint64_t total = o.liveCount + o.movieCount;
    const uint64_t seed = o.seed;
    const uint64_t lives = o.liveCount, categories = o.categoryCount;
    reply = Reply::bytes(
        fixedRecords("#EXTM3U\n", "\n", '\n', total, 300,
                     [=](uint64_t i) {
                       const bool live = i < lives;
                       const uint64_t k = live ? i : i - lives;
                       char id[16];
                       std::snprintf(id, sizeof id, "%07llu",
                                     static_cast<unsigned long long>(live ? k + 1 : k + 1000001));
                       const std::string name = live ? "Live " + title(seed, k) : title(seed, k + 500000);
                       std::string line = "#EXTINF:-1 tvg-id=\"ch" + std::to_string(k + 1) +
                                          ".demo\" tvg-name=\"" + name + "\" group-title=\"Group " +
                                          std::to_string(k % std::max<uint64_t>(categories, 1)) +
                                          "\"," + name;
                       const std::string url = base + (live ? "/live/" : "/movie/") + user + "/" +
                                               pass + "/" + id + (live ? ".ts" : ".mp4");
                       line.resize(300 - url.size() - 1, ' ');
                       return line + "\n" + url;
                     }),
        "audio/x-mpegurl");
  } else if (endpoint == "xmltv.php") {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    const uint64_t channels = std::min<uint64_t>(o.liveCount, 200);
    for (uint64_t i = 1; i <= channels; ++i)
      xml << "<channel id=\"ch" << i << ".demo\"><display-name>Live " << i
          << "</display-name></channel>\n";
    for (uint64_t i = 1; i <= channels; ++i)
      for (int h = 0; h < 4; ++h)
        xml << "<programme start=\"202311141" << h << "0000 +0000\" stop=\"202311141" << h + 1
            << "0000 +0000\" channel=\"ch" << i << ".demo\"><title>Show " << h
            << "</title></programme>\n";
    xml << "</tv>\n";
    reply = Reply::text(xml.str(), 200, "application/xml");
  } else if (endpoint == "live" || endpoint == "movie" || endpoint == "series" ||
             endpoint == "timeshift" || endpoint == "streaming") {
    const std::string& p = r.path;
    const bool ok = endpoint == "streaming"
                        ? authorised(r.param("username"), r.param("password"))
                        : p.find("/" + o.username + "/" + o.password + "/") != std::string::npos;
    if (!ok) return Reply::withStatus(401);
    reply = Reply::bytes(transportStream(2000), "video/mp2t");
    reply.ranges = true;
    reply.header("ETag", "\"ts-2000\"");
  } else {
    return Reply::withStatus(404);
  }
  if (cut) reply.dropAfter = cutAt;
  return reply;
}

}  // namespace ombrix::tools
