#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QString;

namespace ombrix {

// The rules every source type (M3U playlists, Xtream panels) applies to a
// provider's display name: the name shown, its release year and its quality
// label. Pure; the patterns are compiled once per process and may be used
// from any thread. Text is UTF-8; texts returned as views are constants of the
// program unless said otherwise.

// Strips pipe tags, country prefixes, bracketed and trailing quality/language
// tags and a trailing "(X)", and writes a plausible bare release year before
// trailing tags as "(year)": "|FR| TF1 FHD" gives "TF1",
// "FR| Movie Title 2019 MULTI 1080p" gives "Movie Title (2019)".
std::string cleanDisplayName(std::string_view name);
// The same, as a view into `name` when the rules only trimmed it (most
// names), else into `scratch`, which receives the rewritten text.
std::string_view cleanDisplayName(std::string_view name, std::string& scratch);

// "1080p", "4K", "720p", "SD" or "" from the leftmost quality word.
std::string_view extractQuality(std::string_view name);

// The quality with a dynamic-range suffix ("4K HDR10+"); the group title
// can supply the quality ("4K", "HEVC", "SD") when the name has none.
std::string_view extractQualityWithFormat(std::string_view name, std::string_view groupTitle);

// The upper-cased quality run at the very end of a live name ("FHD+ HDR").
std::string extractLiveQualityTag(std::string_view name);

// A year in parentheses, else a plausible bare year before trailing tags.
std::optional<int64_t> extractYearFromName(std::string_view name);

// A year no later than next year (local calendar).
bool plausibleReleaseYear(int year);

// Removes the pipe tags a provider's text starts with ("|FR| |4K| News"
// leaves "News"); white space after each tag goes with it.
void removeLeadingPipeTags(QString& text);

}  // namespace ombrix
