/*
 * Stores one lease per host as a text value in the app-meta table and lets SQL conditions decide
 * who may change it. A caller takes the lease with `reserve` and later passes that same lease to
 * `finish` as `expected`, which swaps it for another. Both writes test the stored row inside the
 * statement itself, so no separate read has to stay current between check and write. `encoded` and
 * `decode` define the text that the SQL conditions rely on.
 */
#include "data/local/stores/series_check_request_store.h"

#include <charconv>

#include <QRandomGenerator>

#include "base/errors/errors.h"
#include "data/local/app_database.h"

namespace ombrix {

namespace {

constexpr const char* kMetaTable = "local_app_meta";

// A row without a value or with one that does not decode is taken over like
// a lease that ran out; otherwise no host could ever be checked again.
constexpr const char* kReserve =
    "INSERT INTO local_app_meta (key, value) VALUES (?, ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value "
    "WHERE local_app_meta.value IS NULL OR CAST(local_app_meta.value AS INTEGER) <= ?";
// Matches the complete old text, token included, so a lease with the same end time but another
// token is left alone.
constexpr const char* kFinish = "UPDATE local_app_meta SET value = ? WHERE key = ? AND value = ?";

std::string keyOf(const std::string& host) {
  return SqliteSeriesCheckRequestStore::kKeyPrefix + host;
}

}  // namespace

// The milliseconds must stay first: the CAST in `kReserve` reads only the leading digits, so
// "5000:1:7-9" compares as 5000.
std::string SeriesCheckReservation::encoded() const {
  return std::to_string(until.millisecondsSinceEpoch()) + ":" + (deferred ? "1" : "0") + ":" +
         token;
}

// "5000:1:7-9" gives until 5000 ms, deferred, token "7-9". A bare "5000" is accepted too, as not
// deferred and with an empty token.
SeriesCheckReservation SeriesCheckReservation::decode(std::string_view text) {
  const size_t first = text.find(':');
  const std::string_view millisText = text.substr(0, first);
  int64_t millis = 0;
  auto [end, ec] =
      std::from_chars(millisText.data(), millisText.data() + millisText.size(), millis);
  // `from_chars` stops at the first character that is no digit, so the end check is what rejects
  // "12x".
  if (millisText.empty() || ec != std::errc() || end != millisText.data() + millisText.size())
    throw FormatException("Invalid episode check lease");
  SeriesCheckReservation lease;
  lease.until = DateTime::fromMillisecondsSinceEpoch(millis, true);
  if (first == std::string_view::npos) return lease;
  const std::string_view rest = text.substr(first + 1);
  const size_t second = rest.find(':');
  lease.deferred = rest.substr(0, second) == "1";
  if (second != std::string_view::npos) lease.token = std::string(rest.substr(second + 1));
  return lease;
}

std::string SeriesCheckReservation::newToken(const DateTime& now) {
  return std::to_string(now.microsecondsSinceEpoch()) + "-" +
         std::to_string(QRandomGenerator::system()->generate());
}

QCoro::Task<std::optional<SeriesCheckReservation>> SqliteSeriesCheckRequestStore::read(
    std::string host) {
  auto selecting = db_.localAppMeta().select("\"key\" = ?", db::args(keyOf(host)));
  const auto rows = co_await std::move(selecting);
  if (rows.empty() || !rows.front().value) co_return std::nullopt;
  try {
    co_return SeriesCheckReservation::decode(*rows.front().value);
  } catch (const FormatException&) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> SqliteSeriesCheckRequestStore::reserve(std::string host, DateTime now,
                                                         SeriesCheckReservation reservation) {
  auto writing = db_.execute(
      kReserve, db::args(keyOf(host), reservation.encoded(), now.millisecondsSinceEpoch()),
      db::tables(kMetaTable));
  // One changed row means the lease was taken. With a stored end of 5000, a `now` of 5000 succeeds
  // and 4999 changes nothing.
  co_return co_await std::move(writing) == 1;
}

QCoro::Task<void> SqliteSeriesCheckRequestStore::finish(std::string host,
                                                        SeriesCheckReservation expected,
                                                        SeriesCheckReservation replacement) {
  auto writing =
      db_.execute(kFinish, db::args(replacement.encoded(), keyOf(host), expected.encoded()),
                  db::tables(kMetaTable));
  co_await std::move(writing);
}

}  // namespace ombrix
