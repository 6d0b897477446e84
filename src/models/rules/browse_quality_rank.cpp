#include "models/rules/browse_quality_rank.h"

#include <cctype>

namespace ombrix {

int browseQualityRank(std::string_view quality) {
  std::string upper(quality);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper == "4K") return 4;
  if (upper == "FHD" || upper == "1080P") return 3;
  if (upper == "HD" || upper == "720P") return 2;
  if (upper == "SD") return 1;
  return 0;
}

int browseQualityRank(const std::optional<std::string>& quality) {
  return quality ? browseQualityRank(std::string_view(*quality)) : 0;
}

}  // namespace ombrix
