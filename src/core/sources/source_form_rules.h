#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/sources/source.h"

namespace ombrix {

// The texts of a new-source form as typed (read trimmed).
struct SourceFormInput {
  bool xtream = true;
  bool autoSync = false;
  std::string name;
  std::string m3uUrl;
  std::string host;
  std::string username;
  std::string password;
  std::string epgUrl;
  std::string interval;
};

// The text without white space at both ends.
std::string trimSourceText(std::string_view text);

// A web address a source form accepts: it parses as a URI whose scheme is
// "http" or "https" and whose host is not empty.
bool isValidEpgUrl(std::string_view text);

// `text` with a leading "https://" (exact, lower case) replaced by "http://".
std::string toHttpScheme(std::string_view text);

// The automatic-sync interval: none while the switch is off, 7 for an empty
// text, else a whole number from 1 to 365.
struct AutoSyncInterval {
  enum class Error { none, notWholeNumber, outOfRange };
  std::optional<int64_t> days;
  Error error = Error::none;
};
AutoSyncInterval parseAutoSyncEveryDays(bool autoSync, std::string_view text);

// The complete record of the form, or none while it is incomplete or
// invalid. In onboarding mode the server or playlist address must be a
// valid web address too.
std::optional<SourceFormData> sourceFormValue(const SourceFormInput& input, bool onboarding);

}  // namespace ombrix
