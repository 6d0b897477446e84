#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/local/db/result_set.h"
#include "data/local/db/sql_value.h"
#include "data/local/tables/local_channels.h"

namespace ombrix::catalogue_sql {

// "?,?,?" with `count` plain placeholders.
std::string placeholders(size_t count);
// "?s,?s+1,…" with `count` numbered placeholders.
std::string numberedPlaceholders(size_t first, size_t count);
// A LIKE pattern body: backslashes doubled, then "%" and "_" escaped with a
// backslash (used with ESCAPE '\').
std::string escapeLike(std::string_view text);
// A JSON array text of the given strings (for json_each parameters).
std::string jsonArray(const std::vector<std::string>& values);
// Appends every value to `args` as a bound parameter.
void appendAll(db::SqlArgs& args, const std::vector<std::string>& values);
// Every row of a result read as its `local_channels` part.
std::vector<LocalChannel> channelsOf(const db::ResultSet& rows);

}  // namespace ombrix::catalogue_sql
