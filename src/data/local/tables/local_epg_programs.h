#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/field.h"
#include "core/time/date_time.h"
#include "data/local/db/table.h"

namespace ombrix {

// One programme of a source's guide. Stored in `local_epg_programs`; date-times are local values of whole seconds.
struct LocalEpgProgram {
  std::string id;
  std::string sourceId;
  std::string tvgId;
  std::string title;
  std::optional<std::string> description;
  DateTime startTime;
  DateTime endTime;
  std::optional<std::string> category;
  std::optional<std::string> iconUrl;
  std::optional<std::string> catchupId;
  std::optional<double> starRating;
  std::optional<bool> isPremiere;

  friend bool operator==(const LocalEpgProgram&, const LocalEpgProgram&) = default;
};

// An insert or update of `local_epg_programs`: absent fields are not written.
struct LocalEpgProgramsCompanion {
  Field<std::string> id;
  Field<std::string> sourceId;
  Field<std::string> tvgId;
  Field<std::string> title;
  Field<std::string> description;
  Field<DateTime> startTime;
  Field<DateTime> endTime;
  Field<std::string> category;
  Field<std::string> iconUrl;
  Field<std::string> catchupId;
  Field<double> starRating;
  Field<bool> isPremiere;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalEpgProgramsCompanion insert(std::string id, std::string sourceId, std::string tvgId, std::string title, DateTime startTime, DateTime endTime) {
    LocalEpgProgramsCompanion c;
    c.id = std::move(id);
    c.sourceId = std::move(sourceId);
    c.tvgId = std::move(tvgId);
    c.title = std::move(title);
    c.startTime = startTime;
    c.endTime = endTime;
    return c;
  }

  friend bool operator==(const LocalEpgProgramsCompanion&, const LocalEpgProgramsCompanion&) = default;
};

// The description of `local_epg_programs`.
inline constexpr auto localEpgProgramsTable = db::tableSpec<LocalEpgProgram, LocalEpgProgramsCompanion>(
    "local_epg_programs", "LocalEpgProgram", "LocalEpgProgramsCompanion",
    std::make_tuple(
        db::column("id", "id", &LocalEpgProgram::id, &LocalEpgProgramsCompanion::id),
        db::column("source_id", "sourceId", &LocalEpgProgram::sourceId, &LocalEpgProgramsCompanion::sourceId),
        db::column("tvg_id", "tvgId", &LocalEpgProgram::tvgId, &LocalEpgProgramsCompanion::tvgId),
        db::column("title", "title", &LocalEpgProgram::title, &LocalEpgProgramsCompanion::title),
        db::column("description", "description", &LocalEpgProgram::description, &LocalEpgProgramsCompanion::description),
        db::column("start_time", "startTime", &LocalEpgProgram::startTime, &LocalEpgProgramsCompanion::startTime),
        db::column("end_time", "endTime", &LocalEpgProgram::endTime, &LocalEpgProgramsCompanion::endTime),
        db::column("category", "category", &LocalEpgProgram::category, &LocalEpgProgramsCompanion::category),
        db::column("icon_url", "iconUrl", &LocalEpgProgram::iconUrl, &LocalEpgProgramsCompanion::iconUrl),
        db::column("catchup_id", "catchupId", &LocalEpgProgram::catchupId, &LocalEpgProgramsCompanion::catchupId),
        db::column("star_rating", "starRating", &LocalEpgProgram::starRating, &LocalEpgProgramsCompanion::starRating),
        db::column("is_premiere", "isPremiere", &LocalEpgProgram::isPremiere, &LocalEpgProgramsCompanion::isPremiere, "", "CHECK (\"is_premiere\" IN (0, 1))")),
    std::array<std::string_view, 1>{"id"},
    std::array<std::string_view, 0>{});
using LocalEpgProgramsTable = std::decay_t<decltype(localEpgProgramsTable)>;

}  // namespace ombrix

namespace ombrix::db {
template <>
struct TableFor<LocalEpgProgram> {
  static constexpr const auto& spec = localEpgProgramsTable;
};
template <>
struct TableFor<LocalEpgProgramsCompanion> {
  static constexpr const auto& spec = localEpgProgramsTable;
};
}  // namespace ombrix::db
