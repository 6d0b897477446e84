#pragma once

#include <filesystem>
#include <string>

#include "fixtures/test_http_server.h"

namespace ombrix::test {

// Playback media made with ffmpeg on first use and kept for the rest of the
// test run in one temporary folder. Every getter throws when ffmpeg fails.
class TestMedia {
 public:
  static TestMedia& instance();
  ~TestMedia();

  std::filesystem::path dir() const { return dir_; }
  // 3 s, 320x240, stereo 44.1 kHz, MPEG-TS.
  std::filesystem::path transportStream();
  // HLS of 4 s in 1 s segments: "hls/index.m3u8" beside "hls/seg<N>.ts".
  std::filesystem::path hlsPlaylist();
  // 3 s MKV: audio "eng" (default) and "deu", an SRT subtitle track "fre".
  std::filesystem::path multiTrackMkv();
  // The same tracks over 90 s.
  std::filesystem::path longMultiTrackMkv();
  // 2 s 1920x1080 with 5.1 audio at 48 kHz.
  std::filesystem::path surround1080();
  // 1 s 3840x2160 at a low rate with stereo 44.1 kHz.
  std::filesystem::path uhd2160();
  // 12 s of a low-bitrate MPEG-TS, for throttled serving.
  std::filesystem::path longTransportStream();
  // 3 s HEVC 10-bit tagged BT.2020 / SMPTE 2084, stereo 48 kHz (MKV).
  std::filesystem::path hdrClip();
  // 3 s H.264 at 24000/1001 fps tagged BT.709, stereo 48 kHz (MKV).
  std::filesystem::path sdrClip23976();
  std::filesystem::path srt();
  std::filesystem::path vtt();

 private:
  TestMedia();
  std::filesystem::path make(const std::string& name, const std::vector<std::string>& arguments);
  std::filesystem::path multiTrackFilm(const std::string& name, const std::string& seconds);

  std::filesystem::path dir_;
};

// Serves the media folder; every request lacking the expected User-Agent,
// Referer or Cookie gets 403.
struct GuardedMediaServer {
  static constexpr const char* kUserAgent = "OmbrixTest/1.0 (X11; like VLC)";
  static constexpr const char* kReferer = "http://portal.example/watch?id=7";
  // A comma inside a value: headers must reach libmpv as a list.
  static constexpr const char* kCookie = "session=abc, theme=dark";

  explicit GuardedMediaServer(std::filesystem::path root, std::chrono::milliseconds chunkDelay = {},
                              size_t chunkSize = size_t{64} * 1024);
  std::string url(const std::string& relative) const { return server.url("/" + relative); }

  TestHttpServer server;
};

}  // namespace ombrix::test
