#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

// A write the backend must take at once was refused before any request
// because the backend is considered degraded; it is never queued. The code
// is "unavailable_offline"; the text form is "OfflineActionException: " and
// the code (shown to users as the generic retry hint).
class OfflineActionException : public std::runtime_error {
 public:
  explicit OfflineActionException(std::string code = "unavailable_offline")
      : std::runtime_error("OfflineActionException: " + code), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace ombrix
