#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace ombrix {

// The failure of a sync step whose cause is known. `origin` is "provider",
// "server" or "network". The message and details never hold a source URL or
// Xtream credentials.
class SyncFailure : public std::runtime_error {
 public:
  SyncFailure(std::string origin, std::string message, std::optional<int> httpStatus = {},
              std::optional<std::string> details = {},
              std::optional<std::chrono::seconds> retryAfter = {},
              std::optional<std::string> retryAfterHeader = {});

  const std::string& origin() const { return origin_; }
  const std::string& message() const { return message_; }
  const std::optional<int>& httpStatus() const { return httpStatus_; }
  const std::optional<std::string>& details() const { return details_; }
  const std::optional<std::chrono::seconds>& retryAfter() const { return retryAfter_; }
  const std::optional<std::string>& retryAfterHeader() const { return retryAfterHeader_; }

 private:
  std::string origin_;
  std::string message_;
  std::optional<int> httpStatus_;
  std::optional<std::string> details_;
  std::optional<std::chrono::seconds> retryAfter_;
  std::optional<std::string> retryAfterHeader_;
};

// A failure the same request would meet again (a refused login, a list past
// the download size limit): never retried.
class PermanentSyncFailure : public SyncFailure {
 public:
  using SyncFailure::SyncFailure;
};

}  // namespace ombrix
