/*
 * Turns the past programmes of a live channel into replay records. Candidates come from stored
 * guide rows and from the panel's archive listings, are joined by start minute, and then each gets
 * its replay URL from the URL builder. The steps share no state: `from` and `now` are handed in,
 * so that a caller can judge a whole run against one instant. The last step keeps the order of its
 * input, so its newest-first result relies on the merge having run before it.
 */
#include "core/epg/catchup_programs.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>

#include <QByteArray>
#include <QDebug>

#include <nlohmann/json.hpp>

#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "base/text/uri_text.h"
#include "core/sources/m3u/m3u_xtream_archive.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "models/rules/catchup_template.h"
#include "runtime/http/http_client.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

constexpr std::chrono::hours kLongestReplay{24};
constexpr int kDefaultArchiveDays = 7;

bool isLiveWithArchive(const LocalChannel& row) { return row.type == "live" && row.tvArchive; }

// An integer, a text holding one, or another number truncated; 0 or less
// is none.
std::optional<DateTime> listingUnixSeconds(const nlohmann::json& value) {
  std::optional<long long> seconds;
  if (value.is_number_integer()) {
    seconds = value.get<long long>();
  } else if (value.is_number()) {
    seconds = static_cast<long long>(value.get<double>());
  } else if (value.is_string()) {
    seconds = parseInteger(trimAscii(value.get_ref<const std::string&>()));
  }
  if (!seconds || *seconds <= 0) return std::nullopt;
  return DateTime::fromSecondsSinceEpoch(*seconds);
}

// A text comes back without its JSON quotes, null as an empty text, and any other value in its
// JSON form, so a numeric id 4711 becomes "4711".
std::string listingText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// Base64 (standard or URL-safe, padded) of UTF-8 text; the raw text when it
// does not decode. None for no value or an empty text.
std::optional<std::string> listingBase64(const nlohmann::json* value) {
  if (!value || value->is_null()) return std::nullopt;
  const std::string raw = listingText(*value);
  if (raw.empty()) return std::nullopt;
  // Padded Base64 comes in groups of four characters, so "News!" with its five is taken as plain
  // text without an attempt to decode it.
  if (raw.size() % 4 != 0) return raw;
  QByteArray bytes = QByteArray::fromStdString(raw);
  // The decoder is called with its default, standard alphabet and aborts on foreign characters, so
  // the two URL-safe ones are mapped first.
  bytes.replace('-', '+').replace('_', '/');
  const auto decoded =
      QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return raw;
  std::string text = decoded.decoded.toStdString();
  // A plain title can pass for Base64: "News" decodes to the bytes 35 EC 2C, which are not valid
  // UTF-8, so the raw text is kept.
  if (!isValidUtf8(text)) return raw;
  return text;
}

// Looks a member up without inserting it. The pointer leads into `object` and holds only while
// that value lives unchanged; a member that is present but null gives a pointer to a JSON null,
// which callers test for themselves.
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string PastProgram::startMinuteKey() const {
  // The conversion to UTC makes the key independent of the zone a start was stored in, so a guide
  // row and a panel listing of the same moment meet in mergePastPrograms.
  const DateTime utc = start.toUtc();
  return std::to_string(utc.year()) + "-" + std::to_string(utc.month()) + "-" +
         std::to_string(utc.day()) + "-" + std::to_string(utc.hour()) + "-" +
         std::to_string(utc.minute());
}

int catchupArchiveDays(const LocalChannel& row) {
  if (row.tvArchiveDuration > 0) {
    // The minimum is taken in 64 bits before the narrowing, so a huge stored duration ends at the
    // cap instead of overflowing int.
    return static_cast<int>(std::min<int64_t>(row.tvArchiveDuration, M3uPlaybackOptions::kMaxDays));
  }
  return kDefaultArchiveDays;
}

bool isEpgProgramReplayEligible(const LocalChannel& row, const EpgProgram& program, DateTime now) {
  if (!isLiveWithArchive(row)) return false;
  if (row.sourceId != program.sourceId) return false;
  // A row without a guide id matches no programme, not even one whose own id is empty.
  if (!row.tvgId || row.tvgId->empty() || *row.tvgId != program.tvgId) return false;
  const Duration length = program.endTime.difference(program.startTime);
  if (length <= Duration::zero() || length > kLongestReplay) return false;
  if (!program.startTime.isBefore(now)) return false;
  // An end equal to `now` counts as over here, whereas pastProgramsOfGuide leaves such a row out.
  if (program.endTime.isAfter(now)) return false;
  // With 7 archive days and `now` at 10 March 12:00 UTC, a start at 3 March 12:00 still passes and
  // one at 11:59 does not.
  const DateTime from = now.subtract(std::chrono::days(catchupArchiveDays(row)));
  return !program.startTime.isBefore(from);
}

std::string normalisedProgrammeTitle(std::string_view title) {
  const std::string lower = toLowerAscii(trimAscii(title));
  std::string out;
  out.reserve(lower.size());
  // White space is only remembered here and written as one blank before the next visible
  // character, so none can lead or trail: "The \t News" becomes "the news".
  bool blank = false;
  for (const char c : lower) {
    // The cast matters for UTF-8 titles: std::isspace is undefined for the negative values that
    // bytes above 127 have where char is signed.
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::vector<PastProgram> pastProgramsOfGuide(const std::vector<EpgProgram>& rows, DateTime now) {
  std::vector<PastProgram> out;
  out.reserve(rows.size());
  for (const EpgProgram& row : rows) {
    if (!row.endTime.isBefore(now)) continue;
    out.push_back({row.id, row.title, row.description, row.startTime, row.endTime, row.catchupId});
  }
  return out;
}

std::vector<PastProgram> parseArchiveListings(std::string_view body, DateTime from, DateTime now) {
  std::vector<PastProgram> out;
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an object and
  // so leaves through the next check.
  const nlohmann::json root = nlohmann::json::parse(body, nullptr, false);
  if (!root.is_object()) return out;
  const nlohmann::json* listings = member(root, "epg_listings");
  if (!listings || !listings->is_array()) return out;
  out.reserve(listings->size());
  for (const nlohmann::json& entry : *listings) {
    if (!entry.is_object()) continue;
    const nlohmann::json* startValue = member(entry, "start_timestamp");
    const nlohmann::json* stopValue = member(entry, "stop_timestamp");
    if (!startValue || !stopValue) continue;
    const std::optional<DateTime> start = listingUnixSeconds(*startValue);
    const std::optional<DateTime> stop = listingUnixSeconds(*stopValue);
    // A start equal to `from` is kept, a stop equal to `now` is not. A stop before its start is
    // not looked for here; buildCatchupPrograms drops it by its length.
    if (!start || !stop || !stop->isBefore(now) || start->isBefore(from)) continue;
    PastProgram program;
    const nlohmann::json* id = member(entry, "id");
    // A missing id and a null id are treated alike: a start of 1700000000 seconds gives
    // "sdt-1700000000000".
    program.id = id && !id->is_null() ? listingText(*id)
                                      : "sdt-" + std::to_string(start->millisecondsSinceEpoch());
    program.title = listingBase64(member(entry, "title")).value_or("");
    program.description = listingBase64(member(entry, "description"));
    program.start = *start;
    program.end = *stop;
    out.push_back(std::move(program));
  }
  return out;
}

std::vector<PastProgram> mergePastPrograms(const std::vector<PastProgram>& guide,
                                           const std::vector<PastProgram>& listings) {
  // The map holds pointers into the two argument vectors, so nothing is copied until the result is
  // built. Later writes win: the listings must go in second to replace the guide's programmes, and
  // within one list the last programme of a minute stays.
  std::map<std::string, const PastProgram*> byMinute;
  for (const PastProgram& p : guide) byMinute[p.startMinuteKey()] = &p;
  for (const PastProgram& p : listings) byMinute[p.startMinuteKey()] = &p;
  std::vector<PastProgram> out;
  out.reserve(byMinute.size());
  for (const auto& [key, program] : byMinute) out.push_back(*program);
  // The map runs in text order, where "2025-10-1-0-0" comes before "2025-9-1-0-0", so the
  // programmes have to be sorted by their real start.
  std::stable_sort(out.begin(), out.end(), [](const PastProgram& a, const PastProgram& b) {
    return a.start.isAfter(b.start);
  });
  return out;
}

QCoro::Task<std::vector<PastProgram>> fetchArchiveListings(XtreamUrlBuilder& urls,
                                                           ArchiveListingsRequest request) {
  std::vector<PastProgram> none;
  // `row` refers into the request, which was taken by value and lives in the coroutine frame
  // across the awaits. `urls` is a plain reference and must outlive the task.
  const LocalChannel& row = request.row;
  // The row's own panel id wins; the caller's fallback serves only rows that have none.
  const std::optional<long long> streamId =
      row.xtreamId ? std::optional<long long>(*row.xtreamId) : request.fallbackStreamId;
  if (!streamId) co_return none;
  std::optional<XtreamCredentials> creds;
  try {
    auto reading = urls.getCredentials(request.profileId, row.sourceId);
    creds = co_await std::move(reading);
  } catch (...) {
    qCDebug(lcEpg).noquote() << QString::fromStdString("[catchup] get_simple_data_table error: " +
                                                       describeException(std::current_exception()));
    co_return none;
  }
  if (!creds || creds->host.empty() || creds->username.empty() || creds->password.empty()) {
    co_return none;
  }
  if (!row.xtreamId) {
    const std::optional<XtreamPlaylistConnection> connection =
        XtreamPlaylistConnection::fromUrl(creds->url, false);
    if (!connection) co_return none;
    // A fallback id means something only on the panel that serves the stream, since the same
    // number may be another channel elsewhere. The id validated from the row's stream URL must
    // therefore equal it; no validated id counts as unequal.
    if (validatedM3uXtreamStreamId(row.streamUrl.value_or(""), *connection) != streamId) {
      co_return none;
    }
  }
  const std::string host = XtreamUrlBuilder::normaliseHost(creds->host);
  SourceDnsPreferences::instance().registerSourceHost(host);
  http::HttpClientOptions options;
  options.connectTimeout = http::Millis{10'000};
  options.receiveTimeout = http::Millis{20'000};
  options.sendTimeout = http::Millis{10'000};
  http::HttpClient client(options);
  installSourceIpv6Fallback(client);
  std::string body;
  try {
    auto sending = client.get(host + "/player_api.php", {{"username", creds->username},
                                                         {"password", creds->password},
                                                         {"action", "get_simple_data_table"},
                                                         {"stream_id", std::to_string(*streamId)}});
    http::HttpResponse response = co_await std::move(sending);
    body = std::move(response.body);
  } catch (const http::HttpException& failure) {
    client.close();
    qCDebug(lcEpg).noquote() << QString::fromStdString(
        std::string("[catchup] get_simple_data_table failed: ") + failure.what());
    co_return none;
  } catch (...) {
    client.close();
    qCDebug(lcEpg).noquote() << QString::fromStdString("[catchup] get_simple_data_table error: " +
                                                       describeException(std::current_exception()));
    co_return none;
  }
  // The client is closed once on each path: by the two handlers before they return, and here after
  // an answer, whose body has already been moved out.
  client.close();
  co_return parseArchiveListings(body, request.from, request.now);
}

CatchupProgram catchupProgramOf(const PastProgram& program, std::string url,
                                const LocalChannel& row,
                                const std::optional<M3uPlaybackOptions>& options) {
  CatchupProgram out;
  out.id = program.id;
  out.title = program.title;
  out.description = program.description;
  out.start = program.start;
  out.end = program.end;
  out.playUrl = std::move(url);
  // The cast cuts off started minutes, so a programme of 90 minutes 30 seconds gets 90.
  out.durationMinutes =
      std::chrono::duration_cast<std::chrono::minutes>(program.end.difference(program.start))
          .count();
  out.sourceId = row.sourceId;
  // Without options the record keeps its default headers, template and correction. The template is
  // worked out per programme, because it depends on the programme's catchup id as well as on the
  // stream.
  if (options) {
    for (const auto& [name, value] : options->headers) out.streamHeaders[name] = value;
    out.catchupUrlTemplate = replayCatchupTemplate(options->catchup, program.catchupId);
    out.catchupCorrectionSeconds = options->correction;
  }
  return out;
}

QCoro::Task<std::vector<CatchupProgram>> buildCatchupPrograms(
    XtreamUrlBuilder& urls, LocalChannel row, std::vector<PastProgram> programs,
    std::optional<M3uPlaybackOptions> options, std::string profileId, DateTime from, DateTime now) {
  std::vector<CatchupProgram> out;
  out.reserve(programs.size());
  for (const PastProgram& program : programs) {
    const Duration length = program.end.difference(program.start);
    // Both limits are needed here because the sources are filtered less strictly:
    // pastProgramsOfGuide looks neither at the length nor at `from`, and parseArchiveListings not
    // at the length.
    if (length <= Duration::zero() || length > kLongestReplay) continue;
    if (program.start.isBefore(from) || program.end.isAfter(now)) continue;
    auto building =
        urls.buildCatchupUrl(program.catchupId, row, length, options, profileId, program.start);
    // The URLs are awaited one after another, which keeps the order of `programs`; a programme
    // without a URL is left out and the rest go on.
    std::optional<std::string> url = co_await std::move(building);
    if (!url) continue;
    out.push_back(catchupProgramOf(program, std::move(*url), row, options));
  }
  co_return out;
}

}  // namespace ombrix
