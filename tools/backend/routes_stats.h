#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix::standin {

class Database;
class StandinBackend;

// A profile's statistics, heatmap, recap and achievements (fixture answers
// from the range, the period and today's date; routes_stats.cpp). Tests
// replace an answer with setStatsReply: `resource` "stats", "heatmap",
// "recap" or "achievements", `variant` the range, weeks or period it serves
// ("" for every one), `body` any JSON with `status` (none restores the
// fixture). Failures may also be scripted with `StandinBackend::script`.
void registerStatsRoutes(StandinBackend& backend);
void setStatsReply(Database& db, const std::string& resource, const std::string& variant,
                   const std::optional<nlohmann::json>& body, int status = 200);

}  // namespace ombrix::standin
