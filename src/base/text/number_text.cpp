#include "base/text/number_text.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace ombrix {

std::string doubleToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == std::trunc(value) && std::fabs(value) < 1e21) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
  }
  // nlohmann writes the shortest text that reads back to the same double.
  return nlohmann::json(value).dump();
}

}  // namespace ombrix
