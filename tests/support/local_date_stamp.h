#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace ombrix::test {

// The local "YYYY-MM-DD:HH-MM" of a Unix time (the catch-up date stamp),
// read with the C library, independently of the code under test.
inline std::string localDateStamp(int64_t unixSeconds) {
  std::tm local{};
  const std::time_t t = std::time_t(unixSeconds);
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d:%H-%M", &local);
  return text;
}

}  // namespace ombrix::test
