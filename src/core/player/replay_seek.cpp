/*
 * Reads the start time out of a replay address and builds the address for another start, which is
 * how a replay seeks. Three forms are handled: a catch-up template, a "/timeshift/" path ending in
 * ".ts", and a query with `start` and `duration`. parseXtreamReplayStart and buildXtreamReplayUrl
 * choose between them, the template first. Date stamps are read and written in local time, so both
 * directions must keep agreeing on that. Parts of an address that do not carry the time are left
 * as they were.
 */
#include "core/player/replay_seek.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <regex>
#include <vector>

#include "base/text/percent_encoding.h"
#include "models/rules/catchup_template.h"

namespace ombrix {

namespace {

// Empty parts are kept and an empty text gives one empty part, so joining with the same separator
// restores the text exactly. rebuildPathReplayUrl depends on this.
std::vector<std::string> splitAt(std::string_view text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i; (i = text.find(at, start)) != std::string_view::npos; start = i + 1) {
    parts.emplace_back(text.substr(start, i - start));
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// The address without scheme, host, query and fragment; the whole address
// when it has no "scheme://".
std::string_view replayPathOf(std::string_view url) {
  std::string_view rest = url;
  if (const size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    rest = url.substr(scheme + 3);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    rest = rest.substr(slash);
  }
  return rest.substr(0, rest.find_first_of("?#"));
}

// The decoded, non-empty path segments.
std::vector<std::string> replaySegmentsOf(std::string_view url) {
  std::vector<std::string> out;
  // Splitting comes before decoding, so an encoded slash stays inside its segment.
  for (const std::string& part : splitAt(replayPathOf(url), '/')) {
    if (!part.empty()) out.push_back(percentDecode(part, false));
  }
  return out;
}

std::optional<int64_t> replayInteger(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number in range. A date stamp starts with digits too, but parsing
  // stops at its first "-" and it is refused.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<size_t> replayTimeshiftIndex(const std::vector<std::string>& segments) {
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] == "timeshift") return i;
  }
  return std::nullopt;
}

std::optional<std::string> replayQueryValue(std::string_view url, std::string_view name) {
  const size_t q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(q + 1);
  query = query.substr(0, query.find('#'));
  for (const std::string& pair : splitAt(query, '&')) {
    const size_t eq = pair.find('=');
    const std::string key = percentDecode(pair.substr(0, eq), true);
    if (key != name) continue;
    // A name without "=" yields an empty string, distinct from none for an absent name. The first
    // match wins.
    return eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
  }
  return std::nullopt;
}

std::string replayTwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string replayDateStamp(DateTime t) {
  char text[24];
  // A stamp has the form YYYY-MM-DD:HH-MM, which parseXtreamReplayStart must be able to read back.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d:%02d-%02d", t.year(), t.month(), t.day(),
                t.hour(), t.minute());
  return text;
}

int64_t replaySeconds(Duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// Edits the raw text rather than decoded segments, so the other parts keep their encoding. After
// "/timeshift/" the third part is the length in minutes and the fourth the start; an address with
// fewer than five parts comes back unchanged.
std::string rebuildPathReplayUrl(const ReplayAddress& replay, DateTime start, int64_t minutes) {
  const std::string& url = replay.activeUrl;
  const size_t at = url.find("/timeshift/");
  if (at == std::string::npos) return url;
  const size_t partsStart = at + std::string_view("/timeshift/").size();
  const size_t queryAt = url.find('?', partsStart);
  const size_t partsEnd = queryAt == std::string::npos ? url.size() : queryAt;
  std::vector<std::string> parts =
      splitAt(std::string_view(url).substr(partsStart, partsEnd - partsStart), '/');
  if (parts.size() < 5) return url;
  parts[2] = std::to_string(minutes);
  // Keeps the notation the address already uses: a local date stamp or Unix seconds.
  parts[3] = xtreamPathReplayUsesDateStamp(url)
                 ? replayDateStamp(start.toLocal())
                 : std::to_string(start.microsecondsSinceEpoch() / 1'000'000);
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += '/';
    joined += parts[i];
  }
  return url.substr(0, partsStart) + joined + url.substr(partsEnd);
}

std::string rebuildQueryReplayUrl(const std::string& url, DateTime start, int64_t minutes) {
  const DateTime local = start.toLocal();
  const std::string startText = replayDateStamp(local) + "-" + replayTwoDigits(local.second());
  const size_t q = url.find('?');
  const size_t hash = url.find('#', q == std::string::npos ? 0 : q);
  // npos is the largest size_t, so the minimum picks whichever mark comes first, or the whole
  // address when there is neither.
  const std::string base = url.substr(0, std::min(q, hash));
  const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
  std::vector<std::string> pairs;
  if (q != std::string::npos) {
    const std::string query =
        url.substr(q + 1, (hash == std::string::npos ? url.size() : hash) - q - 1);
    // An empty query is skipped because splitAt would return one empty pair and leave a stray "&"
    // in the result.
    if (!query.empty()) pairs = splitAt(query, '&');
  }
  bool hasStart = false;
  bool hasDuration = false;
  // Pairs are replaced in place, so the other parameters keep their text and order. A repeated
  // `start` or `duration` is rewritten each time.
  for (std::string& pair : pairs) {
    const std::string key = percentDecode(pair.substr(0, pair.find('=')), true);
    if (key == "start") {
      pair = "start=" + percentEncode(startText);
      hasStart = true;
    } else if (key == "duration") {
      pair = "duration=" + std::to_string(minutes);
      hasDuration = true;
    }
  }
  // Parameters that were absent are appended, so the result carries both in any case.
  if (!hasStart) pairs.push_back("start=" + percentEncode(startText));
  if (!hasDuration) pairs.push_back("duration=" + std::to_string(minutes));
  std::string out = base + "?";
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i) out += '&';
    out += pairs[i];
  }
  return out + fragment;
}

}  // namespace

bool isXtreamPathReplay(std::string_view url) {
  const std::string_view path = replayPathOf(url);
  return path.find("/timeshift/") != std::string_view::npos && path.ends_with(".ts") &&
         path.find("timeshift.php") == std::string_view::npos;
}

bool xtreamPathReplayUsesDateStamp(std::string_view url) {
  const std::vector<std::string> segments = replaySegmentsOf(url);
  const auto i = replayTimeshiftIndex(segments);
  // The start is the fourth segment after "timeshift": in "/timeshift/a/b/60/1700000000/7.ts" that
  // is 1700000000, a number, so the answer is false.
  if (!i || *i + 4 >= segments.size()) return false;
  return !replayInteger(segments[*i + 4]).has_value();
}

std::optional<DateTime> parseXtreamReplayStart(const ReplayAddress& replay) {
  // A template replay takes its start from the stored seconds and the address is not parsed. If
  // either value is missing, the address decides.
  if (replay.catchupTemplate && replay.replayStartEpochSeconds) {
    return DateTime::fromMicrosecondsSinceEpoch(*replay.replayStartEpochSeconds * 1'000'000, true)
        .toLocal();
  }
  static const std::regex stamp(R"(^(\d{4})-(\d{2})-(\d{2}):(\d{2})-(\d{2})$)");
  // The query form may carry seconds after "-" or ":", since rebuildQueryReplayUrl writes them;
  // the path form has minutes only.
  static const std::regex queryStamp(
      R"(^(\d{4})-(\d{2})-(\d{2}):(\d{2})-(\d{2})(?:[-:](\d{2}))?$)");
  auto field = [](const std::smatch& m, size_t i) { return std::stoi(m[i].str()); };
  if (isXtreamPathReplay(replay.activeUrl)) {
    const std::vector<std::string> segments = replaySegmentsOf(replay.activeUrl);
    const auto i = replayTimeshiftIndex(segments);
    if (segments.size() < 6 || !i || *i + 4 >= segments.size()) return std::nullopt;
    const std::string& start = segments[*i + 4];
    if (const auto seconds = replayInteger(start)) {
      // Zero and negative seconds are refused rather than read as a time around 1970.
      if (*seconds <= 0) return std::nullopt;
      return DateTime::fromMicrosecondsSinceEpoch(*seconds * 1'000'000, true).toLocal();
    }
    std::smatch m;
    if (!std::regex_match(start, m, stamp)) return std::nullopt;
    return DateTime::local(field(m, 1), field(m, 2), field(m, 3), field(m, 4), field(m, 5));
  }
  const std::optional<std::string> start = replayQueryValue(replay.activeUrl, "start");
  if (!start || start->empty()) return std::nullopt;
  std::smatch m;
  if (!std::regex_match(*start, m, queryStamp)) return std::nullopt;
  // An unmatched group would be an empty string, on which std::stoi throws, so missing seconds
  // become 0.
  return DateTime::local(field(m, 1), field(m, 2), field(m, 3), field(m, 4), field(m, 5),
                         m[6].matched ? field(m, 6) : 0);
}

std::string buildXtreamReplayUrl(const ReplayAddress& replay, DateTime start, Duration remaining) {
  const int64_t seconds = replaySeconds(remaining);
  // Rounds up to whole minutes, at least one: 61 s gives 2, and 0 s gives 1.
  const int64_t minutes = std::max<int64_t>(1, (seconds + 59) / 60);
  if (replay.catchupTemplate) {
    // The template gets the exact remaining time, not the rounded minutes. When it yields no
    // address, the current one is kept.
    const std::optional<std::string> formatted = formatM3uCatchupUrl(
        *replay.catchupTemplate, start, remaining, replay.catchupCorrectionSeconds);
    return formatted.value_or(replay.activeUrl);
  }
  if (isXtreamPathReplay(replay.activeUrl)) return rebuildPathReplayUrl(replay, start, minutes);
  // Any address that is not the path form is treated as the query form, and missing parameters are
  // added to it.
  return rebuildQueryReplayUrl(replay.activeUrl, start, minutes);
}

}  // namespace ombrix
