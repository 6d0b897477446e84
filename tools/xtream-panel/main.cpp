// The stand-in Xtream panel as a program:
//   xtream-panel [--demo] [--port N] [--seed N] [--live N] [--movies N] [--series N]
//                [--categories N] [--username U] [--password P] [--media DIR]
//                [--artwork DIR] [--playlist FILE] [--live-fault ID:KIND=VALUE]…
//                [--expires UNIX_SECONDS|none] [--refuse-date-timeshift yes|no]
// --demo starts from the demo catalogue (later options change it). Serves on
// 127.0.0.1 until interrupted. DIR is a folder made by
// "make-demo-media"; without it the streams are synthetic bytes. With
// --artwork the films and series carry posters and backdrops and the
// channels logos, made with ffmpeg into DIR at the first start. FILE is
// served as it is at "/playlist.m3u". A live fault makes one channel
// misbehave: KIND "drop-after" or "stall-after" (seconds), "status" (an HTTP
// status such as 520) or "throttle" (bytes a second). --refuse-date-timeshift
// yes answers catch-up addresses with a date-stamp start with 404 (only the
// epoch form plays).
// --demo also adds the quality channel: "Ombrix News FHD", "HD" and "SD"
// after the live channels, each on its own feed of the media's "quality"
// folder, and "/quality/master.m3u8" with the three as variants; a throttle
// on the FHD copy ("--live-fault ID:throttle=N" below its bitrate) makes it
// stall while the lower copies play.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "xtream_panel.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ombrix::tools::XtreamPanelOptions options;
  int port = 8788;
  int first = 1;
  std::string playlist;
  std::vector<std::pair<int64_t, ombrix::tools::LiveChannelFault>> liveFaults;
  if (argc > 1 && std::string(argv[1]) == "--demo") {
    options = ombrix::tools::XtreamPanelOptions::demo();
    options.qualityCopies = true;
    options.genericBouquet = true;
    first = 2;
  }
  for (int i = first; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--port")
      port = std::atoi(value.c_str());
    else if (key == "--seed")
      options.seed = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "--live")
      options.liveCount = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "--movies")
      options.movieCount = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "--series")
      options.seriesCount = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "--categories")
      options.categoryCount = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "--username")
      options.username = value;
    else if (key == "--password")
      options.password = value;
    else if (key == "--media")
      options.mediaDir = value;
    else if (key == "--artwork")
      options.artworkDir = value;
    else if (key == "--playlist")
      playlist = value;
    else if (key == "--expires")
      options.expiresAt = value == "none"
                              ? std::nullopt
                              : std::optional<int64_t>(std::strtoll(value.c_str(), nullptr, 10));
    else if (key == "--refuse-date-timeshift")
      options.refuseDateStarts = value == "yes";
    else if (key == "--live-fault") {
      const size_t colon = value.find(':');
      const size_t equals = value.find('=', colon == std::string::npos ? 0 : colon);
      if (colon == std::string::npos || equals == std::string::npos) {
        std::fprintf(stderr, "--live-fault takes ID:KIND=VALUE\n");
        return 2;
      }
      const int64_t id = std::strtoll(value.substr(0, colon).c_str(), nullptr, 10);
      const std::string kind = value.substr(colon + 1, equals - colon - 1);
      const std::string number = value.substr(equals + 1);
      ombrix::tools::LiveChannelFault fault;
      const auto seconds = std::chrono::milliseconds(std::atoll(number.c_str()) * 1000);
      if (kind == "drop-after") {
        fault.dropAfter = seconds;
      } else if (kind == "stall-after") {
        fault.stallAfter = seconds;
      } else if (kind == "status") {
        fault.status = std::atoi(number.c_str());
      } else if (kind == "throttle") {
        fault.bytesPerSecond = std::strtoull(number.c_str(), nullptr, 10);
      } else {
        std::fprintf(stderr, "unknown live fault %s\n", kind.c_str());
        return 2;
      }
      liveFaults.emplace_back(id, fault);
    } else {
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }
  options.port = port;
  std::unique_ptr<ombrix::tools::XtreamPanel> started;
  try {
    started = std::make_unique<ombrix::tools::XtreamPanel>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xtream-panel: %s\n", e.what());
    return 1;
  }
  ombrix::tools::XtreamPanel& panel = *started;
  for (const auto& [id, fault] : liveFaults) panel.faultLiveChannel(id, fault);
  if (!playlist.empty()) panel.server().file("/playlist.m3u", playlist, "audio/x-mpegurl");
  std::printf("xtream-panel: %s (user %s)\n", panel.baseUrl().c_str(), options.username.c_str());
  std::fflush(stdout);
  return app.exec();
}
