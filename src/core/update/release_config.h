#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// Where the product's releases live. The host is the build setting
// OMBRIX_RELEASE_HOST ("127.0.0.1:8787", the local stand-in, by default;
// a scheme may lead it: "https://releases.example"). It is reached over
// https; plain http only for a loopback host, as for the backend.
//
// Thread affinity: the UI thread (set before the first repository is built).
class ReleaseConfig {
 public:
  // "http://127.0.0.1:8787" for the default build; no trailing slash.
  static std::string baseUrl();
  // Replaces the release address for this process (tests, development
  // runs); an empty text restores the build setting.
  static void setBaseUrl(std::string url);
  // The address made from a setting by the rule above.
  static std::string baseUrlFor(std::string_view setting);
  // Whether an artifact may be fetched from `url`: an "https" address with a
  // host, or an "http" one whose host is a loopback address.
  static bool isAllowedArtifactUrl(std::string_view url);
};

}  // namespace ombrix
