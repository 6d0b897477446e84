#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

using Duration = std::chrono::microseconds;

// An instant with microsecond precision and a UTC/local flag.
//
// The flag only changes how the instant is broken into calendar fields and
// how it is written: `toIso8601String` appends "Z" for UTC values and no
// offset for local ones; `parse` gives back a UTC value for text with "Z" or
// an offset, and a local value for text without one. Equality compares the
// instant and the flag; ordering compares the instant only.
class DateTime {
 public:
  constexpr DateTime() = default;

  static DateTime fromMicrosecondsSinceEpoch(int64_t micros, bool isUtc = false);
  static DateTime fromMillisecondsSinceEpoch(int64_t millis, bool isUtc = false);
  static DateTime fromSecondsSinceEpoch(int64_t seconds, bool isUtc = false);

  // Calendar fields out of range are normalised (month 13 is January of the
  // next year, second 60 the next minute).
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);

  // The system's current time as a local value. Prefer `Clock::now()`.
  static DateTime systemNow();

  // ISO-8601 reading: "2024-03-01", "2024-03-01T10:20", "2024-03-01 10:20:30.123456Z",
  // "20240301T102030+0200", basic and extended forms, fractions of any length
  // (digits past the sixth are ignored). Throws FormatException.
  static DateTime parse(std::string_view text);
  static std::optional<DateTime> tryParse(std::string_view text);

  int64_t microsecondsSinceEpoch() const { return micros_; }
  // Floor division: -1 µs is -1 ms.
  int64_t millisecondsSinceEpoch() const;
  int64_t secondsSinceEpoch() const;
  bool isUtc() const { return utc_; }

  DateTime toUtc() const { return {micros_, true}; }
  DateTime toLocal() const { return {micros_, false}; }

  // Calendar fields in this value's zone (UTC, or the system's local zone).
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int microsecond() const;
  // 1 = Monday … 7 = Sunday.
  int weekday() const;
  // Offset of this value's zone from UTC at this instant.
  std::chrono::seconds timeZoneOffset() const;

  // "2024-03-01T10:20:30.123Z"; six fraction digits when the microsecond
  // part is not zero; years outside 0..9999 as "+yyyyyy"/"-yyyyyy".
  std::string toIso8601String() const;

  DateTime add(Duration d) const { return {micros_ + d.count(), utc_}; }
  DateTime subtract(Duration d) const { return {micros_ - d.count(), utc_}; }
  Duration difference(const DateTime& other) const { return Duration(micros_ - other.micros_); }
  bool isBefore(const DateTime& o) const { return micros_ < o.micros_; }
  bool isAfter(const DateTime& o) const { return micros_ > o.micros_; }
  bool isAtSameMomentAs(const DateTime& o) const { return micros_ == o.micros_; }

  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.micros_ == b.micros_ && a.utc_ == b.utc_;
  }
  friend bool operator<(const DateTime& a, const DateTime& b) { return a.micros_ < b.micros_; }
  friend bool operator>(const DateTime& a, const DateTime& b) { return a.micros_ > b.micros_; }
  friend bool operator<=(const DateTime& a, const DateTime& b) { return a.micros_ <= b.micros_; }
  friend bool operator>=(const DateTime& a, const DateTime& b) { return a.micros_ >= b.micros_; }

 private:
  constexpr DateTime(int64_t micros, bool utc) : micros_(micros), utc_(utc) {}
  struct Fields;
  Fields fields() const;

  int64_t micros_ = 0;
  bool utc_ = false;
};

}  // namespace ombrix
