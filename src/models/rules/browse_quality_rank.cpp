/*
 * Upper-cases a copy of a quality label and maps it to a rank from 0 to 4, by the whole label for
 * browsing and by its prefix for search.
 */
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
  // The explicit view picks the overload above. A plain std::string converts equally well to a
  // view and to an optional, so the call would be ambiguous.
  return quality ? browseQualityRank(std::string_view(*quality)) : 0;
}

int searchQualityRank(std::string_view quality) {
  std::string upper(quality);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::string_view label(upper);
  if (label.starts_with("4K") || label.starts_with("UHD")) return 4;
  if (label.starts_with("FHD") || label.starts_with("1080")) return 3;
  if (label.starts_with("HD") || label.starts_with("720")) return 2;
  if (label.starts_with("SD")) return 1;
  return 0;
}

}  // namespace ombrix
