#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/time/date_time.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

// The fifteen provider-supplied values that make up a catalogue row's content.
struct CatalogueContentFields {
  std::optional<DateTime> addedAt;
  std::optional<std::string> cleanedName;
  std::optional<std::string> containerExtension;
  std::optional<std::string> liveGroupKey;
  std::optional<std::string> quality;
  std::optional<std::string> rawName;
  std::optional<std::string> searchName;
  std::optional<std::string> sourcePosterUrl;
  std::optional<double> sourceRating;
  std::optional<std::string> streamUrl;
  std::optional<bool> tvArchive;
  std::optional<int64_t> tvArchiveDuration;
  std::optional<std::string> tvgId;
  std::optional<int64_t> xtreamId;
  std::optional<int64_t> year;
};

// SHA-1 (40 lower-case hex characters) of the fields joined with "|" in the
// fixed order xtream id, raw name, cleaned name, search name, group key, year,
// quality, poster, rating ("7.0"), guide id, stream URL, container, archive
// ("1"/"0"), archive days, added (Unix seconds); null values are empty.
std::string catalogueContentHashFromFields(const CatalogueContentFields& fields);

// The content hash of a row; absent columns count as null.
std::string catalogueContentHash(const LocalChannelsRowPatch& row);

// A copy of `row` with `contentHash` set to its content hash.
LocalChannelsRowPatch withCatalogueContentHash(LocalChannelsRowPatch row);

}  // namespace ombrix
