#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/xtream_panels.h"

namespace ombrix::test {

// GET on loopback: status, body and content type. `limit` stops reading
// after that many body bytes (endless streams); `range` sends a Range header.
struct Fetched {
  int status = 0;
  std::string body;
  std::string contentType;
};
Fetched fetch(const std::string& baseUrl, const std::string& pathAndQuery, size_t limit = 0,
              const std::string& range = "");

}  // namespace ombrix::test
