// The stand-in backend: ombrix-backend --port N --db PATH [--host H]
//                                      [--seed-account EMAIL PASSWORD]
//                                      [--announcement JSON]
//                                      [--publish-update appimage|tarball]
//                                      [--titles-from-panel demo|SEED,MOVIES,SERIES,CATEGORIES]…
//                                      [--unsourced-titles MOVIES,SERIES]
// --seed-account creates that account (as a sign-up would) unless it exists.
// --announcement serves that JSON object from GET /announcement.
// --publish-update makes the release host offer a newer version of the
// application (its generated AppImage or tarball); without it the release
// manifest names this build (up to date).
// --titles-from-panel fills the TMDB title table with every film and series
// the stand-in panel generates from that seed and those sizes ("demo": the
// demo panel's), so that a sync of that panel resolves them;
// --unsourced-titles adds that many titles no source carries.
// The signing key of access tokens comes from OMBRIX_BACKEND_JWT_SECRET or
// --jwt-secret-file PATH; without either a random key is used (tokens then
// end with the process).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace {
ombrix::standin::StandinBackend* running = nullptr;
void onSignal(int) {
  if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
  ombrix::standin::BackendOptions options;
  options.port = 8787;
  std::string seedEmail, seedPassword, announcement, publishUpdate;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value after " << arg << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port")
      options.port = std::stoi(next());
    else if (arg == "--db")
      options.dbPath = next();
    else if (arg == "--host")
      options.host = next();
    else if (arg == "--seed-account") {
      seedEmail = next();
      seedPassword = next();
    } else if (arg == "--announcement") {
      announcement = next();
    } else if (arg == "--publish-update") {
      publishUpdate = next();
      if (publishUpdate != "appimage" && publishUpdate != "tarball") {
        std::cerr << "--publish-update takes appimage or tarball\n";
        return 2;
      }
    } else if (arg == "--titles-from-panel") {
      const std::string value = next();
      if (value == "demo") {
        options.titles.panels.push_back(ombrix::tools::kDemoPanelSizes);
        continue;
      }
      ombrix::tools::PanelSizes sizes;
      unsigned long long seed = 0, movies = 0, series = 0, categories = 0;
      if (std::sscanf(value.c_str(), "%llu,%llu,%llu,%llu", &seed, &movies, &series, &categories) !=
          4) {
        std::cerr << "--titles-from-panel takes demo or SEED,MOVIES,SERIES,CATEGORIES\n";
        return 2;
      }
      sizes.seed = seed;
      sizes.movieCount = movies;
      sizes.seriesCount = series;
      sizes.categoryCount = categories;
      options.titles.panels.push_back(sizes);
    } else if (arg == "--unsourced-titles") {
      unsigned long long movies = 0, series = 0;
      if (std::sscanf(next().c_str(), "%llu,%llu", &movies, &series) != 2) {
        std::cerr << "--unsourced-titles takes MOVIES,SERIES\n";
        return 2;
      }
      options.titles.unsourcedMovies = movies;
      options.titles.unsourcedSeries = series;
    } else if (arg == "--jwt-secret-file") {
      std::ifstream in(next());
      std::getline(in, options.jwtSecret);
    } else {
      std::cerr
          << "usage: ombrix-backend [--port N] [--db PATH] [--host H] [--jwt-secret-file PATH]"
             " [--seed-account EMAIL PASSWORD] [--announcement JSON]"
             " [--publish-update appimage|tarball]"
             " [--titles-from-panel demo|SEED,MOVIES,SERIES,CATEGORIES]"
             " [--unsourced-titles MOVIES,SERIES]\n";
      return 2;
    }
  }
  if (const char* secret = std::getenv("OMBRIX_BACKEND_JWT_SECRET"); secret && *secret) {
    if (options.jwtSecret.empty()) options.jwtSecret = secret;
  }
  try {
    ombrix::standin::StandinBackend backend(options);
    if (!seedEmail.empty() && ombrix::standin::seedAccount(backend, seedEmail, seedPassword)) {
      std::cerr << "ombrix-backend: account " << seedEmail << " created\n";
    }
    if (!announcement.empty()) {
      ombrix::standin::setAnnouncement(backend.db(), nlohmann::json::parse(announcement));
    }
    // The release is this run's choice, not the stored one of an earlier run.
    ombrix::standin::setReleaseManifest(backend.db(), std::nullopt);
    if (!publishUpdate.empty()) {
      const auto manifest = ombrix::standin::publishNewerRelease(
          backend.db(), publishUpdate == "tarball" ? ombrix::standin::ReleaseArtifact::tarball
                                                   : ombrix::standin::ReleaseArtifact::appImage);
      std::cerr << "ombrix-backend: publishing version " << manifest["version"].get<std::string>()
                << "\n";
    }
    running = &backend;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cerr << "ombrix-backend listening on http://" << options.host << ":" << options.port
              << "/api\n";
    backend.run();
  } catch (const std::exception& e) {
    std::cerr << "ombrix-backend: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
