#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"

namespace ombrix {

class AppDatabase;

// One host's episode-check lease: held up to `until`; `deferred` when the
// host is paused after a 429. The token names the holder
// ("<µs since the epoch>-<random 32-bit integer>").
struct SeriesCheckReservation {
  DateTime until;
  bool deferred = false;
  std::string token;

  // "<until in ms since the epoch>:<1|0>:<token>".
  std::string encoded() const;
  // Throws FormatException when the first part is not an integer.
  static SeriesCheckReservation decode(std::string_view text);
  // A fresh token for a lease made at `now`, from the system's secure
  // random generator.
  static std::string newToken(const DateTime& now);

  friend bool operator==(const SeriesCheckReservation&, const SeriesCheckReservation&) = default;
};

// Where the leases live; one row per host, shared by every process on the
// device. Writes are single compare-and-swap statements.
class SeriesCheckRequestStore {
 public:
  virtual ~SeriesCheckRequestStore() = default;
  // The host's lease; none without a row, for a NULL value or for a value
  // that does not decode (both count as run out).
  virtual QCoro::Task<std::optional<SeriesCheckReservation>> read(std::string host) = 0;
  // Writes `reservation` when the host has no lease or its lease ran out by
  // `now`; whether it was written.
  virtual QCoro::Task<bool> reserve(std::string host, DateTime now,
                                    SeriesCheckReservation reservation) = 0;
  // Replaces `expected` by `replacement`; a lease another holder took
  // meanwhile stays.
  virtual QCoro::Task<void> finish(std::string host, SeriesCheckReservation expected,
                                   SeriesCheckReservation replacement) = 0;
};

// The leases as rows "series_episode_check_host:<host>" of `local_app_meta`.
// Both writes declare the table changed.
//
// Thread affinity: the database's thread; the database outlives it.
class SqliteSeriesCheckRequestStore final : public SeriesCheckRequestStore {
 public:
  static constexpr const char* kKeyPrefix = "series_episode_check_host:";
  explicit SqliteSeriesCheckRequestStore(AppDatabase& db) : db_(db) {}

  QCoro::Task<std::optional<SeriesCheckReservation>> read(std::string host) override;
  QCoro::Task<bool> reserve(std::string host, DateTime now,
                            SeriesCheckReservation reservation) override;
  QCoro::Task<void> finish(std::string host, SeriesCheckReservation expected,
                           SeriesCheckReservation replacement) override;

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
