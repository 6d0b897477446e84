#include "backend/routes.h"

#include "backend/routes_stats.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

namespace ombrix::standin {

// Order matters where patterns overlap: a family with a literal path must come before one whose
// wildcard also matches it.
void registerRoutes(StandinBackend& backend) {
  registerAuthRoutes(backend);
  registerPasswordRoutes(backend);
  registerAccountRoutes(backend);
  registerSourceRoutes(backend);
  registerProfileManagementRoutes(backend);
  registerProfileRoutes(backend);
  registerDebugLogRoutes(backend);
  registerSyncRoutes(backend);
  registerStreamRoutes(backend);
  registerHistoryRoutes(backend);
  registerSeriesRoutes(backend);
  registerTitlePageRoutes(backend);
  registerTitleDetailRoutes(backend);
  registerTitleExtraRoutes(backend);
  registerDeviceRoutes(backend);
  registerEmailRoutes(backend);
  registerAnnouncementRoutes(backend);
  registerReleaseRoutes(backend);
  registerAddonRoutes(backend);
  registerAddonManagementRoutes(backend);
  registerSourceShareRoutes(backend);
  registerSourcePriorityRoutes(backend);
  registerImageRoutes(backend);
  registerWebPageRoutes(backend);
  registerLiveOrganisationRoutes(backend);
  registerHomeRoutes(backend);
  registerBrowseRoutes(backend);
  registerCatalogueConfigRoutes(backend);
  registerFavoriteRoutes(backend);
  registerFavoriteReorderRoutes(backend);
  registerCustomListRoutes(backend);
  registerSearchRoutes(backend);
  registerStatsRoutes(backend);
  registerSeriesFreshnessRoutes(backend);
  registerCommunityRoutes(backend);
  registerDiscoverRoutes(backend);
  registerTrackingServiceRoutes(backend);
  registerTmdbApiKeyRoutes(backend);
}

std::string isoNow() { return isoAtUnixSeconds(std::time(nullptr)); }

// Reads the wall clock, which can be set back, so two readings may not increase.
int64_t unixNowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// gmtime_r breaks the time down in UTC, which makes the literal "Z" true; 0 gives
// "1970-01-01T00:00:00Z".
std::string isoAtUnixSeconds(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string jsonText(const nlohmann::json& body, const char* key) {
  if (!body.is_object()) return {};
  auto it = body.find(key);
  // The type check comes before get, which throws on a non-string; {"limit": 5} read for "limit"
  // gives "".
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string asciiLower(std::string s) {
  // Taking unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
  // which is undefined behaviour.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace ombrix::standin
