#pragma once

// Plain rules over rows of the local catalogue that the catalogue lists and
// the newest-content lists share.

#include <vector>

#include "data/local/tables/local_channels.h"
#include "models/channel.h"

namespace ombrix {

// One row per title: rows with the same type and TMDB id collapse into their
// best copy (highest `browseQualityRank`, then lowest source order, then the
// first seen), placed where the title's first copy was. Rows without a TMDB
// id are never collapsed.
std::vector<LocalChannel> dedupByTmdb(const std::vector<LocalChannel>& rows);

// The short form of a row for the newest-content lists: ids, references,
// type, guide and TMDB ids, quality, the cleaned name (also as the title),
// the stream URL ("" when none), the source poster (as logo and poster), the
// source rating, the year and the time added (the epoch, local time, when
// unknown); no catch-up, no headers, one quality variant.
Channel localToChannel(const LocalChannel& row);

}  // namespace ombrix
