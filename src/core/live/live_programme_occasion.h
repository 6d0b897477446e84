#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/live/live_discovery_tables.h"

namespace ombrix {

// What a programme's title and category say of its occasion, read by the
// live discovery rails.

// A folded text with every run outside [a-z0-9] made one blank, trimmed.
std::string liveOccasionText(std::string_view folded);

// -2 filler or repeat, -1 bulletin or weather, 0 ordinary, 1 event (a
// final, a premiere, a live match). `foldedTitle` is the folded title;
// `category` the category's occasion text.
int liveProgrammeOccasion(std::string_view foldedTitle, const std::string& category,
                          std::optional<LiveDiscoveryTopic> topic);

}  // namespace ombrix
