#pragma once

#include <nlohmann/json_fwd.hpp>  // callers of the JSON members include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/time/date_time.h"

namespace ombrix {

// One programme of a channel's guide. Immutable by convention; no equality of
// its own (see `hasSameScheduleData`).
struct EpgProgram {
  std::string id;
  std::string tvgId;
  std::string title;
  std::optional<std::string> description;
  DateTime startTime;
  DateTime endTime;
  std::optional<std::string> category;
  std::optional<std::string> iconUrl;
  std::optional<std::string> catchupId;
  std::optional<double> starRating;  // a fraction from 0 to 1
  std::optional<bool> isPremiere;
  std::string sourceId;
  DateTime createdAt;

  // From a snake_case JSON object. "id", "tvg_id", "title" and "source_id"
  // default to ""; a "star_rating" outside 0..1 or not a number and an
  // "is_premiere" that is not a bool read as none. Throws TypeError for a
  // mistyped text member or a missing date, FormatException for a date that
  // is not ISO-8601.
  static EpgProgram fromJson(const nlohmann::json& json);
  static EpgProgram fromJson(const nlohmann::ordered_json& json);

  // Same id, source, guide id, title, description, start and end instants
  // (whatever their UTC flags), category, icon, catch-up id, rating and
  // premiere flag; `createdAt` is not compared.
  bool hasSameScheduleData(const EpgProgram& other) const;
};

// The guide window that travels with a channel: the programme airing now and
// the programmes already aired and still to come, in order.
struct ChannelEpg {
  std::optional<EpgProgram> currentProgram;
  std::vector<EpgProgram> pastPrograms;
  std::vector<EpgProgram> futurePrograms;

  // From a snake_case JSON object. A "current_program" that is not an object
  // reads as none; list elements that are not objects are skipped. Throws when
  // a list member is present and not a list, or an object element fails.
  static ChannelEpg fromJson(const nlohmann::json& json);
  static ChannelEpg fromJson(const nlohmann::ordered_json& json);
};

}  // namespace ombrix
