#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/field.h"
#include "core/time/date_time.h"

namespace ombrix {

// One catalogue item (live channel, film, series or M3U episode) of one source,
// as stored in `local_channels`. Date-times are local values of whole seconds.
struct LocalChannel {
  std::string id;
  std::string sourceId;
  std::string sourceLocalRef;
  std::optional<int64_t> xtreamId;
  std::string type;
  std::string rawName;
  std::string cleanedName;
  std::optional<std::string> searchName;
  std::optional<std::string> liveGroupKey;
  std::optional<int64_t> year;
  std::string quality;
  std::optional<std::string> sourcePosterUrl;
  std::optional<double> sourceRating;
  std::optional<int64_t> tmdbId;
  std::optional<DateTime> tmdbValidatedAt;
  int64_t sourceOrder = 0;
  std::optional<std::string> tvgId;
  std::optional<std::string> streamUrl;
  std::optional<std::string> containerExtension;
  bool tvArchive = false;
  int64_t tvArchiveDuration = 0;
  std::optional<DateTime> addedAt;
  std::optional<int64_t> tmdbCertificationAge;
  std::optional<bool> tmdbIsKidsSafe;
  std::optional<std::string> tmdbGenres;
  std::optional<double> tmdbPopularity;
  std::optional<double> tmdbRating;
  std::optional<int64_t> tmdbVoteCount;
  std::optional<std::string> tmdbReleaseDate;
  std::optional<std::string> tmdbTitle;
  std::optional<DateTime> tmdbSortHydratedAt;
  std::optional<std::string> userRename;
  bool isHidden = false;
  DateTime createdAt;
  DateTime updatedAt;
  std::optional<std::string> contentHash;

  friend bool operator==(const LocalChannel&, const LocalChannel&) = default;
};

// The shape of an insert or update of `local_channels`: absent fields are not written.
struct LocalChannelsCompanion {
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
  Field<int64_t> rowid;

  // The seven required values present; everything else absent (column defaults apply).
  static LocalChannelsCompanion insert(std::string id, std::string sourceId,
                                       std::string sourceLocalRef, std::string type,
                                       std::string rawName, std::string cleanedName,
                                       int64_t sourceOrder) {
    LocalChannelsCompanion c;
    c.id = std::move(id);
    c.sourceId = std::move(sourceId);
    c.sourceLocalRef = std::move(sourceLocalRef);
    c.type = std::move(type);
    c.rawName = std::move(rawName);
    c.cleanedName = std::move(cleanedName);
    c.sourceOrder = sourceOrder;
    return c;
  }

  friend bool operator==(const LocalChannelsCompanion&, const LocalChannelsCompanion&) = default;
};

}  // namespace ombrix
