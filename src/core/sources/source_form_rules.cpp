/*
 * Turns the typed texts of a source form into one SourceFormData record. sourceFormValue trims the
 * texts it uses, checks them with the helpers here and gives up at the first that does not pass,
 * without saying which. parseAutoSyncEveryDays does tell the kind of error, so a caller can use it
 * alone to explain a bad interval.
 */
#include "core/sources/source_form_rules.h"

#include <charconv>

#include <QString>
#include <QUrl>

#include "core/sources/xtream/xtream_playlist_connection.h"

namespace ombrix {

std::string trimSourceText(std::string_view text) {
  // Just these four characters count as white space; a non-breaking space, for one, stays in the
  // text.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

namespace {

std::string trimmed(std::string_view text) { return trimSourceText(text); }

}  // namespace

bool isValidEpgUrl(std::string_view text) {
  // Strict mode makes QUrl reject malformed input instead of repairing it. QUrl lower-cases the
  // scheme, so "HTTP" passes the comparison below.
  const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                 QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

std::string toHttpScheme(std::string_view text) {
  constexpr std::string_view https = "https://";
  // substr clamps its length, so a text shorter than the prefix is returned unchanged.
  if (text.substr(0, https.size()) != https) return std::string(text);
  return "http://" + std::string(text.substr(https.size()));
}

AutoSyncInterval parseAutoSyncEveryDays(bool autoSync, std::string_view text) {
  if (!autoSync) return {};
  const std::string value = trimmed(text);
  if (value.empty()) return {7, AutoSyncInterval::Error::none};
  int64_t days = 0;
  const char* first = value.data();
  const char* last = first + value.size();
  // from_chars does not accept a plus sign, so "+7" is read from the 7. A lone "+" leaves nothing
  // to read and gives notWholeNumber.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, days);
  // A number too big for 64 bits is still whole, so this test precedes the general one. If letters
  // follow the digits, `end` is not `last` and the result is notWholeNumber.
  if (error == std::errc::result_out_of_range && end == last) {
    return {std::nullopt, AutoSyncInterval::Error::outOfRange};
  }
  if (error != std::errc() || end != last || first == last) {
    return {std::nullopt, AutoSyncInterval::Error::notWholeNumber};
  }
  if (days < 1 || days > 365) return {std::nullopt, AutoSyncInterval::Error::outOfRange};
  return {days, AutoSyncInterval::Error::none};
}

std::optional<SourceFormData> sourceFormValue(const SourceFormInput& input, bool onboarding) {
  SourceFormData data;
  data.name = trimmed(input.name);
  if (data.name.empty()) return std::nullopt;
  if (input.xtream) {
    const std::string host = trimmed(input.host);
    const std::string username = trimmed(input.username);
    const std::string password = trimmed(input.password);
    if (host.empty() || username.empty() || password.empty()) return std::nullopt;
    // Outside onboarding any non-empty host is accepted here.
    if (onboarding && !isValidEpgUrl(host)) return std::nullopt;
    data.url = buildXtreamPlaylistUrl(host, username, password);
    data.xtreamHost = host;
    data.xtreamUsername = username;
    data.xtreamPassword = password;
  } else {
    data.url = trimmed(input.m3uUrl);
    if (data.url.empty()) return std::nullopt;
    if (onboarding && !isValidEpgUrl(data.url)) return std::nullopt;
  }
  const std::string epg = trimmed(input.epgUrl);
  // A blank guide address is allowed and leaves the field at its default; a filled one is checked
  // in both modes.
  if (!epg.empty()) {
    if (!isValidEpgUrl(epg)) return std::nullopt;
    data.epgUrl = epg;
  }
  const AutoSyncInterval interval = parseAutoSyncEveryDays(input.autoSync, input.interval);
  if (interval.error != AutoSyncInterval::Error::none) return std::nullopt;
  data.autoSyncEveryDays = interval.days;
  return data;
}

}  // namespace ombrix
