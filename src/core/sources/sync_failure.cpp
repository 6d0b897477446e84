/*
 * Builds the exception for a failed sync step, joining origin, message and an optional HTTP status
 * into the what() text while keeping each part readable on its own.
 */
#include "core/sources/sync_failure.h"

namespace ombrix {

namespace {
std::string describe(const std::string& origin, const std::string& message,
                     const std::optional<int>& status) {
  std::string text = "SyncFailure(" + origin + "): " + message;
  if (status) text += " (HTTP " + std::to_string(*status) + ")";
  return text;
}
}  // namespace

SyncFailure::SyncFailure(std::string origin, std::string message, std::optional<int> httpStatus,
                         std::optional<std::string> details,
                         std::optional<std::chrono::seconds> retryAfter,
                         std::optional<std::string> retryAfterHeader)
    : std::runtime_error(describe(origin, message, httpStatus)),
      origin_(std::move(origin)),
      message_(std::move(message)),
      httpStatus_(httpStatus),
      details_(std::move(details)),
      retryAfter_(retryAfter),
      retryAfterHeader_(std::move(retryAfterHeader)) {}

}  // namespace ombrix
