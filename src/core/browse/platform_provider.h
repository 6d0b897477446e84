#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ombrix {

// A streaming platform of the backend's platform list.
struct PlatformProvider {
  int64_t id = 0;  // what the backend filters by ("provider_id")
  std::string name;
  std::string logoPath;  // on the TMDB image service; "" when absent
  std::optional<std::string> backdropUrl;
  int64_t count = 0;  // titles of the profile's catalogue on the platform

  // Reads "id", "name", "logo_path", "backdrop_url" and "count"; TypeError
  // for an element that is not an object or whose "id" or "name" is missing
  // or of the wrong kind.
  static PlatformProvider fromJson(const nlohmann::json& json);
  // The logo's address at width "w92"; "" without a logo path.
  std::string logoUrl() const;

  friend bool operator==(const PlatformProvider&, const PlatformProvider&) = default;
};

// The display name the variants of one service share: ad tiers ("Netflix
// Standard with Ads"), add-on channels sold through a store ("Starz Amazon
// Channel") and spellings ("Paramount Plus") fold into "Netflix", "Starz",
// "Paramount+". White space is collapsed first; names of no table stay as
// they are.
std::string canonicalProviderName(std::string_view name);

// One entry per canonical name, in the order the names first appear. A
// group takes the id, logo and backdrop of its member whose own name is
// already canonical (else the one with the highest count; ties keep the
// input order) and sums the counts.
std::vector<PlatformProvider> deduplicateProviders(const std::vector<PlatformProvider>& providers);

}  // namespace ombrix
