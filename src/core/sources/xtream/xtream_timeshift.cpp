// Timeshift URL forms and catch-up mode detection of XtreamClient.
#include <cmath>
#include <cstdio>

#include "base/text/ascii_text.h"
#include "base/time/epoch_seconds.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sources/xtream/xtream_timeshift_urls.h"
#include "runtime/http/http_request.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

// Reads a time that panels may send as a number or as text; 0 stands for missing or unusable. "
// 1700000000 " gives 1700000000, while "12abc", "12.5" and null give 0.
int64_t listingSeconds(const nlohmann::json& listing, const char* key) {
  auto it = listing.find(key);
  if (it == listing.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  const size_t b = text.find_first_not_of(" \t\r\n");
  const size_t e = text.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return 0;
  text = text.substr(b, e - b + 1);
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    // stoll stops at the first character it cannot use, so a partly read text such as "2024-01-01"
    // would otherwise pass as 2024.
    return used == text.size() ? value : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::string xtreamCatchupTimestamp(const DateTime& t) {
  // A four-digit year needs 16 characters and the terminator; snprintf cuts a longer text off
  // instead of writing past the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d:%02d-%02d", t.year(), t.month(), t.day(),
                t.hour(), t.minute());
  return text;
}

namespace {

std::string hostWithoutTrailingSlash(std::string_view host) {
  if (host.ends_with('/')) host.remove_suffix(1);
  return std::string(host);
}

}  // namespace

// Only the user name and password are encoded here. `startText` and `streamId` go in as they are
// and must already fit into a path.
std::string xtreamTimeshiftPath(const XtreamArchiveAccount& account, std::string_view streamId,
                                int minutes, std::string_view startText) {
  return hostWithoutTrailingSlash(account.host) + "/timeshift/" +
         http::percentEncode(account.username) + "/" + http::percentEncode(account.password) + "/" +
         std::to_string(minutes) + "/" + std::string(startText) + "/" + std::string(streamId) +
         ".ts";
}

std::string xtreamTimeshiftUrl(const XtreamArchiveAccount& account, std::string_view streamId,
                               int minutes, int64_t startUnixSeconds) {
  return xtreamTimeshiftPath(account, streamId, minutes, std::to_string(startUnixSeconds));
}

std::string xtreamTimeshiftDateUrl(const XtreamArchiveAccount& account, std::string_view streamId,
                                   int minutes, int64_t startUnixSeconds) {
  // The stamp carries no zone, so the zone chosen here decides the hour: second 0 gives
  // "1970-01-01:01-00" at UTC+1.
  const DateTime start = DateTime::fromSecondsSinceEpoch(startUnixSeconds).toLocal();
  return xtreamTimeshiftPath(account, streamId, minutes, xtreamCatchupTimestamp(start));
}

// Unlike the date form above, `start` is not converted to local time; the caller passes it in the
// zone the stamp should show.
std::string xtreamStreamingTimeshiftUrl(const XtreamArchiveAccount& account,
                                        std::string_view streamId, int minutes,
                                        const DateTime& start) {
  return hostWithoutTrailingSlash(account.host) +
         "/streaming/timeshift.php?username=" + http::percentEncode(account.username) +
         "&password=" + http::percentEncode(account.password) +
         "&stream=" + http::percentEncode(streamId) +
         "&start=" + http::percentEncode(xtreamCatchupTimestamp(start)) +
         "&duration=" + std::to_string(minutes);
}

std::string XtreamClient::formatCatchupTimestamp(const DateTime& t) {
  return xtreamCatchupTimestamp(t);
}

// The result only views the client's own strings, so it must not outlive them or be kept across a
// change to them.
XtreamArchiveAccount XtreamClient::archiveAccount() const { return {host_, username_, password_}; }

std::string XtreamClient::timeshiftURL(std::string_view streamId, int minutes,
                                       int64_t startUnixSeconds) const {
  return xtreamTimeshiftUrl(archiveAccount(), streamId, minutes, startUnixSeconds);
}

std::string XtreamClient::timeshiftDateURL(std::string_view streamId, int minutes,
                                           int64_t startUnixSeconds) const {
  return xtreamTimeshiftDateUrl(archiveAccount(), streamId, minutes, startUnixSeconds);
}

std::string XtreamClient::streamingTimeshiftURL(std::string_view streamId, int minutes,
                                                const DateTime& start) const {
  return xtreamStreamingTimeshiftUrl(archiveAccount(), streamId, minutes, start);
}

QCoro::Task<bool> XtreamClient::probeCatchupURL(std::string url) {
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(5);
  options.receiveTimeout = std::chrono::seconds(5);
  // Asks for the first 1024 bytes only, as both ends of the range count.
  options.headers = {{"User-Agent", "TiviMate/5.1.0"}, {"Range", "bytes=0-1023"}};
  http::HttpClient client(options);
  installSourceDns(client);
  installSourceIpv6Fallback(client);
  http::HttpRequest request = http::HttpRequest::get(url);
  // Lets any status come back as a response, so that the check below decides.
  request.validateStatus = [](int) { return true; };
  bool media = false;
  try {
    const http::HttpResponse response = co_await client.send(request);
    // A server that ignores the range answers 200 instead of 206; both count.
    if (response.status == 200 || response.status == 206) {
      const std::string type = asciiLowered(response.headers.value("content-type"));
      // An HTML page is refused before the body is looked at, since error pages often come with
      // status 200.
      if (type.find("text/html") == std::string::npos) {
        // One sign is enough: a media type, a first byte of 0x47, or no type at all with more than
        // 64 bytes of body.
        media = type.find("video/") != std::string::npos ||
                type.find("application/octet-stream") != std::string::npos ||
                (!response.body.empty() && static_cast<uint8_t>(response.body[0]) == 0x47) ||
                (type.empty() && response.body.size() > 64);
      }
    }
  } catch (const std::exception&) {
    // A timeout or connection error counts as "no", so the caller goes on to its next address.
    media = false;
  }
  co_return media;
}

// Tries real addresses for up to three listings, taken from the end of the array, and names the
// form that first answered with media. With three probes each, that is at most nine requests, one
// after another.
QCoro::Task<std::string> XtreamClient::detectCatchupURLMode(std::string streamId,
                                                            nlohmann::json listings) {
  if (!listings.is_array()) co_return std::string("xtream_path");
  const int64_t now = clock_.now().microsecondsSinceEpoch() / 1'000'000;
  int tried = 0;
  for (auto it = listings.rbegin(); it != listings.rend() && tried < 3; ++it) {
    if (!it->is_object()) continue;
    const int64_t start = listingSeconds(*it, "start_timestamp");
    const int64_t stop = listingSeconds(*it, "stop_timestamp");
    // Leaves out listings without usable times and those starting more than 300 seconds from now,
    // which can have no archive yet.
    if (start == 0 || stop == 0 || start >= stop || start > now + 300) continue;
    if (!instantFromEpochSeconds(start) || !instantFromEpochSeconds(stop)) continue;
    // Counted only here, so skipped listings do not use up the three tries.
    ++tried;
    // Rounds to the nearest minute: 5430 seconds are 90.5 and give 91. Under 30 seconds it gives
    // 0, which becomes 60 below.
    int minutes = static_cast<int>(std::lround(static_cast<double>(stop - start) / 60.0));
    if (minutes <= 0) minutes = 60;
    const DateTime startTime = DateTime::fromSecondsSinceEpoch(start).toLocal();
    const std::string byDate = timeshiftDateURL(streamId, minutes, start);
    // The date and epoch forms share one path layout and therefore one mode name; the answer does
    // not tell which of them worked.
    if (co_await probeCatchupURL(byDate)) co_return std::string("xtream_path");
    const std::string bySeconds = timeshiftURL(streamId, minutes, start);
    if (co_await probeCatchupURL(bySeconds)) co_return std::string("xtream_path");
    const std::string streaming = streamingTimeshiftURL(streamId, minutes, startTime);
    if (co_await probeCatchupURL(streaming)) co_return std::string("streaming_php");
  }
  // Also the answer when every probe failed, so this value does not prove that an archive was
  // found.
  co_return std::string("xtream_path");
}

}  // namespace ombrix
