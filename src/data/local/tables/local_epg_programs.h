/*
 * Describes the programme guide table at compile time. A row struct carries a whole programme, a
 * patch struct carries the fields of one write, and the constexpr spec pairs their members under
 * each SQL column name. Both types reach that spec through TableFor, so a column change has to be
 * made in the row, the patch and the tuple alike.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/time/date_time.h"
#include "data/local/db/table.h"
#include "models/field.h"

namespace ombrix {

// One programme of a source's guide. Stored in `local_epg_programs`; date-times are local values of
// whole seconds.
struct LocalEpgProgram {
  // The only uniqueness rule of the table. Two programmes with the same source, tvgId and start
  // time are both accepted when their ids differ, so avoiding duplicates depends on how the caller
  // forms the id.
  std::string id;
  std::string sourceId;
  // Required here, while LocalChannel::tvgId is optional. A channel without one has no value to
  // compare with this column.
  std::string tvgId;
  std::string title;
  std::optional<std::string> description;
  DateTime startTime;
  DateTime endTime;
  std::optional<std::string> category;
  std::optional<std::string> iconUrl;
  std::optional<std::string> catchupId;
  std::optional<double> starRating;
  // Null means not stated and is distinct from false. The CHECK accepts 0, 1 and null, since a
  // NULL result does not fail a CHECK, and it rejects a number such as 2.
  std::optional<bool> isPremiere;

  friend bool operator==(const LocalEpgProgram&, const LocalEpgProgram&) = default;
};

// An insert or update of `local_epg_programs`: absent fields are not written.
struct LocalEpgProgramsRowPatch {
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
  // Exists only on the patch: neither the row struct nor the column tuple names it.
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalEpgProgramsRowPatch insert(std::string id, std::string sourceId, std::string tvgId,
                                         std::string title, DateTime startTime, DateTime endTime) {
    // The optional details stay absent. Their columns declare no default value, so they are null
    // in a new row until a patch sets them.
    LocalEpgProgramsRowPatch c;
    // Four string parameters stand side by side, so the compiler cannot notice an id and a
    // sourceId passed the wrong way round.
    c.id = std::move(id);
    c.sourceId = std::move(sourceId);
    c.tvgId = std::move(tvgId);
    c.title = std::move(title);
    c.startTime = startTime;
    c.endTime = endTime;
    return c;
  }

  friend bool operator==(const LocalEpgProgramsRowPatch&,
                         const LocalEpgProgramsRowPatch&) = default;
};

// The description of `local_epg_programs`.
inline constexpr auto localEpgProgramsTable =
    db::tableSpec<LocalEpgProgram, LocalEpgProgramsRowPatch>(
        "local_epg_programs", "LocalEpgProgram", "LocalEpgProgramsRowPatch",
        std::make_tuple(
            db::column("id", "id", &LocalEpgProgram::id, &LocalEpgProgramsRowPatch::id),
            db::column("source_id", "sourceId", &LocalEpgProgram::sourceId,
                       &LocalEpgProgramsRowPatch::sourceId),
            db::column("tvg_id", "tvgId", &LocalEpgProgram::tvgId,
                       &LocalEpgProgramsRowPatch::tvgId),
            db::column("title", "title", &LocalEpgProgram::title, &LocalEpgProgramsRowPatch::title),
            db::column("description", "description", &LocalEpgProgram::description,
                       &LocalEpgProgramsRowPatch::description),
            db::column("start_time", "startTime", &LocalEpgProgram::startTime,
                       &LocalEpgProgramsRowPatch::startTime),
            db::column("end_time", "endTime", &LocalEpgProgram::endTime,
                       &LocalEpgProgramsRowPatch::endTime),
            db::column("category", "category", &LocalEpgProgram::category,
                       &LocalEpgProgramsRowPatch::category),
            db::column("icon_url", "iconUrl", &LocalEpgProgram::iconUrl,
                       &LocalEpgProgramsRowPatch::iconUrl),
            db::column("catchup_id", "catchupId", &LocalEpgProgram::catchupId,
                       &LocalEpgProgramsRowPatch::catchupId),
            db::column("star_rating", "starRating", &LocalEpgProgram::starRating,
                       &LocalEpgProgramsRowPatch::starRating),
            db::column("is_premiere", "isPremiere", &LocalEpgProgram::isPremiere,
                       &LocalEpgProgramsRowPatch::isPremiere, "",
                       "CHECK (\"is_premiere\" IN (0, 1))")),
        std::array<std::string_view, 1>{"id"}, std::array<std::string_view, 0>{});
using LocalEpgProgramsTable = std::decay_t<decltype(localEpgProgramsTable)>;

}  // namespace ombrix

namespace ombrix::db {
// Lets generic code find the table from the row type alone; it must be declared before TableFor is
// first used with this type.
template <>
struct TableFor<LocalEpgProgram> {
  static constexpr const auto& spec = localEpgProgramsTable;
};
template <>
struct TableFor<LocalEpgProgramsRowPatch> {
  // Bound to the same object as the row's specialisation, so both types agree on names and key.
  static constexpr const auto& spec = localEpgProgramsTable;
};
}  // namespace ombrix::db
