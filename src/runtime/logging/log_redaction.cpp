/*
 * Hides credentials by two separate routes that do not call each other. redactLogText passes the
 * whole line through a shared table of regular expressions, and redactLogData applies it to the
 * strings inside a JSON value. redactStreamAddresses uses no expressions: it finds "://", widens
 * it to a whole address, and has the address helpers rebuild that piece while the text around it
 * is copied as it stands. The only shared state is the table, built once and then read.
 */
#include "runtime/logging/log_redaction.h"

#include <array>

#include <QRegularExpression>
#include <QString>

namespace ombrix {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

struct RedactionPattern {
  QRegularExpression expression;
  QString replacement;  // "\\1" stands for the first capture group
  // The rule can only match text that holds this; skipping early keeps the
  // common line (no credential at all) cheap.
  QString needle;
  // The needle test must not be stricter than the expression, or text the rule could match would
  // be skipped. Most needles are punctuation, where case has no effect.
  Qt::CaseSensitivity needleCase;
};

// The expressions are compiled once, on the first call, and initialization of a local static is
// thread-safe. Array order is the order in which redactLogText applies them.
const std::array<RedactionPattern, 7>& redactionPatterns() {
  static const auto patterns = [] {
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    const auto none = QRegularExpression::NoPatternOption;
    return std::array<RedactionPattern, 7>{{
        {QRegularExpression(S(R"re(Bearer\s+[A-Za-z0-9\-_\.]+)re"), none), S("Bearer [REDACTED]"),
         S("Bearer"), Qt::CaseSensitive},
        {QRegularExpression(S(R"re((username|password)=([^&\s]+))re"), ci),
         S(R"re(\1=[REDACTED])re"), S("="), Qt::CaseSensitive},
        {QRegularExpression(S(R"re("authorization"\s*:\s*"([^"]+)")re"), ci),
         S(R"re("authorization":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        {QRegularExpression(S(R"re("(access_token|refresh_token)"\s*:\s*"([^"]+)")re"), ci),
         S(R"re("\1":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        {QRegularExpression(S(R"re("(xtreamPassword|xtream_password)"\s*:\s*"([^"]+)")re"), ci),
         S(R"re("\1":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        // Recording job maps carry the account's tokens and stream addresses.
        {QRegularExpression(
             S(R"re("(recordingAccessToken|recordingRefreshToken|accountInfoUrl|streamUrl)"\s*:\s*"([^"]+)")re"),
             ci),
         S(R"re("\1":"[REDACTED]")re"), S("\""), Qt::CaseSensitive},
        // Xtream stream paths carry the account in two path segments.
        {QRegularExpression(S(R"re(/(live|movie|series|timeshift)/[^/\s?#"]+/[^/\s?#"]+/)re"), ci),
         S(R"re(/\1/[REDACTED]/[REDACTED]/)re"), S("/"), Qt::CaseSensitive},
    }};
  }();
  return patterns;
}

// Replaces every non-overlapping match, left to right; "\1" in the template is
// the first group's text (empty when it did not take part).
QString applyPattern(const RedactionPattern& p, const QString& input) {
  if (!input.contains(p.needle, p.needleCase)) return input;
  auto it = p.expression.globalMatch(input);
  if (!it.hasNext()) return input;
  QString out;
  out.reserve(input.size());
  // End of the previous match; the text between it and the next match is copied unchanged.
  qsizetype last = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(input).mid(last, m.capturedStart() - last);
    const QString group = m.captured(1);
    const QString& tpl = p.replacement;
    for (qsizetype i = 0; i < tpl.size(); ++i) {
      // Expands the template by hand: for "password=abc" the template "\1=[REDACTED]" gives
      // "password=[REDACTED]". The extra step over "1" keeps that digit out of the result.
      if (tpl[i] == u'\\' && i + 1 < tpl.size() && tpl[i + 1] == u'1') {
        out += group;
        ++i;
      } else {
        out += tpl[i];
      }
    }
    last = m.capturedEnd();
  }
  out += QStringView(input).mid(last);
  return out;
}

}  // namespace

std::string redactLogText(std::string_view text) {
  // Bytes that are not valid UTF-8 become replacement characters here, so such a line does not
  // come back byte for byte.
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (const auto& p : redactionPatterns()) value = applyPattern(p, value);
  return value.toStdString();
}

namespace {

constexpr std::string_view kRedacted = "[REDACTED]";

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isSchemeChar(char c) {
  return isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}
bool endsAddress(char c) {
  // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would be
  // negative there, pass the <= 0x20 test and cut the address short.
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>';
}

// "123" or "123.ts": the stream id that ends a short Xtream path.
bool isStreamId(std::string_view segment) {
  const size_t dot = segment.find('.');
  // Without a dot, npos makes this the whole segment. ".ts" leaves an empty id and is refused.
  const std::string_view id = segment.substr(0, dot);
  if (id.empty()) return false;
  for (char c : id)
    if (!isAsciiDigit(c)) return false;
  return true;
}

// Takes the path without query or fragment. For "/u/p/12.ts" the slashes are at 0, 2 and 4, the
// last segment is "12.ts", and the result is "/[REDACTED]/[REDACTED]/12.ts". A path of another
// shape is returned as it is.
std::string redactedPath(std::string_view path) {
  // "/a/b/c": three non-empty segments.
  if (path.size() < 6 || path[0] != '/') return std::string(path);
  const size_t second = path.find('/', 1);
  if (second == std::string_view::npos || second == 1) return std::string(path);
  const size_t third = path.find('/', second + 1);
  if (third == std::string_view::npos || third == second + 1) return std::string(path);
  const std::string_view last = path.substr(third + 1);
  if (last.find('/') != std::string_view::npos || !isStreamId(last)) return std::string(path);
  return "/" + std::string(kRedacted) + "/" + std::string(kRedacted) + "/" + std::string(last);
}

std::string redactedQuery(std::string_view query) {
  std::string out;
  size_t from = 0;
  // The bound is inclusive so that the empty part after a final "&" is visited and the separator
  // is kept. "a=1&b&c=" becomes "a=[REDACTED]&[REDACTED]&c=": a value that is already empty gets
  // no marker.
  while (from <= query.size()) {
    size_t end = query.find('&', from);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view part = query.substr(from, end - from);
    if (from > 0) out += '&';
    if (const size_t eq = part.find('='); eq != std::string_view::npos) {
      out.append(part.substr(0, eq + 1));
      if (eq + 1 < part.size()) out.append(kRedacted);
    } else if (!part.empty()) {
      out.append(kRedacted);
    }
    from = end + 1;
  }
  return out;
}

// One address, from its scheme to its end.
std::string redactedAddress(std::string_view url) {
  // Needs "://" in the input, which the caller ensures; without it the offset would be
  // meaningless.
  const size_t authorityStart = url.find("://") + 3;
  size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
  std::string out(url.substr(0, authorityStart));
  const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // The last "@" is the divider, so a password that itself holds "@" is hidden whole: "u:p@q@host"
  // becomes "[REDACTED]@host".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    out.append(kRedacted);
    out.append(authority.substr(at));
  } else {
    out.append(authority);
  }
  // Whichever of "?" and "#" comes first ends the path. After a "#", a later "?" is part of the
  // fragment and is not read as a query.
  size_t queryStart = url.find_first_of("?#", authorityEnd);
  if (queryStart == std::string_view::npos) queryStart = url.size();
  out += redactedPath(url.substr(authorityEnd, queryStart - authorityEnd));
  if (queryStart < url.size() && url[queryStart] == '?') {
    size_t fragment = url.find('#', queryStart);
    if (fragment == std::string_view::npos) fragment = url.size();
    out += '?';
    out += redactedQuery(url.substr(queryStart + 1, fragment - queryStart - 1));
    queryStart = fragment;
  }
  out.append(url.substr(queryStart));
  return out;
}

}  // namespace

std::string redactStreamAddresses(std::string_view text) {
  size_t marker = text.find("://");
  if (marker == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  while (marker != std::string_view::npos) {
    size_t start = marker;
    while (start > copied && isSchemeChar(text[start - 1])) --start;
    while (start < marker && !isAsciiAlpha(text[start])) ++start;
    // No scheme stands before this marker, so it is left as plain text and the search moves past
    // its three characters.
    if (start == marker) {
      marker = text.find("://", marker + 3);
      continue;
    }
    size_t end = marker + 3;
    while (end < text.size() && !endsAddress(text[end])) ++end;
    out.append(text.substr(copied, start - copied));
    out += redactedAddress(text.substr(start, end - start));
    copied = end;
    // Searching from the end of the address means a second "://" inside it, such as a URL in a
    // query value, is handled as part of the outer address.
    marker = text.find("://", end);
  }
  out.append(text.substr(copied));
  return out;
}

// Rebuilds objects and arrays recursively, keeping the order of keys and items. Numbers, booleans
// and null are returned unchanged.
nlohmann::ordered_json redactLogData(const nlohmann::ordered_json& value) {
  if (value.is_string()) return redactLogText(value.get_ref<const std::string&>());
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, item] : value.items()) out[key] = redactLogData(item);
    return out;
  }
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(redactLogData(item));
    return out;
  }
  return value;
}

}  // namespace ombrix
