#include "core/sources/xtream/episode_load_error.h"

#include <charconv>

#include "base/async/clock.h"
#include "core/api/api_error.h"
#include "core/api/backend_interceptors.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

EpisodeLoadErrorKind kindFor(ApiErrorKind kind) {
  switch (kind) {
    case ApiErrorKind::network:
      return EpisodeLoadErrorKind::network;
    case ApiErrorKind::timeout:
      return EpisodeLoadErrorKind::timeout;
    case ApiErrorKind::auth:
      return EpisodeLoadErrorKind::unauthorized;
    case ApiErrorKind::rateLimited:
      return EpisodeLoadErrorKind::rateLimited;
    case ApiErrorKind::client:
      return EpisodeLoadErrorKind::rejected;
    case ApiErrorKind::server:
    case ApiErrorKind::maintenance:
      return EpisodeLoadErrorKind::server;
    case ApiErrorKind::cancelled:
    case ApiErrorKind::unknown:
      break;
  }
  return EpisodeLoadErrorKind::invalidResponse;
}

}  // namespace

EpisodeLoadError::EpisodeLoadError(EpisodeLoadErrorKind kind,
                                   std::optional<std::chrono::seconds> retryAfter)
    : kind_(kind), retryAfter_(retryAfter) {}

EpisodeLoadError EpisodeLoadError::fromHttpException(const http::HttpException& failure,
                                                     const Clock* clock) {
  try {
    const ApiError classified = ApiError::fromHttpException(failure, clock);
    if (classified.status() == 520) return EpisodeLoadError(EpisodeLoadErrorKind::provider520);
    const EpisodeLoadErrorKind kind = kindFor(classified.kind());
    if (kind != EpisodeLoadErrorKind::rateLimited || !failure.response())
      return EpisodeLoadError(kind);
    const DateTime now = (clock ? *clock : Clock::system()).now().toUtc();
    return EpisodeLoadError(kind,
                            parseRetryAfter(failure.response()->headers.get("retry-after"), now));
  } catch (...) {
    return EpisodeLoadError(EpisodeLoadErrorKind::invalidResponse);
  }
}

std::optional<std::chrono::seconds> EpisodeLoadError::parseRetryAfter(
    const std::optional<std::string>& text, const DateTime& nowUtc) {
  if (!text) return std::nullopt;
  const std::string_view t = trimmed(*text);
  if (t.empty()) return std::nullopt;
  // A whole number, with an optional sign.
  const char* first = t.data() + (t.front() == '+' ? 1 : 0);
  const char* last = t.data() + t.size();
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(first, last, seconds);
  if (end == last && first != last) {
    // Out of range of 64-bit seconds, or negative: no wait.
    if (ec != std::errc() || seconds < 0) return std::nullopt;
    return std::chrono::seconds(seconds);
  }
  const std::optional<DateTime> when = parseHttpDate(t);
  if (!when) return std::nullopt;
  const auto wait = std::chrono::duration_cast<std::chrono::seconds>(when->difference(nowUtc));
  return wait.count() < 0 ? std::chrono::seconds(0) : wait;
}

QString EpisodeLoadError::message(const AppLocalizations& l10n) const {
  switch (kind_) {
    case EpisodeLoadErrorKind::network:
      return l10n.episodesSourceUnreachable();
    case EpisodeLoadErrorKind::timeout:
      return l10n.episodesSourceTimeout();
    case EpisodeLoadErrorKind::unauthorized:
      return l10n.syncErrUnauthorizedHint();
    case EpisodeLoadErrorKind::rateLimited:
      return l10n.syncErrRateLimitedHint();
    case EpisodeLoadErrorKind::rejected:
      return l10n.syncErrBlockedHint();
    case EpisodeLoadErrorKind::provider520:
      return l10n.sourceHttp520();
    case EpisodeLoadErrorKind::server:
      return l10n.episodesSourceServerError();
    case EpisodeLoadErrorKind::invalidResponse:
      return l10n.syncErrParseHint();
    case EpisodeLoadErrorKind::missingConfiguration:
      return l10n.episodesSourceMissingConfiguration();
  }
  return l10n.syncErrParseHint();
}

const char* EpisodeLoadError::what() const noexcept {
  static const char* const names[] = {"EpisodeLoadError(network)",
                                      "EpisodeLoadError(timeout)",
                                      "EpisodeLoadError(unauthorized)",
                                      "EpisodeLoadError(rateLimited)",
                                      "EpisodeLoadError(rejected)",
                                      "EpisodeLoadError(provider520)",
                                      "EpisodeLoadError(server)",
                                      "EpisodeLoadError(invalidResponse)",
                                      "EpisodeLoadError(missingConfiguration)"};
  return names[static_cast<int>(kind_)];
}

}  // namespace ombrix
