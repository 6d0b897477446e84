/*
 * Describes the catalogue table to the local database layer at compile time. The row struct holds
 * one complete record, the patch struct holds the values of one write, and a constexpr spec ties
 * each SQL column to a member pointer in both. TableFor then leads from either struct type to that
 * same spec, so generic code handed a row or a patch can reach the column names, defaults, key and
 * constraints. The three listings are written out by hand, so a new column has to be added to the
 * row, the patch and the column tuple together.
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

// One catalogue item (live channel, film, series or M3U episode) of one source. Stored in
// `local_channels`; date-times are local values of whole seconds.
struct LocalChannel {
  // The table's key on its own. The same item is also pinned by a second rule, the UNIQUE
  // constraint described at sourceLocalRef, so a fresh id does not make a repeated item
  // acceptable.
  std::string id;
  std::string sourceId;
  // Unique only together with sourceId and type. Source "a" may hold ref "7" once under type "x"
  // and once under type "y", but a second "a", "x", "7" breaks the UNIQUE constraint even when its
  // id is new.
  std::string sourceLocalRef;
  std::optional<int64_t> xtreamId;
  std::string type;
  std::string rawName;
  std::string cleanedName;
  std::optional<std::string> searchName;
  std::optional<std::string> liveGroupKey;
  std::optional<int64_t> year;
  // Not optional, yet insert() does not ask for it: the column default is an empty SQL string, so
  // a row written without a quality still reads back as text and not as null.
  std::string quality;
  std::optional<std::string> sourcePosterUrl;
  std::optional<double> sourceRating;
  std::optional<int64_t> tmdbId;
  // Nullable independently of tmdbId, so the table itself accepts an id that carries no validation
  // time.
  std::optional<DateTime> tmdbValidatedAt;
  // The zero here applies only to a row object built in memory. The column has no SQL default,
  // which is why insert() takes the value as a parameter.
  int64_t sourceOrder = 0;
  std::optional<std::string> tvgId;
  std::optional<std::string> streamUrl;
  std::optional<std::string> containerExtension;
  // The column default 0 matches this initialiser, and a CHECK limits the stored number to 0 or 1.
  bool tvArchive = false;
  int64_t tvArchiveDuration = 0;
  std::optional<DateTime> addedAt;
  std::optional<int64_t> tmdbCertificationAge;
  // Has three states: true, false and not known. The CHECK on 0 and 1 still lets null through,
  // because SQL evaluates NULL IN (0, 1) to NULL and a CHECK fails only on a false result. Code
  // that reads this must not treat an empty value as false by accident.
  std::optional<bool> tmdbIsKidsSafe;
  std::optional<std::string> tmdbGenres;
  std::optional<double> tmdbPopularity;
  std::optional<double> tmdbRating;
  std::optional<int64_t> tmdbVoteCount;
  // Kept as text, unlike the DateTime members, so the whole-second rule for date-times does not
  // apply to it.
  std::optional<std::string> tmdbReleaseDate;
  std::optional<std::string> tmdbTitle;
  std::optional<DateTime> tmdbSortHydratedAt;
  // Stored apart from rawName and cleanedName. A patch that refreshes those two and leaves this
  // field absent therefore keeps the user's name; the same holds for isHidden.
  std::optional<std::string> userRename;
  bool isHidden = false;
  // Filled by the database when an insert leaves it out. strftime with '%s' yields Unix seconds as
  // text and the CAST makes them an integer: one day after the epoch gives '86400', stored as
  // 86400.
  DateTime createdAt;
  // Has the same default as createdAt, but a column default acts only on insert. An update that
  // should move this time has to set the field in its patch.
  DateTime updatedAt;
  std::optional<std::string> contentHash;

  // Compares every member, bookkeeping times included, so two rows with the same content but
  // different updatedAt are unequal. A NaN in one of the double members makes a row differ even
  // from its own copy.
  friend bool operator==(const LocalChannel&, const LocalChannel&) = default;
};

// An insert or update of `local_channels`: absent fields are not written.
struct LocalChannelsRowPatch {
  Field<std::string> id;
  Field<std::string> sourceId;
  Field<std::string> sourceLocalRef;
  Field<int64_t> xtreamId;
  Field<std::string> type;
  Field<std::string> rawName;
  Field<std::string> cleanedName;
  Field<std::string> searchName;
  Field<std::string> liveGroupKey;
  Field<int64_t> year;
  Field<std::string> quality;
  Field<std::string> sourcePosterUrl;
  Field<double> sourceRating;
  Field<int64_t> tmdbId;
  Field<DateTime> tmdbValidatedAt;
  Field<int64_t> sourceOrder;
  Field<std::string> tvgId;
  Field<std::string> streamUrl;
  Field<std::string> containerExtension;
  Field<bool> tvArchive;
  Field<int64_t> tvArchiveDuration;
  Field<DateTime> addedAt;
  Field<int64_t> tmdbCertificationAge;
  Field<bool> tmdbIsKidsSafe;
  Field<std::string> tmdbGenres;
  Field<double> tmdbPopularity;
  Field<double> tmdbRating;
  Field<int64_t> tmdbVoteCount;
  Field<std::string> tmdbReleaseDate;
  Field<std::string> tmdbTitle;
  Field<DateTime> tmdbSortHydratedAt;
  Field<std::string> userRename;
  Field<bool> isHidden;
  Field<DateTime> createdAt;
  Field<DateTime> updatedAt;
  Field<std::string> contentHash;
  // Has no counterpart in LocalChannel and no entry in the column tuple, so code that walks the
  // tuple's columns does not meet it.
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalChannelsRowPatch insert(std::string id, std::string sourceId,
                                      std::string sourceLocalRef, std::string type,
                                      std::string rawName, std::string cleanedName,
                                      int64_t sourceOrder) {
    // Starts with every field absent. What is not assigned below stays out of the write, so
    // quality, tvArchive, tvArchiveDuration, isHidden and both row times come from their column
    // defaults.
    LocalChannelsRowPatch c;
    // The first six parameters share one type, so swapped arguments compile without a complaint;
    // keep call sites in the declared order. They are taken by value and moved on, which spares a
    // second string copy.
    c.id = std::move(id);
    c.sourceId = std::move(sourceId);
    c.sourceLocalRef = std::move(sourceLocalRef);
    c.type = std::move(type);
    c.rawName = std::move(rawName);
    c.cleanedName = std::move(cleanedName);
    c.sourceOrder = sourceOrder;
    return c;
  }

  friend bool operator==(const LocalChannelsRowPatch&, const LocalChannelsRowPatch&) = default;
};

// The description of `local_channels`.
inline constexpr auto localChannelsTable = db::tableSpec<LocalChannel, LocalChannelsRowPatch>(
    "local_channels", "LocalChannel", "LocalChannelsRowPatch",
    std::make_tuple(
        db::column("id", "id", &LocalChannel::id, &LocalChannelsRowPatch::id),
        db::column("source_id", "sourceId", &LocalChannel::sourceId,
                   &LocalChannelsRowPatch::sourceId),
        db::column("source_local_ref", "sourceLocalRef", &LocalChannel::sourceLocalRef,
                   &LocalChannelsRowPatch::sourceLocalRef),
        db::column("xtream_id", "xtreamId", &LocalChannel::xtreamId,
                   &LocalChannelsRowPatch::xtreamId),
        db::column("type", "type", &LocalChannel::type, &LocalChannelsRowPatch::type),
        db::column("raw_name", "rawName", &LocalChannel::rawName, &LocalChannelsRowPatch::rawName),
        db::column("cleaned_name", "cleanedName", &LocalChannel::cleanedName,
                   &LocalChannelsRowPatch::cleanedName),
        db::column("search_name", "searchName", &LocalChannel::searchName,
                   &LocalChannelsRowPatch::searchName),
        db::column("live_group_key", "liveGroupKey", &LocalChannel::liveGroupKey,
                   &LocalChannelsRowPatch::liveGroupKey),
        db::column("year", "year", &LocalChannel::year, &LocalChannelsRowPatch::year),
        db::column("quality", "quality", &LocalChannel::quality, &LocalChannelsRowPatch::quality,
                   "''"),
        db::column("source_poster_url", "sourcePosterUrl", &LocalChannel::sourcePosterUrl,
                   &LocalChannelsRowPatch::sourcePosterUrl),
        db::column("source_rating", "sourceRating", &LocalChannel::sourceRating,
                   &LocalChannelsRowPatch::sourceRating),
        db::column("tmdb_id", "tmdbId", &LocalChannel::tmdbId, &LocalChannelsRowPatch::tmdbId),
        db::column("tmdb_validated_at", "tmdbValidatedAt", &LocalChannel::tmdbValidatedAt,
                   &LocalChannelsRowPatch::tmdbValidatedAt),
        db::column("source_order", "sourceOrder", &LocalChannel::sourceOrder,
                   &LocalChannelsRowPatch::sourceOrder),
        db::column("tvg_id", "tvgId", &LocalChannel::tvgId, &LocalChannelsRowPatch::tvgId),
        db::column("stream_url", "streamUrl", &LocalChannel::streamUrl,
                   &LocalChannelsRowPatch::streamUrl),
        db::column("container_extension", "containerExtension", &LocalChannel::containerExtension,
                   &LocalChannelsRowPatch::containerExtension),
        db::column("tv_archive", "tvArchive", &LocalChannel::tvArchive,
                   &LocalChannelsRowPatch::tvArchive, "0", "CHECK (\"tv_archive\" IN (0, 1))"),
        db::column("tv_archive_duration", "tvArchiveDuration", &LocalChannel::tvArchiveDuration,
                   &LocalChannelsRowPatch::tvArchiveDuration, "0"),
        db::column("added_at", "addedAt", &LocalChannel::addedAt, &LocalChannelsRowPatch::addedAt),
        db::column("tmdb_certification_age", "tmdbCertificationAge",
                   &LocalChannel::tmdbCertificationAge,
                   &LocalChannelsRowPatch::tmdbCertificationAge),
        db::column("tmdb_is_kids_safe", "tmdbIsKidsSafe", &LocalChannel::tmdbIsKidsSafe,
                   &LocalChannelsRowPatch::tmdbIsKidsSafe, "",
                   "CHECK (\"tmdb_is_kids_safe\" IN (0, 1))"),
        db::column("tmdb_genres", "tmdbGenres", &LocalChannel::tmdbGenres,
                   &LocalChannelsRowPatch::tmdbGenres),
        db::column("tmdb_popularity", "tmdbPopularity", &LocalChannel::tmdbPopularity,
                   &LocalChannelsRowPatch::tmdbPopularity),
        db::column("tmdb_rating", "tmdbRating", &LocalChannel::tmdbRating,
                   &LocalChannelsRowPatch::tmdbRating),
        db::column("tmdb_vote_count", "tmdbVoteCount", &LocalChannel::tmdbVoteCount,
                   &LocalChannelsRowPatch::tmdbVoteCount),
        db::column("tmdb_release_date", "tmdbReleaseDate", &LocalChannel::tmdbReleaseDate,
                   &LocalChannelsRowPatch::tmdbReleaseDate),
        db::column("tmdb_title", "tmdbTitle", &LocalChannel::tmdbTitle,
                   &LocalChannelsRowPatch::tmdbTitle),
        db::column("tmdb_sort_hydrated_at", "tmdbSortHydratedAt", &LocalChannel::tmdbSortHydratedAt,
                   &LocalChannelsRowPatch::tmdbSortHydratedAt),
        db::column("user_rename", "userRename", &LocalChannel::userRename,
                   &LocalChannelsRowPatch::userRename),
        db::column("is_hidden", "isHidden", &LocalChannel::isHidden,
                   &LocalChannelsRowPatch::isHidden, "0", "CHECK (\"is_hidden\" IN (0, 1))"),
        db::column("created_at", "createdAt", &LocalChannel::createdAt,
                   &LocalChannelsRowPatch::createdAt,
                   "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"),
        db::column("updated_at", "updatedAt", &LocalChannel::updatedAt,
                   &LocalChannelsRowPatch::updatedAt,
                   "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"),
        db::column("content_hash", "contentHash", &LocalChannel::contentHash,
                   &LocalChannelsRowPatch::contentHash)),
    std::array<std::string_view, 1>{"id"},
    std::array<std::string_view, 1>{"UNIQUE (source_id, type, source_local_ref)"});
using LocalChannelsTable = std::decay_t<decltype(localChannelsTable)>;

}  // namespace ombrix

namespace ombrix::db {
// An explicit specialisation must sit in a namespace enclosing the template, hence the reopened db
// namespace. It also has to be visible before the first use of TableFor with this type.
template <>
struct TableFor<LocalChannel> {
  // A reference to the inline constexpr object, so the spec is not copied and every translation
  // unit refers to the same one.
  static constexpr const auto& spec = localChannelsTable;
};
// The patch type leads to the same spec as the row type, which keeps reads and writes on one
// column list.
template <>
struct TableFor<LocalChannelsRowPatch> {
  static constexpr const auto& spec = localChannelsTable;
};
}  // namespace ombrix::db
