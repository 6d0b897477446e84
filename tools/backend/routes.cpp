#include "backend/routes.h"

#include <chrono>
#include <ctime>

namespace ombrix::standin {

void registerRoutes(StandinBackend& backend) {
  registerAuthRoutes(backend);
  registerPasswordRoutes(backend);
  registerAccountRoutes(backend);
  registerSourceRoutes(backend);
  registerDebugLogRoutes(backend);
  registerSyncRoutes(backend);
  registerStreamRoutes(backend);
  registerDeviceRoutes(backend);
  registerEmailRoutes(backend);
}

std::string isoNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace ombrix::standin
