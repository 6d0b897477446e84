/*
 * Turns what a playlist entry says about catch-up into a URL template, and fills such a template
 * with one programme's times. A stream's template is first derived from its mode and URL, then
 * kept only if a trial run through the same fill code succeeds. Derivation and filling both go
 * through QUrl, which escapes braces, so derived URLs get their placeholders back before they are
 * returned. The scanner that finds placeholders serves both the fill and the check for
 * programme-specific names. Failure is reported as an empty optional throughout.
 */
#include "models/rules/catchup_template.h"

#include <QString>
#include <QUrl>

#include <array>
#include <vector>

#include "base/text/uri_text.h"

namespace ombrix {

namespace {

constexpr std::string_view kCatchupIdOnly = "{catchup-id}";

// "%7B", "%7D" and "%24" in any letter case back to "{", "}" and "$".
std::string _restoreTokens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the "%", so a cut-off escape at the end is copied as it stands,
    // as are other escapes such as "%20".
    if (text[i] == '%' && i + 2 < text.size()) {
      const char a = text[i + 1];
      // Setting bit 0x20 folds "B" and "D" to lower case, so "%7B" and "%7b" match alike.
      const char b = static_cast<char>(text[i + 2] | 0x20);
      if (a == '7' && b == 'b') {
        out.push_back('{');
        i += 2;
        continue;
      }
      if (a == '7' && b == 'd') {
        out.push_back('}');
        i += 2;
        continue;
      }
      if (a == '2' && text[i + 2] == '4') {
        out.push_back('$');
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The views point into the scanned text, which must outlive the placeholder unchanged.
struct Placeholder {
  size_t begin = 0;  // first character ("$" or "{")
  size_t end = 0;    // one past the "}"
  std::string_view name;
  std::optional<std::string_view> argument;  // absent when there is none or it is empty
};

// The next placeholder at or after `from`: "$"? "{" name (":" argument)? "}",
// where name is non-empty and neither holds a brace, and name holds no ":".
std::optional<Placeholder> nextPlaceholder(std::string_view text, size_t from) {
  for (size_t open = text.find('{', from); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const size_t close = text.find_first_of("{}", open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // An inner "{" restarts the match there: in "{a{utc}" the text "{a" stays literal and "{utc}"
    // is the placeholder.
    if (text[close] == '{') continue;
    const std::string_view body = text.substr(open + 1, close - open - 1);
    const size_t colon = body.find(':');
    const std::string_view name = body.substr(0, colon);
    if (name.empty()) continue;
    Placeholder p;
    // The bound keeps open - 1 inside the text when "{" is its first character. Taking in the "$"
    // means the fill replaces it too, so "${utc}" leaves no "$" behind.
    p.begin = open > from && text[open - 1] == '$' ? open - 1 : open;
    p.end = close + 1;
    p.name = name;
    if (colon != std::string_view::npos && colon + 1 < body.size())
      p.argument = body.substr(colon + 1);
    return p;
  }
  return std::nullopt;
}

// The width counts digits without the sign and never cuts: with width 2, 7 gives "07", -5 gives
// "-05" and 123 stays "123".
std::string pad(int value, size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

// Each of the six letters is replaced wherever it occurs, with no way to quote one; other
// characters are copied. "Y-m-d:H-M" at five past nine on 1 January 2026 gives "2026-01-01:09-05".
std::string formatDate(const DateTime& time, std::string_view pattern) {
  const DateTime local = time.toLocal();
  std::string out;
  for (char c : pattern) {
    switch (c) {
      case 'Y':
        out += pad(local.year(), 4);
        break;
      case 'm':
        out += pad(local.month(), 2);
        break;
      case 'd':
        out += pad(local.day(), 2);
        break;
      case 'H':
        out += pad(local.hour(), 2);
        break;
      case 'M':
        out += pad(local.minute(), 2);
        break;
      case 'S':
        out += pad(local.second(), 2);
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// No argument means a divisor of 1, while none as the result means a bad argument that fails the
// fill. The digit check rules out signs and blanks, and the test for zero protects the caller's
// division.
std::optional<long long> positiveDivisor(std::optional<std::string_view> argument) {
  if (!argument) return 1;
  for (char c : *argument) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const auto value = parseInteger(*argument);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

std::string unixSecondsOrDate(const DateTime& time, std::optional<std::string_view> pattern) {
  if (pattern) return formatDate(time, *pattern);
  return std::to_string(time.millisecondsSinceEpoch() / 1000);
}

bool isHttpScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl parseUrl(std::string_view text) {
  return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
              QUrl::TolerantMode);
}

std::string urlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Replaces the last path segment and keeps the directory and query. "/ch/index.m3u8" becomes
// "/ch/timeshift_rel-{offset:1}.m3u8", and "/ch/video.m3u8" becomes
// "/ch/video-timeshift_rel-{offset:1}.m3u8". The ".m3u8" ending is tested first, so it wins even
// in mode "fs".
std::optional<std::string> flussonicTemplate(const std::string& mode, const QUrl& stream) {
  // Read in encoded form so that an escaped slash inside a segment is not taken for a separator.
  const std::string path = stream.path(QUrl::FullyEncoded).toStdString();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string directory = path.substr(0, slash + 1);
  const std::string_view last = std::string_view(path).substr(slash + 1);
  std::string replacement;
  if (endsWith(last, ".m3u8")) {
    const std::string_view rest = last.substr(0, last.size() - 5);
    replacement = rest == "index" ? "timeshift_rel-{offset:1}.m3u8"
                                  : std::string(rest) + "-timeshift_rel-{offset:1}.m3u8";
  } else if (last == "mpegts" || mode == "fs" || mode == "flussonic-ts") {
    replacement = "timeshift_abs-{utc}.ts";
  } else {
    replacement = "timeshift_rel-{offset:1}.m3u8";
  }
  QUrl url = stream;
  url.setPath(QString::fromStdString(directory + replacement), QUrl::TolerantMode);
  if (!url.isValid()) return std::nullopt;
  return _restoreTokens(urlText(url));
}

// Rebuilds the path from its last three segments: "/live/u/p/42.m3u8" becomes
// "/timeshift/u/p/{duration:60}/{utc:Y-m-d:H-M}/42.m3u8".
std::optional<std::string> xtreamTemplate(const QUrl& stream) {
  std::string path = stream.path(QUrl::FullyEncoded).toStdString();
  // Without this the leading slash would yield an empty first segment, which would count towards
  // the three required.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  std::vector<std::string> segments;
  if (!path.empty()) {
    size_t start = 0;
    while (true) {
      const size_t slash = path.find('/', start);
      segments.push_back(
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  const size_t n = segments.size();
  if (n < 3) return std::nullopt;
  std::vector<std::string> prefix(segments.begin(), segments.end() - 3);
  // Only a "live" directly before the last three segments is dropped; anything further ahead
  // stays, so "/a/live/u/p/42" starts with "/a/timeshift".
  if (!prefix.empty() && prefix.back() == "live") prefix.pop_back();
  const std::string& last = segments[n - 1];
  const size_t dot = last.rfind('.');
  const std::string streamId = dot == std::string::npos ? last : last.substr(0, dot);
  // The id must be an integer as a whole; the size comparison rejects one with blanks around it.
  if (!parseInteger(streamId) || trimAscii(streamId).size() != streamId.size()) return std::nullopt;
  // Any other extension, or none, becomes ".ts".
  const std::string extension = endsWith(last, ".m3u8")  ? ".m3u8"
                                : endsWith(last, ".m3u") ? ".m3u"
                                                         : ".ts";

  std::string newPath;
  auto append = [&](const std::string& segment) { newPath += "/" + segment; };
  for (const auto& segment : prefix) append(segment);
  append("timeshift");
  append(segments[n - 3]);
  append(segments[n - 2]);
  // The fill divides seconds by 60 here, so a one-hour programme gives 60.
  append("{duration:60}");
  append("{utc:Y-m-d:H-M}");
  append(streamId + extension);

  QUrl url = stream;
  url.setPath(QString::fromStdString(newPath), QUrl::TolerantMode);
  if (!url.isValid()) return std::nullopt;
  return _restoreTokens(urlText(url));
}

// The fill also accepts lutc, now, timestamp and duration, but these do not say when a programme
// began, so they do not count here.
bool hasKnownPlaceholder(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kKnown = {
      "utc", "start", "utcend", "end", "offset", "catchup-id", "Y", "m", "d", "H", "M", "S"};
  for (auto p = nextPlaceholder(text, 0); p; p = nextPlaceholder(text, p->end)) {
    for (auto known : kKnown) {
      if (p->name == known) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> formatM3uCatchupUrl(std::string_view catchupTemplate, DateTime start,
                                               Duration duration, long long correctionSeconds,
                                               const std::optional<std::string>& catchupId,
                                               std::optional<DateTime> now) {
  if (duration.count() <= 0) return std::nullopt;
  // A positive correction moves the programme earlier: 3600 turns a 12:00 start into 11:00. The
  // end is computed from the corrected start and shifts with it.
  const DateTime corrected = start.subtract(std::chrono::seconds(correctionSeconds));
  const DateTime current = now.value_or(DateTime::systemNow());
  const long long durationSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  const long long offsetSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(current.difference(corrected)).count();
  const DateTime end = corrected.add(duration);

  // Placeholders hold views into this string, so it must stay unchanged until the loop is done.
  const std::string text = _restoreTokens(catchupTemplate);
  std::string filled;
  filled.reserve(text.size() + 32);
  bool failed = false;
  // End of the template text already handled; the literal text between two placeholders is copied
  // from here.
  size_t copied = 0;
  for (auto p = nextPlaceholder(text, 0); p; p = nextPlaceholder(text, p->end)) {
    filled.append(text, copied, p->begin - copied);
    copied = p->end;
    const std::string_view name = p->name;
    if (name == "utc" || name == "start") {
      filled += unixSecondsOrDate(corrected, p->argument);
    } else if (name == "utcend" || name == "end") {
      filled += unixSecondsOrDate(end, p->argument);
    } else if (name == "lutc" || name == "now" || name == "timestamp") {
      filled += unixSecondsOrDate(current, p->argument);
    } else if (name == "duration" || name == "offset") {
      const auto divisor = positiveDivisor(p->argument);
      if (!divisor) {
        failed = true;
        continue;
      }
      // Integer division drops the remainder: 5400 seconds with "{duration:3600}" gives 1.
      filled += std::to_string((name == "duration" ? durationSeconds : offsetSeconds) / *divisor);
    } else if (name == "catchup-id") {
      if (!catchupId || catchupId->empty()) {
        failed = true;
        continue;
      }
      // A bare placeholder makes the id the whole URL, and encoding would destroy its ":" and "/".
      // Anywhere else the id is one component and must be encoded.
      filled += text == kCatchupIdOnly ? *catchupId : encodeUriComponent(*catchupId);
    } else if (name.size() == 1 &&
               std::string_view("YmdHMS").find(name[0]) != std::string_view::npos) {
      if (p->argument) {
        failed = true;
        continue;
      }
      // The one-letter name doubles as the date pattern.
      filled += formatDate(corrected, name);
    } else {
      failed = true;
    }
  }
  filled.append(text, copied, std::string::npos);
  if (failed) return std::nullopt;

  // Split after filling, so placeholders among the options are filled too. The options bypass
  // QUrl, which could re-encode them.
  const size_t bar = filled.find('|');
  const std::string_view urlPart = std::string_view(filled).substr(0, bar);
  const std::string_view optionPart =
      bar == std::string::npos ? std::string_view() : std::string_view(filled).substr(bar);
  const QUrl url = parseUrl(urlPart);
  if (!url.isValid() || url.host().isEmpty() || !isHttpScheme(url)) return std::nullopt;
  return urlText(url) + std::string(optionPart);
}

std::optional<std::string> deriveM3uCatchupTemplate(const M3uCatchupSpec& spec,
                                                    std::string_view streamUrl) {
  const std::string_view source = trimAscii(spec.source);
  const size_t bar = source.find('|');
  const std::string_view sourceUrl = source.substr(0, bar);
  const std::string_view sourceOptions =
      bar == std::string_view::npos ? std::string_view() : source.substr(bar);

  std::string mode = spec.mode;
  // An explicit mode wins; without one, a source means "default", and only then does a positive
  // timeshift mean "shift".
  if (mode.empty() && !sourceUrl.empty()) mode = "default";
  if (mode.empty() && spec.timeshift) {
    const auto hours = parseInteger(*spec.timeshift);
    if (hours && *hours > 0) mode = "shift";
  }
  if (spec.days < 1) return std::nullopt;
  const QUrl stream = parseUrl(streamUrl);
  if (!stream.isValid() || !isHttpScheme(stream)) return std::nullopt;

  if (mode == "default" || mode == "vod") {
    if (sourceUrl.empty())
      return mode == "vod" ? std::optional<std::string>(kCatchupIdOnly) : std::nullopt;
    const QUrl relative = parseUrl(sourceUrl);
    if (!relative.isValid()) return std::nullopt;
    // A relative source is resolved against the stream: "/a/b.m3u8" with "c?utc={utc}" gives
    // "/a/c?utc={utc}". An absolute source replaces the stream URL.
    const QUrl resolved = stream.resolved(relative);
    if (!resolved.isValid()) return std::nullopt;
    return _restoreTokens(urlText(resolved)) + std::string(sourceOptions);
  }
  if (mode == "append") {
    if (sourceUrl.empty()) return std::nullopt;
    // Plain concatenation without a separator, so the source has to bring its own "?" or "&".
    return std::string(streamUrl) + std::string(sourceUrl) + std::string(sourceOptions);
  }
  if (mode == "shift" || mode == "timeshift") {
    return std::string(streamUrl) + (stream.hasQuery() ? "&" : "?") + "utc={utc}&lutc={lutc}";
  }
  if (mode == "flussonic" || mode == "flussonic-hls" || mode == "flussonic-ts" || mode == "fs") {
    return flussonicTemplate(mode, stream);
  }
  if (mode == "xc" || mode == "xtream-codes") return xtreamTemplate(stream);
  return std::nullopt;
}

bool isUsableM3uCatchupTemplate(std::string_view catchupTemplate, long long correctionSeconds) {
  const std::string restored = _restoreTokens(catchupTemplate);
  if (!hasKnownPlaceholder(restored)) return false;
  // A bare placeholder is filled with the id alone, so the trial id must itself be an http(s) URL
  // with a host to pass the final check.
  const std::string trialId = restored == kCatchupIdOnly
                                  ? std::string("https://archive.example/archive.ts")
                                  : std::string("programme");
  // Fixed times keep the verdict independent of the system clock.
  return formatM3uCatchupUrl(catchupTemplate, DateTime::utc(2026, 1, 1), std::chrono::seconds(3600),
                             correctionSeconds, trialId, DateTime::utc(2026, 1, 2))
      .has_value();
}

std::optional<std::string> m3uCatchupTemplateFor(const M3uCatchupSpec& spec,
                                                 std::string_view streamUrl) {
  auto derived = deriveM3uCatchupTemplate(spec, streamUrl);
  // Derivation alone is not enough: a "default" source without any placeholder derives well but
  // names no programme, and is dropped here.
  if (!derived || !isUsableM3uCatchupTemplate(*derived, spec.correctionSeconds))
    return std::nullopt;
  return derived;
}

std::optional<std::string> replayCatchupTemplate(const std::optional<std::string>& catchupTemplate,
                                                 const std::optional<std::string>& catchupId) {
  if (!catchupTemplate) return std::nullopt;
  const std::string& text = *catchupTemplate;
  if (text.find(kCatchupIdOnly) == std::string::npos) return text;
  if (!catchupId || catchupId->empty() || text == kCatchupIdOnly) return std::nullopt;
  const std::string encoded = encodeUriComponent(*catchupId);
  std::string out;
  out.reserve(text.size() + encoded.size());
  // Marks the end of the text already copied. The search runs on the template, never on inserted
  // ids: "a{catchup-id}b" with id "x/y" gives "ax%2Fyb".
  size_t from = 0;
  for (size_t at = text.find(kCatchupIdOnly); at != std::string::npos;
       at = text.find(kCatchupIdOnly, from)) {
    out.append(text, from, at - from);
    out += encoded;
    from = at + kCatchupIdOnly.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace ombrix
