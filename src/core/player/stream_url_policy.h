#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ombrix {

// Stream addresses that come from a source or an add-on reach the engine only
// with a network scheme a stream can use: http, https, rtmp, rtmps, rtsp,
// rtsps, udp, rtp, mms, mmsh, mmst (any letter case). Local files, the
// engine's own protocols ("edl://", "av://", "lavfi://", "memory://", …) and
// addresses without a scheme are refused.
bool isNetworkStreamUrl(std::string_view url);

// The network protocols the engine's network layer may open, the inner ones
// they need included (tcp, tls, crypto, hls): the engine's allow-list.
std::string networkProtocolAllowList();

// A stream address the engine refuses to open; the text is the
// playback-unavailable message.
class UnplayableStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ombrix
