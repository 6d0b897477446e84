/*
 * Ranks a label by the first quality mark that matches, then lowers the rank for extras.
 */
#include "models/quality_rank.h"

#include <string>

#include <QString>

namespace ombrix {

double pickerQualityRank(std::string_view label) {
  const std::string q =
      QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).toUpper().toStdString();
  const auto has = [&q](std::string_view part) { return q.find(part) != std::string::npos; };
  double rank = 6;
  // "UHD" and "FHD" contain "HD", so they are tested before it.
  if (has("4K") || has("UHD") || has("2160")) {
    rank = 1;
  } else if (has("FHD") || has("1080")) {
    rank = 3;
  } else if (q == "HEVC") {
    rank = 2;
  } else if (has("HD") || has("720")) {
    rank = 4;
  } else if (has("SD")) {
    rank = 5;
  }
  // Both cuts can apply: "4K HDR10+" gives 1 - 0.5 - 0.25 = 0.25.
  if (has("+")) rank -= 0.5;
  if (has("HDR") || has("DV")) rank -= 0.25;
  return rank;
}

}  // namespace ombrix
