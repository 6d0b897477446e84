#pragma once

#include <string_view>

namespace ombrix {

// The rank of a quality label in the quality pickers, lower first. On the
// upper-cased label: "4K", "UHD" or "2160" 1, exactly "HEVC" 2, "FHD" or
// "1080" 3, "HD" or "720" 4, "SD" 5, anything else (the empty label too) 6;
// then "+" takes 0.5 off and "HDR" or "DV" 0.25 more ("4K HDR" 0.75,
// "FHD+" 2.5, "FHD HEVC" 3).
double pickerQualityRank(std::string_view label);

}  // namespace ombrix
