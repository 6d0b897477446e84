#pragma once

#include <string>

namespace ombrix {

// Where the product's backend lives. The host and scheme are build settings
// (OMBRIX_API_HOST, OMBRIX_API_SCHEME); plain "http" is honoured only for
// loopback hosts, anything else is reached over "https".
//
// Thread affinity: the UI thread (set before the first client is built).
class ApiConfig {
 public:
  // "http://127.0.0.1:8787/api" for the default build.
  static std::string baseUrl();
  // Replaces the base address for this process (tests, development runs);
  // an empty text restores the build setting.
  static void setBaseUrl(std::string url);
  // The base address made from a scheme and a host by the rule above.
  static std::string baseUrlFor(const std::string& scheme, const std::string& host);
  static bool isLoopbackHost(const std::string& host);
  // The host of the service's web pages (build setting OMBRIX_WEB_HOST),
  // where shared title and list links point; `setWebHost` replaces it for
  // this process (an empty text restores the setting).
  static std::string webHost();
  static void setWebHost(std::string host);
  // The web pages' base address: "https://" and the web host, or "http://"
  // for a loopback host (the local stand-in speaks plain http).
  static std::string webBaseUrl();
};

}  // namespace ombrix
