#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/local/db/result_set.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"

// What the parts of the catalogue browse repository share.
namespace ombrix::catalogue_browse {

// " AND " + the kids rule over columns named with `prefix`; empty without a
// kids age.
std::string kidsClause(std::optional<int64_t> kidsAge, std::string_view prefix = {});
// Rows of tmdb_id, type, title, poster_url, year, rating and id.
std::vector<BrowseChannelRow> browseRowsOf(const db::ResultSet& rs);

}  // namespace ombrix::catalogue_browse
