#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

// The operating-system part of a file failure: its text and code (-1 when the
// failure was detected by us rather than reported by the system).
struct OsError {
  std::string message;
  int errorCode = -1;
};

// A file or directory that should exist does not (or holds nothing usable).
class PathNotFoundException : public std::runtime_error {
 public:
  PathNotFoundException(std::string path, std::string message, OsError osError)
      : std::runtime_error(describe(path, message, osError)),
        path_(std::move(path)),
        message_(std::move(message)),
        osError_(std::move(osError)) {}

  const std::string& path() const { return path_; }
  const std::string& message() const { return message_; }
  const OsError& osError() const { return osError_; }

 private:
  static std::string describe(const std::string& path, const std::string& message,
                              const OsError& os) {
    std::string text = "PathNotFoundException";
    if (!message.empty()) text += ": " + message;
    text += ": " + os.message + " (OS Error: errno = " + std::to_string(os.errorCode) + ")";
    text += ", path = '" + path + "'";
    return text;
  }
  std::string path_;
  std::string message_;
  OsError osError_;
};

}  // namespace ombrix
