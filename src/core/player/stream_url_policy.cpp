/*
 * Judges an address by its scheme alone, leaving host and path unchecked, and keeps the engine's
 * protocol list separately, so editing one list leaves the other unchanged.
 */
#include "core/player/stream_url_policy.h"

#include <array>
#include <cctype>

namespace ombrix {

namespace {

constexpr std::array<std::string_view, 11> kStreamSchemes = {
    "http", "https", "rtmp", "rtmps", "rtsp", "rtsps", "udp", "rtp", "mms", "mmsh", "mmst"};

}  // namespace

bool isNetworkStreamUrl(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (url.substr(colon + 1, 2) != "//") return false;
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (const std::string_view allowed : kStreamSchemes) {
    if (scheme == allowed) return true;
  }
  return false;
}

std::string networkProtocolAllowList() {
  return "http,https,tcp,tls,crypto,hls,httpproxy,rtmp,rtmps,rtmpt,rtmpts,rtsp,rtsps,udp,rtp,"
         "srtp,mmsh,mmst";
}

}  // namespace ombrix
