/*
 * Answers HTTP requests as an IPTV panel does, with JSON lists, an M3U playlist, an XMLTV guide,
 * pictures, and live, catch-up and film media. One handler on the test server passes requests to
 * answer(), which picks api(), image(), qualityFile() or stream(). api() and stream() first take a
 * queued fault for their endpoint, then build the reply from the catalogue and the media feeds.
 * The long lists are computed record by record and kept in shared blocks. Requests may run at the
 * same time, so mutex_ guards faults, counters and the expiry, and listsMutex_ guards the kept
 * lists.
 */
#include "xtream_panel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>

#include "base/async/clock.h"
#include "panel_media.h"

namespace ombrix::tools {

namespace {

using test::BodySource;
using test::RecordedRequest;
using test::Reply;

// "[r0,r1,…]" where every record is padded with blanks to `width` bytes:
// any byte is computed from its offset, so bodies of any size stream.
BodySource fixedRecords(std::string prefix, std::string suffix, char separator, uint64_t count,
                        size_t width, std::function<std::string(uint64_t)> record) {
  // The body holds count records and count - 1 separators: 3 records of 480 bytes make 1442. Zero
  // is handled apart because count - 1 would wrap around.
  const uint64_t body = count == 0 ? 0 : count * width + (count - 1);
  BodySource source;
  source.size = prefix.size() + body + suffix.size();
  source.read = [=, prefix = std::move(prefix), suffix = std::move(suffix),
                 record = std::move(record)](uint64_t offset, char* out, size_t length) {
    // The last record is remembered within one call, so it is built once and not again for each of
    // its bytes. Keeping it local leaves the reader without shared state between calls.
    uint64_t cachedIndex = UINT64_MAX;
    std::string cached;
    for (size_t i = 0; i < length; ++i) {
      const uint64_t p = offset + i;
      if (p < prefix.size()) {
        out[i] = prefix[p];
        continue;
      }
      const uint64_t q = p - prefix.size();
      // Offsets are not checked against the size here, so a caller must stay below source.size or
      // the suffix is read past its end.
      if (q >= body) {
        out[i] = suffix[q - body];
        continue;
      }
      const uint64_t index = q / (width + 1);
      // Each record takes width + 1 bytes with its separator. For a width of 480, byte 480 is the
      // first separator and byte 481 starts record 1.
      const uint64_t within = q % (width + 1);
      if (within == width) {
        out[i] = separator;
        continue;
      }
      if (index != cachedIndex) {
        cached = record(index);
        // A short record is filled with blanks, which JSON ignores before a comma or bracket. A
        // longer one would be cut, so the width has to exceed the longest record.
        cached.resize(width, ' ');
        cachedIndex = index;
      }
      out[i] = cached[within];
    }
  };
  return source;
}

}  // namespace

// The bytes of one generated body, kept in blocks as they are first read: a
// list is generated once however often it is sent, and takes memory only for
// the parts ever sent. Read from any thread.
class GeneratedBody {
 public:
  // The block count is rounded up, so 65537 bytes take two blocks. The vector gets its final size
  // here and is not resized later, which keeps the references handed out by blockAt() valid.
  explicit GeneratedBody(BodySource source)
      : source_(std::move(source)),
        blocks_((source_.size + kBlock - 1) / kBlock),
        built_(std::make_unique<std::once_flag[]>(blocks_.size())) {}

  // Copies across block borders and stops at the end of the body, so a request that reaches beyond
  // it leaves the rest of `out` untouched.
  void read(uint64_t offset, char* out, size_t length) {
    while (length > 0 && offset < source_.size) {
      const std::string& block = blockAt(static_cast<size_t>(offset / kBlock));
      const size_t within = static_cast<size_t>(offset % kBlock);
      const size_t n = std::min(length, block.size() - within);
      // A span of bytes, not a string.
      std::memcpy(out, block.data() + within, n);  // NOLINT(bugprone-not-null-terminated-result)
      out += n;
      offset += n;
      length -= n;
    }
  }

 private:
  static constexpr uint64_t kBlock = uint64_t{64} * 1024;

  const std::string& blockAt(size_t index) {
    // The first reader of a block generates it while others who want the same block wait;
    // different blocks can be generated side by side. If the source throws, the flag stays unset
    // and the next read tries again. Once filled, a block is not written again, so it can be read
    // without a lock.
    std::call_once(built_[index], [this, index] {
      const uint64_t from = index * kBlock;
      std::string& block = blocks_[index];
      // The last block may be shorter than the others, and read() relies on its true size to find
      // the end.
      block.resize(static_cast<size_t>(std::min(kBlock, source_.size - from)));
      source_.read(from, block.data(), block.size());
    });
    return blocks_[index];
  }

  // These members are initialised in the order they are declared: the block count needs the
  // source's size, and the flag array needs the block count.
  const BodySource source_;
  std::vector<std::string> blocks_;
  // A once_flag can be neither copied nor moved, which rules out a growing vector and leaves a
  // fixed array.
  std::unique_ptr<std::once_flag[]> built_;
};

namespace {

// A synthetic MPEG transport stream: 188-byte packets starting with 0x47.
BodySource transportStream(uint64_t packets) {
  BodySource source;
  source.size = packets * 188;
  source.read = [](uint64_t offset, char* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      // The position within the packet follows from the offset alone, so a read may start
      // anywhere. Bytes 1 and 2 spell PID 0x1FFF, the number MPEG-TS reserves for null packets.
      const uint64_t p = (offset + i) % 188;
      out[i] = p == 0   ? char(0x47)
               : p == 1 ? char(0x1F)
               : p == 2 ? char(0xFF)
               : p == 3 ? char(0x10)
                        : char(0xFF);
    }
  };
  return source;
}

std::string percentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would be invalid for isalnum() and would index the
  // hex table below zero.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Single quotes pass unchanged, so the result fits element text and double-quoted attributes, the
// two places it is used here.
std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string base64(const std::string& text) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Takes whole groups of three bytes and leaves one or two for the block below. "Man" would be
  // done here as "TWFu"; "Ma" ends as "TWE=" and "M" as "TQ==".
  for (; i + 2 < text.size(); i += 3) {
    // The casts stop bytes above 127 from being sign-extended and spilling into the other two.
    const uint32_t v = uint8_t(text[i]) << 16 | uint8_t(text[i + 1]) << 8 | uint8_t(text[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  if (i < text.size()) {
    uint32_t v = uint8_t(text[i]) << 16;
    if (i + 1 < text.size()) v |= uint8_t(text[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < text.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// "20231114103000 +0000" (XMLTV) or "2023-11-14 10:30:00" (listings), UTC.
std::string utcText(int64_t seconds, bool xmltv) {
  const std::time_t t = std::time_t(seconds);
  std::tm tm{};
  // gmtime_r fills the caller's own struct, while gmtime would share one buffer between requests
  // running at the same time.
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, xmltv ? "%Y%m%d%H%M%S +0000" : "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// The machine's time zone, in which the panel reads catch-up dates.
std::string localZone() {
  // POSIX allows a colon before the zone name in TZ; it is dropped because clients expect the bare
  // name.
  if (const char* tz = std::getenv("TZ"); tz && *tz) return *tz == ':' ? tz + 1 : tz;
  std::ifstream file("/etc/timezone");
  std::string zone;
  // A missing file simply leaves the zone empty, which then becomes "UTC".
  std::getline(file, zone);
  return zone.empty() ? "UTC" : zone;
}

std::optional<int64_t> parseInteger(const std::string& text) {
  // Any number of 18 digits fits into 64 bits, so stoll() cannot overflow and throw. Signs, blanks
  // and empty text are refused, which makes every result zero or more.
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(text);
}

// A catch-up start: unix seconds, or "YYYY-MM-DD:HH-MM" (optionally followed
// by "-SS" or ":SS", as seeking clients send it) in the local time of the
// machine (the form clients send in their own time zone).
std::optional<int64_t> parseStart(const std::string& text) {
  // A text of digits alone is taken as unix seconds before the date form is tried.
  if (auto seconds = parseInteger(text)) return seconds;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  char tail = 0;
  // The number of fields read tells the forms apart. "2023-11-14:10-30" reads 5 and
  // "2023-11-14:10-30-15" reads 7. The last %c catches anything after the seconds, which makes the
  // count 8 and refuses the text.
  const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d:%2d-%2d%c%2d%c", &year, &month, &day,
                               &hour, &minute, &separator, &second, &tail);
  if (read != 5 && !(read == 7 && (separator == '-' || separator == ':'))) return std::nullopt;
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // With -1, mktime() itself decides whether summer time applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1)) return std::nullopt;
  return int64_t(t);
}

// "ID.ext" → {ID, ext}.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
  // The last dot separates the two parts. Without a dot the extension is empty, which the callers
  // take as "none given".
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

Reply fileReply(const std::filesystem::path& path, const std::string& type) {
  Reply reply = Reply::bytes(BodySource::file(path), type);
  reply.ranges = true;
  // The tag is made from name and size, so it stays the same across restarts and a client can go
  // on with a ranged download.
  reply.header("ETag", "\"" + path.filename().string() + "-" +
                           std::to_string(std::filesystem::file_size(path)) + "\"");
  return reply;
}

Reply synthetic() {
  // 2000 packets make 376000 bytes. This stands in for media when the panel runs without any.
  Reply reply = Reply::bytes(transportStream(2000), "video/mp2t");
  reply.ranges = true;
  reply.header("ETag", "\"ts-2000\"");
  return reply;
}

// The number of segments a live playlist lists, ending with the one on air.
constexpr int kHlsWindow = 6;

// The width every record of the generated lists is padded to (their longest
// record, with its picture addresses, stays below it).
constexpr size_t kRecordWidth = 480;

const char* kindPath(PanelKind kind) {
  return kind == PanelKind::movie ? "movie" : kind == PanelKind::series ? "series" : "live";
}

// "/quality/master.m3u8" and the copies it names ("fhd/index.m3u8", their
// segments): the quality channel's files as the media folder holds them.
Reply qualityFile(const std::filesystem::path& mediaDir, const std::string& rest) {
  if (mediaDir.empty() || rest.find("..") != std::string::npos) return Reply::withStatus(404);
  const auto file = mediaDir / "quality" / rest;
  if (!std::filesystem::is_regular_file(file)) return Reply::withStatus(404);
  const bool playlist = rest.ends_with(".m3u8");
  return Reply::bytes(BodySource::file(file),
                      playlist ? "application/vnd.apple.mpegurl" : "video/mp2t");
}

}  // namespace

// The catalogue has to read options_, since the parameter has already been moved from.
XtreamPanel::XtreamPanel(XtreamPanelOptions options)
    : options_(std::move(options)),
      catalogue_(options_.seed, options_.liveCount, options_.movieCount, options_.seriesCount,
                 options_.categoryCount) {
  // The catalogue is completed before the artwork is built from it and before the server exists,
  // so neither sees it change.
  if (options_.qualityCopies) catalogue_.addQualityCopies();
  if (options_.genericBouquet) catalogue_.addGenericBouquet();
  if (!options_.mediaDir.empty()) media_ = std::make_unique<PanelMedia>(options_.mediaDir);
  if (!options_.artworkDir.empty())
    artwork_ = std::make_unique<PanelArtwork>(options_.artworkDir, catalogue_);
  refuseDateStarts_ = options_.refuseDateStarts;
  test::TestHttpServer::Options serverOptions;
  serverOptions.ipv6 = options_.ipv6;
  serverOptions.port = options_.port;
  server_ = std::make_unique<test::TestHttpServer>(serverOptions);
  // The handler reaches the catalogue, media and artwork through `this`, so it is registered after
  // they are set up.
  server_->on("*", "/*", [this](const RecordedRequest& r) { return answer(r); });
}

// The handler and the callbacks of running live streams use the panel's members, so the server is
// stopped while those still exist.
XtreamPanel::~XtreamPanel() { server_->stop(); }

// A clock from the options replaces the system time for the guide, the archive and the choice of
// the segment on air. The pacing in liveMedia() uses steady_clock instead, so a set clock does not
// change how quickly bytes are sent.
double XtreamPanel::preciseNow() const {
  if (options_.clock) return double(options_.clock->now().microsecondsSinceEpoch()) / 1e6;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t XtreamPanel::now() const { return int64_t(std::floor(preciseNow())); }

uint64_t XtreamPanel::guideProgrammeCount() const {
  // The time is read once, so all channels are counted for the same moment.
  const int64_t t = now();
  uint64_t count = 0;
  for (uint64_t i = 0; i < catalogue_.liveCount(); ++i)
    count += catalogue_.guide(catalogue_.live(i), t).size();
  return count;
}

// Queues one fault; each request to the endpoint takes one, oldest first. The key is the "action"
// parameter for /player_api.php, with the empty string for the login request. Other addresses use
// the endpoint name worked out in answer(), such as "live" or "get.php".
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
  // No reply is stored here: the request is answered as usual, and the limit is put on the
  // finished reply.
  faults_[endpoint].push_back(Fault{std::nullopt, bytes});
}

void XtreamPanel::stall(const std::string& endpoint) { fail(endpoint, Reply::hanging()); }

// Builds valid JSON of the given depth, for instance "[[[]]]" for 3, to try a client's parser
// with.
void XtreamPanel::nestedJson(const std::string& endpoint, size_t depth) {
  fail(endpoint,
       Reply::text(std::string(depth, '[') + std::string(depth, ']'), 200, "application/json"));
}

// Request counts and live channel faults are kept; the latter have their own
// clearLiveChannelFaults().
void XtreamPanel::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void XtreamPanel::setExpiry(std::optional<int64_t> unixSeconds) {
  std::lock_guard lock(mutex_);
  // The expiry can change while requests are being answered, so api() reads it through
  // expiryText(), which takes the same lock.
  options_.expiresAt = unixSeconds;
}

// The date is sent as a string of digits, or as JSON null when the account has no end.
nlohmann::json XtreamPanel::expiryText() const {
  std::lock_guard lock(mutex_);
  if (!options_.expiresAt) return nullptr;
  return std::to_string(*options_.expiresAt);
}

// Counts requests that went through takeFault(), including those answered with a fault. Pictures
// and /quality/ files do not pass through it and stay uncounted.
size_t XtreamPanel::requestCount(const std::string& endpoint) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(endpoint);
  return it == counts_.end() ? 0 : it->second;
}

void XtreamPanel::faultLiveChannel(int64_t streamId, LiveChannelFault fault) {
  // The moment is stamped here, whatever the caller filled in, because HLS requests measure stalls
  // and drops from it. A new fault replaces the channel's earlier one.
  fault.setAt = preciseNow();
  std::lock_guard lock(mutex_);
  liveFaults_[streamId] = fault;
}

void XtreamPanel::clearLiveChannelFaults() {
  std::lock_guard lock(mutex_);
  liveFaults_.clear();
}

// Returns a copy, so a stream can wait for a long time on what it read without holding the lock.
std::optional<LiveChannelFault> XtreamPanel::liveFault(int64_t streamId) const {
  std::lock_guard lock(mutex_);
  auto it = liveFaults_.find(streamId);
  if (it == liveFaults_.end()) return std::nullopt;
  return it->second;
}

std::optional<Reply> XtreamPanel::takeFault(const std::string& endpoint, bool& cut,
                                            uint64_t& cutAt) {
  std::lock_guard lock(mutex_);
  // The request is counted before the queue is looked at, so the count does not depend on whether
  // a fault is waiting.
  ++counts_[endpoint];
  auto it = faults_.find(endpoint);
  if (it == faults_.end() || it->second.empty()) return std::nullopt;
  Fault fault = std::move(it->second.front());
  it->second.pop_front();
  // A cut is reported through the two output parameters together with an empty result. The caller
  // then builds its normal reply and shortens it; a returned reply is sent instead of the normal
  // one.
  if (fault.cutAt) {
    cut = true;
    cutAt = *fault.cutAt;
    return std::nullopt;
  }
  return fault.reply;
}

void XtreamPanel::setRefuseDateStarts(bool refuse) { refuseDateStarts_ = refuse; }

bool XtreamPanel::authorised(const std::string& user, const std::string& pass) const {
  return user == options_.username && pass == options_.password;
}

Reply XtreamPanel::answer(const RecordedRequest& r) {
  const std::string& path = r.path;
  if (path == "/player_api.php") return api(r);
  if (path.starts_with("/images/")) return image(path);
  // Without the option such an address goes on to stream(), which does not know the endpoint
  // "quality" and answers 404.
  if (options_.qualityCopies && path.starts_with("/quality/")) {
    return qualityFile(options_.mediaDir, path.substr(9));
  }
  std::string endpoint;
  if (path == "/get.php")
    endpoint = "get.php";
  else if (path == "/plain.m3u")
    endpoint = "plain.m3u";
  else if (path == "/xmltv.php")
    endpoint = "xmltv.php";
  else if (path == "/streaming/timeshift.php")
    endpoint = "streaming";
  else {
    // The first part of the path names the endpoint: "/live/user/pass/5.ts" gives "live". A path
    // with no second slash gives everything after the first.
    const size_t second = path.find('/', 1);
    endpoint = path.substr(1, second == std::string::npos ? std::string::npos : second - 1);
  }
  return stream(r, endpoint);
}

// Runs api() as a client's request would, so it raises the action's count and takes a queued fault
// if there is one. For the long lists the size is known from the record count, and no record is
// generated.
uint64_t XtreamPanel::listSize(const std::string& action) const {
  RecordedRequest fake;
  fake.path = "/player_api.php";
  fake.params = {
      {"username", options_.username}, {"password", options_.password}, {"action", action}};
  return const_cast<XtreamPanel*>(this)->api(fake).body.size;
}

Reply XtreamPanel::api(const RecordedRequest& r) {
  const std::string action = r.param("action");
  bool cut = false;
  uint64_t cutAt = 0;
  // The fault comes before the login check, so it also applies to requests with wrong credentials.
  if (auto fault = takeFault(action, cut, cutAt)) return *fault;
  const XtreamPanelOptions& o = options_;
  const PanelCatalogue& c = catalogue_;
  Reply reply;
  if (!authorised(r.param("username"), r.param("password"))) {
    // A refused login is reported inside the JSON, whereas stream() answers such requests with
    // status 401.
    reply = Reply::json({{"user_info", {{"auth", 0}}}});
  } else if (action.empty()) {
    // Read once, so that "timestamp_now" and "time_now" name the same second.
    const int64_t t = now();
    reply = Reply::json({{"user_info",
                          {{"username", o.username},
                           {"password", o.password},
                           {"message", ""},
                           {"auth", 1},
                           {"status", "Active"},
                           {"exp_date", expiryText()},
                           {"is_trial", "0"},
                           {"active_cons", std::to_string(o.activeConnections)},
                           {"created_at", "1519083710"},
                           {"max_connections", std::to_string(o.maxConnections)},
                           {"allowed_output_formats", {"m3u8", "ts"}}}},
                         {"server_info",
                          {{"url", "127.0.0.1"},
                           {"port", std::to_string(server_->port())},
                           {"server_protocol", "http"},
                           {"timezone", localZone()},
                           {"timestamp_now", t},
                           {"time_now", utcText(t, false)}}}});
  } else if (action == "get_live_categories" || action == "get_vod_categories" ||
             action == "get_series_categories") {
    const PanelKind kind = action == "get_live_categories"  ? PanelKind::live
                           : action == "get_vod_categories" ? PanelKind::movie
                                                            : PanelKind::series;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& category : c.categories(kind))
      list.push_back(
          {{"category_id", category.id}, {"category_name", category.name}, {"parent_id", 0}});
    reply = Reply::json(list);
  } else if (action == "get_live_streams") {
    // The action serves as the key of the kept list, so its records are generated at most once per
    // panel. That works because a record depends on its index, the catalogue and the picture
    // addresses, not on the request or the time.
    reply = Reply::bytes(
        generatedOnce(action,
                      fixedRecords("[", "]", ',', c.liveCount(), kRecordWidth,
                                   [this, &c](uint64_t i) {
                                     const PanelLiveStream s = c.live(i);
                                     const bool archive = s.archiveDays > 0;
                                     return nlohmann::json{
                                         {"num", i + 1},
                                         {"name", s.name},
                                         {"stream_type", "live"},
                                         {"stream_id", s.id},
                                         {"stream_icon",
                                          pictureUrl(PanelKind::live, PanelPicture::logo, i)},
                                         {"epg_channel_id", s.epgChannelId},
                                         {"added", "1527267703"},
                                         {"category_id", s.category.id},
                                         {"custom_sid", ""},
                                         {"tv_archive", archive ? 1 : 0},
                                         {"direct_source", ""},
                                         {"tv_archive_duration", std::to_string(s.archiveDays)}}
                                         .dump();
                                   })),
        "application/json");
  } else if (action == "get_vod_streams") {
    reply = Reply::bytes(
        generatedOnce(action,
                      fixedRecords("[", "]", ',', c.movieCount(), kRecordWidth,
                                   [this, &c](uint64_t i) {
                                     const PanelMovie m = c.movie(i);
                                     return nlohmann::json{
                                         {"num", i + 1},
                                         {"name", m.name},
                                         {"stream_type", "movie"},
                                         {"stream_id", m.id},
                                         {"stream_icon",
                                          pictureUrl(PanelKind::movie, PanelPicture::poster, i)},
                                         {"rating", m.rating},
                                         {"added", "1535126376"},
                                         {"category_id", m.category.id},
                                         {"container_extension", m.extension},
                                         {"custom_sid", ""},
                                         {"direct_source", ""}}
                                         .dump();
                                   })),
        "application/json");
  } else if (action == "get_series") {
    reply = Reply::bytes(
        generatedOnce(action,
                      fixedRecords("[", "]", ',', c.seriesCount(), kRecordWidth,
                                   [this, &c](uint64_t i) {
                                     const PanelSeries s = c.series(i);
                                     return nlohmann::json{
                                         {"num", i + 1},
                                         {"name", s.name},
                                         {"series_id", s.id},
                                         {"cover",
                                          pictureUrl(PanelKind::series, PanelPicture::poster, i)},
                                         {"backdrop_path", backdropPaths(PanelKind::series, i)},
                                         {"plot", ""},
                                         {"rating", s.rating},
                                         {"last_modified", "1535126376"},
                                         {"category_id", s.category.id}}
                                         .dump();
                                   })),
        "application/json");
  } else if (action == "get_series_info") {
    const auto id = parseInteger(r.param("series_id"));
    const auto series = id ? c.seriesById(*id) : std::nullopt;
    // A missing, malformed or unknown id gets an empty array, while a known series gets an object.
    if (!series) {
      reply = Reply::json(nlohmann::json::array());
    } else {
      nlohmann::json seasons = nlohmann::json::array();
      nlohmann::json episodes = nlohmann::json::object();
      for (const PanelEpisode& e : c.episodes(series->index)) {
        const std::string season = std::to_string(e.season);
        // The first episode of a season opens it, so "seasons" keeps the order in which the
        // episodes come. The keys of "episodes" are strings and are sorted as text, with "10"
        // before "2".
        if (!episodes.contains(season)) {
          episodes[season] = nlohmann::json::array();
          seasons.push_back({{"season_number", e.season},
                             {"name", "Season " + season},
                             {"episode_count", PanelCatalogue::kEpisodesPerSeason}});
        }
        episodes[season].push_back(
            {{"id", std::to_string(e.id)},
             {"episode_num", e.number},
             {"title", e.title},
             {"container_extension", e.extension},
             {"season", e.season},
             {"custom_sid", ""},
             {"added", "1535126376"},
             {"direct_source", ""},
             {"info",
              {{"plot", "An episode of " + series->name + "."},
               {"movie_image",
                pictureUrl(PanelKind::series, PanelPicture::backdrop, series->index)}}}});
      }
      reply = Reply::json(
          {{"seasons", seasons},
           {"info",
            {{"name", series->name},
             {"cover", pictureUrl(PanelKind::series, PanelPicture::poster, series->index)},
             {"backdrop_path", backdropPaths(PanelKind::series, series->index)},
             {"plot", ""},
             {"category_id", series->category.id}}},
           {"episodes", episodes}});
    }
  } else if (action == "get_simple_data_table") {
    reply = listings(r);
  } else {
    // An unknown action is answered with an empty list and not with an error.
    reply = Reply::json(nlohmann::json::array());
  }
  // The cut is applied last because it belongs to the finished reply, whichever branch made it.
  if (cut) reply.dropAfter = cutAt;
  return reply;
}

Reply XtreamPanel::listings(const RecordedRequest& r) const {
  nlohmann::json list = nlohmann::json::array();
  const auto id = parseInteger(r.param("stream_id"));
  const auto channel = id ? catalogue_.liveById(*id) : std::nullopt;
  // For an unknown channel the list stays empty, and the reply has the same shape as for a channel
  // without programmes.
  if (channel) {
    const int64_t t = now();
    const auto archiveStart = catalogue_.archiveStart(*channel, t);
    for (const PanelProgramme& p : catalogue_.guide(*channel, t)) {
      // A programme counts as archived once it has ended and if it began no earlier than the
      // archive does. The one on air is therefore not marked yet.
      const bool archived = archiveStart && p.start >= *archiveStart && p.stop <= t;
      list.push_back({{"id", p.id},
                      {"epg_id", channel->epgChannelId},
                      {"title", base64(p.title)},
                      {"lang", "en"},
                      {"start", utcText(p.start, false)},
                      {"end", utcText(p.stop, false)},
                      {"description", base64(p.description)},
                      {"channel_id", channel->epgChannelId},
                      {"start_timestamp", std::to_string(p.start)},
                      {"stop_timestamp", std::to_string(p.stop)},
                      {"now_playing", p.start <= t && t < p.stop ? 1 : 0},
                      {"has_archive", archived ? 1 : 0}});
    }
  }
  return Reply::json({{"epg_listings", list}});
}

Reply XtreamPanel::playlist(const RecordedRequest& r) const {
  const PanelCatalogue& c = catalogue_;
  const std::string base = baseUrl();
  // Encoding keeps a slash or a question mark in the name or password from splitting the address.
  const std::string credentials =
      percentEncode(options_.username) + "/" + percentEncode(options_.password) + "/";
  const std::string output = r.param("output");
  // Any other value, or none, gives "ts", so the playlist exists in two forms.
  const std::string liveExtension = output == "m3u8" || output == "hls" ? "m3u8" : "ts";
  const uint64_t lives = c.liveCount(), movies = c.movieCount();
  // Each record contains the credentials in its address, so the width grows by their length and
  // leaves the rest of the record its usual room.
  const size_t width = kRecordWidth + credentials.size();
  // The extension is part of the key because it changes the live addresses. Without it, the form
  // asked for first would be sent for both.
  return Reply::bytes(
      generatedOnce(
          "get.php " + liveExtension,
          fixedRecords("#EXTM3U\n", "\n", '\n', lives + movies + c.episodeCount(), width,
                       [=, this, &c](uint64_t i) {
                         std::string id, name, tvgId, group, url, logo;
                         // One index runs over channels, then movies, then episodes. With 100
                         // channels and 50 movies, 120 is movie 20 and 150 is episode 0.
                         if (i < lives) {
                           const PanelLiveStream s = c.live(i);
                           id = std::to_string(s.id), name = s.name, tvgId = s.epgChannelId;
                           group = s.category.name;
                           url = base + "/live/" + credentials + id + "." + liveExtension;
                           logo = pictureUrl(PanelKind::live, PanelPicture::logo, i);
                         } else if (i < lives + movies) {
                           const PanelMovie m = c.movie(i - lives);
                           id = std::to_string(m.id), name = m.name, group = m.category.name;
                           url = base + "/movie/" + credentials + id + "." + m.extension;
                           logo = pictureUrl(PanelKind::movie, PanelPicture::poster, i - lives);
                         } else {
                           const PanelEpisode e = c.episode(i - lives - movies);
                           id = std::to_string(e.id), name = e.title;
                           group = c.series(e.seriesIndex).category.name;
                           url = base + "/series/" + credentials + id + "." + e.extension;
                           logo =
                               pictureUrl(PanelKind::series, PanelPicture::poster, e.seriesIndex);
                         }
                         const std::string attributes =
                             "tvg-id=\"" + xmlEscape(tvgId) + "\" tvg-name=\"" + xmlEscape(name) +
                             "\" tvg-logo=\"" + xmlEscape(logo) + "\" group-title=\"" +
                             xmlEscape(group) + "\"," + name;
                         // The blanks that keep records one width sit between the attributes.
                         const size_t used =
                             std::string("#EXTINF:-1 ").size() + attributes.size() + 1 + url.size();
                         // Filling the record up here leaves nothing for fixedRecords() to add
                         // behind the address, where blanks could be read as part of it. The 1 in
                         // the sum above is the line break before the address.
                         const std::string padding(used < width ? width - used : 0, ' ');
                         return "#EXTINF:-1 " + padding + attributes + "\n" + url;
                       })),
      "audio/x-mpegurl");
}

BodySource XtreamPanel::generatedOnce(const std::string& key, BodySource source) const {
  BodySource cached;
  // The size has to be read before the source is moved away below.
  cached.size = source.size;
  std::shared_ptr<GeneratedBody> body;
  {
    std::lock_guard lock(listsMutex_);
    auto& kept = lists_[key];
    // Only the first source for a key is kept and later ones are dropped, so a key must stand for
    // the same bytes each time.
    if (!kept) kept = std::make_shared<GeneratedBody>(std::move(source));
    body = kept;
  }
  // The reader holds its own share of the body, so the body lives as long as a reply uses it.
  // Blocks are generated here, after listsMutex_ is released, and one slow list does not hold up
  // the others.
  cached.read = [body](uint64_t offset, char* out, size_t length) {
    body->read(offset, out, length);
  };
  return cached;
}

Reply XtreamPanel::guide() const {
  const int64_t t = now();
  // The guide is put together anew for each request and held in memory as a whole, since its
  // programmes depend on the current time.
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"xtream-panel\">\n";
  for (uint64_t i = 0; i < catalogue_.liveCount(); ++i) {
    const PanelLiveStream s = catalogue_.live(i);
    xml << "<channel id=\"" << xmlEscape(s.epgChannelId) << "\"><display-name>" << xmlEscape(s.name)
        << "</display-name></channel>\n";
  }
  // XMLTV places all channels before the first programme, hence a second pass over the same list.
  for (uint64_t i = 0; i < catalogue_.liveCount(); ++i) {
    const PanelLiveStream s = catalogue_.live(i);
    for (const PanelProgramme& p : catalogue_.guide(s, t))
      xml << "<programme start=\"" << utcText(p.start, true) << "\" stop=\""
          << utcText(p.stop, true) << "\" channel=\"" << xmlEscape(s.epgChannelId) << "\"><title>"
          << xmlEscape(p.title) << "</title><desc>" << xmlEscape(p.description)
          << "</desc></programme>\n";
  }
  xml << "</tv>\n";
  return Reply::text(xml.str(), 200, "application/xml");
}

// Serves three things: a single HLS segment, an HLS playlist, or a stream that goes on until the
// client leaves or a fault ends it. A slash in `rest` marks a segment; otherwise the extension
// decides.
Reply XtreamPanel::liveMedia(const std::string& rest) const {
  // "ID.ts", "ID.m3u8", "ID" (ts) or a playlist's segment "ID/SEQ.ts".
  const size_t slash = rest.find('/');
  const auto [name, extension] = splitExtension(rest.substr(0, slash));
  const auto id = parseInteger(slash == std::string::npos ? name : rest.substr(0, slash));
  const auto channel = id ? catalogue_.liveById(*id) : std::nullopt;
  if (!channel) return Reply::withStatus(404);
  const std::optional<LiveChannelFault> fault = liveFault(*id);
  // A status fault comes before the check for media, so it also works on a panel without feeds.
  if (fault && fault->status) return Reply::withStatus(*fault->status);
  // Without feeds the same short stream answers any extension, and stalls, drops and throttling do
  // not apply to it.
  if (!media_ || media_->feedCount() == 0) return synthetic();
  const LiveFeed* copyFeed = media_->qualityFeed(channel->qualityCopy);
  // A channel that is no quality copy, or whose copy has no feed, uses one of the general feeds,
  // chosen by its index modulo their number.
  const LiveFeed& feed = copyFeed ? *copyFeed : media_->feed(channel->index);
  int64_t current = feed.segmentAt(preciseNow());
  const bool hls = slash != std::string::npos || extension == "m3u8";
  if (fault && hls) {
    // HLS counts from the moment the fault was set: the playlist stops
    // advancing (stall), or every request is cut off (drop).
    const double since = preciseNow() - fault->setAt;
    if (fault->dropAfter && since >= std::chrono::duration<double>(*fault->dropAfter).count()) {
      // The reply announces 188 bytes but is cut before the first, so the client sees a broken
      // transfer instead of an error status.
      Reply cut = Reply::text(std::string(188, '\0'), 200, "video/mp2t");
      cut.dropAfter = 0;
      return cut;
    }
    if (fault->stallAfter) {
      const double frozen =
          fault->setAt + std::chrono::duration<double>(*fault->stallAfter).count();
      // The minimum leaves the playlist running until the stall begins. With 4-second segments, a
      // fault set at second 100 and a stall after 10 seconds, it advances to segment 27 and stays
      // there.
      current = std::min(current, feed.segmentAt(frozen));
    }
  }
  if (slash != std::string::npos) {
    const auto [seqText, segmentExtension] = splitExtension(rest.substr(slash + 1));
    const auto seq = parseInteger(seqText);
    // Segments are served from 1000 behind the one on air to one ahead of it, so a slow player can
    // still fetch what has left the playlist. During a stall, `current` is the frozen number,
    // which holds back later segments too.
    if (!seq || segmentExtension != "ts" || *seq > current + 1 || *seq < current - 1000)
      return Reply::withStatus(404);
    return Reply::text(feed.segment(*seq), 200, "video/mp2t");
  }
  if (extension == "m3u8") {
    std::ostringstream m3u8;
    // HLS wants a whole number that the segments do not exceed, so 4.8 seconds are announced as 5.
    m3u8 << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:"
         << int(std::ceil(feed.segmentSeconds()))
         << "\n#EXT-X-MEDIA-SEQUENCE:" << current - kHlsWindow + 1 << "\n";
    // If segment 100 is on air, 95 to 100 are listed and the media sequence is 95. Since numbers
    // count from the epoch, successive requests agree without any stored state. The addresses are
    // relative, so the player resolves them under the same path, credentials included.
    for (int64_t seq = current - kHlsWindow + 1; seq <= current; ++seq)
      m3u8 << "#EXTINF:" << feed.segmentSeconds() << ",\n" << *id << "/" << seq << ".ts\n";
    return Reply::text(m3u8.str(), 200, "application/vnd.apple.mpegurl");
  }
  if (!extension.empty() && extension != "ts") return Reply::withStatus(404);

  // The endless stream: from the segment on air, each segment sent one
  // segment ahead of its time. The channel's fault is read again before
  // every piece: one set or cleared while the stream runs applies at once.
  const auto started = std::chrono::steady_clock::now();
  const auto segment = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(feed.segmentSeconds()));
  test::TestHttpServer* server = server_.get();
  const int64_t streamId = *id;
  int64_t next = current;
  std::string pending;  // the rest of a segment held back by the throttle
  uint64_t sent = 0;
  // The callback delivers one piece per call and returns false to end the connection. The
  // position, the held-back bytes and the byte count are captured by value, so every client has
  // its own; the feed is captured by reference and belongs to media_.
  return Reply::stream(
      [=, this, &feed](std::string& piece) mutable {
        const std::optional<LiveChannelFault> fault = liveFault(streamId);
        // Here time runs from the start of this connection, unlike the HLS case above: with a drop
        // after 5 seconds, a client that connects again gets another 5 seconds.
        const auto elapsed = std::chrono::steady_clock::now() - started;
        if (fault && fault->dropAfter && elapsed >= *fault->dropAfter) return false;
        if (fault && fault->stallAfter && elapsed >= *fault->stallAfter) {
          // Connected, silent: until the client leaves, the panel stops or
          // the stall is cleared (the connection then ends).
          auto stalled = [&] {
            const std::optional<LiveChannelFault> now = liveFault(streamId);
            return now && now->stallAfter;
          };
          while (!server->stopping() && stalled()) server->sleepFor(std::chrono::milliseconds(200));
          return false;
        }
        if (fault && fault->bytesPerSecond) {
          if (pending.empty()) pending = feed.segment(next++);
          // At least one byte per second, because the rate is a divisor below.
          const uint64_t rate = std::max<uint64_t>(*fault->bytesPerSecond, 1);
          // A piece is a tenth of a second's worth: 10000 bytes at a rate of 100000. The lower
          // limit of one byte keeps rates below 10 moving.
          const size_t take = std::min<size_t>(pending.size(), std::max<uint64_t>(rate / 10, 1));
          // The due time follows from all bytes sent so far, so small delays do not add up. After
          // 50000 bytes at 100000 per second, the next piece is due half a second after the start.
          const auto due =
              started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(double(sent) / double(rate)));
          for (auto left = due - std::chrono::steady_clock::now(); left.count() > 0;
               left = due - std::chrono::steady_clock::now()) {
            if (server->stopping()) return false;
            // The cast rounds down, so a millisecond is added to keep a remainder below one from
            // turning into a busy loop. The limit of 200 makes the loop notice soon that the
            // server is stopping.
            server->sleepFor(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                          std::chrono::milliseconds(1),
                                      std::chrono::milliseconds(200)));
          }
          piece = pending.substr(0, take);
          pending.erase(0, take);
          sent += take;
          return true;
        }
        // The first two segments have a release time that is already reached and go out at once,
        // which gives the player a reserve. With 4-second segments the third follows after 4
        // seconds, the fourth after 8.
        const auto release = started + (next - current - 1) * segment;
        for (auto left = release - std::chrono::steady_clock::now(); left.count() > 0;
             left = release - std::chrono::steady_clock::now()) {
          if (server->stopping()) return false;
          server->sleepFor(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                        std::chrono::milliseconds(1),
                                    std::chrono::milliseconds(200)));
        }
        piece = feed.segment(next++);
        return true;
      },
      "video/mp2t");
}

// Both catch-up address forms end here, and a request that cannot be met gets a 404 whatever the
// reason.
Reply XtreamPanel::catchup(const std::string& streamId, const std::string& start,
                           const std::string& minutesText) const {
  const auto id = parseInteger(streamId);
  const auto channel = id ? catalogue_.liveById(*id) : std::nullopt;
  // With this switch on, a start in unix seconds still works and only the date form is refused.
  if (refuseDateStarts_ && !parseInteger(start)) return Reply::withStatus(404);
  const auto from = parseStart(start);
  const auto minutes = parseInteger(minutesText);
  // The length must be between 1 minute and 24 hours.
  if (!channel || !from || !minutes || *minutes <= 0 || *minutes > int64_t{24} * 60)
    return Reply::withStatus(404);
  const int64_t t = now();
  const auto archiveStart = catalogue_.archiveStart(*channel, t);
  // The start may equal the beginning of the archive but must lie before the present second.
  if (!archiveStart || *from < *archiveStart || *from >= t) return Reply::withStatus(404);
  if (!media_ || media_->feedCount() == 0) return synthetic();
  const LiveFeed& feed = media_->feed(channel->index);
  // Rounded up so that the body covers the full length: 10 minutes of 4.5-second segments take
  // 134. The start is rounded down to the segment that was on air, so playback may begin slightly
  // early.
  const int64_t count = int64_t(std::ceil(double(*minutes) * 60.0 / feed.segmentSeconds()));
  Reply reply = Reply::bytes(feed.run(feed.segmentAt(double(*from)), count), "video/mp2t");
  reply.ranges = true;
  // The tag uses the resolved start, so the same recording asked for by date or by seconds gets
  // the same tag.
  reply.header("ETag", "\"" + streamId + "-" + std::to_string(*from) + "-" + minutesText + "\"");
  return reply;
}

Reply XtreamPanel::vodMedia(const std::string& endpoint, const std::string& rest) const {
  const auto [name, extension] = splitExtension(rest);
  const auto id = parseInteger(name);
  if (!id) return Reply::withStatus(404);
  std::string listed;
  if (endpoint == "movie") {
    const auto movie = catalogue_.movieById(*id);
    if (!movie) return Reply::withStatus(404);
    listed = movie->extension;
  } else {
    const auto episode = catalogue_.episodeById(*id);
    if (!episode) return Reply::withStatus(404);
    listed = episode->extension;
  }
  // The extension may be left out, but if given it must be the one the catalogue lists for this
  // title.
  if (!extension.empty() && extension != listed) return Reply::withStatus(404);
  if (!media_) return synthetic();
  // Titles share their clips: the catalogue's extension selects one film or one episode file for
  // all of them. A folder without a clip of that type leads to a 404, while a panel without a
  // folder has already sent the synthetic stream.
  const auto file = endpoint == "movie" ? media_->film(listed) : media_->episode(listed);
  if (!file) return Reply::withStatus(404);
  return fileReply(*file, listed == "mkv" ? "video/x-matroska" : "video/mp4");
}

std::string XtreamPanel::pictureUrl(PanelKind kind, PanelPicture picture, uint64_t index) const {
  // An empty address means there is no picture, and the lists pass it on as an empty string.
  if (!artwork_ || !artwork_->file(kind, picture, index)) return {};
  int64_t id = 0;
  if (kind == PanelKind::movie) {
    id = catalogue_.movie(index).id;
  } else if (kind == PanelKind::series) {
    id = catalogue_.series(index).id;
  } else {
    const PanelLiveStream channel = catalogue_.live(index);
    // A divider row ("===== SPORTS =====") is no channel and has no logo.
    if (channel.name.starts_with("=====")) return {};
    id = channel.id;
  }
  const char* file = picture == PanelPicture::poster     ? "poster.jpg"
                     : picture == PanelPicture::backdrop ? "backdrop.jpg"
                                                         : "logo.png";
  // The address carries the catalogue id and not the index; image() turns it back into an index to
  // find the file.
  return baseUrl() + "/images/" + kindPath(kind) + "/" + std::to_string(id) + "/" + file;
}

nlohmann::json XtreamPanel::backdropPaths(PanelKind kind, uint64_t index) const {
  // The result has one entry or none, so a series without a backdrop gets an empty array.
  nlohmann::json list = nlohmann::json::array();
  if (std::string url = pictureUrl(kind, PanelPicture::backdrop, index); !url.empty())
    list.push_back(std::move(url));
  return list;
}

Reply XtreamPanel::image(const std::string& path) const {
  // "/images/KIND/ID/FILE"
  std::vector<std::string> parts;
  // "/images/movie/12/poster.jpg" gives four parts, "images" among them. The minimum turns "no
  // slash found" into the end of the path, which finishes the loop. A trailing slash adds an empty
  // fifth part, and the request ends as a 404.
  for (size_t from = 1; from <= path.size();) {
    const size_t slash = std::min(path.find('/', from), path.size());
    parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  const auto id = parts.size() == 4 ? parseInteger(parts[2]) : std::nullopt;
  if (!artwork_ || !id) return Reply::withStatus(404);
  std::optional<uint64_t> index;
  PanelKind kind = PanelKind::live;
  if (parts[1] == "movie") {
    kind = PanelKind::movie;
    if (const auto movie = catalogue_.movieById(*id)) index = movie->index;
  } else if (parts[1] == "series") {
    kind = PanelKind::series;
    if (const auto series = catalogue_.seriesById(*id)) index = series->index;
  } else if (parts[1] == "live") {
    if (const auto channel = catalogue_.liveById(*id)) index = channel->index;
  }
  const std::string& name = parts[3];
  const std::optional<PanelPicture> picture =
      name == "poster.jpg"     ? std::optional(PanelPicture::poster)
      : name == "backdrop.jpg" ? std::optional(PanelPicture::backdrop)
      : name == "logo.png"     ? std::optional(PanelPicture::logo)
                               : std::nullopt;
  // An unknown kind, id or file name leaves `index` or `picture` empty, so these cases all meet in
  // the 404 below.
  const auto file = index && picture ? artwork_->file(kind, *picture, *index) : std::nullopt;
  if (!file) return Reply::withStatus(404);
  Reply reply = Reply::bytes(BodySource::file(*file),
                             *picture == PanelPicture::logo ? "image/png" : "image/jpeg");
  reply.header("Cache-Control", "max-age=86400");
  return reply;
}

Reply XtreamPanel::stream(const RecordedRequest& r, const std::string& endpoint) {
  bool cut = false;
  uint64_t cutAt = 0;
  // Taken before the credentials are checked, as in api(), so a queued fault is used up by a
  // refused request as well.
  if (auto fault = takeFault(endpoint, cut, cutAt)) return *fault;
  const XtreamPanelOptions& o = options_;
  Reply reply;
  if (endpoint == "get.php") {
    if (!authorised(r.param("username"), r.param("password"))) return Reply::withStatus(401);
    reply = playlist(r);
  } else if (endpoint == "plain.m3u") {
    reply = playlist(r);
  } else if (endpoint == "xmltv.php") {
    reply = guide();
  } else if (endpoint == "streaming") {
    if (!authorised(r.param("username"), r.param("password"))) return Reply::withStatus(401);
    reply = catchup(r.param("stream"), r.param("start"), r.param("duration"));
  } else if (endpoint == "live" || endpoint == "movie" || endpoint == "series" ||
             endpoint == "timeshift") {
    // Media addresses carry the login in their path, so comparing the start of the path checks
    // both name and password. What follows is the part that names the media.
    const std::string prefix = "/" + endpoint + "/" + o.username + "/" + o.password + "/";
    if (r.path.rfind(prefix, 0) != 0) return Reply::withStatus(401);
    const std::string rest = r.path.substr(prefix.size());
    if (endpoint == "live") {
      reply = liveMedia(rest);
    } else if (endpoint == "timeshift") {
      // "MIN/START/ID.ts"
      const size_t a = rest.find('/');
      // If the first slash is missing, `b` is missing too, so the single test below covers both.
      const size_t b = a == std::string::npos ? a : rest.find('/', a + 1);
      if (b == std::string::npos) return Reply::withStatus(404);
      const auto [id, extension] = splitExtension(rest.substr(b + 1));
      if (extension != "ts" && !extension.empty()) return Reply::withStatus(404);
      // The path gives the minutes first, whereas catchup() takes them last: "60/1700000000/12.ts"
      // is channel 12 from 1700000000 for 60 minutes.
      reply = catchup(id, rest.substr(a + 1, b - a - 1), rest.substr(0, a));
    } else {
      reply = vodMedia(endpoint, rest);
    }
  } else {
    return Reply::withStatus(404);
  }
  // The early returns above do not reach this line: their short error replies go out uncut,
  // although the queued cut has been used.
  if (cut) reply.dropAfter = cutAt;
  return reply;
}

}  // namespace ombrix::tools
