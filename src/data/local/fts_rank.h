#pragma once

namespace ombrix {

namespace db {
class Connection;
}

// "bm25_sized(fts, sizes)": the score of FTS5's built-in bm25() (no column
// weights) for the current full-text match, with the row's token count read
// from `sizes`, the row's "sz" blob of the table's "_docsize" shadow table,
// instead of looked up once per row by FTS5 itself. The caller joins that
// table on the row id (LEFT JOIN; a NULL `sizes` falls back to FTS5's own
// lookup), which a ranking over thousands of matches does far faster. Gives
// bit for bit the value of bm25(), so orders and ties are the same.
inline constexpr const char* kBm25SizedFunction = "bm25_sized";

// Registers the function on `connection`. Throws SqliteException when the
// library has no FTS5.
void registerFtsRankFunctions(db::Connection& connection);

}  // namespace ombrix
