#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "base/time/date_time.h"

namespace ombrix {

class AppLocalizations;
class Clock;
namespace http {
class HttpException;
}

// What went wrong while loading a series' seasons and episodes from the
// user's Xtream provider (not the product's backend).
enum class EpisodeLoadErrorKind {
  network,
  timeout,
  unauthorized,
  rateLimited,
  rejected,
  provider520,
  server,
  invalidResponse,
  missingConfiguration
};

// The error the episode loading throws: a kind and, for a rate-limited
// provider that said how long to wait, that wait. Immutable.
class EpisodeLoadError : public std::exception {
 public:
  explicit EpisodeLoadError(EpisodeLoadErrorKind kind,
                            std::optional<std::chrono::seconds> retryAfter = std::nullopt);

  // The error of a failed provider request; never throws. Status 520 is the
  // provider's own failure whatever else the answer says; only a rate-limited
  // answer carries a wait (from its "retry-after" header, read against
  // `clock`, the system clock when none is given).
  static EpisodeLoadError fromHttpException(const http::HttpException& failure,
                                            const Clock* clock = nullptr);

  // The wait a "retry-after" value asks for: a whole number of seconds (none
  // when negative or too large for 64-bit seconds), or an HTTP date in any of
  // its three forms, as the time from `nowUtc` until then (zero when it has
  // passed; no upper bound). None for anything else.
  static std::optional<std::chrono::seconds> parseRetryAfter(const std::optional<std::string>& text,
                                                             const DateTime& nowUtc);

  EpisodeLoadErrorKind kind() const { return kind_; }
  const std::optional<std::chrono::seconds>& retryAfter() const { return retryAfter_; }

  // The sentence shown for this error, in the catalogue's language.
  QString message(const AppLocalizations& l10n) const;
  const char* what() const noexcept override;

 private:
  EpisodeLoadErrorKind kind_;
  std::optional<std::chrono::seconds> retryAfter_;
};

}  // namespace ombrix
